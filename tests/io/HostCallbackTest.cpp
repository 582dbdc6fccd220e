// The host callback over a small exported scene: every OINF and GOBE answer compared with a
// value computed here, the memory selectors, handles that are not the current export's, and
// VNRM's world-space moment kept away from a thread that takes the global mutex.
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "io/export/ExportCommand.h"
#include "io/plugins/PlugInHost.h"
#include "platform/events/OSIThread.h"
#include "platform/io/PlugInRecord.h"
#include "platform/types/OSIMemory.h"
#include "scene/light/LightKinds.h"
#include "tests/io/ExportSceneFixture.h"

namespace {

// The middle argument is 0 here, while NormalsAgainAndAgain passes the block's size in the same
// place; the answers checked through this helper are the ones given for 0.
int32_t Call(int32_t selector, void* block) {
    return PlugInHostCallback(selector, 0, block);
}

// Fills the answer area with 0xAB before asking, so a test can tell bytes the callback wrote from
// bytes it left alone. It expects success, so refused handles have to go through Call directly.
PIObjectInfoParams Info(void* object, int32_t selector) {
    PIObjectInfoParams p{};
    std::memset(p.answer, 0xAB, sizeof p.answer);
    p.object = object;
    p.selector = selector;
    EXPECT_EQ(Call(kPIHostObjectInfo, &p), 0);
    return p;
}
// The answer is raw bytes, so it is copied into a T rather than cast. T has to be trivially
// copyable and no larger than the answer area. If the callback wrote nothing, the result is made
// of 0xAB bytes, which matches no expected value here.
template <class T> T InfoAs(void* object, int32_t selector) {
    T v;
    std::memcpy(&v, Info(object, selector).answer, sizeof v);
    return v;
}

// The element array of a sub-selector copied out as T, then given back with FOBE.
template <class T> std::vector<T> Elements(void* object, int32_t selector) {
    PIObjectElementParams p{};
    p.object = object;
    p.selector = selector;
    EXPECT_EQ(Call(kPIHostGetElement, &p), 0);
    EXPECT_NE(p.array, nullptr); // also for an empty answer
    // The count is in elements, not bytes, so T must have exactly the size of one element of the
    // sub-selector asked for.
    std::vector<T> out(size_t(p.count));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (p.count) std::memcpy(out.data(), p.array, out.size() * sizeof(T));
    // The copy is complete by now, so the array can go back. Freeing through the same block must
    // also clear its pointer and count.
    EXPECT_EQ(Call(kPIHostFreeElement, &p), 0);
    EXPECT_EQ(p.array, nullptr);
    EXPECT_EQ(p.count, 0);
    return out;
}

// The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping
// them gives (0, 0, -1).
OSIVector3 Cross(OSIVector3 a, OSIVector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
OSIVector3 Sub(OSIVector3 a, OSIVector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Works in double and narrows at the end. A zero vector is returned unchanged instead of being
// divided by zero, so a vertex without faces keeps (0, 0, 0).
OSIVector3 Unit(OSIVector3 a) {
    const double l = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    return l > 0 ? OSIVector3{float(a.x / l), float(a.y / l), float(a.z / l)} : a;
}
// Vertex normals from the positions as given: each the unit sum of its faces' unit normals.
std::vector<OSIVector3> NormalsOf(Object* o, OSIVector3 (*place)(OSIVector3)) {
    // The position in this list is the index into the sums, so the result is in the object's own
    // vertex order.
    std::vector<MeshVertex*> vs;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        vs.push_back(v);
    std::vector<OSIVector3> sum(vs.size(), OSIVector3{0, 0, 0});
    for (MeshFace* f = o->faces; f; f = f->next) {
        const OSIVector3 a = place(f->corner[0].vertex->position),
                         b = place(f->corner[1].vertex->position),
                         c = place(f->corner[2].vertex->position);
        // Each face normal is made unit length before it is added, so a large face weighs no more
        // than a small one. Adding the raw cross products would weight them by area and give other
        // normals.
        const OSIVector3 n = Unit(Cross(Sub(b, a), Sub(c, a)));
        for (int k = 0; k < 3; ++k) {
            // Corners point at vertices of the same object, so the search has to find one; the
            // index is used without a check.
            const size_t i =
                size_t(std::find(vs.begin(), vs.end(), f->corner[k].vertex) - vs.begin());
            sum[i] = {sum[i].x + n.x, sum[i].y + n.y, sum[i].z + n.z};
        }
    }
    for (OSIVector3& n : sum)
        n = Unit(n);
    return sum;
}

class HostCallbackTest : public ExportSceneTest {
protected:
    void SetUp() override {
        parent = MakeBox("Parent");
        // The parent stretches x by 2 and moves by (10, 0, 0).
        parent->localMatrix.SetIdentity();
        // Elements 0 to 3 are the x row, with the translation in element 3. A box corner at x = -1
        // lands at 2 * -1 + 10 = 8, and one at x = 1 at 12.
        parent->localMatrix[0] = 2.0f;
        parent->localMatrix[3] = 10.0f;
        // A tetrahedron with three faces on the coordinate planes and a slanted one, {1, 2, 3}.
        // The corners are ordered so that the normals point outwards: {0, 2, 1} gives (0, 0, -1).
        child = MakeMesh("Child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                         {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
        child->Unlink();
        parent->AddChild(child);
        child->localMatrix.SetIdentity();
        child->localMatrix[7] = 5.0f; // up by 5
        light = LightSpot::Create();
        ASSERT_NE(light, nullptr);
        light->name = OSIString("Spot");
        light->colour = {0.25f, 0.5f, 1.0f};
        light->intensity = 3.0f; // not part of the answer
    }

    Mesh* parent = nullptr;
    Mesh* child = nullptr;
    LightSpot* light = nullptr;
};

TEST_F(HostCallbackTest, ObjectFactsOfTheExportTree) {
    Object* first = ExportOf({parent, child, light});
    // The handles of this list are answered only while the scope lives, so it has to stay open for
    // all the questions below.
    ExportHandleScope scope(first);
    // Linear list: the two meshes (parent before child), then the light, by scene order.
    ASSERT_EQ(first, parent);
    EXPECT_EQ(InfoAs<void*>(parent, kPIInfoNextInList), child);
    EXPECT_EQ(InfoAs<void*>(child, kPIInfoNextInList), light);
    EXPECT_EQ(InfoAs<void*>(light, kPIInfoNextInList), nullptr);
    EXPECT_EQ(InfoAs<void*>(parent, kPIInfoFirstChild), child);
    // The list and the tree differ here: the child follows the parent in the list, but the
    // parent's sibling is the light.
    EXPECT_EQ(InfoAs<void*>(parent, kPIInfoNextSibling), light);
    EXPECT_EQ(InfoAs<void*>(child, kPIInfoNextSibling), nullptr);
    EXPECT_EQ(InfoAs<int32_t>(light, kPIInfoListIndex), 2);

    const PIObjectInfoParams name = Info(child, kPIInfoName);
    // The name is a length byte followed by the characters, without relying on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.answer + 1), name.answer[0]), "Child");
    // "Child" takes one length byte and five characters, bytes 0 to 5, so byte 6 is the first that
    // must still hold the fill.
    EXPECT_EQ(name.answer[6], 0xAB); // the rest of the area is left as it was
    const auto m = InfoAs<std::array<float, 16>>(parent, kPIInfoMatrix);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[3], 10.0f);
    EXPECT_EQ(m[5], 1.0f);

    struct Row {
        Object* object;
        int32_t vertices, faces, children, descendants;
    };
    for (const Row& r :
         {Row{parent, 8, 12, 1, 1}, Row{child, 4, 4, 0, 0}, Row{light, 0, 0, 0, 0}}) {
        EXPECT_EQ(InfoAs<int32_t>(r.object, kPIInfoVertexCount), r.vertices)
            << r.object->name.Std();
        EXPECT_EQ(InfoAs<int32_t>(r.object, kPIInfoFaceCount), r.faces);
        EXPECT_EQ(InfoAs<int32_t>(r.object, kPIInfoChildCount), r.children);
        EXPECT_EQ(InfoAs<int32_t>(r.object, kPIInfoDescendantCount), r.descendants);
    }
    // Boxes: through the local matrix and as stored; none for an object without vertices.
    using Box = std::array<float, 6>;
    // A box is the three minima, then the three maxima. Only x changes for the parent: -1 to 1
    // becomes 8 to 12.
    EXPECT_EQ(InfoAs<Box>(parent, kPIInfoExtent), (Box{8, -1, -1, 12, 1, 1}));
    EXPECT_EQ(InfoAs<Box>(parent, kPIInfoBaseExtent), (Box{-1, -1, -1, 1, 1, 1}));
    // Only the child's own matrix counts: y runs from 5 to 6, while x stays 0 to 1 and does not
    // become 10 to 12 through the parent.
    EXPECT_EQ(InfoAs<Box>(child, kPIInfoExtent), (Box{0, 5, 0, 1, 6, 1}));
    // The zeros are really written; an untouched answer would show the 0xAB fill.
    EXPECT_EQ(InfoAs<Box>(light, kPIInfoExtent), (Box{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(InfoAs<Box>(light, kPIInfoBaseExtent), (Box{0, 0, 0, 0, 0, 0}));

    // An unknown sub-selector writes nothing and succeeds.
    const PIObjectInfoParams unknown = Info(parent, PIFourCC("XXXX"));
    for (unsigned char b : unknown.answer)
        ASSERT_EQ(b, 0xAB);
}

TEST_F(HostCallbackTest, ChildrenThatWereNotExportedAreNotCounted) {
    Object* first = ExportOf({parent, light});
    ExportHandleScope scope(first);
    // The child still hangs under the parent in the scene, so the zeros below show that the tree
    // answers follow the export's list and not the scene's links.
    EXPECT_NE(parent->GetFirstChild(), nullptr);
    EXPECT_EQ(InfoAs<int32_t>(parent, kPIInfoChildCount), 0);
    EXPECT_EQ(InfoAs<int32_t>(parent, kPIInfoDescendantCount), 0);
    EXPECT_EQ(InfoAs<void*>(parent, kPIInfoFirstChild), nullptr);
    EXPECT_EQ(InfoAs<void*>(parent, kPIInfoNextInList), light);
}

TEST_F(HostCallbackTest, VertexAndFaceArrays) {
    std::vector<MeshVertex*> vs = Vertices(child);
    // The words are alpha, red, green, blue from the top byte down, and the mask answer is the
    // alpha byte. The first three reds are 255, 255 and 254, chosen for the rounding check further
    // down.
    const uint32_t colours[4] = {0x80FF1020, 0x00FF3040, 0xFFFE5060, 0x12000000};
    for (size_t i = 0; i < vs.size(); ++i) {
        vs[i]->colour = colours[i];
        // Multiples of a quarter are exact in a float, so these can be compared for equality
        // later.
        vs[i]->u = 0.25f * float(i);
        vs[i]->v = 1.0f - 0.25f * float(i);
    }
    Object* first = ExportOf({parent, child});
    ExportHandleScope scope(first);

    // World positions: the child's (x, y + 5, z) through the parent's (2x + 10, y, z).
    const auto world = Elements<PIVector3f>(child, kPIElementPositions);
    const auto base = Elements<PIVector3f>(child, kPIElementBasePositions);
    ASSERT_EQ(world.size(), 4u);
    ASSERT_EQ(base.size(), 4u);
    for (size_t i = 0; i < vs.size(); ++i) {
        const OSIVector3 p = vs[i]->position;
        // Vertex (1, 0, 0) ends at (12, 5, 0): the child's matrix lifts it by 5, then the parent's
        // doubles x and adds 10. Small whole numbers keep the comparison exact.
        EXPECT_EQ(world[i].x, 2 * p.x + 10);
        EXPECT_EQ(world[i].y, p.y + 5);
        EXPECT_EQ(world[i].z, p.z);
        EXPECT_EQ(base[i].x, p.x);
        EXPECT_EQ(base[i].y, p.y);
    }
    const auto rgb = Elements<std::array<uint8_t, 3>>(child, kPIElementColours);
    const auto mask = Elements<uint8_t>(child, kPIElementMask);
    const auto uv = Elements<PIVector2f>(child, kPIElementUV);
    for (size_t i = 0; i < vs.size(); ++i) {
        EXPECT_EQ(rgb[i][0], (colours[i] >> 16) & 0xFF);
        EXPECT_EQ(rgb[i][1], (colours[i] >> 8) & 0xFF);
        EXPECT_EQ(rgb[i][2], colours[i] & 0xFF);
        EXPECT_EQ(mask[i], colours[i] >> 24);
        EXPECT_EQ(uv[i].u, 0.25f * float(i));
        EXPECT_EQ(uv[i].v, 1.0f - 0.25f * float(i));
    }
    // Triangles: 3 and the corners' list positions; face colours the truncated corner means.
    const auto tris = Elements<std::array<int32_t, 4>>(child, kPIElementTriangles);
    const auto tcol = Elements<std::array<uint8_t, 3>>(child, kPIElementFaceColours);
    ASSERT_EQ(tris.size(), 4u);
    size_t k = 0;
    for (MeshFace* f = child->faces; f; f = f->next, ++k) {
        EXPECT_EQ(tris[k][0], 3);
        int sum[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            const auto at = std::find(vs.begin(), vs.end(), f->corner[c].vertex) - vs.begin();
            EXPECT_EQ(tris[k][size_t(c) + 1], at);
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += int((colours[at] >> (16 - 8 * ch)) & 0xFF);
        }
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(tcol[k][size_t(ch)], sum[ch] / 3) << "face " << k << " channel " << ch;
    }
    // The face of corners 0, 1, 2 has reds 255, 255, 254: 254.
    bool seen = false;
    k = 0;
    for (MeshFace* f = child->faces; f; f = f->next, ++k) {
        uint32_t reds = 0;
        for (int c = 0; c < 3; ++c)
            reds += (f->corner[c].vertex->colour >> 16) & 0xFF;
        // The face is found by its sum because its corners are stored as 0, 2, 1. The other faces
        // include the vertex with red 0 and reach at most 510, so 764 is unique. 764 / 3 is
        // 254.67, which rounding would turn into 255.
        if (reds == 255 + 255 + 254) {
            EXPECT_EQ(tcol[k][0], 254);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    // An unknown sub-selector: 0, count and array as they were.
    PIObjectElementParams p{child, PIFourCC("XXXX"), 77, &p};
    EXPECT_EQ(Call(kPIHostGetElement, &p), 0);
    // The count of 77 and the block's own address are markers that an answer could not give by
    // chance. No array was handed out, so nothing is freed.
    EXPECT_EQ(p.count, 77);
    EXPECT_EQ(p.array, &p);
}

TEST_F(HostCallbackTest, NormalsOfTheStretchedShapeLeaveTheObjectAsItWas) {
    // The child's slanted face turns when its parent stretches x.
    Object* first = ExportOf({parent, child});
    ExportHandleScope scope(first);
    std::vector<OSIVector3> before;
    for (MeshVertex* v : Vertices(child))
        before.push_back(v->position);
    const auto normals = Elements<PIVector3f>(child, kPIElementNormals);
    // x doubled (the translations change no normal).
    const auto expected = NormalsOf(child, [](OSIVector3 p) {
        // Both translations cancel when corners are subtracted, so the doubled x is all that
        // affects the normals.
        return OSIVector3{2 * p.x, p.y, p.z};
    });
    const auto unstretched = NormalsOf(child, [](OSIVector3 p) { return p; });
    ASSERT_EQ(normals.size(), expected.size());
    bool turned = false;
    for (size_t i = 0; i < normals.size(); ++i) {
        EXPECT_NEAR(normals[i].x, expected[i].x, 1e-6);
        EXPECT_NEAR(normals[i].y, expected[i].y, 1e-6);
        EXPECT_NEAR(normals[i].z, expected[i].z, 1e-6);
        EXPECT_NEAR(std::hypot(normals[i].x, normals[i].y, normals[i].z), 1.0, 1e-6);
        // Guards against a test that would pass with the stretch ignored. The slanted face's
        // normal goes from (0.58, 0.58, 0.58) to (0.33, 0.67, 0.67), and at vertex 1 the averaged
        // x falls from about 0.69 to 0.58, well over the 0.05 asked for.
        turned = turned || std::fabs(normals[i].x - unstretched[i].x) > 0.05f;
    }
    EXPECT_TRUE(turned);
    size_t i = 0;
    for (MeshVertex* v : Vertices(child)) {
        // Compared byte for byte, so positions recovered by inverse arithmetic with a rounding
        // error would fail.
        EXPECT_EQ(std::memcmp(&v->position, &before[i], sizeof before[i]), 0);
        // The stored normals must match the stored positions again, not the stretched shape used
        // for the answer.
        EXPECT_NEAR(v->normal.x, unstretched[i].x, 1e-6);
        EXPECT_NEAR(v->normal.y, unstretched[i].y, 1e-6);
        EXPECT_NEAR(v->normal.z, unstretched[i].z, 1e-6);
        ++i;
    }
}

TEST_F(HostCallbackTest, LightsFromTheObjectOnAlongTheList) {
    Object* first = ExportOf({parent, child, light});
    ExportHandleScope scope(first);
    const auto lights = Elements<PILight>(parent, kPIElementLights);
    ASSERT_EQ(lights.size(), 1u);
    const PILight& l = lights[0];
    EXPECT_EQ(l.type, kPILightSpot);
    EXPECT_EQ(l.colour[0], 0.25f);
    EXPECT_EQ(l.colour[1], 0.5f);
    EXPECT_EQ(l.colour[2], 1.0f);
    EXPECT_EQ(l.position.y, light->position.y);
    EXPECT_EQ(l.position.z, light->position.z);
    EXPECT_EQ(l.aim.y, light->target.y);
    // The comparison is exact, so the short 3.14159 matters: a fuller pi would give a different
    // float.
    EXPECT_EQ(l.innerCone, float(40.0 * 3.14159 / 180.0));
    EXPECT_EQ(l.outerCone, float(60.0 * 3.14159 / 180.0));
    // The starting object itself is included in the walk.
    EXPECT_EQ(Elements<PILight>(light, kPIElementLights).size(), 1u);
    // From an object after every light: none, in a real (empty) array.
    Object* after = ExportOf({parent, child});
    // A new export is needed because the light followed the child in the first list. This scope
    // opens inside the earlier one, and its list is the one that answers.
    ExportHandleScope again(after);
    EXPECT_EQ(Elements<PILight>(child, kPIElementLights).size(), 0u);
}

TEST_F(HostCallbackTest, OnlyTheCurrentExportsHandlesAreAnswered) {
    Object* first = ExportOf({parent});
    PIObjectInfoParams info{};
    PIObjectElementParams elements{};
    {
        ExportHandleScope scope(first);
        info.object = child; // in the scene, not in this export
        info.selector = kPIInfoVertexCount;
        EXPECT_EQ(Call(kPIHostObjectInfo, &info), 1);
        elements.object = nullptr;
        elements.selector = kPIElementPositions;
        EXPECT_EQ(Call(kPIHostGetElement, &elements), 1);
        int foreign = 0;
        // This address is no scene object at all, so the callback has to refuse it without reading
        // it as one.
        elements.object = &foreign;
        EXPECT_EQ(Call(kPIHostGetElement, &elements), 1);
        EXPECT_EQ(elements.array, nullptr);
    }
    // After the export: its own handle is no longer answered.
    info.object = parent;
    std::memset(info.answer, 0xAB, sizeof info.answer);
    EXPECT_EQ(Call(kPIHostObjectInfo, &info), 1);
    // A refused question leaves the answer area untouched.
    EXPECT_EQ(info.answer[0], 0xAB);
    elements.object = parent;
    EXPECT_EQ(Call(kPIHostGetElement, &elements), 1);
    EXPECT_EQ(elements.count, 0);
}

TEST_F(HostCallbackTest, MemoryAndUnknownSelectors) {
    PIAllocParams a{0, nullptr}, b{0, nullptr};
    EXPECT_EQ(Call(kPIHostAlloc, &a), 0);
    EXPECT_EQ(Call(kPIHostAlloc, &b), 0);
    // Even a request for zero bytes yields a real block, and each request its own.
    EXPECT_NE(a.pointer, nullptr);
    EXPECT_NE(a.pointer, b.pointer);
    PIFreeParams f{a.pointer};
    EXPECT_EQ(Call(kPIHostFree, &f), 0);
    // Freeing clears the caller's pointer, which is what makes the repeated call below a free of
    // null.
    EXPECT_EQ(f.pointer, nullptr);
    f.pointer = b.pointer;
    EXPECT_EQ(Call(kPIHostFree, &f), 0);
    EXPECT_EQ(Call(kPIHostFree, &f), 0); // null: nothing
    int32_t block[8] = {};
    // An unknown main selector fails with 1, whereas an unknown sub-selector succeeds and writes
    // nothing.
    EXPECT_EQ(Call(PIFourCC("WHAT"), block), 1);
}

// While an exporter asks for world normals again and again, a thread that reads the mesh under
// the global mutex only ever finds its own positions.
std::atomic<int32_t> gNormalCalls{0};
// An exporter's entry point that writes no file. Other selectors get 0, and a refused request ends
// the export with 1. Each array is freed before the next is requested, so 400 rounds do not pile
// up memory.
int32_t NormalsAgainAndAgain(int32_t selector, int32_t, void* block) {
    if (selector != kPISelectorExport3D) return 0;
    auto* p = static_cast<PIExport3DParams*>(block);
    for (int i = 0; i < 400; ++i) {
        PIObjectElementParams e{p->object, kPIElementNormals, 0, nullptr};
        if (p->callback(kPIHostGetElement, int32_t(sizeof e), &e) != 0) return 1;
        (void)p->callback(kPIHostFreeElement, int32_t(sizeof e), &e);
        ++gNormalCalls;
    }
    return 0;
}

TEST_F(HostCallbackTest, ThreadsUnderTheGlobalMutexNeverSeeWorldPositions) {
    std::vector<OSIVector3> own;
    for (MeshVertex* v : Vertices(parent))
        own.push_back(v->position);
    Object* first = ExportOf({parent});
    std::atomic<bool> stop{false}, started{false};
    std::atomic<int32_t> moved{0}, looks{0};
    std::thread reader([&] {
        while (!stop) {
            // Taken afresh for each look, so the export gets turns at the mutex between looks.
            OSIGlobalLock lock;
            started = true;
            size_t i = 0;
            for (MeshVertex* v = parent->vertices; v; v = v->next, ++i)
                if (std::memcmp(&v->position, &own[i], sizeof own[i]) != 0) ++moved;
            ++looks;
        }
    });
    // Without this wait the export could finish before the reader had looked even once.
    while (!started)
        std::this_thread::yield();
    PlugInRecord exporter(NormalsAgainAndAgain);
    OSIFileSpec file;
    ASSERT_EQ(file.SetPath(std::string("/tmp/unused.txr")), 0);
    gNormalCalls = 0;
    // No handle scope is opened here: the exporter's requests succeed because RunExporter makes
    // the list current for the run.
    EXPECT_EQ(RunExporter(&exporter, file, first), 0);
    const int32_t after = looks;
    // Ten more looks after the export also catch positions left changed at its end.
    while (looks < after + 10)
        std::this_thread::yield();
    stop = true;
    // The reader uses locals of this test by reference, so it has to end before they do.
    reader.join();
    // Shows that every round ran, so finding no moved vertex means something.
    EXPECT_EQ(gNormalCalls, 400);
    EXPECT_EQ(moved, 0);
}

} // namespace
