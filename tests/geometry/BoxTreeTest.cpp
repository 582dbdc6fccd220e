// The triangle box tree: its invariants on random, coplanar and fan meshes, the split rules at
// their edges, double mode, and ray and box walks against brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "geometry/mesh/BoxTreeWalk.h"
#include "platform/types/OSIParallel.h"
#include "tests/fixtures/AllocationFailure.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace geomtest {
namespace {

using BoxTreeTest = GeometryTest;

// Checks every invariant of a finished tree; the first broken one, or "" when all hold.
struct TreeChecker {
    const Object* object;
    std::set<const MeshFace*> seen;
    std::string error;

    template <class Box> static bool Contains(const Box& outer, const Box& inner) {
        return inner.IsInside(outer);
    }

    void Fail(const std::string& why) {
        if (error.empty()) error = why;
    }

    void Visit(const BoxTree* n, int depth, const BoxTree* root) {
        if (n->mode != root->mode) Fail("mode differs from the root's");
        const bool leaf = !n->first && !n->second;
        if (!leaf && (!n->first || !n->second)) Fail("inner node with one child");
        if (!leaf && n->faces) Fail("inner node with faces");
        int32_t count = 0;
        for (const MeshFace* f = n->faces; f; f = f->chain) {
            ++count;
            if (!seen.insert(f).second) Fail("face on two chains");
            const bool inside = n->IsDouble() ? Contains(n->doubleBox, f->GetDoubleBounds())
                                              : Contains(n->box, f->GetBounds());
            if (!inside) Fail("face outside its leaf's box");
        }
        if (count != n->faceCount) Fail("face count differs from the chain");
        if (leaf && count >= kBoxTreeLeafFaces && depth < kBoxTreeMaxDepth) {
            // Collapsed levels do not show in the depth, so a big leaf is allowed only where no
            // halving on any axis would have separated its faces (splitting went on to 25).
            if (!Unsplittable(n)) Fail("big leaf that could be split");
        }
        for (const BoxTree* c : {n->first, n->second}) {
            if (!c) continue;
            const bool inside =
                n->IsDouble() ? Contains(n->doubleBox, c->doubleBox) : Contains(n->box, c->box);
            if (!inside) Fail("child box outside its parent's");
            Visit(c, depth + 1, root);
        }
    }
    // True when on every axis no face lies inside the lower half of the box (or the box is
    // flat there), so every split sends all faces to one child.
    static bool Unsplittable(const BoxTree* n) {
        for (int axis = 0; axis < 3; ++axis) {
            const float* lo = &n->box.min.x;
            const float* hi = &n->box.max.x;
            const float mid = (lo[axis] + hi[axis]) * 0.5f;
            for (const MeshFace* f = n->faces; f; f = f->chain) {
                const OSIBox3 b = f->GetBounds();
                const float* fhi = &b.max.x;
                if (fhi[axis] <= mid && !(lo[axis] == hi[axis])) return false;
            }
        }
        return true;
    }

    std::string Check(const BoxTree* root) {
        if (!root) return "no tree";
        Visit(root, 0, root);
        int32_t n = 0;
        for (const MeshFace* f = object->faces; f; f = f->next) {
            ++n;
            if (!seen.count(f)) Fail("face on no chain");
        }
        if (int32_t(seen.size()) != n) Fail("chains hold foreign faces");
        return error;
    }
};

std::string CheckTree(const Object* o) {
    TreeChecker c{o, {}, {}};
    return c.Check(o->FaceTree());
}

Mesh* RandomMesh(std::mt19937& rng, int faces, float spread, float size) {
    std::uniform_real_distribution<float> pos(-spread, spread), off(-size, size);
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int i = 0; i < faces; ++i) {
        const OSIVector3 c{pos(rng), pos(rng), pos(rng)};
        for (int k = 0; k < 3; ++k)
            points.push_back({c.x + off(rng), c.y + off(rng), c.z + off(rng)});
        tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    return MakeMesh(points, tris);
}

// n triangles in the plane x = 2.
Mesh* CoplanarMesh(int n) {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int i = 0; i < n; ++i) {
        const float y = float(i % 10), z = float(i / 10);
        points.insert(points.end(), {{2, y, z}, {2, y + 1, z}, {2, y, z + 1}});
        tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    return MakeMesh(points, tris);
}

// n triangles around a pole at the origin, in the middle of the box.
Mesh* FanMesh(int n) {
    std::vector<OSIVector3> points{{0, 0, 0}};
    std::vector<Tri> tris;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float b = 6.2831853f * float(i + 1) / float(n);
        points.push_back({std::cos(a), std::sin(a), i % 2 ? 1.0f : -1.0f});
        points.push_back({std::cos(b), std::sin(b), i % 2 ? -1.0f : 1.0f});
        tris.push_back({0, 2 * i + 1, 2 * i + 2});
    }
    return MakeMesh(points, tris);
}

// n triangles through a pole at the origin, each reaching from the all-negative octant to the
// all-positive one, so every face straddles every split plane near the middle.
Mesh* PoleFanMesh(int n) {
    std::mt19937 rng{uint32_t(n)};
    std::uniform_real_distribution<float> d(0.5f, 1.5f);
    std::vector<OSIVector3> points{{0, 0, 0}};
    std::vector<Tri> tris;
    for (int i = 0; i < n; ++i) {
        points.push_back({d(rng), d(rng), d(rng)});
        points.push_back({-d(rng), -d(rng), -d(rng)});
        tris.push_back({0, 2 * i + 1, 2 * i + 2});
    }
    return MakeMesh(points, tris);
}

int Depth(const BoxTree* n) {
    if (!n) return 0;
    return 1 + std::max(Depth(n->first), Depth(n->second));
}

TEST_F(BoxTreeTest, InvariantsHoldOnRandomCoplanarAndFanMeshes) {
    std::mt19937 rng(7);
    std::vector<Mesh*> meshes = {RandomMesh(rng, 2000, 10, 0.5f),
                                 RandomMesh(rng, 500, 1, 3),
                                 RandomMesh(rng, 9, 1, 1),
                                 CoplanarMesh(300),
                                 FanMesh(64),
                                 PoleFanMesh(30)};
    for (Mesh* m : meshes) {
        for (int32_t mode : {0, 1}) {
            VertexListToDouble(m->vertices);
            ASSERT_EQ(m->BuildFaceTree(mode), 0);
            EXPECT_EQ(CheckTree(m), "") << m->CountFaces(false) << " faces, mode " << mode;
            EXPECT_LE(Depth(m->FaceTree()), kBoxTreeMaxDepth + 1);
        }
    }
}

TEST_F(BoxTreeTest, SevenFacesStayOneLeaf) {
    std::mt19937 rng(3);
    Mesh* m = RandomMesh(rng, 7, 5, 1);
    ASSERT_EQ(m->BuildFaceTree(0), 0);
    const BoxTree* root = m->FaceTree();
    EXPECT_EQ(root->first, nullptr);
    EXPECT_EQ(root->second, nullptr);
    EXPECT_EQ(root->faceCount, 7);
}

TEST_F(BoxTreeTest, CoplanarFacesCollapseIntoTheRootAndSplitOnY) {
    Mesh* m = CoplanarMesh(40);
    ASSERT_EQ(m->BuildFaceTree(0), 0);
    const BoxTree* root = m->FaceTree();
    EXPECT_EQ(root->box.min.x, 2.0f);
    EXPECT_EQ(root->box.max.x, 2.0f);
    // The x split put everything on one side; after the collapse the root splits on y.
    ASSERT_NE(root->first, nullptr);
    ASSERT_NE(root->second, nullptr);
    EXPECT_LE(root->first->box.max.y, (root->box.min.y + root->box.max.y) * 0.5f);
    EXPECT_EQ(CheckTree(m), "");
}

TEST_F(BoxTreeTest, FanAroundAPoleEndsInOneLeafAtTheDepthLimit) {
    Mesh* m = PoleFanMesh(20);
    ASSERT_EQ(m->BuildFaceTree(0), 0);
    const BoxTree* root = m->FaceTree();
    EXPECT_EQ(root->first, nullptr);
    EXPECT_EQ(root->faceCount, 20);
}

TEST_F(BoxTreeTest, FaceTouchingTheSplitPlaneGoesToTheLowerHalf) {
    BoxTree node(nullptr, 0);
    Mesh* m = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}},
                       {{0, 1, 2}, {3, 4, 5}});
    std::vector<MeshFace*> fs = FaceTable(m);
    fs[0]->chain = fs[1];
    fs[1]->chain = nullptr;
    node.faces = fs[0];
    node.faceCount = 2;
    node.ComputeBounds();
    OSIBox3 lower = node.box;
    lower.max.x = 1.0f;
    ASSERT_EQ(node.Distribute(lower, {}), 0);
    ASSERT_NE(node.first, nullptr);
    EXPECT_EQ(node.first->faces, fs[0]);
    EXPECT_EQ(node.second->faces, fs[1]);
    EXPECT_EQ(node.faces, nullptr);
    EXPECT_EQ(node.faceCount, 0);
}

TEST_F(BoxTreeTest, DoubleModeIgnoresFloatPositions) {
    std::mt19937 rng(5);
    Mesh* m = RandomMesh(rng, 50, 3, 1);
    VertexListToDouble(m->vertices);
    ASSERT_EQ(m->BuildFaceTree(1), 0);
    const OSIDoubleBox3 before = m->FaceTree()->doubleBox;
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->position.x += 100.0f;
    m->FaceTree()->ComputeBounds(); // the root's own chain is empty after the split
    EXPECT_EQ(m->FaceTree()->doubleBox.min.x, before.min.x);
    ASSERT_EQ(m->BuildFaceTree(1), 0);
    EXPECT_EQ(m->FaceTree()->doubleBox.max.x, before.max.x);
    EXPECT_EQ(CheckTree(m), "");
}

TEST_F(BoxTreeTest, ObjectWithoutFacesHasOneEmptyNode) {
    Mesh* m = Mesh::Create(0, 0);
    ASSERT_EQ(m->BuildFaceTree(0), 0);
    const BoxTree* root = m->FaceTree();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->faces, nullptr);
    EXPECT_EQ(root->box.max.z, 0.0f);
    const OSIRay ray{{0, 0, -5}, {0, 0, 1}};
    EXPECT_EQ(BoxTreePickRay(root, ray).face, nullptr);
    std::vector<MeshFace*> found;
    BoxTreeFacesInBox(root, {{-1, -1, -1}, {1, 1, 1}}, &found);
    EXPECT_TRUE(found.empty());
    m->FreeFaceTree();
    EXPECT_EQ(m->FaceTree(), nullptr);
}

TEST_F(BoxTreeTest, RayPicksAndBoxQueriesAgreeWithBruteForce) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-12, 12);
    std::vector<Mesh*> meshes = {RandomMesh(rng, 3000, 10, 1), CoplanarMesh(200), FanMesh(40),
                                 PoleFanMesh(40)};
    for (Mesh* m : meshes) {
        ASSERT_EQ(m->BuildFaceTree(0), 0);
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            // Rays from outside towards points inside, and some aimed at vertices.
            OSIRay ray{{u(rng), u(rng), u(rng)}, {}};
            OSIVector3 target{u(rng) * 0.5f, u(rng) * 0.5f, u(rng) * 0.5f};
            if (i % 4 == 0) target = m->faces->corner[0].vertex->position;
            target.Subtract(ray.direction, ray.origin);
            const RayPick tree = BoxTreePickRay(m->FaceTree(), ray);
            const RayPick brute = FaceListPickRay(m->faces, ray);
            ASSERT_EQ(tree.face != nullptr, brute.face != nullptr) << i;
            if (brute.face) {
                ++hits;
                EXPECT_EQ(tree.t, brute.t) << i;
            }
        }
        EXPECT_GT(hits, 20);
        for (int i = 0; i < 50; ++i) {
            const double x = u(rng), y = u(rng), z = u(rng), r = std::fabs(u(rng)) * 0.3;
            const OSIDoubleBox3 q{{x - r, y - r, z - r}, {x + r, y + r, z + r}};
            std::vector<MeshFace*> found;
            BoxTreeFacesInBox(m->FaceTree(), q, &found);
            std::set<MeshFace*> expected;
            for (MeshFace* f = m->faces; f; f = f->next) {
                const OSIBox3 b = f->GetBounds();
                const OSIDoubleBox3 d{{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}};
                if (d.Overlaps(q)) expected.insert(f);
            }
            EXPECT_EQ(found.size(), expected.size());
            EXPECT_EQ(std::set<MeshFace*>(found.begin(), found.end()), expected);
        }
    }
}

// The faces in the order a depth-first walk of the node tree reaches them (first child before
// second, chain order).
void WalkOrder(const BoxTree* n, std::vector<MeshFace*>* out) {
    if (!n) return;
    for (MeshFace* f = n->faces; f; f = f->chain)
        out->push_back(f);
    WalkOrder(n->first, out);
    WalkOrder(n->second, out);
}

// Ties of t included, the pick is the nearest hit that comes first in walk order; found here by
// testing every face in that order.
RayPick FirstNearestInWalkOrder(const std::vector<MeshFace*>& order, const OSIRay& ray) {
    RayPick best;
    for (MeshFace* f : order) {
        float t = 0.0f;
        if (RayHitsTriangle(ray, f->corner[0].vertex->position, f->corner[1].vertex->position,
                            f->corner[2].vertex->position, &t) &&
            (!best.face || t < best.t)) {
            best.face = f;
            best.t = t;
        }
    }
    return best;
}

// A grid of unit squares in z = 0, two triangles each: rays along the axes through its vertices
// and edges hit several faces at the same t and have zero direction components.
Mesh* GridMesh(int side) {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x)
            points.push_back({float(x), float(y), 0.0f});
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            tris.push_back({a, b, d});
            tris.push_back({a, d, c});
        }
    }
    return MakeMesh(points, tris);
}

TEST_F(BoxTreeTest, PicksAreTheFirstNearestFaceInWalkOrderWithOrWithoutTheFlatLayout) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-12, 12);
    std::uniform_int_distribution<int> cell(0, 20);
    std::vector<Mesh*> meshes = {RandomMesh(rng, 2000, 10, 1), GridMesh(20), FanMesh(40)};
    for (Mesh* m : meshes) {
        ASSERT_EQ(m->BuildFaceTree(0), 0);
        ASSERT_NE(m->FaceTree()->flat, nullptr);
        std::vector<MeshFace*> order;
        WalkOrder(m->FaceTree(), &order);
        std::vector<OSIRay> rays;
        for (int i = 0; i < 150; ++i) {
            OSIRay ray{{u(rng), u(rng), u(rng)}, {}};
            const OSIVector3 target{u(rng) * 0.5f, u(rng) * 0.5f, u(rng) * 0.5f};
            target.Subtract(ray.direction, ray.origin);
            rays.push_back(ray);
            // Straight down onto grid vertices, edge middles and cell middles; along x in the
            // grid's plane; and from below.
            const float x = float(cell(rng)) * 0.5f, y = float(cell(rng)) * 0.5f;
            rays.push_back({{x, y, 5.0f}, {0.0f, 0.0f, -1.0f}});
            // Obliquely onto a grid vertex or the fan's pole, where faces of several leaves
            // meet at one t.
            const OSIVector3 from{u(rng), u(rng), 6.0f};
            OSIRay oblique{from, {}};
            const OSIVector3 corner{std::floor(x), std::floor(y), 0.0f};
            corner.Subtract(oblique.direction, from);
            rays.push_back(oblique);
            OSIVector3{0, 0, 0}.Subtract(oblique.direction, from);
            rays.push_back(oblique);
            rays.push_back({{x, y, -5.0f}, {0.0f, -0.0f, 2.0f}});
            rays.push_back({{-3.0f, y, 0.0f}, {1.0f, 0.0f, 0.0f}});
        }
        for (int pass = 0; pass < 2; ++pass) {
            int hits = 0;
            for (size_t i = 0; i < rays.size(); ++i) {
                const RayPick tree = BoxTreePickRay(m->FaceTree(), rays[i]);
                const RayPick expected = FirstNearestInWalkOrder(order, rays[i]);
                ASSERT_EQ(tree.face, expected.face) << "ray " << i << ", pass " << pass;
                if (expected.face) {
                    ++hits;
                    EXPECT_EQ(tree.t, expected.t) << i;
                }
            }
            EXPECT_GT(hits, 30);
            m->FaceTree()->flat.reset(); // the second pass lays the tree out per call
        }
    }
}

// Picks every ray on 128-bit and on 256-bit vectors, each pick required to be the first nearest
// face in walk order with its t to the bit; the fewer hits of the two widths.
int PicksInWalkOrderOnBothWidths(Mesh* m, const std::vector<MeshFace*>& order,
                                 const std::vector<OSIRay>& rays, const std::string& where) {
    int fewest = int(rays.size());
    for (const bool wide : {false, true}) {
        BoxTreePickOnWideVectorsForTesting(wide);
        int hits = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            const RayPick tree = BoxTreePickRay(m->FaceTree(), rays[i]);
            const RayPick expected = FirstNearestInWalkOrder(order, rays[i]);
            if (tree.face != expected.face) {
                ADD_FAILURE() << where << ", ray " << i << ", wide " << wide << ": other face";
                return 0;
            }
            if (expected.face) {
                ++hits;
                EXPECT_EQ(std::bit_cast<uint32_t>(tree.t), std::bit_cast<uint32_t>(expected.t))
                    << where << ", ray " << i << ", wide " << wide;
            }
        }
        fewest = std::min(fewest, hits);
    }
    BoxTreePickOnWideVectorsForTesting(true);
    return fewest;
}

// Trees of every small size (leaves of one to seven faces, nodes with unused slots), a leaf of
// many faces held at the depth limit and a grid whose vertices several faces share, at tiny, unit
// and huge scales, with rays aimed at points inside faces and at grid vertices: on 128-bit and
// 256-bit vectors alike, every pick is the first nearest face in walk order, to the bit.
TEST_F(BoxTreeTest, PicksMatchTheWalkOrderAtEverySizeAndScale) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(-1, 1), w(0, 1);
    for (const float scale : {1e-30f, 1.0f, 1e30f}) {
        std::vector<Mesh*> meshes;
        for (int n = 1; n <= 40; n += 3)
            meshes.push_back(RandomMesh(rng, n, 2, 1));
        meshes.push_back(PoleFanMesh(27));
        meshes.push_back(GridMesh(5));
        for (Mesh* m : meshes) {
            for (MeshVertex* v = m->vertices; v; v = v->next)
                v->position = {v->position.x * scale, v->position.y * scale, v->position.z * scale};
            ASSERT_EQ(m->BuildFaceTree(0), 0);
            std::vector<MeshFace*> order;
            WalkOrder(m->FaceTree(), &order);
            std::vector<OSIRay> rays;
            for (int i = 0; i < 200; ++i) {
                const MeshFace* f = order[size_t(i) % order.size()];
                const OSIVector3 &a = f->corner[0].vertex->position,
                                 &b = f->corner[1].vertex->position,
                                 &c = f->corner[2].vertex->position;
                float s = w(rng), t = w(rng);
                if (s + t > 1) s = 1 - s, t = 1 - t;
                if (i % 5 == 0) s = t = 0; // a corner
                const OSIVector3 target{a.x + s * (b.x - a.x) + t * (c.x - a.x),
                                        a.y + s * (b.y - a.y) + t * (c.y - a.y),
                                        a.z + s * (b.z - a.z) + t * (c.z - a.z)};
                OSIRay ray{{u(rng) * 8 * scale, u(rng) * 8 * scale, u(rng) * 8 * scale}, {}};
                target.Subtract(ray.direction, ray.origin);
                rays.push_back(ray);
            }
            const std::string where = "scale " + std::to_string(scale);
            EXPECT_GT(PicksInWalkOrderOnBothWidths(m, order, rays, where), 150)
                << where << ", " << order.size() << " faces";
        }
    }
    BoxTreePickOnWideVectorsForTesting(true);
}

// The surface of the cube [-1, 1]^3, each side n x n squares of two triangles: every face lies
// in an axis plane, so its boxes are flat on that axis.
Mesh* CubeMesh(int n) {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    const float step = 2.0f / float(n);
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    const int at = int(points.size());
                    for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                        float p[3];
                        p[axis] = side;
                        p[(axis + 1) % 3] = -1.0f + step * float(i + di);
                        p[(axis + 2) % 3] = -1.0f + step * float(j + dj);
                        points.push_back({p[0], p[1], p[2]});
                    }
                    tris.push_back({at, at + 1, at + 3});
                    tris.push_back({at, at + 3, at + 2});
                }
            }
        }
    }
    return MakeMesh(points, tris);
}

// Rays along the axes and rays lying in axis planes: their zero direction components give
// infinite reciprocals, and their origins sit on the planes of the laid-out boxes (NaN slab
// distances), on the planes of the faces and on vertices and edges several faces share. On
// 128-bit and 256-bit vectors alike, every pick is the first nearest face in walk order.
TEST_F(BoxTreeTest, PicksAlongAxesAndAxisPlanesMatchTheWalkOrder) {
    std::mt19937 rng(29);
    std::vector<Mesh*> meshes = {GridMesh(8), CubeMesh(5), RandomMesh(rng, 300, 3, 0.5f)};
    for (Mesh* m : meshes) {
        ASSERT_EQ(m->BuildFaceTree(0), 0);
        const FlatBoxTree* flat = m->FaceTree()->flat.get();
        ASSERT_NE(flat, nullptr);
        std::vector<MeshFace*> order;
        WalkOrder(m->FaceTree(), &order);
        // Coordinates on each axis: the laid-out boxes' planes, the vertices' and the halfway
        // points between vertices.
        std::vector<float> planes[3];
        for (const FlatBoxNode& n : flat->nodes) {
            for (int c = 0; c < kFlatBoxSlots; ++c) {
                float box[6];
                n.GetBox(c, box);
                for (int k = 0; k < 6; ++k) {
                    if (std::isfinite(box[k])) planes[k % 3].push_back(box[k]);
                }
            }
        }
        for (const MeshFace* f : order) {
            for (int k = 0; k < 3; ++k) {
                const OSIVector3& p = f->corner[k].vertex->position;
                const OSIVector3& q = f->corner[(k + 1) % 3].vertex->position;
                const float at[3] = {p.x, p.y, p.z}, next[3] = {q.x, q.y, q.z};
                for (int a = 0; a < 3; ++a) {
                    planes[a].push_back(at[a]);
                    planes[a].push_back((at[a] + next[a]) * 0.5f);
                }
            }
        }
        std::vector<OSIRay> rays;
        for (int i = 0; i < 600; ++i) {
            float o[3], d[3];
            for (int a = 0; a < 3; ++a) {
                std::uniform_int_distribution<size_t> pick(0, planes[a].size() - 1);
                o[a] = planes[a][pick(rng)];
                d[a] = i % 2 ? -0.0f : 0.0f;
            }
            // Along one axis, from outside; every third ray also leans along a second axis
            // (in an axis plane), towards the middle.
            const int a = i % 3, b = (i / 3) % 3;
            const float toward = i % 4 < 2 ? 1.0f : -1.0f;
            o[a] = -6.0f * toward;
            d[a] = toward * float(1 + i % 5);
            if (i % 3 == 0 && b != a) d[b] = o[b] > 0.0f ? -0.25f : 0.25f;
            rays.push_back({{o[0], o[1], o[2]}, {d[0], d[1], d[2]}});
        }
        EXPECT_GT(PicksInWalkOrderOnBothWidths(m, order, rays, "axes"), 100)
            << order.size() << " faces";
    }
    BoxTreePickOnWideVectorsForTesting(true);
}

// Faces with NaN and infinite corners among ordinary ones: picks on both widths are still the
// first nearest face in walk order (the faces they make unreadable are missed alike).
TEST_F(BoxTreeTest, PicksOverNonFiniteCornersMatchTheWalkOrder) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> u(-4, 4);
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), HUGE_VALF, -HUGE_VALF, 3e38f};
    for (int round = 0; round < 4; ++round) {
        Mesh* m = RandomMesh(rng, 400, 3, 1);
        int k = 0;
        for (MeshVertex* v = m->vertices; v; v = v->next, ++k) {
            if (k % 37 != round) continue;
            float* p = &v->position.x;
            p[k % 3] = odd[size_t(k / 37) % 4];
        }
        ASSERT_EQ(m->BuildFaceTree(0), 0);
        std::vector<MeshFace*> order;
        WalkOrder(m->FaceTree(), &order);
        std::vector<OSIRay> rays;
        for (int i = 0; i < 300; ++i) {
            OSIRay ray{{u(rng) * 2, u(rng) * 2, u(rng) * 2}, {}};
            const OSIVector3 target{u(rng) * 0.5f, u(rng) * 0.5f, u(rng) * 0.5f};
            target.Subtract(ray.direction, ray.origin);
            rays.push_back(ray);
        }
        EXPECT_GT(PicksInWalkOrderOnBothWidths(m, order, rays, "round " + std::to_string(round)),
                  50);
    }
}

// A ray that enters the object's box only beyond the largest float is turned away alike by a
// tree whose root is one leaf (under 8 faces) and by one whose root has slots, on both widths.
TEST_F(BoxTreeTest, ARayEnteringBeyondTheLargestFloatMissesSmallAndLargeTrees) {
    const float x = 3e38f;
    const OSIRay ray{{-x, 0, 0}, {1, 0, 0}};
    for (int faces : {1, 7, 8, 12}) {
        std::vector<OSIVector3> points;
        std::vector<Tri> tris;
        for (int k = 0; k < faces; ++k) {
            const float y = float(k) * 10.0f;
            points.push_back({x, y - 1, -1});
            points.push_back({x, y - 1, 1});
            points.push_back({x, y + 1, 0});
            tris.push_back({3 * k, 3 * k + 1, 3 * k + 2});
        }
        Mesh* m = MakeMesh(points, tris);
        ASSERT_EQ(m->BuildFaceTree(0), 0);
        for (bool wide : {true, false}) {
            BoxTreePickOnWideVectorsForTesting(wide);
            EXPECT_EQ(BoxTreePickRay(m->FaceTree(), ray).face, nullptr)
                << faces << " faces, wide " << wide;
        }
        BoxTreePickOnWideVectorsForTesting(true);
    }
}

TEST_F(BoxTreeTest, BoxQueriesListFacesInWalkOrderInBothModes) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> u(-10, 10);
    Mesh* m = RandomMesh(rng, 1500, 10, 1);
    VertexListToDouble(m->vertices);
    for (int32_t mode : {0, 1}) {
        ASSERT_EQ(m->BuildFaceTree(mode), 0);
        std::vector<MeshFace*> order;
        WalkOrder(m->FaceTree(), &order);
        for (int i = 0; i < 40; ++i) {
            const double x = u(rng), y = u(rng), z = u(rng), r = std::fabs(u(rng)) * 0.4;
            const OSIDoubleBox3 q{{x - r, y - r, z - r}, {x + r, y + r, z + r}};
            std::vector<MeshFace*> found, expected;
            BoxTreeFacesInBox(m->FaceTree(), q, &found);
            for (MeshFace* f : order) {
                const OSIBox3 b = f->GetBounds();
                const OSIDoubleBox3 d =
                    mode ? f->GetDoubleBounds()
                         : OSIDoubleBox3{{b.min.x, b.min.y, b.min.z}, {b.max.x, b.max.y, b.max.z}};
                if (d.Overlaps(q)) expected.push_back(f);
            }
            EXPECT_EQ(found, expected) << "mode " << mode << ", query " << i;
        }
    }
}

// A tree written out node by node, depth first: children, face count, box bits, chain.
std::string Describe(const BoxTree* n) {
    if (!n) return "-";
    std::string out = "(" + std::to_string(n->faceCount) + " ";
    if (n->IsDouble()) {
        const double* b = &n->doubleBox.min.x;
        for (int k = 0; k < 6; ++k)
            out += std::to_string(std::bit_cast<uint64_t>(b[k])) + ",";
    } else {
        const float* b = &n->box.min.x;
        for (int k = 0; k < 6; ++k)
            out += std::to_string(std::bit_cast<uint32_t>(b[k])) + ",";
    }
    for (const MeshFace* f = n->faces; f; f = f->chain)
        out += std::to_string(reinterpret_cast<uintptr_t>(f)) + " ";
    return out + Describe(n->first) + Describe(n->second) + ")";
}

// The tree the chain split gives, node by node from the root as the build makes it.
std::string ChainSplitTree(Mesh* m, int32_t mode) {
    int32_t count = 0;
    for (MeshFace* f = m->faces; f; f = f->next) {
        f->chain = f->next;
        ++count;
    }
    std::unique_ptr<BoxTree> root(BoxTree::Create(m->faces, mode));
    root->faceCount = count;
    root->ComputeBounds();
    EXPECT_EQ(root->Split(0), 0);
    BoxTree::CollapseSingleChildNodes(root.get());
    return Describe(root.get());
}

// Builds m's tree in both modes on one thread and on several and compares it with the chain
// split's; with checkTree also the tree's own invariants.
void ExpectTableSplitMakesChainSplitsTree(Mesh* m, bool checkTree) {
    VertexListToDouble(m->vertices);
    for (int32_t mode : {0, 1}) {
        const std::string want = ChainSplitTree(m, mode);
        for (int threads : {1, 0}) {
            SCOPED_TRACE(std::to_string(m->CountFaces(false)) + " faces, mode " +
                         std::to_string(mode) + ", threads " + std::to_string(threads));
            OSISetParallelThreadsForTesting(threads);
            ASSERT_EQ(m->BuildFaceTree(mode), 0);
            OSISetParallelThreadsForTesting(0);
            EXPECT_TRUE(Describe(m->FaceTree()) == want);
            if (checkTree) EXPECT_EQ(CheckTree(m), "");
        }
    }
}

// The build over the table of face boxes, on one thread and on several, makes the very tree the
// chain split makes: same nodes, same boxes to the bit, same faces in the same chain order.
TEST_F(BoxTreeTest, TableSplitMakesTheChainSplitsTree) {
    std::mt19937 rng(5);
    std::vector<Mesh*> meshes = {RandomMesh(rng, 40000, 10, 0.3f),
                                 RandomMesh(rng, 3000, 1, 3),
                                 GridMesh(150),
                                 CoplanarMesh(300),
                                 PoleFanMesh(5000),
                                 RandomMesh(rng, 8, 1, 1)};
    for (Mesh* m : meshes)
        ExpectTableSplitMakesChainSplitsTree(m, true);
}

// Small faces about points of a coarse grid, their corners on half steps: many bounds tie, those
// at zero as -0 or +0 (the first face's zero stays), and now and then a corner is NaN (a NaN
// bound either stays, the first face's, or is passed over).
Mesh* TiedBoundsMesh(std::mt19937& rng, int faces) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uniform_int_distribution<int> cell(-12, 12), half(-1, 1), sign(0, 1), rare(0, 299);
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    for (int i = 0; i < faces; ++i) {
        const float c[3] = {float(cell(rng)), float(cell(rng)), float(cell(rng))};
        for (int k = 0; k < 3; ++k) {
            float p[3];
            for (int a = 0; a < 3; ++a) {
                p[a] = c[a] + 0.5f * float(half(rng));
                if (p[a] == 0.0f && sign(rng)) p[a] = -0.0f;
                if (rare(rng) == 0) p[a] = nan;
            }
            points.push_back({p[0], p[1], p[2]});
        }
        tris.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    return MakeMesh(points, tris);
}

// Large enough for the levels shared out in slices and for subtrees on several threads.
TEST_F(BoxTreeTest, TableSplitMakesTheChainSplitsTreeOverTiedZerosAndNaN) {
    std::mt19937 rng(13);
    for (Mesh* m : {TiedBoundsMesh(rng, 30000), TiedBoundsMesh(rng, 3000)})
        ExpectTableSplitMakesChainSplitsTree(m, false);
}

// Memory running out anywhere in a build shared out over threads (the levels split in slices,
// the subtrees) leaves no tree and nothing half made (the sanitizer build sees leaks), or, where
// the build can do without, the whole tree; the next build makes the whole tree.
TEST_F(BoxTreeTest, BuildThatRunsOutOfMemoryLeavesNoTree) {
    std::mt19937 rng(17);
    Mesh* m = RandomMesh(rng, 30000, 10, 0.3f);
    const std::string want = ChainSplitTree(m, 0);
    int failures = 0;
    for (long n : {0L, 1L, 2L, 3L, 20L, 300L, 2000L, 6000L, 9000L, 100000000L}) {
        allocfail::FailAt(n);
        const OSIErr err = m->BuildFaceTree(0);
        allocfail::Disarm();
        if (err) {
            ++failures;
            EXPECT_TRUE(allocfail::Fired()) << n;
            EXPECT_EQ(err, kOSIErrMemory) << n;
            EXPECT_EQ(m->FaceTree(), nullptr) << n;
        } else {
            // A parallel loop that cannot be had runs on the calling thread.
            EXPECT_TRUE(Describe(m->FaceTree()) == want) << n;
        }
    }
    EXPECT_GE(failures, 6);
    ASSERT_EQ(m->BuildFaceTree(0), 0);
    EXPECT_TRUE(Describe(m->FaceTree()) == want);
}

// Walks the laid-out tree depth first: inner nodes must come in index order, leaf runs one after
// another from face 0, each leaf's corner rows holding its faces' corners. Returns what differs.
std::string CheckFlatOrder(const FlatBoxTree& flat, FlatBoxRef ref, uint32_t* node,
                           uint32_t* face) {
    if (!ref.IsInner()) {
        if (ref.count == 0) return "";
        if (ref.index != *face) return "leaf run out of order at face " + std::to_string(*face);
        for (uint32_t i = 0; i < ref.count; ++i) {
            for (int k = 0; k < 3 && !flat.isDouble; ++k) {
                const OSIVector3& p = flat.faces[ref.index + i]->corner[k].vertex->position;
                const OSIVector3 c = flat.Corner(ref, i, k);
                if (c.x != p.x || c.y != p.y || c.z != p.z) return "corner row differs";
            }
        }
        *face += ref.count;
        return "";
    }
    if (ref.index != *node) return "inner node out of order at " + std::to_string(*node);
    ++*node;
    for (const FlatBoxRef& c : flat.nodes[ref.index].child) {
        const std::string e = CheckFlatOrder(flat, c, node, face);
        if (!e.empty()) return e;
    }
    return "";
}

// Large trees are laid out in pieces on several threads: the arrays are those one thread lays
// out, in depth-first order, with the faces in walk order.
TEST_F(BoxTreeTest, LayoutOnSeveralThreadsIsTheOneThreadsLayout) {
    std::mt19937 rng(9);
    const std::vector<Mesh*> meshes = {RandomMesh(rng, 60000, 10, 0.3f), GridMesh(200),
                                       RandomMesh(rng, 500, 3, 1)};
    for (Mesh* m : meshes) {
        VertexListToDouble(m->vertices);
        for (int32_t mode : {0, 1}) {
            SCOPED_TRACE(std::to_string(m->CountFaces(false)) + " faces, mode " +
                         std::to_string(mode));
            OSISetParallelThreadsForTesting(1);
            ASSERT_EQ(m->BuildFaceTree(mode), 0);
            std::unique_ptr<const FlatBoxTree> one = std::move(m->FaceTree()->flat);
            OSISetParallelThreadsForTesting(4);
            ASSERT_EQ(m->FaceTree()->Flatten(), 0);
            OSISetParallelThreadsForTesting(0);
            const FlatBoxTree& several = *m->FaceTree()->flat;

            std::vector<MeshFace*> order;
            WalkOrder(m->FaceTree(), &order);
            EXPECT_TRUE(
                std::equal(several.faces.begin(), several.faces.end(), order.begin(), order.end()));
            uint32_t node = 0, face = 0;
            EXPECT_EQ(CheckFlatOrder(several, several.root, &node, &face), "");
            EXPECT_EQ(node, several.nodes.size());
            EXPECT_EQ(face, several.faces.size());

            EXPECT_EQ(several.root.index, one->root.index);
            EXPECT_EQ(several.root.count, one->root.count);
            EXPECT_EQ(std::memcmp(several.rootBox, one->rootBox, sizeof one->rootBox), 0);
            ASSERT_EQ(several.nodes.size(), one->nodes.size());
            EXPECT_EQ(std::memcmp(several.nodes.data(), one->nodes.data(),
                                  one->nodes.size() * sizeof(FlatBoxNode)),
                      0);
            EXPECT_TRUE(std::equal(several.faces.begin(), several.faces.end(), one->faces.begin(),
                                   one->faces.end()));
            ASSERT_EQ(several.corners.size(), one->corners.size());
            if (!one->corners.empty()) // none in double mode
                EXPECT_EQ(std::memcmp(several.corners.data(), one->corners.data(),
                                      one->corners.size() * sizeof(float)),
                          0);
        }
    }
}

TEST_F(BoxTreeTest, TreesBuildAndWalkOnSeveralThreadsAtOnce) {
    std::vector<Mesh*> meshes;
    for (int i = 0; i < 4; ++i) {
        std::mt19937 rng(uint32_t(20 + i));
        meshes.push_back(RandomMesh(rng, 3000, 10, 1));
    }
    std::vector<std::string> errors(meshes.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < meshes.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                if (meshes[i]->BuildFaceTree(0) != 0) errors[i] = "build failed";
                const std::string e = CheckTree(meshes[i]);
                if (!e.empty()) errors[i] = e;
                const OSIRay ray{{-20, 0.1f, 0.2f}, {1, 0, 0}};
                if (BoxTreePickRay(meshes[i]->FaceTree(), ray).face !=
                    FaceListPickRay(meshes[i]->faces, ray).face)
                    errors[i] = "pick differs";
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::string& e : errors)
        EXPECT_EQ(e, "");
}

} // namespace
} // namespace geomtest
