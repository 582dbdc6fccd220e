// Face and vertex normals, bit for bit against a plain reference that walks each vertex's ring
// (the way they were made before the one-pass sums): stock meshes, a bumpy sphere, random
// triangle soups with repeated corners, and rings that are not in ring-build order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/mesh/MeshHelpers.h"
#include "platform/types/OSIParallel.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

struct Normals {
    std::vector<OSIVector3> faces, vertices;
};

OSIVector3 Unit(const OSIVector3& n, bool squared) {
    const float len2 = n.x * n.x + n.y * n.y + n.z * n.z;
    if (squared ? !(len2 > 0.0f) : !(std::sqrt(len2) > 0.0f)) return {0.0f, 0.0f, 0.0f};
    const float len = std::sqrt(len2);
    return {n.x / len, n.y / len, n.z / len};
}

// The reference: each face's normal from its corners, then each vertex's ring summed in ring
// order from (0, 0, 0).
Normals Reference(Object* o) {
    Normals r;
    for (MeshFace* f = o->faces; f; f = f->next) {
        OSIVector3 n{0.0f, 0.0f, 0.0f};
        if (f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex) {
            const OSIVector3& p0 = f->corner[0].vertex->position;
            OSIVector3 e1, e2;
            f->corner[1].vertex->position.Subtract(e1, p0);
            f->corner[2].vertex->position.Subtract(e2, p0);
            e1.Cross(n, e2);
            n = Unit(n, false);
        }
        f->normal = n; // the rings read the faces' own normals
        r.faces.push_back(n);
    }
    for (MeshVertex* v = o->vertices; v; v = v->next) {
        OSIVector3 s{0.0f, 0.0f, 0.0f};
        for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)])
            s = {RingFace(h)->normal.x + s.x, RingFace(h)->normal.y + s.y,
                 RingFace(h)->normal.z + s.z};
        r.vertices.push_back(Unit(s, true));
    }
    return r;
}

Normals Current(Object* o) {
    Normals r;
    for (MeshFace* f = o->faces; f; f = f->next)
        r.faces.push_back(f->normal);
    for (MeshVertex* v = o->vertices; v; v = v->next)
        r.vertices.push_back(v->normal);
    return r;
}

bool SameBits(const std::vector<OSIVector3>& a, const std::vector<OSIVector3>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Both ways of asking (the two slots, and both at once), with the machine's threads and with one
// (long lists take the one-pass sums only then), give the reference's bits; the normals are
// scrambled before each so nothing is left over from the last.
void ExpectReferenceNormals(Object* o, const std::string& what) {
    const Normals want = Reference(o);
    const auto scramble = [o] {
        for (MeshFace* f = o->faces; f; f = f->next)
            f->normal = {7.0f, -7.0f, 7.0f};
        for (MeshVertex* v = o->vertices; v; v = v->next)
            v->normal = {-3.0f, 3.0f, 1e30f};
    };
    for (int threads : {0, 1}) {
        OSISetParallelThreadsForTesting(threads);
        const std::string how = what + (threads ? ", one thread" : ", all threads");
        scramble();
        o->ComputeNormals();
        Normals got = Current(o);
        EXPECT_TRUE(SameBits(got.faces, want.faces)) << how << ", both at once";
        EXPECT_TRUE(SameBits(got.vertices, want.vertices)) << how << ", both at once";
        scramble();
        o->ComputeFaceNormals();
        o->ComputeVertexNormals();
        got = Current(o);
        EXPECT_TRUE(SameBits(got.faces, want.faces)) << how << ", one after the other";
        EXPECT_TRUE(SameBits(got.vertices, want.vertices)) << how << ", one after the other";
    }
    OSISetParallelThreadsForTesting(0);
}

// A random soup: points spread over a few orders of magnitude, some faces with a corner twice
// or three times, some vertices in no face.
Mesh* Soup(uint32_t seed, int nv, int nf) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, nv - 1 - nv / 10);
    Mesh* m = Mesh::Create(nv, nf);
    for (MeshVertex* v = m->vertices; v; v = v->next) {
        const float scale = std::pow(10.0f, float(int(rng() % 5)) - 2.0f);
        v->position = {u(rng) * scale, u(rng) * scale, u(rng) * scale};
    }
    std::vector<MeshVertex*> table;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        table.push_back(v);
    int i = 0;
    for (MeshFace* f = m->faces; f; f = f->next, ++i) {
        const int a = pick(rng), b = i % 13 == 0 ? a : pick(rng), c = i % 29 == 0 ? a : pick(rng);
        f->corner[0].vertex = table[size_t(a)];
        f->corner[1].vertex = table[size_t(b)];
        f->corner[2].vertex = table[size_t(c)];
    }
    m->BuildVertexFaceRings();
    return m;
}

// A bumpy UV sphere of rings x segments vertices and two poles, faces in grid order.
Mesh* BumpySphere(int rings, int segments) {
    const int nv = rings * segments + 2;
    const int nf = 2 * rings * segments;
    Mesh* m = Mesh::Create(nv, nf);
    std::vector<MeshVertex*> table;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        table.push_back(v);
    const double pi = std::acos(-1.0);
    table[0]->position = {0.0f, 1.0f, 0.0f};
    table[size_t(nv - 1)]->position = {0.0f, -1.0f, 0.0f};
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const double phi = pi * (r + 1) / (rings + 1), theta = 2 * pi * s / segments;
            const double k = 1.0 + 0.05 * std::sin(7 * theta) * std::sin(5 * phi);
            table[size_t(1 + r * segments + s)]->position = {
                float(k * std::sin(phi) * std::sin(theta)), float(k * std::cos(phi)),
                float(k * std::sin(phi) * std::cos(theta))};
        }
    }
    std::vector<int> corners;
    const auto at = [segments](int r, int s) { return 1 + r * segments + s % segments; };
    for (int s = 0; s < segments; ++s)
        corners.insert(corners.end(), {0, at(0, s), at(0, s + 1)});
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            corners.insert(corners.end(), {at(r, s + 1), at(r, s), at(r + 1, s)});
            corners.insert(corners.end(), {at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});
        }
    }
    for (int s = 0; s < segments; ++s)
        corners.insert(corners.end(), {nv - 1, at(rings - 1, s + 1), at(rings - 1, s)});
    size_t i = 0;
    for (MeshFace* f = m->faces; f; f = f->next) {
        for (MeshCorner& c : f->corner)
            c.vertex = table[size_t(corners[i++])];
    }
    m->BuildVertexFaceRings();
    return m;
}

class VertexNormalsTest : public GeometryTest {};

TEST_F(VertexNormalsTest, StockMeshesBumpySphereAndSoupsMatchTheRingWalk) {
    const std::string savedProgram = OSIProgramFolder(), savedUser = OSIUserResourceFolder();
    OSISetProgramFolder(BuildDir() + "/Quelvaris");
    OSISetUserResourceFolder("");
    for (int n : {kStockSphere, kStockCylinder, kStockBox, kStockCone}) {
        Mesh* m = Mesh::CreateFromDataResource(n, {120.0f, 80.0f, -60.0f});
        ASSERT_NE(m, nullptr) << "stock mesh " << n;
        ExpectReferenceNormals(m, "stock mesh " + std::to_string(n));
        delete m;
    }
    OSISetProgramFolder(savedProgram);
    OSISetUserResourceFolder(savedUser);

    // Small, and long enough for the lists to be shared out over threads.
    for (int rings : {3, 40, 130}) {
        Mesh* m = BumpySphere(rings, 2 * rings);
        ExpectReferenceNormals(m, "sphere of " + std::to_string(rings) + " rings");
        delete m;
    }
    const int sizes[][2] = {{4, 3}, {50, 140}, {3000, 9000}, {21000, 40000}};
    uint32_t seed = 5;
    for (const auto& size : sizes) {
        Mesh* m = Soup(seed++, size[0], size[1]);
        ExpectReferenceNormals(m, "soup of " + std::to_string(size[1]) + " faces");
        delete m;
    }
}

TEST_F(VertexNormalsTest, RingsInAnotherOrderAreStillSummedInRingOrder) {
    // Rings rebuilt from the last face to the first (each vertex's faces in list order); a face
    // taken out of the list after the rings were built (it stays in its corners' rings); a vertex
    // pointing at another vertex's ring; rings with their ends kept but their middle reordered.
    // The sums follow the rings as they stand, in their order.
    for (int variant = 0; variant < 4; ++variant) {
        Mesh* m = Soup(40u + uint32_t(variant), 2000, 37000);
        std::vector<MeshFace*> faces;
        for (MeshFace* f = m->faces; f; f = f->next)
            faces.push_back(f);
        if (variant == 0) {
            for (MeshVertex* v = m->vertices; v; v = v->next)
                v->firstFace = 0;
            for (size_t j = faces.size(); j-- > 0;) {
                for (int c = 0; c < 3; ++c) {
                    MeshVertex* v = faces[j]->corner[c].vertex;
                    faces[j]->ring[c] = v->firstFace;
                    v->firstFace = TagFace(faces[j], c);
                }
            }
        } else if (variant == 1) {
            // Out of the list but alive (it is freed with the mesh's other faces below).
            faces[1000]->next = nullptr;
            faces[999]->next = faces[1001];
        } else if (variant == 3) {
            // The second and third faces of every ring of four or more change places: the ring
            // still starts at the last face and ends at the first.
            for (MeshVertex* v = m->vertices; v; v = v->next) {
                TaggedFace at[4] = {v->firstFace, 0, 0, 0};
                int n = 1;
                for (; n < 4 && at[n - 1]; ++n)
                    at[n] = RingFace(at[n - 1])->ring[RingCorner(at[n - 1])];
                if (n < 4 || !at[3]) continue;
                const TaggedFace rest = RingFace(at[3])->ring[RingCorner(at[3])];
                RingFace(at[0])->ring[RingCorner(at[0])] = at[2];
                RingFace(at[2])->ring[RingCorner(at[2])] = at[1];
                RingFace(at[1])->ring[RingCorner(at[1])] = at[3];
                ASSERT_EQ(RingFace(at[3])->ring[RingCorner(at[3])], rest);
            }
        } else {
            // The last vertex (in no face) borrows the ring of another.
            MeshVertex* last = m->vertices;
            while (last->next)
                last = last->next;
            last->firstFace = faces[500]->corner[0].vertex->firstFace;
        }
        ExpectReferenceNormals(m, "variant " + std::to_string(variant));
        if (variant == 1) {
            faces[999]->next = faces[1000];
            faces[1000]->next = faces[1001];
        }
        delete m;
    }
}

TEST_F(VertexNormalsTest, EmptyListsAndFacesWithoutVertices) {
    Mesh* m = Mesh::Create(3, 0);
    ASSERT_NE(m, nullptr);
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->normal = {1.0f, 2.0f, 3.0f};
    m->ComputeNormals();
    for (MeshVertex* v = m->vertices; v; v = v->next)
        EXPECT_EQ(v->normal.x + v->normal.y + v->normal.z, 0.0f);
    delete m;

    // Faces whose corners are not set: zero normals, the vertex rings empty.
    Mesh* bare = Mesh::Create(2, 5);
    ASSERT_NE(bare, nullptr);
    for (MeshFace* f = bare->faces; f; f = f->next)
        f->corner[0].vertex = f->corner[1].vertex = f->corner[2].vertex = nullptr;
    bare->BuildVertexFaceRings();
    ExpectReferenceNormals(bare, "faces without vertices");
    delete bare;
}

} // namespace
} // namespace geomtest
