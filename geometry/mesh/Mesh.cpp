// The Mesh object: construction, the factory entry, placement, keyframes and copying.
#include "geometry/mesh/Mesh.h"

#include <new>
#include <vector>

#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/MeshKF.h"
#include "platform/types/OSICreate.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/UndoServices.h"
#include "scene/object/KeyBlend.h"

namespace {
Object* MakeMesh() {
    return Mesh::Create(0, 0);
}

float DocumentTime() {
    const Project* project = Project::Instance();
    return project ? project->GetTime() : 0.0f;
}

// The per-vertex records the journal's keyframe steps fill; a change of parent keeps the
// object's world placement at every key.
class MeshUndoKeys : public UndoMeshKeys {
public:
    void KeysToWorld(Object* o, uint32_t flags) const override {
        ObjectTransformKeysByParentMatrix(o, flags, DocumentTime());
    }
    void KeysFromWorld(Object* o, uint32_t flags) const override {
        ObjectTransformKeysByInverseParentMatrix(o, flags, DocumentTime());
    }
    MeshKeyVertex* KeyVertices(ObjectKF* key) const override {
        auto* meshKey = dynamic_cast<MeshKF*>(key);
        return meshKey ? meshKey->records : nullptr;
    }
};
const MeshUndoKeys gUndoMeshKeys;

// 'MESH' joins the factory whenever this library is part of the program.
const bool gRegistered = (Mesh::RegisterType(), true);
} // namespace

void Mesh::RegisterType() {
    Object::RegisterType("MESH"_4cc, MakeMesh);
    // A new document's default mesh, and the mesh keys the journal reaches.
    SetStockMeshMaker([](int32_t n, const OSIVector3& size) -> Object* {
        return Mesh::CreateFromDataResource(n, size);
    });
    RegisterUndoMeshKeys(&gUndoMeshKeys);
    // Every ring build ends with the quick-drawing faces.
    Object::SetLowDetailBuilder(BuildLowDetailFaces);
}

Mesh* Mesh::Create(int32_t n, int32_t m) {
    (void)gRegistered;
    return OSICreate<Mesh>(n, m);
}

Mesh::Mesh(int32_t n, int32_t m) {
    type_ = "MESH"_4cc;
    localMatrix.SetIdentity();
    // A throw from here runs the Object destructor, which frees what was made.
    if (n != 0 && !AddVertices(n)) throw std::bad_alloc();
    if (m != 0 && !AddFaces(m)) throw std::bad_alloc();
    if (Object::IsRegistered("SHDR"_4cc)) {
        shader = Object::Create("SHDR"_4cc);
        if (!shader) throw std::bad_alloc();
    }
    AddToScene();
}

Mesh::~Mesh() {
    NodeListFree(&snapPoints);
    delete shader;
}

void Mesh::TakeGeometryFrom(Mesh* other) {
    while (ObjectKF* key = KeyFrames())
        DeleteKeyFrame(key);
    FreeFaceTree();
    FreeEdgeList();
    FreeGeometry();
    faces = other->faces;
    other->faces = nullptr;
    vertices = other->vertices;
    other->vertices = nullptr;
    keyFrames_ = other->keyFrames_;
    other->keyFrames_ = nullptr;
}

void Mesh::Update() {
    BuildVertexFaceRings();
    ComputeFaceNormals();
    ComputeVertexNormals();
}

void Mesh::Transform(const OSIMatrix& g, int32_t mode) {
    TransformLocalMatrix(localMatrix, g, mode);
}

OSIErr Mesh::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    // A key that would take the record past what a document holds is not made, whoever asks:
    // the mesh could then be neither saved nor undone.
    const MeshRecordCounts counts = RecordCountsWith(1);
    if (!MeshRecordFits(counts)) return kChunkErrTooLarge;
    MeshKF* key = MeshKF::Create(int32_t(counts.vertices));
    if (!key) return kOSIErrMemory;
    key->next = keyFrames_;
    keyFrames_ = key;
    *out = key;
    return kOSINoErr;
}

OSIErr Mesh::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    MeshKF* k = static_cast<MeshKF*>(key);
    if (mask & kKeyPartPlacement) k->matrix = localMatrix;
    if (mask & kKeyPartState) {
        MeshKeyVertex* r = k->records;
        for (const MeshVertex* v = vertices; v && r; v = v->next, r = r->next) {
            r->x = v->position.x;
            r->y = v->position.y;
            r->z = v->position.z;
            r->colour = v->colour;
            r->u = v->u;
            r->v = v->v;
        }
        for (int i = 0; i < 3; ++i)
            k->glowColour[i] = glowColour[i];
        k->glowIntensity = glowIntensity;
        k->smoothingCos = smoothingCos;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr Mesh::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    if (!w.current) return kOSINoErr;
    const auto* k0 = static_cast<const MeshKF*>(w.before);
    const auto* k1 = static_cast<const MeshKF*>(w.current);
    const auto* k2 = static_cast<const MeshKF*>(w.next);
    const auto* k3 = static_cast<const MeshKF*>(w.after);
    if (mask & kKeyPartPlacement)
        KeyBlendMatrix(localMatrix, k0->matrix, k1->matrix, k2->matrix, k3->matrix, w);
    if ((mask & kKeyPartState) && !ListLongerThan(faces, 4 * kParallelRecords)) {
        KeyBlendMeshVertices(vertices, k0->records, k1->records, k2->records, k3->records, w);
        BlendGlowKeys(k0, k1, k2, k3, w);
        BlendSmoothingKeys(k0, k1, k2, k3, w);
        ComputeFaceNormals();
        ComputeVertexNormals();
    } else if (mask & kKeyPartState) {
        // The normals are shared out over threads through tables of the lists, which are walked
        // into them on threads of their own while the vertices are blended (the walks read
        // only the links, the blend writes only positions, colours and u, v).
        std::vector<MeshFace*> fs;
        std::vector<MeshVertex*> vs;
        bool facesListed = false, verticesListed = false;
        {
            OSIBackgroundTask faceWalk(
                [this, &fs, &facesListed] { facesListed = ListTable(faces, &fs); });
            OSIBackgroundTask vertexWalk(
                [this, &vs, &verticesListed] { verticesListed = ListTable(vertices, &vs); });
            KeyBlendMeshVertices(vertices, k0->records, k1->records, k2->records, k3->records, w);
            BlendGlowKeys(k0, k1, k2, k3, w);
            BlendSmoothingKeys(k0, k1, k2, k3, w);
        }
        if (facesListed)
            ComputeFaceNormalsOf(fs);
        else
            ComputeFaceNormals();
        if (verticesListed)
            ComputeVertexNormalsOf(vs);
        else
            ComputeVertexNormals();
    }
    return Object::SetTime(t, mask);
}

OSIErr Mesh::CopyFrom(Object* other) {
    name = other->name;
    localMatrix = other->GetLocalMatrix();
    Object* otherShader = other->GetShader();
    if (!otherShader || !shader) return kOSIErrMemory;
    return shader->CopyFrom(otherShader);
}
