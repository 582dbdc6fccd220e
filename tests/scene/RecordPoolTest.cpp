// The record pool with pooling on (sanitizer builds otherwise hand records to the allocator):
// distinct aligned records across slabs, reuse of freed ones, and lists of mesh records.
#include <gtest/gtest.h>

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
