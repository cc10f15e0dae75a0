#include "tui/list/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/heap.h"
#include "runtime/program.h"
#include "tests/support/test_machine.h"

namespace {

using rt::ShortString;
using tui::ListNode;
using tui::StringList;

std::string str(const ShortString& s) {
    return std::string(s.view());
}

// Runs body as a program with a fresh run-time heap of `memory` bytes.
template <class F>
void inProgram(F&& body, uint32_t memory = 1024 * 1024) {
    auto config = testing_support::virtualConfig();
    config.memoryLimit = memory;
    testing_support::TestMachine tm(config);
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        body();
    }),
              0);
}

std::string text(const StringList& list, int32_t index) {
    return str(list.nodeText(list.nodeAt(index), 1, 255));
}

// Every line, walked from the head along next.
std::vector<std::string> lines(const StringList& list) {
    std::vector<std::string> out;
    for (const ListNode* n = list.nodeAt(1); n != nullptr; n = StringList::nodeNext(n))
        out.push_back(str(list.nodeText(n, 1, 255)));
    return out;
}

// The links a lookup of `index` follows in a list of `nodes` lines with the current node at
// `cacheIndex`.
int32_t stepsTo(int32_t nodes, int32_t cacheIndex, int32_t index) {
    StringList list;
    list.init();
    for (int32_t i = 1; i <= nodes; ++i)
        list.addLine(ShortString(std::to_string(i)));
    list.setCurrent(list.nodeAt(cacheIndex), cacheIndex);
    const ListNode* found = list.nodeAt(index);
    EXPECT_EQ(str(list.nodeText(found, 1, 255)), std::to_string(index));
    const int32_t steps = list.lastWalkSteps();
    list.done();
    return steps;
}

TEST(StringList, AddsInOrderAndInsertsAfterTheCurrentNode) {
    inProgram([] {
        StringList list;
        list.init();
        EXPECT_EQ(list.addLine("one"), 0);
        EXPECT_EQ(list.addLine("three"), 0);
        EXPECT_EQ(list.addLine("four"), 0);
        EXPECT_EQ(lines(list), (std::vector<std::string>{"one", "three", "four"}));
        list.setCurrent(list.nodeAt(1), 1);
        EXPECT_EQ(list.addLine("two"), 0);  // becomes node 2 and the current node
        EXPECT_EQ(list.addLine("two and a half"), 0);
        EXPECT_EQ(lines(list),
                  (std::vector<std::string>{"one", "two", "two and a half", "three", "four"}));
        EXPECT_EQ(list.nodeCount(), 5);
        EXPECT_EQ(text(list, 5), "four");
        // The backward links agree with the forward ones.
        std::vector<std::string> backwards;
        for (const ListNode* n = list.nodeAt(5); n != nullptr; n = StringList::nodePrevious(n))
            backwards.push_back(str(list.nodeText(n, 1, 255)));
        EXPECT_EQ(backwards,
                  (std::vector<std::string>{"four", "three", "two and a half", "two", "one"}));
        EXPECT_EQ(list.longestBlock(), 14);
        list.done();
    });
}

TEST(StringList, NodeAtOutsideTheListIsNone) {
    inProgram([] {
        StringList list;
        list.init();
        for (int32_t i : {-1, 0, 1, 2})
            EXPECT_EQ(list.nodeAt(i), nullptr);
        list.addLine("a");
        list.addLine("b");
        for (int32_t i : {INT32_MIN, -1, 0, 3, INT32_MAX})
            EXPECT_EQ(list.nodeAt(i), nullptr) << i;
        EXPECT_EQ(text(list, 1), "a");
        EXPECT_EQ(text(list, 2), "b");
        list.done();
    });
}

TEST(StringList, NodeAtStartsFromTheNearestOfHeadTailAndCache) {
    inProgram([] {
        struct Case {
            int32_t cache, index;
            const char* start;  // where the walk begins: head, tail or the cache
        };
        const Case cases[] = {
            // Ten nodes with the cache at 4.
            {4, 6, "cache"},  // 2 steps on, nearer than head (6) and tail (4)
            {4, 8, "tail"},   // cache 4 is not below tail 2
            {4, 3, "cache"},  // 1 step back
            {4, 2, "head"},   // cache 2 is not below head 2
            {4, 5, "cache"},
            {4, 7, "tail"},  // cache 3 ties with tail 3: the end wins
            {4, 9, "tail"},
            {2, 5, "cache"},  // cache 3 below head 5 and tail 5
            {7, 3, "head"},   // cache 4 is not below head 3
            {7, 4, "cache"},  // cache 3 below head 4 and tail 6
            {1, 3, "cache"},
            {1, 6, "tail"},  // cache 5 is not below tail 4
            // Between head and tail a tie goes to the tail.
            {10, 5, "tail"},
            {10, 4, "head"},
        };
        for (const Case& c : cases) {
            const std::string start = c.start;
            const int32_t steps = start == "head"   ? c.index - 1
                                  : start == "tail" ? 10 - c.index
                                                    : std::abs(c.index - c.cache);
            EXPECT_EQ(stepsTo(10, c.cache, c.index), steps)
                << "cache " << c.cache << ", index " << c.index << ", from the " << start;
        }
    });
}

TEST(StringList, NodeTextColumnRules) {
    inProgram([] {
        std::string line300(300, ' ');
        for (size_t i = 0; i < line300.size(); ++i)
            line300[i] = static_cast<char>('A' + i % 26);
        StringList list;
        list.init();
        // A 300-character block, as a BlockList can hold one.
        ASSERT_EQ(list.addBlock(line300.data(), 300), 0);
        list.addLine(ShortString(std::string(200, 'x')));
        list.addLine("");
        const ListNode* long300 = list.nodeAt(1);
        const ListNode* long200 = list.nodeAt(2);
        struct Case {
            int32_t first, last;
            std::string expected;
        };
        const Case cases[] = {
            {0, 0, line300.substr(0, 255)},
            {250, 0, line300.substr(0, 255)},  // first beyond last
            {1, 255, line300.substr(0, 255)},
            {1, 300, line300.substr(0, 255)},  // at most 255 characters
            {10, 400, line300.substr(9, 255)},
            {46, 300, line300.substr(45, 255)},
            {100, 300, line300.substr(99, 201)},
            {0, 10, line300.substr(0, 10)},
            {-5, 3, line300.substr(0, 3)},
            {-5, -5, line300.substr(0, 255)},
            {7, 7, line300.substr(6, 1)},
            {300, 300, line300.substr(299, 1)},
            {301, 400, ""},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(str(list.nodeText(long300, c.first, c.last)), c.expected)
                << c.first << ".." << c.last;
        }
        EXPECT_EQ(str(list.nodeText(long200, 300, 0)), std::string(200, 'x'));  // 1..255
        EXPECT_EQ(str(list.nodeText(long200, 300, 310)), "");
        EXPECT_EQ(str(list.nodeText(long200, 195, 300)), "xxxxxx");
        EXPECT_EQ(str(list.nodeText(list.nodeAt(3), 1, 255)), "");
        EXPECT_EQ(str(list.nodeText(nullptr, 1, 255)), "");
        EXPECT_EQ(list.longestBlock(), 300);
        list.done();
    });
}

TEST(StringList, AnEmptyLineHasNoBlock) {
    inProgram([] {
        StringList list;
        list.init();
        const uint32_t before = rt::memAvail();
        ASSERT_EQ(list.addLine(""), 0);
        const uint32_t nodeCost = before - rt::memAvail();
        EXPECT_LE(nodeCost, 24u);  // compact references, as far pointers were
        const ListNode* node = list.nodeAt(1);
        EXPECT_EQ(node->data(), nullptr);
        EXPECT_EQ(StringList::nodeDataSize(node), 0);
        // A line of n characters costs one node and exactly n characters (to the heap's
        // granularity of 8).
        ASSERT_EQ(list.addLine(ShortString(std::string(16, 'q'))), 0);
        EXPECT_EQ(before - rt::memAvail(), 2 * nodeCost + 16);
        EXPECT_EQ(StringList::nodeDataSize(list.nodeAt(2)), 16);
        list.done();
        EXPECT_EQ(rt::memAvail(), before);  // clear gives every node and block back
    });
}

TEST(StringList, NodesFarApartInTheHeapStillReachEachOther) {
    inProgram(
        [] {
            StringList list;
            list.init();
            list.addLine("first");
            // More than 2 GiB: farther than a byte distance of 32 bits could reach. Never
            // touched, so it costs nothing.
            const uint32_t gap = 2100u * 1024 * 1024;
            void* pad = rt::getMem(gap);
            list.addLine(ShortString(std::string(100, 'x')));
            list.setCurrent(list.nodeAt(1), 1);
            list.addLine("between");
            EXPECT_EQ(lines(list),
                      (std::vector<std::string>{"first", "between", std::string(100, 'x')}));
            EXPECT_EQ(StringList::nodePrevious(list.nodeAt(3)), list.nodeAt(2));
            rt::freeMem(pad, gap);
            list.done();
        },
        2200u * 1024 * 1024);
}

TEST(StringList, ClearEmptiesTheListButKeepsTheLongestBlock) {
    inProgram([] {
        StringList list;
        list.init();
        list.addLine("short");
        list.addLine("the longest line");
        list.addLine("mid");
        list.clear();
        EXPECT_EQ(list.nodeCount(), 0);
        EXPECT_EQ(list.nodeAt(1), nullptr);
        EXPECT_EQ(list.longestBlock(), 16);
        // The list is usable again.
        EXPECT_EQ(list.addLine("again"), 0);
        EXPECT_EQ(lines(list), std::vector<std::string>{"again"});
        list.init();
        EXPECT_EQ(list.longestBlock(), 0);
    });
}

TEST(StringList, NodeDataOperations) {
    inProgram([] {
        StringList list;
        list.init();
        list.addLine("alpha");
        list.addLine("be");
        ListNode* a = list.nodeAt(1);
        ListNode* b = list.nodeAt(2);
        char buffer[8] = "*******";
        StringList::copyNodeData(a, buffer);
        EXPECT_STREQ(buffer, "alpha**");

        EXPECT_EQ(StringList::setNodeData(b, "gamma ray", 9), 0);
        EXPECT_EQ(text(list, 2), "gamma ray");
        EXPECT_EQ(StringList::setNodeData(nullptr, "x", 1), 3);
        EXPECT_EQ(StringList::setNodeData(b, nullptr, 0), 0);
        EXPECT_EQ(StringList::nodeDataSize(b), 0);
        StringList::copyNodeData(b, buffer);  // nothing to copy
        EXPECT_STREQ(buffer, "alpha**");

        StringList::setNodeStatus(a, 7);
        EXPECT_EQ(StringList::nodeStatus(a), 7);
        EXPECT_EQ(StringList::nodeStatus(b), 0);
        StringList::setNodeData(b, "beta", 4);
        list.swapNodes(a, b);
        EXPECT_EQ(lines(list), (std::vector<std::string>{"beta", "alpha"}));
        EXPECT_EQ(StringList::nodeStatus(a), 0);
        EXPECT_EQ(StringList::nodeStatus(b), 7);
        EXPECT_EQ(StringList::nodeNext(a), b);  // the links stay

        StringList::freeNodeData(a);
        EXPECT_EQ(StringList::nodeDataSize(a), 0);
        EXPECT_EQ(text(list, 1), "");
        StringList::freeNodeData(a);  // twice is harmless
        list.done();
    });
}

TEST(StringList, CompareNodesByCharacterCode) {
    inProgram([] {
        StringList list;
        list.init();
        for (const char* s : {"abc", "abd", "ab", "", "\xE0"})
            list.addLine(s);
        auto greater = [&](int32_t i, int32_t j, bool ascending) {
            return list.compareNodes(list.nodeAt(i), list.nodeAt(j), ascending);
        };
        EXPECT_TRUE(greater(2, 1, true));  // abd > abc
        EXPECT_FALSE(greater(1, 2, true));
        EXPECT_TRUE(greater(1, 2, false));  // descending: B greater than A
        EXPECT_TRUE(greater(1, 3, true));   // a proper prefix is the smaller
        EXPECT_TRUE(greater(3, 4, true));   // every text is greater than the empty one
        EXPECT_TRUE(greater(5, 2, true));   // codes above 127 compare as unsigned
        EXPECT_FALSE(greater(1, 1, true));
        EXPECT_FALSE(greater(1, 1, false));
        list.done();
    });
}

TEST(StringList, SwapNodesKeepsBothLinesWhenMemoryIsShort) {
    inProgram(
        [] {
            StringList list;
            list.init();
            list.addLine(ShortString(std::string(200, 'a')));
            list.addLine(ShortString(std::string(100, 'b')));
            // Leave no room for a copy of either line.
            const uint32_t padSize = rt::maxAvail();
            void* pad = rt::getMem(padSize);
            list.swapNodes(list.nodeAt(1), list.nodeAt(2));
            EXPECT_EQ(text(list, 1), std::string(100, 'b'));
            EXPECT_EQ(text(list, 2), std::string(200, 'a'));
            rt::freeMem(pad, padSize);
            list.done();
        },
        64 * 1024);
}

// The heap's cost of one node, measured rather than assumed.
uint32_t heapCostOfNode() {
    const uint32_t before = rt::memAvail();
    void* p = rt::getMem(sizeof(ListNode));
    const uint32_t cost = before - rt::memAvail();
    rt::freeMem(p, sizeof(ListNode));
    return cost;
}

TEST(StringList, ALineThatExactlyFillsTheHeapIsKept) {
    const struct {
        const char* what;
        size_t length;
    } cases[] = {
        {"a node alone fills it", 0},
        {"node and characters fill it", 16},
        {"a longer last line", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inProgram(
            [&] {
                StringList list;
                list.init();
                list.addLine("first");
                const std::string line(c.length, 'f');
                const uint32_t need = heapCostOfNode() + static_cast<uint32_t>(c.length);
                const uint32_t padSize = rt::maxAvail() - need;
                void* pad = rt::getMem(padSize);
                ASSERT_EQ(rt::maxAvail(), need);
                EXPECT_EQ(list.addLine(ShortString(line)), 0);
                EXPECT_EQ(rt::memAvail(), 0u);
                EXPECT_EQ(lines(list), (std::vector<std::string>{"first", line}));
                rt::freeMem(pad, padSize);
                list.done();
            },
            64 * 1024);
    }
}

TEST(StringList, MemoryShortageIsAResultNotAnEnd) {
    inProgram(
        [] {
            StringList list;
            list.init();
            list.addLine("kept");
            // Room for a node but not for its 40 characters.
            const uint32_t nodeCost = [] {
                const uint32_t before = rt::memAvail();
                void* p = rt::getMem(sizeof(ListNode));
                const uint32_t cost = before - rt::memAvail();
                rt::freeMem(p, sizeof(ListNode));
                return cost;
            }();
            const uint32_t padSize = rt::maxAvail() - nodeCost - 16;
            void* pad = rt::getMem(padSize);
            ASSERT_EQ(rt::maxAvail(), nodeCost + 16);
            EXPECT_EQ(list.addLine(ShortString(std::string(40, 'x'))), 2);
            EXPECT_EQ(list.nodeCount(), 2);  // an empty entry
            EXPECT_EQ(text(list, 2), "");
            EXPECT_EQ(list.longestBlock(), 4);
            // 16 bytes are left: a node fits no more.
            EXPECT_EQ(rt::maxAvail(), 16u);
            EXPECT_EQ(list.addLine(ShortString(std::string(20, 'y'))), 1);
            EXPECT_EQ(list.nodeCount(), 2);  // nothing changed
            EXPECT_EQ(lines(list), (std::vector<std::string>{"kept", ""}));
            // setNodeData frees the old block first, then finds no room for the new one.
            EXPECT_EQ(StringList::setNodeData(list.nodeAt(1), std::string(64, 'z').data(), 64), 2);
            EXPECT_EQ(text(list, 1), "");
            rt::freeMem(pad, padSize);
            EXPECT_EQ(list.addLine("after"), 0);
            EXPECT_EQ(lines(list), (std::vector<std::string>{"", "", "after"}));
            list.done();
        },
        64 * 1024);
}

}  // namespace
