// A 'MESH' record large enough that reading and writing it share their work out over threads:
// the read mesh against what its faces, mask and key say (rings in reverse face order, the
// low-detail faces of the ring walk, normals from the positions), the same mesh read with one
// thread, and a write, read and write again that gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "geometry/kernels/MeshKernels.h"
#include "platform/types/OSIParallel.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using LargeMeshRecordTest = GeometryTest;

// A side x side grid of bumpy points whose faces come in a shuffled order, with some faces that
// repeat a corner (twice in a ring) and some vertices in no face; every vertex has its own mask
// weight. Past the thresholds at which the lists are made and walked by several threads.
struct Sample {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    std::vector<uint8_t> weights;
};

Sample MakeSample(int side) {
    Sample s;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            s.points.push_back({float(x), float(y), float(next(1000)) / 250.0f});
            s.weights.push_back(uint8_t(next(256)));
        }
    }
    for (int y = 0; y + 2 < side; ++y) { // the last row stays out of every face
        for (int x = 0; x + 1 < side; ++x) {
            const int32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            s.tris.push_back({a, b, d});
            s.tris.push_back(next(17) == 0 ? Tri{a, d, a} : Tri{a, d, c});
        }
    }
    for (size_t i = s.tris.size() - 1; i > 0; --i)
        std::swap(s.tris[i], s.tris[next(uint32_t(i + 1))]);
    return s;
}

// The u, v every vertex is given, kept by the key.
OSIVector3 SampleUV(size_t i) {
    return {float(i) * 0.25f, -float(i % 1000), 0.0f};
}

Mesh* SampleMesh(const Sample& s) {
    Mesh* m = MakeMesh(s.points, s.tris);
    if (!m) return nullptr;
    std::vector<MeshVertex*> vs = VertexTable(m);
    for (size_t i = 0; i < vs.size(); ++i) {
        vs[i]->u = SampleUV(i).x;
        vs[i]->v = SampleUV(i).y;
    }
    if (m->SetKeyFrameAt(0.0f, kKeyPartsAll) != 0) return nullptr;
    for (size_t i = 0; i < vs.size(); ++i)
        vs[i]->colour = (vs[i]->colour & 0x00FFFFFFu) | uint32_t(s.weights[i]) << 24;
    return m;
}

// Everything reading builds, in comparable form.
struct Built {
    std::vector<std::vector<std::pair<size_t, int>>> rings; // (face, corner) per vertex
    std::vector<const MeshVertex*> proxies;
    std::vector<OSIVector3> positions, uvs, vertexNormals, faceNormals;
    std::vector<uint32_t> colours;
};

Built Take(Object* o) {
    Built b;
    const std::vector<MeshVertex*> vs = VertexTable(o);
    const std::vector<MeshFace*> fs = FaceTable(o);
    std::map<const MeshFace*, size_t> faceAt;
    for (size_t i = 0; i < fs.size(); ++i)
        faceAt[fs[i]] = i;
    for (const MeshVertex* v : vs) {
        b.rings.emplace_back();
        for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)])
            b.rings.back().emplace_back(faceAt.at(RingFace(h)), RingCorner(h));
        b.positions.push_back(v->position);
        b.uvs.push_back({v->u, v->v, 0.0f});
        b.vertexNormals.push_back(v->normal);
        b.colours.push_back(v->colour);
    }
    for (const MeshFace* f : fs)
        b.faceNormals.push_back(f->normal);
    for (const ProxyFace* p = o->lowDetailFaces; p; p = p->next)
        b.proxies.insert(b.proxies.end(), {p->corner[0], p->corner[1], p->corner[2]});
    return b;
}

bool Same(const OSIVector3& a, const OSIVector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

OSIVector3 Unit(double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return {0.0f, 0.0f, 0.0f};
    return {float(x / len), float(y / len), float(z / len)};
}

void ExpectNear(const OSIVector3& got, const OSIVector3& want, const char* what, size_t i) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what << " " << i;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what << " " << i;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what << " " << i;
}

TEST_F(LargeMeshRecordTest, ReadingBuildsWhatTheRecordSaysWithAnyNumberOfThreads) {
    constexpr int kSide = 132; // 17424 vertices, 34322 faces
    const Sample s = MakeSample(kSide);
    ASSERT_GT(s.points.size(), size_t(2 * kParallelRecords));
    ASSERT_GT(s.tris.size(), size_t(4 * kParallelRecords));
    Mesh* m = SampleMesh(s);
    ASSERT_NE(m, nullptr);
    const Bytes record = Record(m);
    delete m;

    const auto read = [&]() -> Built {
        OSIErr status = 0;
        Object* o = ReadRecord(record, &status);
        EXPECT_EQ(status, 0);
        if (!o) return {};
        o->AdoptLoadedIds();
        // The document reader then sets the scene to its time.
        EXPECT_EQ(o->SetTime(0.0f, 0xFFFFFFFF), 0);
        Built b = Take(o);
        // The low-detail faces are those the walk along the rings gives.
        BuildLowDetailFacesByRings(o);
        EXPECT_EQ(b.proxies, Take(o).proxies);
        EXPECT_FALSE(b.proxies.empty());
        // The same bytes written again.
        EXPECT_EQ(Record(o), record);
        delete o;
        return b;
    };
    const Built shared = read();
    OSISetParallelThreadsForTesting(1);
    const Built alone = read();
    OSISetParallelThreadsForTesting(0);

    ASSERT_EQ(shared.positions.size(), s.points.size());
    ASSERT_EQ(shared.faceNormals.size(), s.tris.size());
    // Each ring lists the vertex's corners in reverse face order.
    std::vector<std::vector<std::pair<size_t, int>>> rings(s.points.size());
    for (size_t f = s.tris.size(); f-- > 0;) {
        for (int k = 3; k-- > 0;)
            rings[size_t(s.tris[f][size_t(k)])].emplace_back(f, k);
    }
    EXPECT_TRUE(shared.rings == rings);
    std::vector<OSIVector3> faceNormals;
    for (size_t f = 0; f < s.tris.size(); ++f) {
        const OSIVector3& p0 = s.points[size_t(s.tris[f][0])];
        const OSIVector3& p1 = s.points[size_t(s.tris[f][1])];
        const OSIVector3& p2 = s.points[size_t(s.tris[f][2])];
        const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        faceNormals.push_back(Unit(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx));
        ExpectNear(shared.faceNormals[f], faceNormals.back(), "face", f);
    }
    for (size_t v = 0; v < s.points.size(); ++v) {
        EXPECT_TRUE(Same(shared.positions[v], s.points[v])) << v;
        EXPECT_TRUE(Same(shared.uvs[v], SampleUV(v))) << v;
        EXPECT_EQ(shared.colours[v] >> 24, s.weights[v]) << v;
        double x = 0, y = 0, z = 0;
        for (const auto& [f, k] : rings[v]) {
            x += faceNormals[f].x;
            y += faceNormals[f].y;
            z += faceNormals[f].z;
        }
        ExpectNear(shared.vertexNormals[v], Unit(x, y, z), "vertex", v);
    }
    // One thread builds exactly the same.
    EXPECT_TRUE(alone.rings == shared.rings);
    EXPECT_EQ(alone.colours, shared.colours);
    for (size_t v = 0; v < s.points.size(); ++v)
        EXPECT_TRUE(Same(alone.vertexNormals[v], shared.vertexNormals[v])) << v;
    for (size_t f = 0; f < s.tris.size(); ++f)
        EXPECT_TRUE(Same(alone.faceNormals[f], shared.faceNormals[f])) << f;
}

} // namespace
} // namespace geomtest
