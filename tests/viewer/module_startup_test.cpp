#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/input/case_converter.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"
#include "tui/screen/screen.h"
#include "tui/screen/scroll_bar_chars.h"
#include "tui/screen/shadow_style.h"
#include "tui/text/date_time.h"
#include "viewer/module_startup.h"

TEST(ModuleStartup, MakesEveryGlobalAfterTheOnesItUses) {
    testing_support::TestMachine tm;
    tm.run([] {
        rt::runtimeStart();
        viewer::startModules();
    });
    // A fresh heap gives out its blocks in ascending order, so the addresses tell the order
    // in which the objects were made.
    const struct {
        const char* name;
        const void* object;
    } order[] = {
        {"displayInfo", tui::displayInfo},
        {"lookDefaults", tui::lookDefaults},
        {"caseConverter", tui::caseConverter},
        {"mouse", tui::mouse},
        {"keyInput", tui::keyInput},
        {"dateNames", tui::dateNames},
        {"screen", tui::screen},
        {"scrollBarChars", tui::scrollBarChars},
        {"shadowStyle", tui::shadowStyle},
    };
    for (size_t i = 0; i < std::size(order); ++i) {
        ASSERT_NE(order[i].object, nullptr) << order[i].name;
        if (i > 0) {
            EXPECT_LT(reinterpret_cast<uintptr_t>(order[i - 1].object),
                      reinterpret_cast<uintptr_t>(order[i].object))
                << order[i - 1].name << " before " << order[i].name;
        }
    }
    EXPECT_TRUE(tui::screen->isVisible());
}
