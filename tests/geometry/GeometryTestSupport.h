// Fixture of the geometry tests: meshes built from position and index tables, records written
// to byte arrays and read back as a document reads them, and the scene emptied after each test.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshKF.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "tests/fixtures/TempDir.h"
#include "tests/scene/SceneTestObjects.h"
#include "tests/fixtures/RecordFiles.h"

namespace geomtest {

using Bytes = std::vector<uint8_t>;
using Tri = std::array<int32_t, 3>;

inline void Put(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
inline uint32_t Word(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Big-endian words, a chunk {tag, size, payload} and a 'MESH' record of chunks.
inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        Put(b, w);
    return b;
}
inline Bytes Chunk(uint32_t tag, const Bytes& payload) {
    Bytes b = Words({tag, uint32_t(payload.size())});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
inline Bytes MeshRecordOf(std::initializer_list<Bytes> chunks) {
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b = Words({"MESH"_4cc, uint32_t(body.size())});
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The vertices of a list in order.
inline std::vector<MeshVertex*> VertexTable(Object* o) {
    std::vector<MeshVertex*> t;
    for (MeshVertex* v = o->vertices; v; v = v->next)
        t.push_back(v);
    return t;
}
inline std::vector<MeshFace*> FaceTable(Object* o) {
    std::vector<MeshFace*> t;
    for (MeshFace* f = o->faces; f; f = f->next)
        t.push_back(f);
    return t;
}

// Sets positions in list order and corners from the index table, then rings and normals.
inline void Shape(Object* o, const std::vector<OSIVector3>& points, const std::vector<Tri>& tris) {
    std::vector<MeshVertex*> vs = VertexTable(o);
    for (size_t i = 0; i < vs.size() && i < points.size(); ++i)
        vs[i]->position = points[i];
    size_t i = 0;
    for (MeshFace* f = o->faces; f && i < tris.size(); f = f->next, ++i) {
        for (int k = 0; k < 3; ++k)
            f->corner[k].vertex = vs[size_t(tris[i][size_t(k)])];
    }
    o->BuildVertexFaceRings();
    o->ComputeFaceNormals();
    o->ComputeVertexNormals();
}

inline Mesh* MakeMesh(const std::vector<OSIVector3>& points, const std::vector<Tri>& tris) {
    Mesh* m = Mesh::Create(int32_t(points.size()), int32_t(tris.size()));
    if (m) Shape(m, points, tris);
    return m;
}

// A flat grid of (cells + 1)^2 vertices, spacing apart, starting at (-100, -100), facing +z;
// every vertex mid grey.
inline Mesh* MakeFlatGrid(int cells, float spacing) {
    std::vector<OSIVector3> points;
    std::vector<Tri> tris;
    const int n = cells + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points.push_back({float(i) * spacing - 100, float(j) * spacing - 100, 0});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * n + i;
            tris.push_back({a, a + 1, a + n + 1});
            tris.push_back({a, a + n + 1, a + n});
        }
    Mesh* m = MakeMesh(points, tris);
    if (m)
        for (MeshVertex* v = m->vertices; v; v = v->next) v->colour = 0xFF808080u;
    return m;
}

// The octahedron of radius 1 about the origin, wound outwards.
inline Mesh* Octahedron() {
    return MakeMesh(
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}

// The application frame of the document tests: both dialogs answer the path, errors are kept.
class TestShell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    void DocumentOpened() override {}
    void DocumentClosed() override {}
    void ReportError(OSIErr status) override { errors.push_back(status); }
    uint32_t NewSceneObjects() override { return newScene; }
    std::string path;
    uint32_t newScene = kNewSceneDefault;
    std::vector<OSIErr> errors;
};

// Registers a material class under 'SHDR' for its lifetime.
class MaterialType {
public:
    MaterialType() { previous_ = Object::RegisterType("SHDR"_4cc, Make); }
    ~MaterialType() { Object::RegisterType("SHDR"_4cc, previous_); }

private:
    static Object* Make() { return new (std::nothrow) scenetest::TestMaterial; }
    Object::Maker previous_;
};

class GeometryTest : public RecordFileTest {
protected:
    void SetUp() override { Mesh::RegisterType(); }
    void TearDown() override { Object::DeleteScene(); }

    // Reads one top-level record as the document reader does: made by the factory, read, and
    // deleted again when its reader fails. The object, or null on failure.
    Object* ReadRecord(const Bytes& bytes, OSIErr* status) {
        Object* made = nullptr;
        *status = ReadWith(bytes, [&](OSIFile* f) -> OSIErr {
            uint32_t type = 0;
            int32_t body = 0;
            if (OSIErr err = f->ReadLong(&type)) return err;
            if (OSIErr err = f->ReadLong(&body)) return err;
            if (body < 0 || body > int32_t(bytes.size()) - 8) return kChunkErrDamaged;
            made = Object::Create(type);
            if (!made) return kOSIErrMemory;
            if (OSIErr err = made->Read(f, body)) {
                delete made;
                made = nullptr;
                return err;
            }
            return kOSINoErr;
        });
        return made;
    }
};

} // namespace geomtest
