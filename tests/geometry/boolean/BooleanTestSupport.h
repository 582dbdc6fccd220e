// Fixture of the Boolean engine tests: cubes and spheres placed by a rotation and an offset, the
// meshes handed to CGAL for reference volumes, an error-counting frame, a snapshot of an input
// that must come back unchanged, and the check that a result is closed once its zero-area seam
// faces are set aside.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "geometry/boolean/Boolean.h"
#include "geometry/mesh/MeshHelpers.h"
#include "tests/geometry/EditTestSupport.h"
#include "tests/geometry/boolean/CgalReference.h"

namespace booltest {
using namespace geomtest;

// The cube [-h, h]^3, wound outwards.
inline Mesh* Cube(float h) {
    return MakeMesh({{-h, -h, -h},
                     {h, -h, -h},
                     {h, h, -h},
                     {-h, h, -h},
                     {-h, -h, h},
                     {h, -h, h},
                     {h, h, h},
                     {-h, h, h}},
                    {{0, 2, 1},
                     {0, 3, 2},
                     {4, 5, 6},
                     {4, 6, 7},
                     {0, 1, 5},
                     {0, 5, 4},
                     {3, 7, 6},
                     {3, 6, 2},
                     {0, 4, 7},
                     {0, 7, 3},
                     {1, 2, 6},
                     {1, 6, 5}});
}

// Rotates the vertices by angle (radians) about the axis, then moves them by the offset.
inline Mesh* Place(Mesh* m, float angle, OSIVector3 axis, OSIVector3 offset) {
    OSIMatrix r;
    r.SetIdentity();
    r.Translate(offset.x, offset.y, offset.z);
    if (angle != 0.0f) r.Rotate(angle, axis.x, axis.y, axis.z);
    for (MeshVertex* v = m->vertices; v; v = v->next)
        v->position = MatrixTransformPoint(r, v->position);
    m->Update();
    return m;
}

inline Indexed IndexedOf(Object* m) {
    Indexed out;
    VertexListNumber(m->vertices);
    for (const MeshVertex* v = m->vertices; v; v = v->next)
        out.xyz.insert(out.xyz.end(), {v->position.x, v->position.y, v->position.z});
    for (const MeshFace* f = m->faces; f; f = f->next)
        for (const MeshCorner& c : f->corner)
            out.tris.push_back(uint32_t(c.vertex->index));
    return out;
}

// Vertices welded where their positions are equal and faces with a repeated corner set aside
// (the seam faces, of zero area): every directed edge then appears once and its reverse too.
inline ::testing::AssertionResult ClosedApartFromSeams(Object* o) {
    std::map<std::tuple<float, float, float>, int> ids;
    auto id = [&](const MeshVertex* v) {
        const auto key = std::make_tuple(v->position.x, v->position.y, v->position.z);
        return ids.emplace(key, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    int faces = 0;
    for (const MeshFace* f = o->faces; f; f = f->next) {
        const int a = id(f->corner[0].vertex), b = id(f->corner[1].vertex),
                  c = id(f->corner[2].vertex);
        if (a == b || b == c || c == a) continue;
        ++faces;
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    int open = 0, repeated = 0;
    for (const auto& [e, n] : edges) {
        repeated += n != 1;
        open += edges.count({e.second, e.first}) == 0;
    }
    if (open || repeated)
        return ::testing::AssertionFailure()
               << open << " open and " << repeated << " repeated edges among " << faces << " faces";
    return ::testing::AssertionSuccess();
}

// What of an input must survive a failed operation unchanged.
struct InputSnapshot {
    std::vector<float> vertexData; // position, normal, u, v, w, colour bits
    std::vector<uintptr_t> links;  // corners, ring words and links, edge slots, flags
    OSIMatrix matrix;
    bool hasTree = false, hasEdges = false;

    explicit InputSnapshot(Mesh* m) : matrix(m->localMatrix) {
        for (const MeshVertex* v = m->vertices; v; v = v->next) {
            vertexData.insert(vertexData.end(),
                              {v->position.x, v->position.y, v->position.z, v->normal.x,
                               v->normal.y, v->normal.z, v->u, v->v, v->w, float(v->colour)});
            links.push_back(v->firstFace);
        }
        for (const MeshFace* f = m->faces; f; f = f->next) {
            for (int k = 0; k < 3; ++k) {
                links.push_back(reinterpret_cast<uintptr_t>(f->corner[k].vertex));
                links.push_back(f->ring[k]);
                links.push_back(reinterpret_cast<uintptr_t>(f->edge[k]));
            }
            links.push_back(f->flags);
            vertexData.insert(vertexData.end(), {f->normal.x, f->normal.y, f->normal.z});
        }
        hasTree = m->FaceTree() != nullptr;
        hasEdges = m->edges != nullptr;
    }
    bool operator==(const InputSnapshot& o) const {
        for (int i = 0; i < 16; ++i)
            if (matrix[i] != o.matrix[i]) return false;
        return vertexData == o.vertexData && links == o.links && hasTree == o.hasTree &&
               hasEdges == o.hasEdges;
    }
};

class BooleanTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        shell.newScene = 0;
        SetDocumentShell(&shell);
    }
    void TearDown() override {
        SetDocumentShell(nullptr);
        EditTest::TearDown();
    }
    static int CountRoots() {
        int n = 0;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            ++n;
        return n;
    }

    TestShell shell;
};

} // namespace booltest
