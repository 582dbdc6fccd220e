// The smoke volume: construction and the factory entry, its medium from turbulence noise, and
// its keys: storing, blending with clamped ranges, and the keyframe record.
#include "scene/volume/VolSmoke.h"

#include <algorithm>

#include "platform/draw/OSINoise.h"
#include "platform/types/OSICreate.h"
#include "scene/object/ChunkIO.h"
#include "scene/object/KeyBlend.h"

namespace {
Object* MakeSmoke() {
    return VolSmoke::Create();
}

// Four 4-byte floats: the centre's x, y and z, then the radius.
constexpr int32_t kSpherePayload = 16;
// Four sub-chunk headers plus 24 bytes of data: 12 for the three colour floats and 4 each for
// density, contrast and frequency. WriteSettingsChunk puts this size in the header before the
// data, so a sub-chunk added there must be counted here too.
constexpr int32_t kSettingsPayload = 4 * kChunkHeaderSize + 12 + 3 * 4;
} // namespace

// ---- Smoke volume ----

void VolSmoke::RegisterType() {
    Object::RegisterType("VSMO"_4cc, MakeSmoke);
}

VolSmoke* VolSmoke::Create() {
    return OSICreate<VolSmoke>();
}

// Construction itself puts the volume in the scene, after its type, flags and name are set.
VolSmoke::VolSmoke() {
    type_ = "VSMO"_4cc;
    flags = kObjectInCameraViews | kObjectHasTrack;
    name = OSIString("Smoke");
    AddToScene();
}

void VolSmoke::GetVolumeColour(const OSIVector3& point, float colour[3], float* out) const {
    // At frequency 1, 100 units along an axis are one noise unit; at 0 all points sample the same
    // noise value.
    const float s = float(double(frequency) * 0.01);
    const float v0 = OSITurbulence3(s * point.x, s * point.y, s * point.z, 0.5f, 0.05f);
    // Contrast stretches the noise about 0.5 with a gain of 20 x contrast. At contrast 0.5 the
    // gain is 10, so noise 0.53 becomes 0.8 and 0.6 becomes 1.5, cut to 1 below. At 0 the result
    // is 0.5 everywhere.
    float v = float((double(v0) - 0.5) * (double(contrast) * 20.0) + 0.5);
    if (v > 1.0f)
        v = 1.0f;
    else if (v < 0.0f)
        v = 0.0f;
    const double d = density;
    // Density bends the noise towards empty or solid: 0 gives 0, 0.5 gives v unchanged and 1 gives
    // 1 whatever v is. For v = 0.2, density 0.25 gives 0.1 and density 0.75 gives (0.2 + 0.6) x 2
    // - 1 = 0.6. The two halves meet at 0.5, so a keyed density passes it without a jump.
    const double result = d < 0.5 ? double(v) * (d * 2.0) : (double(v) + (1.0 - v) * d) * 2.0 - 1.0;
    colour[0] = smokeColour[0];
    colour[1] = smokeColour[1];
    colour[2] = smokeColour[2];
    *out = float(result);
}

// The new key goes to the head of the list and takes nothing from the volume here; StoreInKeyFrame
// does that. On failure *out stays null and the list is unchanged.
OSIErr VolSmoke::NewKeyFrame(ObjectKF** out) {
    *out = nullptr;
    VolSmokeKF* key = VolSmokeKF::Create();
    if (!key) return kOSIErrMemory;
    key->next = keyFrames_;
    keyFrames_ = key;
    *out = key;
    return kOSINoErr;
}

OSIErr VolSmoke::StoreInKeyFrame(ObjectKF* key, uint32_t mask) {
    // The cast is unchecked: the key must be a VolSmokeKF, as NewKeyFrame makes.
    auto* k = static_cast<VolSmokeKF*>(key);
    if (mask & kKeyPartPlacement) {
        k->centre = centre;
        k->radius = radius;
    }
    if (mask & kKeyPartState) {
        std::copy(smokeColour, smokeColour + 3, k->smokeColour);
        k->density = density;
        k->contrast = contrast;
        k->frequency = frequency;
    }
    return Object::StoreInKeyFrame(key, mask);
}

OSIErr VolSmoke::SetTime(float t, uint32_t mask) {
    KeyFrameWeights w;
    GetKeyFrameWeights(t, &w);
    // Without a current key the volume keeps its values, and the base SetTime is not called. With
    // one, all four key pointers are read below.
    if (!w.current) return kOSINoErr;
    const auto* k0 = static_cast<const VolSmokeKF*>(w.before);
    const auto* k1 = static_cast<const VolSmokeKF*>(w.current);
    const auto* k2 = static_cast<const VolSmokeKF*>(w.next);
    const auto* k3 = static_cast<const VolSmokeKF*>(w.after);
    if (mask & kKeyPartPlacement) {
        KeyBlendVector3(centre, k0->centre, k1->centre, k2->centre, k3->centre, w);
        radius = std::max(0.0f, KeyBlendFloat(k0->radius, k1->radius, k2->radius, k3->radius, w));
    }
    if (mask & kKeyPartState) {
        KeyBlendColour(smokeColour, k0->smokeColour, k1->smokeColour, k2->smokeColour,
                       k3->smokeColour, w);
        // GetVolumeColour relies on this range: a density of 1.5 with v = 0 would give 2.
        density = std::clamp(KeyBlendFloat(k0->density, k1->density, k2->density, k3->density, w),
                             0.0f, 1.0f);
        // A negative contrast would turn the noise upside down about 0.5.
        contrast = std::clamp(
            KeyBlendFloat(k0->contrast, k1->contrast, k2->contrast, k3->contrast, w), 0.0f, 1.0f);
        frequency =
            std::clamp(KeyBlendFloat(k0->frequency, k1->frequency, k2->frequency, k3->frequency, w),
                       0.0f, 10.0f);
    }
    return Object::SetTime(t, mask);
}

// ---- Keyframe record ----

VolSmokeKF* VolSmokeKF::Create() {
    return OSICreate<VolSmokeKF>();
}

OSIErr VolSmokeKF::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteBody<VolSmokeKF>(this, f, outSize, mask,
                                 {&VolSmokeKF::WriteIdChunk, &VolSmokeKF::WriteTimeChunk,
                                  &VolSmokeKF::WriteSphereChunk, &VolSmokeKF::WriteSettingsChunk});
}

OSIErr VolSmokeKF::WriteSphereChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Zeroed first, so a chunk the mask leaves out counts as no bytes.
    if (outSize) *outSize = 0;
    if (!(mask & kSmokeKFChunkSphere) || !ChunkSizeOrWrite(outSize, kSpherePayload))
        return kOSINoErr;
    const float sphere[4] = {centre.x, centre.y, centre.z, radius};
    return WriteFloatChunk(f, kSmokeKFChunkSphere, sphere, 4);
}

OSIErr VolSmokeKF::WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kSmokeKFChunkSettings) || !ChunkSizeOrWrite(outSize, kSettingsPayload))
        return kOSINoErr;
    // The header is written by hand because the payload is itself a list of chunks; an error part
    // way returns at once, with the earlier pieces already written.
    if (OSIErr err = WriteChunkHeader(f, kSmokeKFChunkSettings, kSettingsPayload)) return err;
    if (OSIErr err = WriteFloatChunk(f, kSmokeKFColour, smokeColour, 3)) return err;
    if (OSIErr err = WriteFloatChunk(f, kSmokeKFDensity, &density, 1)) return err;
    if (OSIErr err = WriteFloatChunk(f, kSmokeKFContrast, &contrast, 1)) return err;
    return WriteFloatChunk(f, kSmokeKFFrequency, &frequency, 1);
}

// Chunks are told apart by tag, not by order, and a value whose chunk is absent stays as it was.
OSIErr VolSmokeKF::Read(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kKFChunkId:
            return ReadIdChunk(f, n);
        case kKFChunkTime:
            return ReadTimeChunk(f, n);
        case kSmokeKFChunkSphere: {
            // Read into a local array first, so a failed read leaves centre and radius untouched.
            float sphere[4];
            if (OSIErr err = ReadFloatChunk(f, n, sphere, 4)) return err;
            centre = {sphere[0], sphere[1], sphere[2]};
            radius = sphere[3];
            return kOSINoErr;
        }
        case kSmokeKFChunkSettings:
            return ReadSettingsChunk(f, n);
        default:
            *known = false; // glow and smoothing are no part of a smoke key
            return kOSINoErr;
        }
    });
}

OSIErr VolSmokeKF::ReadSettingsChunk(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kSmokeKFColour:
            return ReadFloatChunk(f, n, smokeColour, 3);
        case kSmokeKFDensity:
            return ReadFloatChunk(f, n, &density, 1);
        case kSmokeKFContrast:
            return ReadFloatChunk(f, n, &contrast, 1);
        case kSmokeKFFrequency:
            return ReadFloatChunk(f, n, &frequency, 1);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}
