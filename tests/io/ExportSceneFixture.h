// A small scene for the export tests: meshes made from position and triangle tables, lights,
// and the export links of a chosen set of marked objects. The scene is deleted afterwards.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "io/export/ExportList.h"
#include "scene/object/Object.h"

class ExportSceneTest : public ::testing::Test {
protected:
    void TearDown() override { Object::DeleteScene(); }

public:
    // A mesh of the positions and triangles (vertex indices), named, with rings and normals.
    static Mesh* MakeMesh(const char* name, const std::vector<OSIVector3>& positions,
                          const std::vector<std::array<int, 3>>& triangles) {
        Mesh* m = Mesh::Create(int32_t(positions.size()), int32_t(triangles.size()));
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        m->name = OSIString(name);
        std::vector<MeshVertex*> table;
        size_t i = 0;
        for (MeshVertex* v = m->vertices; v; v = v->next) {
            v->position = positions[i++];
            table.push_back(v);
        }
        size_t k = 0;
        for (MeshFace* f = m->faces; f; f = f->next, ++k)
            for (int c = 0; c < 3; ++c)
                f->corner[c].vertex = table[size_t(triangles[k][size_t(c)])];
        m->Update();
        return m;
    }
    static std::vector<MeshVertex*> Vertices(Object* o) {
        std::vector<MeshVertex*> out;
        for (MeshVertex* v = o->vertices; v; v = v->next)
            out.push_back(v);
        return out;
    }
    // The export links afresh, the given objects marked, the list built.
    static Object* ExportOf(std::initializer_list<Object*> marked) {
        InitExportLinks(nullptr, Object::RootList());
        for (Object* o : marked)
            o->exportMark = 1;
        return BuildExportList();
    }
    // A box of 8 corners and 12 triangles, sides of 2 around the origin.
    static Mesh* MakeBox(const char* name) {
        std::vector<OSIVector3> p;
        for (int i = 0; i < 8; ++i)
            p.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
        return MakeMesh(name, p,
                        {{0, 2, 1},
                         {1, 2, 3},
                         {4, 5, 6},
                         {5, 7, 6},
                         {0, 1, 4},
                         {1, 5, 4},
                         {2, 6, 3},
                         {3, 6, 7},
                         {0, 4, 2},
                         {2, 4, 6},
                         {1, 3, 5},
                         {3, 7, 5}});
    }
};
