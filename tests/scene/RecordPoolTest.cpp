// The record pool with pooling on (sanitizer builds otherwise hand records to the allocator):
// distinct aligned records across slabs, reuse of freed ones, and lists of mesh records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "scene/object/MeshRecords.h"
#include "scene/object/RecordPool.h"

namespace {

TEST(RecordPool, ManyRecordsAcrossSlabsAreDistinctAlignedAndReused) {
    RecordPool pool(40, 16, true);
    std::vector<void*> made(100);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    std::set<uintptr_t> seen;
    for (void* p : made) {
        const auto at = reinterpret_cast<uintptr_t>(p);
        EXPECT_EQ(at % alignof(std::max_align_t), 0u);
        EXPECT_TRUE(seen.insert(at).second);
    }
    // Records never overlap: 40 bytes rounded up to the alignment apart at least.
    uintptr_t last = 0;
    for (uintptr_t at : seen) {
        if (last) {
            EXPECT_GE(at - last, 48u);
        }
        last = at;
    }
    pool.FreeMany(made.data(), 50);
    std::vector<void*> again(50);
    ASSERT_TRUE(pool.AllocateMany(again.data(), again.size()));
    for (void* p : again)
        EXPECT_TRUE(seen.count(reinterpret_cast<uintptr_t>(p))) << "a freed record is reused";
    pool.FreeMany(again.data(), again.size());
    pool.FreeMany(made.data() + 50, 50);
    void* one = pool.Allocate();
    EXPECT_TRUE(seen.count(reinterpret_cast<uintptr_t>(one)));
    pool.Free(one);
}

TEST(RecordPool, FreedNeighboursComeBackAsOneUpwardRun) {
    RecordPool pool(64, 32, true);
    std::vector<void*> made(80);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    const auto upwards = [](const std::vector<void*>& r, size_t from, size_t to) {
        for (size_t i = from + 1; i < to; ++i) {
            if (static_cast<char*>(r[i]) - static_cast<char*>(r[i - 1]) != 64) return false;
        }
        return true;
    };
    EXPECT_TRUE(upwards(made, 0, 32)); // a fresh slab
    // Freed out of order (single records, and runs split by half-way frees): every record
    // comes back once, none is lost or doubled.
    std::vector<void*> scattered;
    for (size_t i = 0; i < 80; i += 2)
        scattered.push_back(made[i]);
    for (size_t i = 1; i < 80; i += 2)
        scattered.push_back(made[i]);
    pool.FreeMany(scattered.data(), 40);
    pool.Free(scattered[40]);
    pool.FreeMany(scattered.data() + 41, 39);
    std::vector<void*> again(80);
    ASSERT_TRUE(pool.AllocateMany(again.data(), again.size()));
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()),
              std::set<void*>(made.begin(), made.end()));
    pool.FreeMany(again.data(), again.size());
    // A slab's records freed upwards, in one call or several, come back upwards as one run.
    std::vector<void*> slab(32);
    RecordPool fresh(64, 32, true);
    ASSERT_TRUE(fresh.AllocateMany(slab.data(), 32));
    fresh.FreeMany(slab.data(), 10);
    fresh.FreeMany(slab.data() + 10, 22);
    std::vector<void*> back(32);
    ASSERT_TRUE(fresh.AllocateMany(back.data(), 32));
    EXPECT_EQ(back, slab);
    fresh.FreeMany(back.data(), 32);
}

// Records freed in any order come back from the lowest up, so a list made from them runs upwards
// through memory.
TEST(RecordPool, RecordsFreedOutOfOrderComeBackFromTheLowestUp) {
    RecordPool pool(64, 32, true);
    std::vector<void*> made(96);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    std::sort(made.begin(), made.end());
    // Every other record of the three slabs, freed from the highest down one at a time, then
    // the records of the middle slab that were left, from the highest down in one call.
    std::vector<void*> freed;
    for (size_t i = made.size(); i-- > 0;) {
        if (i % 2) {
            pool.Free(made[i]);
            freed.push_back(made[i]);
        }
    }
    std::vector<void*> middle;
    for (size_t i = 63; i >= 32; --i) {
        if (i % 2 == 0) middle.push_back(made[i]);
    }
    pool.FreeMany(middle.data(), middle.size());
    freed.insert(freed.end(), middle.begin(), middle.end());
    std::sort(freed.begin(), freed.end());
    std::vector<void*> again(freed.size());
    ASSERT_TRUE(pool.AllocateMany(again.data(), again.size()));
    EXPECT_EQ(again, freed);
    pool.FreeMany(again.data(), again.size());
    for (size_t i = 0; i < made.size(); ++i) {
        if (i % 2 == 0 && (i < 32 || i >= 64)) pool.Free(made[i]);
    }
}

// Over a hundred slabs, each a block of its own (the blocks need not come in address order, so
// new slabs may fall between old ones): single records freed here and there come back lowest
// first, one at a time, and so do records freed after a slab was added in between.
TEST(RecordPool, LowestFreeSlotAcrossManySlabs) {
    constexpr size_t kPerSlab = 1024, kSlabs = 130;
    RecordPool pool(8192, kPerSlab, true); // 8 MiB slabs: address room only, never written
    std::vector<void*> made(kPerSlab * kSlabs);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    ASSERT_EQ(pool.SlabStarts().size(), kSlabs);
    std::sort(made.begin(), made.end());
    // One record of every third slab, freed from the highest slab down.
    std::vector<void*> freed;
    for (size_t s = kSlabs; s-- > 0;) {
        if (s % 3 == 0) {
            freed.push_back(made[s * kPerSlab + s % kPerSlab]);
            pool.Free(freed.back());
        }
    }
    std::sort(freed.begin(), freed.end());
    for (void* expected : freed)
        EXPECT_EQ(pool.Allocate(), expected);
    // The pool is full: the next record comes from a new slab.
    void* fresh = pool.Allocate();
    ASSERT_NE(fresh, nullptr);
    const std::vector<uintptr_t> starts = pool.SlabStarts();
    ASSERT_EQ(starts.size(), kSlabs + 1);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
    EXPECT_TRUE(std::binary_search(starts.begin(), starts.end(), uintptr_t(fresh)));
    // Freed again around the new slab, wherever it fell: the lowest free slots come first, of
    // the three freed and the rest of the new slab.
    std::vector<void*> again = {made.back(), made.front(), made[made.size() / 2]};
    pool.FreeMany(again.data(), again.size());
    std::vector<uintptr_t> free;
    for (void* p : again)
        free.push_back(uintptr_t(p));
    for (size_t k = 1; k < kPerSlab; ++k)
        free.push_back(uintptr_t(fresh) + k * pool.SlotBytes());
    std::sort(free.begin(), free.end());
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(uintptr_t(pool.Allocate()), free[k]) << k;
}

// Asking for no records takes none, from a pool without slabs and from one with every slot
// taken, and leaves the pool as it was.
TEST(RecordPool, AskingForNoRecordsTakesNone) {
    RecordPool pool(64, 64, true);
    void* none = nullptr;
    EXPECT_TRUE(pool.AllocateMany(&none, 0));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(pool.SlabStarts().empty());
    std::vector<void*> made(64);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    EXPECT_TRUE(pool.AllocateMany(&none, 0));
    EXPECT_EQ(none, nullptr);
    pool.Free(made[10]);
    EXPECT_EQ(pool.Allocate(), made[10]);
    EXPECT_EQ(pool.SlabStarts().size(), 1u);
    pool.FreeMany(made.data(), made.size());
}

// A batch of records to free may hold another pool's among this one's: that record is left
// alone, and this pool's records after it are still freed in their own slab.
TEST(RecordPool, FreeingPassesOverAnotherPoolsRecord) {
    RecordPool pool(64, 64, true), other(64, 64, true);
    std::vector<void*> made(8);
    ASSERT_TRUE(pool.AllocateMany(made.data(), made.size()));
    void* foreign = other.Allocate();
    ASSERT_NE(foreign, nullptr);
    void* batch[3] = {made[2], foreign, made[5]};
    pool.FreeMany(batch, 3);
    std::set<void*> back{pool.Allocate(), pool.Allocate()};
    EXPECT_EQ(back, (std::set<void*>{made[2], made[5]}));
    EXPECT_EQ(pool.SlabStarts().size(), 1u);
    EXPECT_NE(other.Allocate(), foreign) << "the other pool's record stays taken";
    pool.FreeMany(made.data(), made.size());
}

TEST(RecordPool, MeshListsComeFromThePoolsAndFreeOneByOneOrWhole) {
    MeshVertex* vertices = VertexListAllocate(5000);
    MeshFace* faces = FaceListAllocate(3000);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(faces, nullptr);
    int32_t n = 0;
    for (MeshVertex* v = vertices; v; v = v->next, ++n) {
        EXPECT_EQ(v->index, 0); // constructed
        v->index = n;
    }
    EXPECT_EQ(n, 5000);
    // A record freed on its own, as kernels do, goes back to its pool.
    MeshFace* second = faces->next;
    faces->next = second->next;
    delete second;
    auto* single = new MeshFace;
    EXPECT_EQ(single->next, nullptr);
    delete single;
    VertexListFree(&vertices);
    FaceListFree(&faces);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(VertexListAllocate(0), nullptr);
}

} // namespace
