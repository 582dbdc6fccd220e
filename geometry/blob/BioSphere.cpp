// The BioSphere object: construction, the factory entry, placement, keyframes, evaluation at a
// time and the element list operations that keep every key's list the same length.
#include "geometry/blob/BioSphere.h"

#include <new>

#include "geometry/blob/BioSphereKF.h"
#include "platform/types/OSICreate.h"
#include "scene/object/KeyBlend.h"

namespace {
// Holds a blob object's live element list and keeps it in step with the copies in its keyframes.
// StoreInKeyFrame copies the live state into a key; SetTime blends four keys back into the live
// elements and then rebuilds the meshes. Elements correspond by position in their lists, so
// AddElement and RemoveElement change the object and its keys together. Placement is separate: it
// lives in localMatrix, and changing it needs no new mesh because the field is sampled in the
// object's own space.
Object* MakeBioSphere() {
    return BioSphere::Create();
}

// The comma expression registers the type during static initialisation and then yields true.
const bool gRegistered = (BioSphere::RegisterType(), true);
int32_t gDefaultGridSize = kBioSphereDefaultGridSize;

// A copy of a list in the same order, or null (nothing left behind) when memory runs out.
OvalElement* CopyList(const OvalElement* from, bool* ok) {
    *ok = true;
    // An empty list also gives null, so callers must test ok, not the returned pointer.
    OvalElement* head = nullptr;
    OvalElement** tail = &head;
    for (; from; from = from->next) {
        OvalElement* e = OvalElement::Create();
        if (!e) {
            OvalElement::DeleteList(&head);
            *ok = false;
            return nullptr;
        }
        e->CopyFrom(*from);
        *tail = e;
        tail = &e->next;
    }
    return head;
}
} // namespace

void BioSphere::RegisterType() {
    Object::RegisterType("BSPH"_4cc, MakeBioSphere);
}

BioSphere* BioSphere::Create() {
    (void)gRegistered;
    return OSICreate<BioSphere>();
}

void BioSphere::SetDefaultGridSize(int32_t n) {
    gDefaultGridSize = n;
}

BioSphere::BioSphere() {
    type_ = "BSPH"_4cc;
    for (int32_t& n : gridSize)
        n = gDefaultGridSize;
    localMatrix.SetIdentity();
    elements = OvalElement::Create();
    if (!elements) throw std::bad_alloc();
    if (Object::IsRegistered("SHDR"_4cc)) {
        shader = Object::Create("SHDR"_4cc);
        if (!shader) {
            // A constructor that throws never reaches ~BioSphere, so the list made above must be
            // released here.
            OvalElement::DeleteList(&elements);
            throw std::bad_alloc();
        }
    }
    // Needs gridSize and elements in place, since it samples the field and builds the first mesh.
    Update();
    AddToScene();
}

BioSphere::~BioSphere() {
    DropEditing(); // the object goes: no mesh to rebuild
    OvalElement::DeleteList(&elements);
    delete shader;
}

void BioSphere::Transform(const OSIMatrix& g, int32_t mode) {
    TransformLocalMatrix(localMatrix, g, mode); // the elements stay in the object's space
}

OSIErr BioSphere::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    BioSphereKF* key = BioSphereKF::Create();
    if (!key) return kOSIErrMemory;
    // The key starts without elements; StoreInKeyFrame with kKeyPartState brings its list to the
    // object's length.
    key->next = keyFrames_;
    keyFrames_ = key;
    *out = key;
    return kOSINoErr;
}

OSIErr BioSphere::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    auto* k = static_cast<BioSphereKF*>(key);
    if (mask & kKeyPartPlacement) k->matrix = localMatrix;
    if (mask & kKeyPartState) {
        bool ok = false;
        OvalElement* copy = CopyList(elements, &ok);
        if (!ok) return kOSIErrMemory;
        OvalElement::DeleteList(&k->elements);
        k->elements = copy;
        for (int i = 0; i < 3; ++i)
            k->glowColour[i] = glowColour[i];
        k->glowIntensity = glowIntensity;
        k->smoothingCos = smoothingCos;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr BioSphere::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without a current key the object keeps its values, and the base class is not called either.
    if (!w.current) return kOSINoErr;
    const auto* k0 = static_cast<const BioSphereKF*>(w.before);
    const auto* k1 = static_cast<const BioSphereKF*>(w.current);
    const auto* k2 = static_cast<const BioSphereKF*>(w.next);
    const auto* k3 = static_cast<const BioSphereKF*>(w.after);
    if (mask & kKeyPartPlacement)
        KeyBlendMatrix(localMatrix, k0->matrix, k1->matrix, k2->matrix, k3->matrix, w);
    if (mask & kKeyPartState) {
        // Elements past the end of a shorter key list keep their values.
        KeyBlendBlobElements(elements, k0->elements, k1->elements, k2->elements, k3->elements, w);
        BlendGlowKeys(k0, k1, k2, k3, w);
        BlendSmoothingKeys(k0, k1, k2, k3, w);
        // Returns at once unless editing. Regenerate follows in both cases, so the ordinary mesh
        // matches the blended elements too.
        Repolygonize();
        Regenerate();
    }
    return Object::SetTime(t, mask);
}

OSIErr BioSphere::AddElement() {
    OvalElement* first = OvalElement::Create();
    if (!first) return kOSIErrMemory;
    first->next = elements;
    elements = first;
    for (ObjectKF* k = keyFrames_; k; k = k->next) {
        auto* key = static_cast<BioSphereKF*>(k);
        OvalElement* e = OvalElement::Create();
        if (!e) {
            // Take back every element pushed so far.
            OvalElement::DeleteAt(&elements, 0);
            // Stops before k, whose own list was not touched: if the third key fails, the object
            // and the first two keys each lose their front element.
            for (ObjectKF* done = keyFrames_; done != k; done = done->next)
                OvalElement::DeleteAt(&static_cast<BioSphereKF*>(done)->elements, 0);
            return kOSIErrMemory;
        }
        e->next = key->elements;
        key->elements = e;
    }
    return kOSINoErr;
}

void BioSphere::RemoveElement(OvalElement* element) {
    int32_t position = 0;
    const OvalElement* e = elements;
    for (; e && e != element; e = e->next)
        ++position;
    if (!e) return;
    // The keys own separate copies, so the pointer means nothing there and the position stands in
    // for it: removing the object's third element deletes position 2 from each key.
    OvalElement::DeleteAt(&elements, position);
    for (ObjectKF* k = keyFrames_; k; k = k->next)
        OvalElement::DeleteAt(&static_cast<BioSphereKF*>(k)->elements, position);
}
