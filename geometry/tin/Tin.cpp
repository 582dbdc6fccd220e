// The Tin object: construction, the factory entry, placement, regeneration, keyframes and vertex
// insertion.
#include "geometry/tin/Tin.h"

#include <new>

#include "geometry/tin/TinKF.h"
#include "platform/types/OSICreate.h"
#include "scene/object/KeyBlend.h"

namespace {
// Keeps the control cage, the surface refined from it and the keyframe cages in step. When SetTime
// or InsertCageVertex changes the cage, it ends in Regenerate, which refills the Object's vertex
// and face lists. Keyframe cages are matched to the live cage by list position alone, so both need
// the same number of vertices in the same order. NewKeyFrame sets that count, StoreInKeyFrame
// copies the positions, and InsertCageVertex adds to every key before it splits the live face.
Object* MakeTin() {
    return Tin::Create();
}

// 'TIN ' joins the factory whenever this library is part of the program.
const bool gRegistered = (Tin::RegisterType(), true);

// List positions of the three corners of a face.
void CornerPositions(const TinCage* cage, const TinFace* face, int32_t out[3]) {
    // A corner that is not in the list leaves its entry in out unchanged. The caller presets -1,
    // for which TinVertexAt returns null.
    int32_t at = 0;
    for (const TinVertex* v = cage->vertices; v; v = v->next, ++at) {
        for (int k = 0; k < 3; ++k) {
            if (face->Corner(k) == v) out[k] = at;
        }
    }
}
} // namespace

void Tin::RegisterType() {
    Object::RegisterType("TIN "_4cc, MakeTin);
}

Tin* Tin::Create() {
    (void)gRegistered;
    return OSICreate<Tin>();
}

Tin::Tin() {
    type_ = "TIN "_4cc;
    cage = TinCage::Create();
    if (!cage) throw std::bad_alloc();
    localMatrix.SetIdentity();
    if (Object::IsRegistered("SHDR"_4cc)) {
        shader = Object::Create("SHDR"_4cc);
        if (!shader) {
            // The destructor does not run for an object whose constructor throws, so the cage has
            // to be freed by hand.
            delete cage;
            throw std::bad_alloc();
        }
    }
    AddToScene();
}

Tin::~Tin() {
    delete cage;
    cage = nullptr;
    delete shader;
    shader = nullptr;
}

void Tin::Update() {
    Regenerate();
}

void Tin::Transform(const OSIMatrix& matrix, int32_t mode) {
    TransformLocalMatrix(localMatrix, matrix, mode);
}

void Tin::Regenerate() {
    // The render records are reused or freed: nothing may keep pointing at them.
    FreeFaceTree();
    FreeEdgeList();
    ProxyFaceListFree(&lowDetailFaces);
    if (cage->Refine(&vertices, &faces) != kOSINoErr) {
        // Out of memory: no half-built surface stays.
        FreeGeometry();
        // Nothing is returned to the caller; a failure shows only as an object without a surface,
        // while the cage is kept for a later attempt.
        return;
    }
    BuildVertexFaceRings();
    ComputeFaceNormals();
    ComputeVertexNormals();
}

OSIErr Tin::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    TinKF* key = TinKF::Create();
    if (!key) return kOSIErrMemory;
    if (!key->cage->SetVertexCount(cage->CountVertices())) {
        delete key;
        return kOSIErrMemory;
    }
    key->next = keyFrames_;
    keyFrames_ = key;
    *out = key;
    return kOSINoErr;
}

OSIErr Tin::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    auto* k = static_cast<TinKF*>(key);
    if (mask & kKeyPartPlacement) k->matrix = localMatrix;
    if (mask & kKeyPartState) {
        TinVertex* to = k->cage->vertices;
        for (const TinVertex* v = cage->vertices; v && to; v = v->next, to = to->next)
            to->position = v->position;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr Tin::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without a current key nothing is blended and the base class is not called. Past this point
    // the other three keys are used without a test, so they must be set whenever the current one
    // is.
    if (!w.current) return kOSINoErr;
    const auto* k0 = static_cast<const TinKF*>(w.before);
    const auto* k1 = static_cast<const TinKF*>(w.current);
    const auto* k2 = static_cast<const TinKF*>(w.next);
    const auto* k3 = static_cast<const TinKF*>(w.after);
    if (mask & kKeyPartPlacement)
        KeyBlendMatrix(localMatrix, k0->matrix, k1->matrix, k2->matrix, k3->matrix, w);
    if (mask & kKeyPartState) {
        const TinVertex* a = k0->cage->vertices;
        const TinVertex* b = k1->cage->vertices;
        const TinVertex* c = k2->cage->vertices;
        const TinVertex* d = k3->cage->vertices;
        for (TinVertex* v = cage->vertices; v && a && b && c && d;
             v = v->next, a = a->next, b = b->next, c = c->next, d = d->next)
            KeyBlendVector3(v->position, a->position, b->position, c->position, d->position, w);
        // Only moved cage positions call for a new surface; a blended matrix alone leaves the mesh
        // as it is.
        Regenerate();
    }
    return Object::SetTime(t, mask);
}

OSIErr Tin::InsertCageVertex(TinFace* face, float a, float b) {
    int32_t at[3] = {-1, -1, -1};
    CornerPositions(cage, face, at);
    // The three weights add up to 1: a = 0.25 and b = 0.5 leave 0.25 for corner 0.
    const float c = 1.0f - a - b;
    // The keys come before the live cage because the fallback below reads the corners of face, and
    // splitting the face replaces its corner 1.
    for (ObjectKF* k = keyFrames_; k; k = k->next) {
        TinCage* keyCage = static_cast<TinKF*>(k)->cage;
        // The key's own corners, found before its list grows.
        OSIVector3 p{};
        const TinVertex* k0 = TinVertexAt(keyCage->vertices, at[0]);
        const TinVertex* k1 = TinVertexAt(keyCage->vertices, at[1]);
        const TinVertex* k2 = TinVertexAt(keyCage->vertices, at[2]);
        if (k0 && k1 && k2) {
            p.x = c * k0->position.x + a * k1->position.x + b * k2->position.x;
            p.y = c * k0->position.y + a * k1->position.y + b * k2->position.y;
            p.z = c * k0->position.z + a * k1->position.z + b * k2->position.z;
        } else {
            face->PointAt(&p, a, b);
        }
        if (!keyCage->SetVertexCount(keyCage->CountVertices() + 1)) return kOSIErrMemory;
        // SetVertexCount grows a list at its head, so the first record is the new one. The live
        // cage also puts its new vertex first, which keeps the two lists paired.
        keyCage->vertices->position = p;
    }
    if (OSIErr err = cage->InsertVertex(face, a, b)) return err;
    Regenerate();
    return kOSINoErr;
}
