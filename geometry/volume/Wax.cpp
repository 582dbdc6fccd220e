// The Wax object: construction, the factory entry, placement, keyframes and evaluation at a
// time.
#include "geometry/volume/Wax.h"

#include <algorithm>
#include <new>

#include "geometry/volume/WaxKF.h"
#include "platform/types/OSICreate.h"
#include "scene/document/UndoServices.h"
#include "scene/object/KeyBlend.h"

namespace {
Object* MakeWax() {
    return Wax::CreateDefault();
}

// The field values of a wax, or of one of its keys, for the journal's grid store.
class WaxFieldValues : public UndoFieldValues {
public:
    float* Values(Object* object, ObjectKF* key, int32_t* count) const override;
};
const WaxFieldValues gWaxFieldValues;

// A null key selects the live grid, otherwise the key's stored values. Either way the pointer
// leads straight into the owner's storage, so writes through it change the wax or key itself.
// Count is zeroed first, so every null return comes with a count of 0.
float* WaxFieldValues::Values(Object* object, ObjectKF* key, int32_t* count) const {
    *count = 0;
    auto* wax = dynamic_cast<Wax*>(object);
    if (!wax || !wax->grid) return nullptr;
    if (!key) {
        *count = int32_t(wax->grid->ValueCount());
        return wax->grid->Values();
    }
    auto* waxKey = dynamic_cast<WaxKF*>(key);
    if (!waxKey || waxKey->values.empty()) return nullptr;
    *count = waxKey->ValueCount();
    return waxKey->values.data();
}

// The comma expression runs the registration while statics are initialised. It stands below
// gWaxFieldValues because objects in one source file are initialised in order, and RegisterType
// hands out that object's address.
const bool gRegistered = (Wax::RegisterType(), true);
} // namespace

void Wax::RegisterType() {
    Object::RegisterType("WAX "_4cc, MakeWax);
    RegisterUndoFieldValues(&gWaxFieldValues);
}

Wax* Wax::Create(int32_t nx, int32_t ny, int32_t nz) {
    (void)gRegistered;
    return OSICreate<Wax>(nx, ny, nz);
}

Wax* Wax::CreateDefault() {
    return Create(4, 4, 4);
}

Wax::Wax(int32_t nx, int32_t ny, int32_t nz) {
    type_ = "WAX "_4cc;
    localMatrix.SetIdentity();
    grid = FieldGrid::Create(nx, ny, nz);
    if (!grid) throw std::bad_alloc();
    if (Object::IsRegistered("SHDR"_4cc)) {
        shader = Object::Create("SHDR"_4cc);
        if (!shader) {
            // The destructor does not run for an object whose constructor throws, so the grid must
            // be freed here.
            delete grid;
            throw std::bad_alloc();
        }
    }
    // Comes after every step that can throw above, so a wax that failed to get its grid or shader
    // is not added to the scene.
    AddToScene();
}

Wax::~Wax() {
    delete grid;
    grid = nullptr;
    EndEditing(); // drops the polygoniser; with no grid nothing is rebuilt
    delete shader;
}

void Wax::Transform(const OSIMatrix& g, int32_t mode) {
    TransformLocalMatrix(localMatrix, g, mode);
}

void Wax::AddEllipsoid(const OSIVector3& centre, const OSIVector3& radii, float strength,
                       int32_t boxMin[3], int32_t boxMax[3]) {
    if (grid) grid->AddEllipsoid(centre, radii, strength, boxMin, boxMax);
}

// The key is sized to the grid as it is now and pushed at the head of the list, so list order is
// not time order. No field values are copied here; StoreInKeyFrame does that.
OSIErr Wax::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    if (!grid) return kOSIErrMemory;
    WaxKF* key = WaxKF::Create(int32_t(grid->ValueCount()));
    if (!key) return kOSIErrMemory;
    key->next = keyFrames_;
    keyFrames_ = key;
    *out = key;
    return kOSINoErr;
}

OSIErr Wax::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    WaxKF* k = static_cast<WaxKF*>(key);
    if (mask & kKeyPartPlacement) k->matrix = localMatrix;
    // With 100 values in the key and 64 in the grid, n is 64: the first 64 are overwritten and the
    // key's last 36 stay as they were.
    if ((mask & kKeyPartState) && grid) {
        // A key read for another grid size takes only what both hold.
        const size_t n = std::min(k->values.size(), size_t(grid->ValueCount()));
        std::copy(grid->Values(), grid->Values() + n, k->values.begin());
        for (int i = 0; i < 3; ++i)
            k->glowColour[i] = glowColour[i];
        k->glowIntensity = glowIntensity;
        k->smoothingCos = smoothingCos;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr Wax::SetTime(float t, uint32_t mask) {
    if (!grid) return kOSINoErr;
    const int64_t n = grid->ValueCount();
    // The blend below reads n floats from each of four keys, so one key of another size anywhere
    // in the list leaves the wax unchanged, placement included, and still reports no error.
    for (const ObjectKF* k = keyFrames_; k; k = k->next) {
        if (static_cast<const WaxKF*>(k)->ValueCount() != n) return kOSINoErr;
    }
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    if (!w.current) return kOSINoErr;
    const auto* k0 = static_cast<const WaxKF*>(w.before);
    const auto* k1 = static_cast<const WaxKF*>(w.current);
    const auto* k2 = static_cast<const WaxKF*>(w.next);
    const auto* k3 = static_cast<const WaxKF*>(w.after);
    if (mask & kKeyPartPlacement)
        KeyBlendMatrix(localMatrix, k0->matrix, k1->matrix, k2->matrix, k3->matrix, w);
    if (mask & kKeyPartState) {
        // Blends directly into the grid's own storage, so the live field is replaced by the
        // interpolated one.
        KeyBlendFloatArray(int32_t(n), grid->Values(), k0->values.data(), k1->values.data(),
                           k2->values.data(), k3->values.data(), w);
        BlendGlowKeys(k0, k1, k2, k3, w);
        BlendSmoothingKeys(k0, k1, k2, k3, w);
        // Must follow the blend: any field value may have changed, so every slice is walked again
        // before Regenerate.
        if (polygonizer) polygonizer->PolygonizeAll(grid->Values());
        Regenerate();
    }
    return Object::SetTime(t, mask);
}
