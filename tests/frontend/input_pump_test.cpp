#include "frontend/input_pump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_machine.h"

namespace {

// A pipe standing in for the terminal's input; what the pump leaves in it stays for whoever
// reads next (the shell).
class InputPumpTest : public ::testing::Test {
  protected:
    InputPumpTest() {
        EXPECT_EQ(pipe2(fds_, O_NONBLOCK), 0);
        pump = std::make_unique<frontend::InputPump>(fds_[0]);
    }
    ~InputPumpTest() override {
        pump.reset();
        close(fds_[0]);
        if (fds_[1] >= 0)
            close(fds_[1]);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hangUp() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    std::string leftInTerminal() {
        std::string rest;
        char c = 0;
        while (read(fds_[0], &c, 1) == 1)
            rest += c;
        return rest;
    }

    int fds_[2] = {-1, -1};
    std::unique_ptr<frontend::InputPump> pump;
};

// One read takes one key or one mouse report, whole, and nothing after it.
TEST_F(InputPumpTest, AReadTakesOneKeyOrReportAndLeavesTheRest) {
    type("\x1b[<0;10;5Mq\x1b[A");
    pump->readOneEvent(0);
    std::deque<frontend::InputEvent> events = pump->take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, frontend::InputEvent::Kind::Mouse);
    EXPECT_EQ(events[0].mouse, (machine::MouseReport{9, 4, 1}));
    pump->readOneEvent(0);
    events = pump->take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key.ch, 'q');
    EXPECT_EQ(leftInTerminal(), "\x1b[A");
    EXPECT_FALSE(pump->ended());
}

// What was read goes to the panel, which hands it over by its rule; the end of the input is
// noted, and an Esc held for its timeout is the Esc key then.
TEST_F(InputPumpTest, OffersToThePanelAndNotesTheEnd) {
    testing_support::TestMachine tm;
    type("\x1b");
    pump->readOneEvent(0);
    pump->offerTo(tm->panel());
    EXPECT_FALSE(tm->panel().holdsInput()) << "an Esc alone may begin a sequence";
    hangUp();
    pump->readOneEvent(1000);
    EXPECT_TRUE(pump->ended());
    pump->offerTo(tm->panel());
    EXPECT_TRUE(tm->panel().deliver(machine::WaitKind::Key));
    ASSERT_EQ(tm->keyboard().size(), 1u);
    EXPECT_EQ(tm->keyboard().front().ch, 0x1B);
}

}  // namespace
