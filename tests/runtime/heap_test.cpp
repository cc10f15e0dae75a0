#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/heap.h"
#include "runtime/program.h"
#include "tests/runtime/screen_text.h"
#include "tests/support/test_machine.h"

using testing_support::TestMachine;

namespace {

constexpr uint32_t smallHeap = 1024;

class Heap : public ::testing::Test {
  protected:
    void SetUp() override { rt::heapReset(smallHeap); }
    void TearDown() override { rt::heapReset(0); }
};

TEST_F(Heap, BlocksTakeTheirSizeRoundedToEightBytes) {
    struct Case {
        uint32_t size, takes;
    };
    for (const Case c :
         {Case{1, 8}, Case{7, 8}, Case{8, 8}, Case{9, 16}, Case{0, 8}, Case{100, 104}}) {
        rt::heapReset(smallHeap);
        void* p = rt::getMem(c.size);
        EXPECT_EQ(rt::memAvail(), smallHeap - c.takes) << "size " << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        rt::freeMem(p, c.size);
        EXPECT_EQ(rt::memAvail(), smallHeap) << "size " << c.size;
        EXPECT_EQ(rt::maxAvail(), smallHeap) << "size " << c.size;
    }
}

TEST_F(Heap, BlocksFollowEachOtherAndKeepTheirContents) {
    auto* a = static_cast<uint8_t*>(rt::getMem(24));
    auto* b = static_cast<uint8_t*>(rt::getMem(10));
    auto* c = static_cast<uint8_t*>(rt::getMem(8));
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(c, b + 16);
    std::memset(a, 1, 24);
    std::memset(b, 2, 10);
    std::memset(c, 3, 8);
    rt::freeMem(b, 10);  // the freed block's list record must not touch its neighbours
    EXPECT_EQ(std::count(a, a + 24, 1), 24);
    EXPECT_EQ(std::count(c, c + 8, 3), 8);
}

TEST_F(Heap, FreedNeighboursMergeInAnyOrder) {
    // Free the three middle blocks of five in every order: they always become one block.
    std::vector<int> order{1, 2, 3};
    do {
        rt::heapReset(smallHeap);
        uint8_t* blocks[5];
        for (auto& b : blocks)
            b = static_cast<uint8_t*>(rt::getMem(64));
        for (int i : order)
            rt::freeMem(blocks[i], 64);
        EXPECT_EQ(rt::memAvail(), smallHeap - 2 * 64);
        EXPECT_EQ(rt::maxAvail(), smallHeap - 5 * 64);  // the top is still larger
        EXPECT_EQ(rt::getMem(192), blocks[1]) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Heap, MaxAvailIsTheLargestHoleOnceTheTopIsFull) {
    uint8_t* blocks[8];
    for (auto& b : blocks)
        b = static_cast<uint8_t*>(rt::getMem(128));
    EXPECT_EQ(rt::maxAvail(), 0u);
    EXPECT_EQ(rt::memAvail(), 0u);
    rt::freeMem(blocks[1], 128);
    rt::freeMem(blocks[3], 128);
    rt::freeMem(blocks[5], 128);
    EXPECT_EQ(rt::maxAvail(), 128u);
    EXPECT_EQ(rt::memAvail(), 384u);
    rt::freeMem(blocks[2], 128);
    EXPECT_EQ(rt::maxAvail(), 384u);
    EXPECT_EQ(rt::memAvail(), 512u);
}

TEST_F(Heap, FirstFitTakesTheLowestHoleThatIsLargeEnough) {
    uint8_t* blocks[6];
    const uint32_t sizes[6] = {32, 8, 128, 8, 64, 8};
    for (int i = 0; i < 6; ++i)
        blocks[i] = static_cast<uint8_t*>(rt::getMem(sizes[i]));
    rt::freeMem(blocks[0], 32);
    rt::freeMem(blocks[2], 128);
    rt::freeMem(blocks[4], 64);
    EXPECT_EQ(rt::getMem(48), blocks[2]);       // the 32-byte hole is too small
    EXPECT_EQ(rt::getMem(80), blocks[2] + 48);  // the rest of the 128-byte hole
    EXPECT_EQ(rt::getMem(24), blocks[0]);
    uint8_t* top = blocks[5] + 8;
    EXPECT_EQ(rt::getMem(72), top);  // no hole of 72 is left: from the top
}

TEST_F(Heap, FreeingTheLastBlocksGivesThemBackToTheTop) {
    auto* a = static_cast<uint8_t*>(rt::getMem(512));
    auto* b = static_cast<uint8_t*>(rt::getMem(256));
    auto* c = static_cast<uint8_t*>(rt::getMem(256));
    EXPECT_EQ(rt::maxAvail(), 0u);
    rt::freeMem(b, 256);
    EXPECT_EQ(rt::maxAvail(), 256u);
    rt::freeMem(c, 256);  // joins the hole below it and the top
    EXPECT_EQ(rt::maxAvail(), 512u);
    EXPECT_EQ(rt::getMem(512), b);
    rt::freeMem(a, 512);
    EXPECT_EQ(rt::maxAvail(), 512u);
    EXPECT_EQ(rt::memAvail(), 512u);
}

// Random traffic against a model of which bytes are taken: no block overlaps another, every
// block keeps its contents, and everything freed comes back as one block.
TEST_F(Heap, RandomTrafficKeepsBlocksApartAndAllComesBack) {
    constexpr uint32_t limit = 64 * 1024;
    rt::heapReset(limit);
    auto* heapBase = static_cast<uint8_t*>(rt::getMem(8));
    rt::freeMem(heapBase, 8);
    std::mt19937 random(20261222);
    struct Block {
        uint8_t* p;
        uint32_t size;
        uint8_t fill;
    };
    std::vector<Block> live;
    // The holes are the gaps between live blocks; the top is the end of the highest one.
    auto expectAvailableAsModelled = [&](int step) {
        std::vector<Block> byAddress = live;
        std::sort(byAddress.begin(), byAddress.end(),
                  [](const Block& a, const Block& b) { return a.p < b.p; });
        uint8_t* end = heapBase;
        uint32_t largest = 0;
        for (const Block& b : byAddress) {
            largest = std::max(largest, static_cast<uint32_t>(b.p - end));
            end = b.p + ((b.size + 7) & ~7u);
        }
        largest = std::max(largest, limit - static_cast<uint32_t>(end - heapBase));
        ASSERT_EQ(rt::maxAvail(), largest) << "step " << step;
    };
    for (int step = 0; step < 20000; ++step) {
        if (step % 250 == 0)
            expectAvailableAsModelled(step);
        const bool allocate = live.empty() || random() % 100 < 55;
        const auto size = static_cast<uint32_t>(1 + random() % 300);
        if (allocate && rt::maxAvail() >= size + 8) {
            auto* p = static_cast<uint8_t*>(rt::getMem(size));
            const auto fill = static_cast<uint8_t>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else if (!live.empty()) {
            const size_t i = random() % live.size();
            const Block b = live[i];
            ASSERT_EQ(std::count(b.p, b.p + b.size, b.fill), b.size) << "step " << step;
            rt::freeMem(b.p, b.size);
            live[i] = live.back();
            live.pop_back();
        }
    }
    uint32_t taken = 0;
    for (const Block& b : live) {
        ASSERT_EQ(std::count(b.p, b.p + b.size, b.fill), b.size);
        taken += (b.size + 7) & ~7u;
    }
    EXPECT_EQ(rt::memAvail(), limit - taken);
    std::shuffle(live.begin(), live.end(), random);
    for (const Block& b : live)
        rt::freeMem(b.p, b.size);
    EXPECT_EQ(rt::maxAvail(), limit);
}

// A list loaded line by line and freed from its head must not walk the free list per line.
TEST_F(Heap, ManyBlocksFreedInOrderStayCheap) {
    constexpr uint32_t count = 200000;
    rt::heapReset(count * 40);
    std::vector<void*> blocks(count);
    for (auto& b : blocks)
        b = rt::getMem(24);
    for (uint32_t i = 0; i < count; i += 2)
        rt::freeMem(blocks[i], 24);  // holes all along
    for (uint32_t i = 1; i < count; i += 2)
        rt::freeMem(blocks[i], 24);
    EXPECT_EQ(rt::maxAvail(), count * 40);
}

#if defined(__SANITIZE_ADDRESS__)
// Free heap memory and the rounding after a block are poisoned, so that sanitized test runs
// of the toolkit catch a use after freeMem or a write past a block's end.
TEST_F(Heap, TheAddressSanitizerSeesFreedMemoryAndBlockEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* kept = static_cast<volatile uint8_t*>(rt::getMem(13));
    auto* freed = static_cast<volatile uint8_t*>(rt::getMem(16));
    rt::getMem(8);
    rt::freeMem(const_cast<uint8_t*>(freed), 16);
    kept[12] = 1;
    EXPECT_DEATH(freed[3] = 1, "use-after-poison");
    EXPECT_DEATH(kept[13] = 1, "use-after-poison");
}
#endif

TEST(HeapErrors, AnUnsatisfiableRequestEndsTheProgramWithError203) {
    auto config = testing_support::virtualConfig();
    config.memoryLimit = 4096;
    TestMachine tm(config);
    bool returned = false;
    const int code = tm.run([&] {
        rt::runtimeStart();
        rt::getMem(4000);
        rt::getMem(200);
        returned = true;
    });
    EXPECT_EQ(code, 203);
    EXPECT_FALSE(returned);
    EXPECT_EQ(testing_support::rowText(tm, 1).substr(0, 21), "Runtime error 203 at ");
}

TEST(HeapErrors, FreeingWhatIsNotTakenEndsTheProgramWithError204) {
    struct Case {
        const char* what;
        void (*misuse)(uint8_t* a);
    };
    const Case cases[] = {
        {"twice", [](uint8_t* a) { rt::freeMem(a, 16), rt::freeMem(a, 16); }},
        {"overlapping a hole", [](uint8_t* a) { rt::freeMem(a + 16, 16), rt::freeMem(a, 24); }},
        {"outside the heap",
         [](uint8_t*) {
             static uint8_t elsewhere[16];
             rt::freeMem(elsewhere, 16);
         }},
        {"misaligned", [](uint8_t* a) { rt::freeMem(a + 4, 8); }},
        {"above the top", [](uint8_t* a) { rt::freeMem(a + 64, 8); }},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        const int code = tm.run([&] {
            rt::runtimeStart();
            auto* a = static_cast<uint8_t*>(rt::getMem(48));
            c.misuse(a);
        });
        EXPECT_EQ(code, 204) << c.what;
    }
}

}  // namespace
