// Mesh editing kernels: welding tolerance, subdivision of free and masked meshes, orientation
// fixing, decimation with masks and borders, exploding, inverting and the low-detail faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <tuple>

#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "tests/geometry/EditTestSupport.h"

namespace geomtest {
namespace {

using MeshKernelsTest = EditTest;

// An open n x n grid of squares in the x-y plane, two triangles each, wound towards +z.
Mesh* Grid(int n) {
    std::vector<OSIVector3> points;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.push_back({float(i), float(j), 0.0f});
    std::vector<Tri> tris;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            tris.push_back({a, b, d});
            tris.push_back({a, d, c});
        }
    }
    return MakeMesh(points, tris);
}

bool OnGridBorder(const OSIVector3& p, int n) {
    return p.x == 0.0f || p.y == 0.0f || p.x == float(n) || p.y == float(n);
}

std::multiset<std::tuple<float, float, float>> Positions(Object* o) {
    std::multiset<std::tuple<float, float, float>> s;
    for (const MeshVertex* v = o->vertices; v; v = v->next)
        s.insert({v->position.x, v->position.y, v->position.z});
    return s;
}

TEST_F(MeshKernelsTest, WeldToleranceTable) {
    const struct {
        OSIVector3 offset;
        bool merges;
    } cases[] = {
        {{0.009f, 0, 0}, true},      {{0, -0.009f, 0}, true}, {{0, 0, 0.009f}, true},
        {{0.01f, 0, 0}, false},      {{0, 0, -0.01f}, false}, {{0.008f, 0.008f, 0.008f}, false},
        {{0.005f, 0.005f, 0}, true}, // 0.0071 apart
    };
    for (const auto& c : cases) {
        // Two triangles meeting (or not) at the origin.
        Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.offset, {-1, 0, 0}, {0, -1, 0}},
                           {{0, 1, 2}, {3, 4, 5}});
        Mesh* w = WeldMesh(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CountVertices(false), c.merges ? 5 : 6)
            << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        EXPECT_EQ(w->CountFaces(false), 2);
        if (c.merges) {
            // The earlier vertex survives with its own position.
            EXPECT_EQ(Positions(w).count({0.0f, 0.0f, 0.0f}), 1u);
        }
        delete w;
        delete m;
    }
}

TEST_F(MeshKernelsTest, WeldDropsCollapsedTrianglesAndTheirVertices) {
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5.002f, 5, 5}, {5, 5.002f, 5}},
                       {{0, 1, 2}, {3, 4, 5}});
    Mesh* w = WeldMesh(m);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CountFaces(false), 1);
    EXPECT_EQ(w->CountVertices(false), 3);
    // A mesh that collapses whole leaves no quick-drawing faces naming freed vertices.
    Mesh* tiny = MakeMesh({{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}}, {{0, 1, 2}});
    Mesh* gone = WeldMesh(tiny);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->faces, nullptr);
    EXPECT_EQ(gone->vertices, nullptr);
    EXPECT_EQ(gone->lowDetailFaces, nullptr);
}

// A position that is not finite is never within the distance of anything, not even of the same
// infinite position: such vertices neither merge nor claim, while their finite neighbours do.
TEST_F(MeshKernelsTest, WeldLeavesVerticesWithoutAFinitePositionAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2 goes onto 0 and 7 onto 5; 3 and 4 lie at the same infinite place.
    Mesh* m = MakeMesh({{0, 0, 0},
                        {nan, 0, 0},
                        {0.005f, 0, 0},
                        {inf, 0, 0},
                        {inf, 0, 0},
                        {1, 0, 0},
                        {1, nan, 0},
                        {1.005f, 0, 0}},
                       {{0, 1, 3}, {2, 4, 5}, {6, 7, 0}});
    ASSERT_NE(m, nullptr);
    int i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i)
        v->u = float(i); // the source number
    Mesh* w = WeldMesh(m);
    ASSERT_NE(w, nullptr);
    std::vector<float> order;
    for (const MeshVertex* v = w->vertices; v; v = v->next)
        order.push_back(v->u);
    EXPECT_EQ(order, (std::vector<float>{6, 5, 4, 3, 1, 0}));
    std::vector<std::array<float, 3>> faces;
    for (const MeshFace* f = w->faces; f; f = f->next)
        faces.push_back({f->corner[0].vertex->u, f->corner[1].vertex->u, f->corner[2].vertex->u});
    EXPECT_EQ(faces, (std::vector<std::array<float, 3>>{{6, 5, 0}, {0, 4, 5}, {0, 1, 3}}));
    delete w;
    delete m;
}

TEST_F(MeshKernelsTest, WeldJoinsAnExplodedSphereBackIntoAClosedOne) {
    Mesh* sphere = LatheSphere(1.0f, 16, 9);
    Mesh* loose = ExplodeMesh(sphere);
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(IsClosedSurface(loose));
    Mesh* w = WeldMesh(loose);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CountVertices(false), sphere->CountVertices(false));
    EXPECT_EQ(w->CountFaces(false), sphere->CountFaces(false));
    EXPECT_TRUE(IsClosedSurface(w));
    EXPECT_NEAR(SignedVolume(w), SignedVolume(sphere), 1e-6);
}

// Random clouds with companions 0.009, 0.0099 and 0.01 away (along an axis or a diagonal) and
// chains of them, some points used by no face: the welded mesh against a brute-force pairwise
// weld written from the rule (in list order each vertex still its own representative claims the
// unclaimed used vertices nearer than 0.01 by the single-precision distance; corners follow the
// claims to the end; collapsed faces and unused vertices go).
// The same vertex positions in the same order, and the same faces.
void ExpectSameLists(Object* got, Object* want) {
    std::vector<OSIVector3> wantOrder, gotOrder;
    for (const MeshVertex* v = want->vertices; v; v = v->next)
        wantOrder.push_back(v->position);
    for (const MeshVertex* v = got->vertices; v; v = v->next)
        gotOrder.push_back(v->position);
    ASSERT_EQ(gotOrder.size(), wantOrder.size());
    EXPECT_EQ(std::memcmp(gotOrder.data(), wantOrder.data(), gotOrder.size() * sizeof(OSIVector3)),
              0);
    EXPECT_TRUE(FaceIndices(got) == FaceIndices(want));
}

// The tolerance rule by brute force, in list order: each vertex not yet claimed claims every
// unclaimed used vertex closer than 0.01. Returns the claimer of each vertex (itself if none).
std::vector<size_t> BruteForceWeldClaims(const std::vector<OSIVector3>& points,
                                         const std::vector<char>& isUsed) {
    const size_t n = points.size();
    std::vector<size_t> rep(n);
    for (size_t i = 0; i < n; ++i)
        rep[i] = i;
    for (size_t v = 0; v < n; ++v) {
        if (rep[v] != v) continue;
        for (size_t w = 0; w < n; ++w) {
            if (!isUsed[w] || rep[w] != w || w == v) continue;
            const float dx = points[v].x - points[w].x, dy = points[v].y - points[w].y,
                        dz = points[v].z - points[w].z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.01f) rep[w] = v;
        }
    }
    return rep;
}

TEST_F(MeshKernelsTest, WeldMatchesABruteForcePairwiseWeld) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float gaps[] = {0.009f, 0.0099f, 0.01f};
    const OSIVector3 directions[] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}};
    for (int cloud = 0; cloud < 6; ++cloud) {
        SCOPED_TRACE(cloud);
        std::vector<OSIVector3> points;
        const int bases = 40 + cloud * 60;
        for (int b = 0; b < bases; ++b) {
            OSIVector3 p{u(rng) * 3.0f - 1.5f, u(rng) * 3.0f - 1.5f, u(rng) * 3.0f - 1.5f};
            points.push_back(p);
            const int chain = int(u(rng) * 4.0f);
            for (int c = 0; c < chain; ++c) {
                const float gap = gaps[size_t(u(rng) * 2.999f)];
                const OSIVector3& d = directions[size_t(u(rng) * 4.999f)];
                p = {p.x + gap * d.x, p.y + gap * d.y, p.z + gap * d.z};
                points.push_back(p);
            }
        }
        std::shuffle(points.begin(), points.end(), rng);
        // Faces over all but the last few points, which only claim.
        const int used = int(points.size()) - 5;
        std::vector<Tri> tris;
        for (int f = 0; f < int(points.size()); ++f) {
            tris.push_back({int(u(rng) * float(used - 1)), int(u(rng) * float(used - 1)),
                            int(u(rng) * float(used - 1))});
        }

        // The reference.
        const size_t n = points.size();
        std::vector<char> isUsed(n, 0);
        for (const Tri& t : tris)
            for (int k : t)
                isUsed[size_t(k)] = 1;
        const std::vector<size_t> rep = BruteForceWeldClaims(points, isUsed);
        using Key = std::tuple<float, float, float>;
        const auto key = [](const OSIVector3& p) { return Key{p.x, p.y, p.z}; };
        std::multiset<std::array<Key, 3>> wantFaces;
        std::multiset<Key> wantVertices;
        std::set<size_t> kept;
        for (const Tri& t : tris) {
            size_t c[3];
            for (int k = 0; k < 3; ++k) {
                size_t r = size_t(t[size_t(k)]);
                while (rep[r] != r)
                    r = rep[r];
                c[k] = r;
            }
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
            wantFaces.insert({key(points[c[0]]), key(points[c[1]]), key(points[c[2]])});
            kept.insert(c, c + 3);
        }
        for (size_t i : kept)
            wantVertices.insert(key(points[i]));

        Mesh* m = MakeMesh(points, tris);
        ASSERT_NE(m, nullptr);
        Mesh* w = WeldMesh(m);
        ASSERT_NE(w, nullptr);
        std::multiset<std::array<Key, 3>> gotFaces;
        for (MeshFace* f = w->faces; f; f = f->next)
            gotFaces.insert({key(f->corner[0].vertex->position), key(f->corner[1].vertex->position),
                             key(f->corner[2].vertex->position)});
        EXPECT_TRUE(gotFaces == wantFaces);
        EXPECT_EQ(Positions(w), wantVertices);
        EXPECT_LT(wantVertices.size(), n); // some merges happened
        delete w;
        delete m;
    }
}

// A large cloud: a sparse part whose clusters lie alone in the weld's cells and a dense part
// whose clusters crowd each other, chains of companions 0.009, 0.0099 and 0.01 apart (where the
// list order decides which point claims which), copies on one spot, faces within clusters that
// collapse and points used by no face. The welded lists, in order, against the rule run
// serially in list order here (over a plain bucket grid).
TEST_F(MeshKernelsTest, WeldOfALargeCloudFollowsTheListOrderRule) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float gaps[] = {0.009f, 0.0099f, 0.01f, 0.0f};
    const OSIVector3 directions[] = {{1, 0, 0},          {0, 1, 0},       {0, 0, -1},
                                     {0.6f, 0.8f, 0.0f}, {0, 0.6f, 0.8f}, {-0.48f, 0.6f, 0.64f}};
    std::vector<OSIVector3> points;
    std::vector<std::vector<int>> clusters;
    while (points.size() < 200000) {
        // Half the clusters anywhere in a cube of side 40, half in one of side 1.5.
        const float side = clusters.size() % 2 ? 40.0f : 1.5f;
        OSIVector3 p{(u(rng) - 0.5f) * side, (u(rng) - 0.5f) * side, (u(rng) - 0.5f) * side};
        clusters.emplace_back();
        const int size = 1 + int(u(rng) * 5.99f);
        for (int c = 0; c < size; ++c) {
            clusters.back().push_back(int(points.size()));
            points.push_back(p);
            const float gap = gaps[size_t(u(rng) * 3.999f)];
            const OSIVector3& d = directions[size_t(u(rng) * 5.999f)];
            p = {p.x + gap * d.x, p.y + gap * d.y, p.z + gap * d.z};
        }
    }
    const size_t n = points.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<OSIVector3> shuffled(n);
    std::vector<int> place(n);
    for (size_t i = 0; i < n; ++i) {
        shuffled[i] = points[size_t(order[i])];
        place[size_t(order[i])] = int(i);
    }
    // Faces within clusters and across them; the last thousand points only claim.
    const int used = int(n) - 1000;
    const auto any = [&] { return int(u(rng) * float(used - 1)); };
    std::vector<Tri> tris;
    for (const std::vector<int>& c : clusters) {
        const int a = place[size_t(c[0])], b = place[size_t(c.back())];
        if (a < used && b < used) tris.push_back({a, b, any()});
        if (c.size() > 2) {
            const int m = place[size_t(c[1])];
            if (a < used && b < used && m < used) tris.push_back({a, m, b});
        }
    }
    for (size_t f = 0; f < n / 4; ++f)
        tris.push_back({any(), any(), any()});

    // The rule in list order.
    std::vector<int> rep(n);
    std::vector<char> isUsed(n, 0);
    for (size_t i = 0; i < n; ++i)
        rep[i] = int(i);
    for (const Tri& t : tris)
        for (int k : t)
            isUsed[size_t(k)] = 1;
    // Cells of 0.02 keyed by their coordinates, 21 bits each (the cloud spans about 2000).
    const auto cellOf = [](const OSIVector3& p) {
        return std::array<int64_t, 3>{int64_t(std::floor(p.x / 0.02f)),
                                      int64_t(std::floor(p.y / 0.02f)),
                                      int64_t(std::floor(p.z / 0.02f))};
    };
    const auto key = [](int64_t x, int64_t y, int64_t z) {
        return (x + (1 << 20)) << 42 | (y + (1 << 20)) << 21 | (z + (1 << 20));
    };
    std::unordered_map<int64_t, std::vector<int>> cells;
    for (size_t i = 0; i < n; ++i) {
        const auto [x, y, z] = cellOf(shuffled[i]);
        cells[key(x, y, z)].push_back(int(i));
    }
    for (size_t v = 0; v < n; ++v) {
        if (rep[v] != int(v)) continue;
        const auto [x, y, z] = cellOf(shuffled[v]);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto at = cells.find(key(x + dx, y + dy, z + dz));
                    if (at == cells.end()) continue;
                    for (int w : at->second) {
                        if (!isUsed[size_t(w)] || rep[size_t(w)] != w || w == int(v)) continue;
                        const OSIVector3 &a = shuffled[v], &b = shuffled[size_t(w)];
                        const float ex = a.x - b.x, ey = a.y - b.y, ez = a.z - b.z;
                        if (std::sqrt(ex * ex + ey * ey + ez * ez) < 0.01f) rep[size_t(w)] = int(v);
                    }
                }
            }
        }
    }
    // The faces that stay from the last, the vertices they use from the end of the list.
    std::vector<Tri> stay;
    std::vector<char> kept(n, 0);
    for (size_t f = tris.size(); f-- > 0;) {
        Tri c;
        for (int k = 0; k < 3; ++k) {
            int r = tris[f][size_t(k)];
            while (rep[size_t(r)] != r)
                r = rep[size_t(r)];
            c[size_t(k)] = r;
        }
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        stay.push_back(c);
        for (int k : c)
            kept[size_t(k)] = 1;
    }
    std::vector<int> number(n, -1);
    std::vector<OSIVector3> wantVertices;
    for (size_t i = n; i-- > 0;) {
        if (!kept[i]) continue;
        number[i] = int(wantVertices.size());
        wantVertices.push_back(shuffled[i]);
    }
    for (Tri& t : stay)
        for (int& k : t)
            k = number[size_t(k)];
    ASSERT_LT(wantVertices.size(), size_t(used) * 9 / 10); // many merges

    Mesh* m = MakeMesh(shuffled, tris);
    ASSERT_NE(m, nullptr);
    Mesh* w = WeldMesh(m);
    ASSERT_NE(w, nullptr);
    std::vector<OSIVector3> gotVertices;
    for (const MeshVertex* v = w->vertices; v; v = v->next)
        gotVertices.push_back(v->position);
    ASSERT_EQ(gotVertices.size(), wantVertices.size());
    size_t wrong = 0;
    for (size_t i = 0; i < gotVertices.size(); ++i)
        wrong += std::memcmp(&gotVertices[i], &wantVertices[i], sizeof(OSIVector3)) != 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(FaceIndices(w) == stay);
    delete w;
    delete m;
}

// Rings, normals, vertex numbers and quick-drawing faces that a fresh Update leaves as they are;
// whether there are quick-drawing faces.
bool ExpectUpdateKeepsTheState(Mesh* w) {
    struct VertexState {
        OSIVector3 normal;
        uintptr_t scratch;
        TaggedFace firstFace;
    };
    struct FaceState {
        OSIVector3 normal;
        std::array<TaggedFace, 3> ring;
    };
    const auto state = [](Object* o) {
        std::vector<VertexState> vs;
        for (const MeshVertex* v = o->vertices; v; v = v->next)
            vs.push_back({v->normal, v->scratch, v->firstFace});
        std::vector<FaceState> fs;
        for (const MeshFace* f = o->faces; f; f = f->next)
            fs.push_back({f->normal, {f->ring[0], f->ring[1], f->ring[2]}});
        std::vector<std::array<MeshVertex*, 3>> proxies;
        for (const ProxyFace* p = o->lowDetailFaces; p; p = p->next)
            proxies.push_back({p->corner[0], p->corner[1], p->corner[2]});
        return std::make_tuple(vs, fs, proxies);
    };
    const auto [vs, fs, proxies] = state(w);
    w->Update();
    const auto [vs2, fs2, proxies2] = state(w);
    EXPECT_EQ(vs.size(), vs2.size());
    for (size_t k = 0; k < vs.size() && k < vs2.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::memcmp(&vs[k].normal, &vs2[k].normal, sizeof(OSIVector3)), 0);
        EXPECT_EQ(vs[k].scratch, vs2[k].scratch);
        EXPECT_EQ(vs[k].firstFace, vs2[k].firstFace);
    }
    EXPECT_EQ(fs.size(), fs2.size());
    for (size_t k = 0; k < fs.size() && k < fs2.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::memcmp(&fs[k].normal, &fs2[k].normal, sizeof(OSIVector3)), 0);
        EXPECT_EQ(fs[k].ring, fs2[k].ring);
    }
    EXPECT_EQ(proxies, proxies2);
    return !proxies.empty();
}

// The welded lists in their order (the kept vertices from the end of the source list, the kept
// faces from the last), each vertex with its source's attributes, and rings, normals, numbers
// and quick-drawing faces as a fresh Update makes them.
TEST_F(MeshKernelsTest, WeldKeepsTheListOrderAndTheStateUpdateMakes) {
    // 4 goes onto 1 and 7 onto 2; 6 is used by no face; face {1, 4, 7} collapses.
    Mesh* m = MakeMesh({{0, 0, 0},
                        {1, 0, 0},
                        {0, 1, 0},
                        {1, 1, 0.5f},
                        {1.005f, 0, 0},
                        {2, 0, 0.25f},
                        {3, 3, 3},
                        {0, 1.002f, 0}},
                       {{0, 1, 2}, {4, 3, 2}, {1, 4, 7}, {3, 5, 4}});
    ASSERT_NE(m, nullptr);
    int i = 0;
    for (MeshVertex* v = m->vertices; v; v = v->next, ++i) {
        v->u = float(i); // the source number
        v->colour = 0xFF000000u | uint32_t(i);
    }
    Mesh* w = WeldMesh(m);
    ASSERT_NE(w, nullptr);
    std::vector<float> order;
    for (const MeshVertex* v = w->vertices; v; v = v->next) {
        order.push_back(v->u);
        EXPECT_EQ(v->colour, 0xFF000000u | uint32_t(v->u));
    }
    EXPECT_EQ(order, (std::vector<float>{5, 3, 2, 1, 0}));
    std::vector<std::array<float, 3>> faces;
    for (const MeshFace* f = w->faces; f; f = f->next)
        faces.push_back({f->corner[0].vertex->u, f->corner[1].vertex->u, f->corner[2].vertex->u});
    EXPECT_EQ(faces, (std::vector<std::array<float, 3>>{{3, 5, 1}, {1, 3, 2}, {0, 1, 2}}));

    ExpectUpdateKeepsTheState(w);
    delete w;
    delete m;
    // A larger one, with quick-drawing faces.
    Mesh* sphere = LatheSphere(1.0f, 16, 9);
    Mesh* loose = ExplodeMesh(sphere);
    ASSERT_NE(loose, nullptr);
    Mesh* joined = WeldMesh(loose);
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(ExpectUpdateKeepsTheState(joined));
    delete joined;
    delete loose;
    delete sphere;
}

// Long lists read in pieces: a run of vertices no face uses at the head of the list, a little
// shorter than the steps a piece takes before it waits (so it waits among the used ones), faces
// naming their vertices in no order (none of the first thousand used ones as a first corner), and
// a face naming a vertex of another mesh.
TEST_F(MeshKernelsTest, WeldReadsLongListsWholeAndInOrder) {
    std::mt19937 rng(99);
    const int unused = 49000, used = 30000;
    // Used points in pairs at one place, in a shuffled order, so that half of them merge.
    std::vector<OSIVector3> near;
    for (int i = 0; i < used; ++i)
        near.push_back({float(i / 2 % 100) * 0.5f, float(i / 200) * 0.5f, 0.0f});
    std::shuffle(near.begin(), near.end(), rng);
    std::vector<Tri> tris;
    std::uniform_int_distribution<int> any(0, used - 1), later(1000, used - 1);
    for (int f = 0; f < 40000; ++f)
        tris.push_back({later(rng), any(rng), any(rng)});
    std::vector<OSIVector3> all;
    for (int i = 0; i < unused; ++i)
        all.push_back({1000.0f + float(i), 0.0f, 0.0f});
    all.insert(all.end(), near.begin(), near.end());
    std::vector<Tri> shifted = tris;
    for (Tri& t : shifted)
        for (int& k : t)
            k += unused;
    Mesh* small = MakeMesh(near, tris);
    Mesh* large = MakeMesh(all, shifted);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    Mesh* want = WeldMesh(small);
    Mesh* got = WeldMesh(large);
    ASSERT_NE(want, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_LT(want->CountVertices(false), used * 3 / 4);
    EXPECT_TRUE(Positions(got) == Positions(want));
    ExpectSameLists(got, want);
    delete got;
    delete want;
    // A face naming a vertex outside the list: no result.
    MeshFace* f = large->faces;
    for (int k = 0; k < 4095; ++k)
        f = f->next;
    f->corner[0].vertex = small->vertices;
    EXPECT_EQ(WeldMesh(large), nullptr);
    delete large;
    delete small;
}

TEST_F(MeshKernelsTest, SubdividingAFreeSphereQuadruplesItAndKeepsItClosed) {
    Mesh* sphere = LatheSphere(2.0f, 12, 7);
    const int32_t f = sphere->CountFaces(false), v = sphere->CountVertices(false);
    Mesh* s = SubdivideMesh(sphere);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->CountFaces(false), 4 * f);
    EXPECT_EQ(s->CountVertices(false), v + 3 * f / 2); // one midpoint per edge
    EXPECT_TRUE(IsClosedSurface(s));
    EXPECT_NEAR(SignedVolume(s), SignedVolume(sphere), 1e-4); // midpoints lie on the old faces
    // The copies of the source follow the midpoints, in source order.
    const std::vector<MeshVertex*> out = VertexTable(s), in = VertexTable(sphere);
    for (size_t i = 0; i < in.size(); ++i) {
        const OSIVector3& p = out[out.size() - in.size() + i]->position;
        EXPECT_EQ(p.x, in[i]->position.x);
        EXPECT_EQ(p.y, in[i]->position.y);
    }
}

TEST_F(MeshKernelsTest, SubdivisionSplitsEdgesWhoseMaskBytesPassTwoFiftyFive) {
    const struct {
        uint8_t a, b;
        bool split;
    } cases[] = {{128, 128, true}, {128, 127, false}, {255, 0, false}, {255, 1, true}};
    for (const auto& c : cases) {
        Mesh* m = MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
        const std::vector<MeshVertex*> vs = VertexTable(m);
        vs[0]->colour = 0x00102030u | uint32_t(c.a) << 24;
        vs[1]->colour = 0x00305070u | uint32_t(c.b) << 24;
        vs[2]->colour = 0x00FFFFFFu; // masked: its edges are never split
        Mesh* s = SubdivideMesh(m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->CountFaces(false), c.split ? 2 : 1) << int(c.a) << "+" << int(c.b);
        EXPECT_EQ(s->CountVertices(false), c.split ? 4 : 3);
        if (c.split) {
            const MeshVertex* mid = s->vertices; // midpoints come first
            EXPECT_EQ(mid->position.x, 1.0f);
            EXPECT_EQ(mid->colour, (uint32_t((c.a + c.b) >> 1) << 24) | 0x00203850u);
            // Both halves keep the source's winding (towards +z).
            for (const MeshFace* f = s->faces; f; f = f->next)
                EXPECT_GT(f->normal.z, 0.99f);
        }
    }
}

TEST_F(MeshKernelsTest, SubdivisionSharesMidpointsAndCopiesAMaskedMesh) {
    // Two triangles sharing the edge 1-2: nine vertices (four copies, five midpoints), no crack.
    Mesh* pair = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    Mesh* s = SubdivideMesh(pair);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->CountVertices(false), 9);
    EXPECT_EQ(s->CountFaces(false), 8);
    int shared = 0; // directed edges whose reverse is there too
    std::set<std::pair<const MeshVertex*, const MeshVertex*>> edges;
    for (const MeshFace* f = s->faces; f; f = f->next)
        for (int k = 0; k < 3; ++k)
            edges.insert({f->corner[k].vertex, f->corner[(k + 1) % 3].vertex});
    for (const auto& e : edges)
        shared += edges.count({e.second, e.first}) ? 1 : 0;
    // 24 directed edges: 8 halves of the square's sides and 8 inner edges seen both ways.
    EXPECT_EQ(shared, 2 * 8);
    // Fully masked: a copy with no new vertices and its faces in reverse order.
    Mesh* sphere = LatheSphere(1.0f, 6, 5);
    SetMaskBytes(sphere, 0);
    Mesh* copy = SubdivideMesh(sphere);
    ASSERT_NE(copy, nullptr);
    std::vector<Tri> in = FaceIndices(sphere);
    std::reverse(in.begin(), in.end());
    EXPECT_EQ(FaceIndices(copy), in);
    EXPECT_EQ(SubdivideMesh(nullptr), nullptr);
    Mesh* empty = Mesh::Create(0, 0);
    EXPECT_EQ(SubdivideMesh(empty), nullptr);
}

TEST_F(MeshKernelsTest, FixingNormalsTurnsInvertedPiecesOutward) {
    Mesh* sphere = LatheSphere(1.0f, 12, 7);
    const double volume = SignedVolume(sphere);
    ASSERT_GT(volume, 0.0);
    InvertMeshNormals(sphere);
    ASSERT_LT(SignedVolume(sphere), 0.0);
    Mesh* fixed = FixMeshNormals(sphere);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NEAR(SignedVolume(fixed), volume, 1e-6);
    EXPECT_TRUE(IsClosedSurface(fixed));
    // A mesh already outward comes back face for face as it was.
    Mesh* again = FixMeshNormals(fixed);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FaceIndices(again), FaceIndices(fixed));
}

TEST_F(MeshKernelsTest, FixingNormalsTreatsEachPieceAndMixedWindings) {
    // Two spheres, one inward, side by side; then a few faces of the outward one turned over.
    Mesh* a = LatheSphere(1.0f, 10, 6);
    Mesh* b = LatheSphere(1.0f, 10, 6);
    for (MeshVertex* v = b->vertices; v; v = v->next)
        v->position.x += 5.0f;
    InvertMeshNormals(b);
    int k = 0;
    for (MeshFace* f = a->faces; f; f = f->next)
        if (++k % 7 == 0) std::swap(f->corner[1], f->corner[2]);
    Object* both = JoinMeshes(a, b);
    Mesh* fixed = FixMeshNormals(both);
    ASSERT_NE(fixed, nullptr);
    for (const MeshFace* f = fixed->faces; f; f = f->next) {
        const OSIVector3& p = f->corner[0].vertex->position;
        const float cx = p.x > 2.5f ? 5.0f : 0.0f;
        const float outward = f->normal.x * (p.x - cx) + f->normal.y * p.y + f->normal.z * p.z;
        EXPECT_GT(outward, 0.0f);
    }
}

TEST_F(MeshKernelsTest, DecimationLeavesMaskedVerticesWhereTheyAre) {
    Mesh* sphere = LatheSphere(1.0f, 24, 13);
    // The upper half masked.
    for (MeshVertex* v = sphere->vertices; v; v = v->next)
        if (v->position.y > 0.0f) v->colour &= 0x00FFFFFFu;
    std::multiset<std::tuple<float, float, float>> masked;
    for (const MeshVertex* v = sphere->vertices; v; v = v->next)
        if (v->position.y > 0.0f) masked.insert({v->position.x, v->position.y, v->position.z});
    Mesh* d = DecimateMesh(sphere, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_LT(d->CountFaces(false), sphere->CountFaces(false));
    std::multiset<std::tuple<float, float, float>> upper;
    for (const MeshVertex* v = d->vertices; v; v = v->next)
        if (v->position.y > 0.0f) upper.insert({v->position.x, v->position.y, v->position.z});
    EXPECT_EQ(upper, masked);
    // Every surviving vertex is one of the source's (positions are never averaged).
    const auto all = Positions(sphere);
    for (const auto& p : Positions(d))
        EXPECT_EQ(all.count(p), 1u);
}

TEST_F(MeshKernelsTest, DecimationWeightsAndBorders) {
    // Mask bytes 127 or less never move: the same faces and vertices, both lists reversed.
    Mesh* sphere = LatheSphere(1.0f, 8, 5);
    SetMaskBytes(sphere, 127);
    Mesh* same = DecimateMesh(sphere, 0);
    ASSERT_NE(same, nullptr);
    std::vector<Tri> in = FaceIndices(sphere);
    std::reverse(in.begin(), in.end());
    // Reversed vertex order: index i becomes n - 1 - i.
    const int32_t n = sphere->CountVertices(false);
    for (Tri& t : in)
        for (int32_t& i : t)
            i = n - 1 - i;
    EXPECT_EQ(FaceIndices(same), in);
    // 128 counts as free.
    SetMaskBytes(sphere, 128);
    Mesh* fewer = DecimateMesh(sphere, 0);
    EXPECT_LT(fewer->CountFaces(false), sphere->CountFaces(false));
    // An open grid keeps its border with the option and loses some of it without.
    const int g = 6;
    Mesh* grid = Grid(g);
    int border = 0;
    for (const MeshVertex* v = grid->vertices; v; v = v->next)
        border += OnGridBorder(v->position, g);
    for (int32_t keep : {1, 0}) {
        Mesh* d = DecimateMesh(grid, keep);
        ASSERT_NE(d, nullptr);
        int kept = 0;
        for (const MeshVertex* v = d->vertices; v; v = v->next)
            kept += OnGridBorder(v->position, g);
        if (keep) {
            EXPECT_EQ(kept, border);
        } else {
            EXPECT_LT(kept, border);
        }
        EXPECT_LT(d->CountFaces(false), grid->CountFaces(false));
    }
}

// A mesh whose face list (long enough to be read through the face pool's link table) runs
// through its records in shuffled order, with freed records between them, welds exactly as the
// same faces made in list order.
TEST_F(MeshKernelsTest, WeldReadsTheFaceListInOrderWhereverItsRecordsLie) {
    std::mt19937 rng(5150);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<OSIVector3> points;
    for (int i = 0; i < 6000; ++i) // pairs 0.005 apart, so about half of them merge
        points.push_back(
            i % 2 ? OSIVector3{points.back().x + 0.005f, points.back().y, points.back().z}
                  : OSIVector3{u(rng) * 100.0f, u(rng) * 100.0f, u(rng)});
    std::uniform_int_distribution<int> any(0, int(points.size()) - 1);
    std::vector<Tri> tris;
    for (int f = 0; f < 150000; ++f)
        tris.push_back({any(rng), any(rng), any(rng)});
    // Faces dropped from the list and freed leave holes among the records.
    std::vector<Tri> all;
    std::vector<char> drop;
    for (const Tri& t : tris) {
        all.push_back(t);
        drop.push_back(0);
        if (u(rng) < 0.25f) {
            all.push_back({any(rng), any(rng), any(rng)});
            drop.push_back(1);
        }
    }
    Mesh* scattered = MakeMesh(points, all);
    ASSERT_NE(scattered, nullptr);
    std::vector<MeshFace*> records;
    size_t k = 0;
    for (MeshFace* f = scattered->faces; f; ++k) {
        MeshFace* next = f->next;
        if (drop[k])
            delete f;
        else
            records.push_back(f);
        f = next;
    }
    ASSERT_EQ(records.size(), tris.size());
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<Tri> inOrder;
    for (size_t i = 0; i < order.size(); ++i) {
        records[order[i]]->next = i + 1 < order.size() ? records[order[i + 1]] : nullptr;
        inOrder.push_back(tris[order[i]]);
    }
    scattered->faces = records[order[0]];
    scattered->Update();
    Mesh* ordered = MakeMesh(points, inOrder);
    ASSERT_NE(ordered, nullptr);
    Mesh* got = WeldMesh(scattered);
    Mesh* want = WeldMesh(ordered);
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    EXPECT_LT(want->CountVertices(false), int32_t(points.size()) * 3 / 4);
    ExpectSameLists(got, want);
    delete got;
    delete want;
    delete ordered;
    delete scattered;
}

// Welds the mesh of the points and triangles and expects what each vertex's representative
// gives: corners followed to the end of their chains, collapsed faces dropped, the faces in the
// result's order (reversed) numbered as its vertex list (the kept vertices from the end of the
// source list). The vertices kept.
size_t ExpectWeldByRule(const std::vector<OSIVector3>& points, const std::vector<Tri>& tris,
                        const std::vector<size_t>& rep) {
    std::vector<Tri> want;
    std::set<size_t> keep;
    for (const Tri& t : tris) {
        Tri c;
        for (int k = 0; k < 3; ++k) {
            size_t r = size_t(t[size_t(k)]);
            while (rep[r] != r)
                r = rep[r];
            c[size_t(k)] = int(r);
        }
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        want.push_back(c);
        keep.insert(c.begin(), c.end());
    }
    std::reverse(want.begin(), want.end());
    std::vector<int> number(rep.size(), -1);
    int next = int(keep.size());
    for (size_t i : keep)
        number[i] = --next;
    for (Tri& t : want)
        for (int& k : t)
            k = number[size_t(k)];
    Mesh* m = MakeMesh(points, tris);
    Mesh* w = m ? WeldMesh(m) : nullptr;
    EXPECT_NE(w, nullptr);
    if (w) {
        EXPECT_EQ(w->CountVertices(false), int32_t(keep.size()));
        EXPECT_TRUE(FaceIndices(w) == want);
    }
    delete w;
    delete m;
    return keep.size();
}

// Places holding several copies, some used by no face, before and after the first used one,
// with companions 0.009, 0.0099 and 0.01 away: the welded faces and vertices against the rule
// run pairwise in list order.
TEST_F(MeshKernelsTest, WeldOfCopiesOnOneSpotFollowsTheRule) {
    std::mt19937 rng(31337);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const float gaps[] = {0.009f, 0.0099f, 0.01f};
    std::vector<OSIVector3> points;
    for (int b = 0; b < 300; ++b) {
        const OSIVector3 p{u(rng) * 2.0f, u(rng) * 2.0f, u(rng) * 2.0f};
        for (int c = int(u(rng) * 4.0f); c >= 0; --c)
            points.push_back(p);
        if (u(rng) < 0.5f) points.push_back({p.x + gaps[size_t(u(rng) * 2.999f)], p.y, p.z});
    }
    std::shuffle(points.begin(), points.end(), rng);
    const size_t n = points.size();
    std::vector<char> isUsed(n);
    for (size_t i = 0; i < n; ++i)
        isUsed[i] = u(rng) < 0.7f;
    std::vector<int> usable;
    for (size_t i = 0; i < n; ++i)
        if (isUsed[i]) usable.push_back(int(i));
    std::vector<Tri> tris;
    for (size_t k = 0; k + 2 < usable.size(); k += 3) // every usable point in some face
        tris.push_back({usable[k], usable[k + 1], usable[k + 2]});
    for (size_t k = usable.size() / 3 * 3; k < usable.size(); ++k)
        tris.push_back({usable[k], usable[0], usable[1]});
    const std::vector<size_t> rep = BruteForceWeldClaims(points, isUsed);
    EXPECT_LT(ExpectWeldByRule(points, tris, rep), usable.size() * 3 / 4); // many merges
}

// Places after copies: first thousands of copies of a few hundred places, or of one place (whose
// cell then crowds one partition of the grid far beyond the others), then each vertex at a place
// of its own, some with a companion 0.009 away further down the list.
TEST_F(MeshKernelsTest, WeldOfManyPlacesAfterAFewCopiedOnesFollowsTheRule) {
    const auto lattice = [](int j) {
        return OSIVector3{float(j % 100), float(j / 100 % 100), float(j / 10000)};
    };
    constexpr int kPlaces = 60000;
    struct Case {
        int copied, copies;
    };
    for (const Case c : {Case{500, 9000}, Case{1, 20000}}) {
        SCOPED_TRACE(c.copied);
        std::vector<OSIVector3> points;
        std::vector<int> group; // a group's vertices all weld onto its first
        for (int i = 0; i < c.copies; ++i) {
            points.push_back(lattice(i % c.copied));
            group.push_back(i % c.copied);
        }
        for (int j = c.copied; j < kPlaces; ++j) {
            points.push_back(lattice(j));
            group.push_back(j);
        }
        for (int j = c.copied; j < kPlaces; j += 7) {
            OSIVector3 p = lattice(j);
            p.x += 0.009f;
            points.push_back(p);
            group.push_back(j);
        }
        const size_t n = points.size();
        std::vector<size_t> first(kPlaces, n), rep(n);
        for (size_t i = 0; i < n; ++i) {
            size_t& f = first[size_t(group[i])];
            if (f == n) f = i;
            rep[i] = f;
        }
        std::vector<Tri> tris;
        for (int i = 0; i < int(n); i += 3) // every vertex in some face
            tris.push_back({i, (i + 1) % int(n), (i + 2) % int(n)});
        EXPECT_EQ(ExpectWeldByRule(points, tris, rep), size_t(kPlaces));
    }
}

TEST_F(MeshKernelsTest, ExplodeAndInvert) {
    Mesh* sphere = LatheSphere(1.0f, 6, 5);
    int i = 0;
    for (MeshVertex* v = sphere->vertices; v; v = v->next, ++i) {
        v->u = float(i);
        v->colour = 0xFF000000u | uint32_t(i);
    }
    Mesh* e = ExplodeMesh(sphere);
    ASSERT_NE(e, nullptr);
    const int32_t f = sphere->CountFaces(false);
    EXPECT_EQ(e->CountVertices(false), 3 * f);
    std::set<const MeshVertex*> used;
    const MeshFace* g = e->faces;
    for (const MeshFace* s = sphere->faces; s; s = s->next, g = g->next) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(used.insert(g->corner[k].vertex).second); // none shared
            EXPECT_EQ(g->corner[k].vertex->u, s->corner[k].vertex->u);
            EXPECT_EQ(g->corner[k].vertex->colour, s->corner[k].vertex->colour);
            EXPECT_EQ(g->corner[k].vertex->position.y, s->corner[k].vertex->position.y);
        }
    }
    // The last face's corners head the new list.
    MeshFace* last = e->faces;
    while (last->next)
        last = last->next;
    EXPECT_EQ(e->vertices, last->corner[0].vertex);
    const std::vector<Tri> before = FaceIndices(sphere);
    InvertMeshNormals(sphere);
    EXPECT_NE(FaceIndices(sphere), before);
    InvertMeshNormals(sphere);
    EXPECT_EQ(FaceIndices(sphere), before);
}

TEST_F(MeshKernelsTest, LowDetailFacesAreBuiltWithEveryRingBuild) {
    Mesh* one = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(one->lowDetailFaces, nullptr); // the first vertex claims all three
    Mesh* sphere = LatheSphere(1.0f, 24, 13);
    ASSERT_NE(sphere->lowDetailFaces, nullptr);
    std::set<const MeshVertex*> vertices;
    for (const MeshVertex* v = sphere->vertices; v; v = v->next)
        vertices.insert(v);
    int proxies = 0;
    for (const ProxyFace* p = sphere->lowDetailFaces; p; p = p->next, ++proxies) {
        EXPECT_NE(p->corner[0], p->corner[1]);
        EXPECT_NE(p->corner[1], p->corner[2]);
        EXPECT_NE(p->corner[0], p->corner[2]);
        for (const MeshVertex* c : p->corner)
            EXPECT_EQ(vertices.count(c), 1u);
    }
    EXPECT_GT(proxies, 0);
    EXPECT_LT(proxies, sphere->CountFaces(false) / 2);
}

// The proxy corners in list order.
std::vector<const MeshVertex*> ProxyCorners(const Object* o) {
    std::vector<const MeshVertex*> c;
    for (const ProxyFace* p = o->lowDetailFaces; p; p = p->next)
        c.insert(c.end(), {p->corner[0], p->corner[1], p->corner[2]});
    return c;
}

TEST_F(MeshKernelsTest, LowDetailFacesFromNumberedCornersMatchTheRingWalk) {
    // The clustering over vertex numbers against the walk along the rings, on meshes whose
    // rings matter: a grid, a closed sphere, and random meshes with repeated corners.
    std::vector<Mesh*> meshes = {Grid(9), LatheSphere(1.0f, 24, 13)};
    uint32_t seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int m = 0; m < 4; ++m) {
        const int nv = 20 + 40 * m;
        std::vector<OSIVector3> points(size_t(nv), {0.0f, 0.0f, 0.0f});
        std::vector<Tri> tris;
        for (int f = 0; f < 3 * nv; ++f)
            tris.push_back({next(nv), next(nv), next(nv)});
        meshes.push_back(MakeMesh(points, tris));
    }
    for (Mesh* mesh : meshes) {
        ASSERT_NE(mesh, nullptr);
        mesh->BuildVertexFaceRings();
        const std::vector<const MeshVertex*> numbered = ProxyCorners(mesh);
        BuildLowDetailFacesByRings(mesh);
        EXPECT_EQ(numbered, ProxyCorners(mesh));
        EXPECT_FALSE(numbered.empty());
    }
    // A face with a corner outside the vertex list sends the build along the rings.
    Mesh* grid = Grid(3);
    Mesh* other = Grid(1);
    grid->faces->corner[2].vertex = other->vertices;
    grid->BuildVertexFaceRings();
    const std::vector<const MeshVertex*> fallback = ProxyCorners(grid);
    BuildLowDetailFacesByRings(grid);
    EXPECT_EQ(fallback, ProxyCorners(grid));
}

} // namespace
} // namespace geomtest
