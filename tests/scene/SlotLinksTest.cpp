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

// The room for a table over a pool stays put while the pool grows up to twice the slots it had
// when the room was set (so tables made again reuse their blocks), follows a pool that outgrows
// it, and is not taken by a far smaller pool.
TEST(SlotLinksTest, TheRoomForATableStaysWhileThePoolGrowsALittle) {
    struct RoomNode { // a type of its own: the room is kept for each type
        RoomNode* next = nullptr;
    };
    RecordPool pool(sizeof(RoomNode), 8, true);
    std::vector<void*> held;
    const auto grow = [&pool, &held](size_t count) {
        std::vector<void*> more(count);
        ASSERT_TRUE(pool.AllocateMany(more.data(), more.size()));
        held.insert(held.end(), more.begin(), more.end());
    };
    SlotLinks<RoomNode> links;
    grow(16);
    ASSERT_TRUE(links.Prepare(pool));
    const size_t first = links.Slots();
    const size_t room = links.Room();
    EXPECT_EQ(room, 2 * first);
    grow(first / 2); // more slots, still within the room
    ASSERT_TRUE(links.Prepare(pool));
    ASSERT_GT(links.Slots(), first);
    ASSERT_LE(links.Slots(), room);
    EXPECT_EQ(links.Room(), room);
    grow(room); // past the room: a new one
    ASSERT_TRUE(links.Prepare(pool));
    const size_t large = links.Slots();
    ASSERT_GT(large, room);
    EXPECT_EQ(links.Room(), 2 * large);

    RecordPool small(sizeof(RoomNode), 8, true);
    void* p = small.Allocate();
    SlotLinks<RoomNode> smallLinks;
    ASSERT_TRUE(smallLinks.Prepare(small));
    EXPECT_EQ(smallLinks.Room(), smallLinks.Slots());
    EXPECT_EQ(links.Room(), 2 * large); // kept for the larger pool
    small.Free(p);
    pool.FreeMany(held.data(), held.size());
}

} // namespace
} // namespace scenetest
