// The host-callback wrappers against the test host: object facts and arrays, node arrays with
// their presets and refusals, textures, and the maths helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIMeshLimit.h"
#include "tests/fixtures/PlugInTestHost.h"

namespace {

class HostWrappersTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestObject a;
        a.name = "Crate";
        a.positions = {{0, 0, 0}, {1, 2, 3}, {-1, 5, 2}};
        a.triangles = {{0, 1, 2}};
        host_.objects.push_back(a);
        TestObject b;
        b.name = "Lid";
        b.parent = 0;
        host_.objects.push_back(b);
        node_ = PINewMesh(cb_, nullptr);
        ASSERT_NE(node_, nullptr);
    }
    PlugInTestHost host_;
    PIHostCallback cb_ = PlugInTestHost::Callback;
    PIObject* node_ = nullptr;
};

TEST_F(HostWrappersTest, ObjectFactsComeFromTheAnswerArea) {
    void* first = host_.First();
    PIString name{};
    EXPECT_EQ(PIObjectInfo_Name(cb_, first, &name), 0);
    EXPECT_EQ(std::string(name.text, name.length), "Crate");
    EXPECT_EQ(PIObjectInfo_NrOfVertices(cb_, first), 3);
    EXPECT_EQ(PIObjectInfo_NrOfFaces(cb_, first), 1);
    EXPECT_EQ(PIObjectInfo_NrOfChildren(cb_, first), 1);
    EXPECT_EQ(PIObjectInfo_NrOfTotalChildren(cb_, first), 1);
    void* second = PIObjectInfo_NextLinearObject(cb_, first);
    EXPECT_EQ(second, &host_.objects[1]);
    EXPECT_EQ(PIObjectInfo_ChildObject(cb_, first), second);
    EXPECT_EQ(PIObjectInfo_NextObject(cb_, first), nullptr);
    EXPECT_EQ(PIObjectInfo_ObjectLinearIndex(cb_, second), 1);
    EXPECT_EQ(PIObjectInfo_NextLinearObject(cb_, second), nullptr);
    PIVector3f min{}, max{};
    EXPECT_EQ(PIObjectInfo_Extent(cb_, first, &min, &max), 0);
    EXPECT_EQ(min.x, -1);
    EXPECT_EQ(max.y, 5);
    EXPECT_EQ(max.z, 3);
}

TEST_F(HostWrappersTest, ElementArraysAndTheirFailures) {
    const size_t before = host_.Outstanding();
    int32_t count = -7;
    PIVector3f* coords = PIGetObjectElement_Coords(cb_, host_.First(), &count);
    ASSERT_NE(coords, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(coords[1].z, 3);
    int32_t* faces = PIGetObjectElement_FIndexes(cb_, host_.First(), nullptr);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces[0], 3);
    EXPECT_EQ(faces[3], 2);
    // An object without vertices gives a valid empty array, which goes back all the same.
    count = -7;
    uint8_t* colours = PIGetObjectElement_VColor(cb_, &host_.objects[1], &count);
    EXPECT_EQ(count, 0);
    host_.failElementAt = host_.elementRequests + 1;
    count = -7;
    EXPECT_EQ(PIGetObjectElement_VUV(cb_, host_.First(), &count), nullptr);
    EXPECT_EQ(count, -7) << "a failed request leaves the count alone";
    for (void* a : {static_cast<void*>(coords), static_cast<void*>(faces),
                    static_cast<void*>(colours), static_cast<void*>(nullptr)})
        EXPECT_EQ(PIFreeObjectElement(cb_, a), 0);
    EXPECT_EQ(host_.Outstanding(), before);
    EXPECT_EQ(host_.strayFrees, 0);
}

TEST_F(HostWrappersTest, NodeArraysArePreset) {
    ASSERT_EQ(PIAddMeshVertices(cb_, node_, 2), 0);
    ASSERT_EQ(node_->vertexCount, 2);
    EXPECT_EQ(node_->vertices[1].colour, 0xFF00FFFFu);
    EXPECT_EQ(node_->vertices[1].x, 0.0f);
    EXPECT_EQ(node_->vertices[1].u, 0.0f);
    ASSERT_EQ(PIAddMeshPVertices(cb_, node_, 3), 0);
    ASSERT_EQ(node_->outlineCount, 3);
    EXPECT_EQ(node_->outline[2].type, 0);
    EXPECT_EQ(node_->outline[2].colour, 0xFF00FFFFu);
    ASSERT_EQ(PIAddMeshTriangles(cb_, node_, 8), 0);
    EXPECT_EQ(node_->wordCount, 8);
    ASSERT_NE(node_->words, nullptr);
    // A second array replaces the first, which goes back to the host.
    const size_t held = host_.Outstanding();
    ASSERT_EQ(PIAddMeshVertices(cb_, node_, 5), 0);
    EXPECT_EQ(node_->vertexCount, 5);
    EXPECT_EQ(host_.Outstanding(), held);
}

// Counts from files: sizes computed in 64 bits, negative counts (1) and arrays past the one
// mesh limit or past what MALC's size carries (too large) refused before the host is asked,
// and the node kept as it was.
TEST_F(HostWrappersTest, CountsTheArraysCannotHoldAreRefused) {
    struct Case {
        const char* what;
        int32_t (*add)(PIHostCallback, PIObject*, int32_t);
        int32_t count;
        int32_t status;
    } cases[] = {
        {"vertices -1", PIAddMeshVertices, -1, 1},
        {"vertices wrapping 32 bits", PIAddMeshVertices, int32_t(0x0AAAAAAB), kPIErrTooLarge},
        {"vertices INT32_MAX", PIAddMeshVertices, INT32_MAX, kPIErrTooLarge},
        {"words -5", PIAddMeshTriangles, -5, 1},
        {"words wrapping 32 bits", PIAddMeshTriangles, int32_t(0x40000001), kPIErrTooLarge},
        {"words INT32_MAX", PIAddMeshTriangles, INT32_MAX, kPIErrTooLarge},
        {"points wrapping 32 bits", PIAddMeshPVertices, int32_t(0x0AAAAAAB), kPIErrTooLarge},
        {"points -1", PIAddMeshPVertices, -1, 1},
    };
    ASSERT_EQ(PIAddMeshVertices(cb_, node_, 1), 0);
    const PIObject before = *node_;
    for (const Case& c : cases) {
        host_.allocRequests = 0;
        EXPECT_EQ(c.add(cb_, node_, c.count), c.status) << c.what;
        EXPECT_EQ(host_.allocRequests, 0) << c.what << ": the host was asked";
        EXPECT_EQ(std::memcmp(node_, &before, sizeof before), 0) << c.what;
    }
    // The host without memory: said as memory, the node as it was.
    host_.failAllocAt = host_.allocRequests + 1;
    EXPECT_EQ(PIAddMeshTriangles(cb_, node_, 3), kPIErrMemory);
    EXPECT_EQ(std::memcmp(node_, &before, sizeof before), 0);
}

// The largest vertex count of a mesh a document holds, by the one mesh limit.
int32_t LargestVertexCount() {
    int64_t lo = 0, hi = INT32_MAX; // PIMeshCountsFit(lo, 0) holds, (hi, 0) does not
    while (hi - lo > 1) {
        const int64_t mid = (lo + hi) / 2;
        (PIMeshCountsFit(mid, 0) ? lo : hi) = mid;
    }
    return int32_t(lo);
}

// Node arrays end where the one mesh limit does, not at a cap of their own: the largest count
// the limit takes goes to the host in full (which here has no memory for it: said as memory),
// one more is too large before the host is asked. Polygon words, read as triangles, stay within
// the limit up to the most MALC's 32-bit size carries, and end there.
TEST_F(HostWrappersTest, NodeArraysEndAtTheOneMeshLimit) {
    const int32_t vertices = LargestVertexCount();
    ASSERT_GT(int64_t(vertices) * 24, int64_t(1) << 30) << "the limit passes a GiB of vertices";
    const int32_t words = INT32_MAX / 4;
    ASSERT_TRUE(PIMeshCountsFit(0, words / 4));
    const struct {
        const char* what;
        int32_t (*add)(PIHostCallback, PIObject*, int32_t);
        int32_t largest;
        int64_t size;
    } rows[] = {
        {"vertices", PIAddMeshVertices, vertices, 24},
        {"outline points", PIAddMeshPVertices, vertices, 24},
        {"polygon words", PIAddMeshTriangles, words, 4},
    };
    const PIObject before = *node_;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        host_.allocRequests = 0;
        host_.largestAlloc = 0;
        host_.failAllocAt = 1;
        EXPECT_EQ(r.add(cb_, node_, r.largest), kPIErrMemory);
        EXPECT_EQ(host_.allocRequests, 1);
        EXPECT_EQ(host_.largestAlloc, int64_t(r.largest) * r.size);
        host_.allocRequests = 0;
        EXPECT_EQ(r.add(cb_, node_, r.largest + 1), kPIErrTooLarge);
        EXPECT_EQ(host_.allocRequests, 0) << "the host was asked";
        EXPECT_EQ(std::memcmp(node_, &before, sizeof before), 0);
    }
}

TEST_F(HostWrappersTest, TexturesAnswerThroughTheirPointers) {
    host_.objects[0].textureSize = 64;
    PIString base{}, out{};
    std::memcpy(base.text, "/d/s.fac", 8);
    base.length = 8;
    EXPECT_EQ(PISaveObjectTexture(cb_, host_.First(), &base, &out, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(out.text, out.length), "/d/Texture_0.png");
    int32_t saved = -1, w = -1, h = -1;
    EXPECT_EQ(PISaveObjectTexture(cb_, &host_.objects[1], &base, &out, &saved, &w, &h), 0);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(std::string(out.text, out.length), "/d/s.fac") << "no texture: the base path";
    EXPECT_EQ(std::string(base.text, base.length), "/d/s.fac");
}

TEST(PIMathsTest, MatricesMoveColumnVectorsWithoutTheFourthRow) {
    PIMatrix4f m;
    PIInitMatrix4(&m);
    PIVector3f v;
    PISetVector3f(&v, 1, 2, 3);
    PIMatrix4MulVector3(&m, &v);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 3);
    const PIMatrix4f t = {{0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 2, 30, 5, 6, 7, 8}};
    PIMatrix4MulVector3(&t, &v);
    EXPECT_EQ(v.x, 8);
    EXPECT_EQ(v.y, 21);
    EXPECT_EQ(v.z, 36);
}

} // namespace
