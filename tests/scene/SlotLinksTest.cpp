// The link table of a record pool: walks in list order wherever the records lie, and hands back
// where the table cannot lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "scene/object/SlotLinks.h"

namespace scenetest {
namespace {

struct LinkNode {
    int value = 0;
    LinkNode* next = nullptr;
};

std::vector<int> Values(const std::vector<LinkNode*>& nodes) {
    std::vector<int> v;
    for (const LinkNode* p : nodes)
        v.push_back(p->value);
    return v;
}

TEST(SlotLinksTest, WalksThroughTheTableInListOrderWhereverTheRecordsLie) {
    RecordPool pool(sizeof(LinkNode), 8, true);
    std::vector<void*> slots(60);
    ASSERT_TRUE(pool.AllocateMany(slots.data(), slots.size()));
    // Every third slot freed again, the rest listed in shuffled order over the slabs.
    std::vector<void*> freed;
    std::vector<LinkNode*> list;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i % 3 == 1)
            freed.push_back(slots[i]);
        else
            list.push_back(new (slots[i]) LinkNode{int(i), nullptr});
    }
    pool.FreeMany(freed.data(), freed.size());
    std::shuffle(list.begin(), list.end(), std::mt19937(3));
    for (size_t i = 0; i + 1 < list.size(); ++i)
        list[i]->next = list[i + 1];

    SlotLinks<LinkNode> links;
    ASSERT_TRUE(links.Read(pool));
    EXPECT_EQ(links.Slots() % pool.SlotsPerSlab(), 0u);
    EXPECT_GE(links.Slots(), slots.size());
    std::vector<LinkNode*> seen;
    const auto visit = [&seen](LinkNode* p) { seen.push_back(p); };
    EXPECT_EQ(links.Walk(list[0], visit), nullptr);
    EXPECT_EQ(Values(seen), Values(list));

    // From the middle; a list that leaves the slabs hands back the record past the last slot;
    // one that starts outside them, its head.
    LinkNode outside{-1, list[5]};
    list[9]->next = &outside;
    ASSERT_TRUE(links.Read(pool));
    seen.clear();
    EXPECT_EQ(links.Walk(list[3], visit), &outside);
    EXPECT_EQ(Values(seen), Values({list.begin() + 3, list.begin() + 10}));
    seen.clear();
    EXPECT_EQ(links.Walk(&outside, visit), &outside);
    EXPECT_TRUE(seen.empty());
    // A list that comes back on itself stops after as many steps as there are slots.
    list[9]->next = list[4];
    ASSERT_TRUE(links.Read(pool));
    seen.clear();
    LinkNode* rest = links.Walk(list[0], visit);
    EXPECT_EQ(seen.size(), links.Slots());
    EXPECT_NE(rest, nullptr);

    RecordPool plain(sizeof(LinkNode), 8, false);
    EXPECT_FALSE(links.Read(plain));
    RecordPool other(sizeof(LinkNode) + 32, 8, true);
    void* p = other.Allocate();
    EXPECT_FALSE(links.Read(other)); // records of another size
    other.Free(p);
    pool.FreeMany(reinterpret_cast<void* const*>(list.data()), list.size());
}

} // namespace
} // namespace scenetest
