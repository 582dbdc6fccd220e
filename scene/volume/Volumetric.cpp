// The volume base: construction and the volume list, the record with its volume chunk, the
// ray-sphere test and the march through one volume, and the renderer's pass over every volume
// on a ray segment.
#include "scene/volume/Volumetric.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/draw/OSINoise.h"
#include "scene/light/Light.h"
#include "scene/object/ChunkIO.h"

// Each volume links itself into this list when built, and MarchVolumes walks the list for one ray
// segment at a time. It finds the spheres the segment enters with IntersectRay, in render space,
// and hands their stretches front to back to TraceRay. TraceRay moves its stretch into volume
// space, clips it with ClipSegment, samples GetVolumeColour along it and lights the samples back
// in render space. The render-space centre, radius and both matrices must therefore be filled
// before a march. The record code stores only the step count and the jitter in the volume's own
// chunk.
Volumetric* volumeList = nullptr;

namespace {
float Dot(const OSIVector3& a, const OSIVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

OSIVector3 Along(const OSIVector3& p, const OSIVector3& u, float t) {
    return {p.x + t * u.x, p.y + t * u.y, p.z + t * u.z};
}

int32_t ClampSteps(int32_t steps) {
    return std::clamp(steps, kVolumeMinSteps, kVolumeMaxSteps);
}
} // namespace

Volumetric::Volumetric() {
    volumeToRender.SetIdentity();
    renderToVolume.SetIdentity();
    nextVolume = volumeList;
    volumeList = this;
}

// Walks the links rather than the nodes, so unlinking the head needs no special case: the first
// link is volumeList itself.
Volumetric::~Volumetric() {
    for (Volumetric** at = &volumeList; *at; at = &(*at)->nextVolume) {
        if (*at == this) {
            *at = nextVolume;
            break;
        }
    }
}

void Volumetric::SetDiameterSteps(int32_t steps) {
    diameterSteps_ = ClampSteps(steps);
}

// ---- Record ----

OSIErr Volumetric::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Volumetric>(this, f, outSize, mask,
                                   {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                                    &Object::WriteNameChunk, &Volumetric::WriteVolumeChunk,
                                    &Object::WriteKeyFrameChunks, &Object::WriteChildChunks});
}

OSIErr Volumetric::WriteVolumeChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    // Two sub-chunks, each a header and a four-byte value. Another sub-chunk in WriteVolumeChunk
    // has to be counted here too, or the declared size no longer matches what is written.
    constexpr int32_t kPayload = 2 * (kChunkHeaderSize + 4);
    // Zeroed before the mask test, so a chunk that is masked out reports a size of 0.
    if (outSize) *outSize = 0;
    if (!(mask & kVolumeChunk) || !ChunkSizeOrWrite(outSize, kPayload)) return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kVolumeChunk, kPayload)) return err;
    if (OSIErr err = WriteChunkHeader(f, kVolumeDiameterSteps, 4)) return err;
    if (OSIErr err = f->WriteLong(diameterSteps_)) return err;
    if (OSIErr err = WriteChunkHeader(f, kVolumeJitter, 4)) return err;
    return f->WriteFloat(jitter);
}

OSIErr Volumetric::Read(OSIFile* f, int32_t bodySize) {
    // The chunks a volume writes; the colour and material chunks of other objects are skipped.
    return ReadChunkList(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kChunkId:
            return ReadIdChunk(f, n);
        case kChunkFlags:
            return ReadFlagsChunk(f, n);
        case kChunkName:
            return ReadNameChunk(f, n);
        case kVolumeChunk:
            return ReadVolumeChunk(f, n);
        case kChunkKeyFrame:
            return ReadKeyFrameChunk(f, n);
        case kChunkChild:
            return ReadChildChunk(f, n);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

OSIErr Volumetric::ReadVolumeChunk(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = tag == kVolumeDiameterSteps || tag == kVolumeJitter;
        if (!*known) return kOSINoErr;
        // Checked before either value is read, so a short sub-chunk changes neither setting.
        if (n < 4) return kChunkErrDamaged;
        if (tag == kVolumeJitter) return f->ReadLong(&jitter);
        int32_t steps = 0;
        if (OSIErr err = f->ReadLong(&steps)) return err;
        // Goes through the setter so that file values are clamped: 0 becomes 1 and 5000 becomes
        // 1024.
        SetDiameterSteps(steps);
        return kOSINoErr;
    });
}

// ---- Ray marching ----

void Volumetric::GetVolumeColour(const OSIVector3&, float colour[3], float* density) const {
    colour[0] = colour[1] = colour[2] = 0.0f;
    *density = 1.0f;
}

bool Volumetric::IntersectRay(const OSIVector3& origin, const OSIVector3& direction, float* entry,
                              float* exit) const {
    *entry = *exit = -1.0f;
    if (flags & kObjectHidden) return false;
    OSIVector3 oc;
    renderCentre.Subtract(oc, origin);
    // b is the distance along the ray to the point nearest the centre, which holds only for a unit
    // direction. With the centre 10 ahead and radius 2, b is 10, disc is 4 + 100 - 100 = 4, and
    // the ray enters at 8 and leaves at 12.
    const float b = Dot(oc, direction);
    const float disc = renderRadius * renderRadius + b * b - Dot(oc, oc);
    if (disc <= 0.0f) return false; // a touch is a miss
    const float s = std::sqrt(disc);
    float nearT = b - s;
    const float farT = b + s;
    if (farT < 0.0f) return false;
    // An origin inside the sphere enters at 0. A hit thus never has a negative entry, which
    // MarchVolumes relies on for its starting key.
    if (nearT < 0.0f) nearT = 0.0f;
    *entry = nearT;
    *exit = farT;
    return true;
}

// On false both points are left as they were. For a sphere of radius 2 at the origin, the segment
// from x = -5 to x = 0 gives near 3 and far 7; far is cut to the length 5, so the result runs from
// x = -2 to x = 0.
bool Volumetric::ClipSegment(OSIVector3* p0, OSIVector3* p1) const {
    // Volume space throughout: the sphere of `centre` and `radius`.
    OSIVector3 oc, d;
    centre.Subtract(oc, *p0);
    p1->Subtract(d, *p0);
    const float len = std::sqrt(Dot(d, d));
    // Written as a negation so that a NaN length is refused along with zero, before the division
    // below.
    if (!(len > 0.0f)) return false;
    const OSIVector3 u{d.x / len, d.y / len, d.z / len};
    const float b = Dot(oc, u);
    const float disc = radius * radius + b * b - Dot(oc, oc);
    if (!(disc > 0.0f)) return false;
    const float s = std::sqrt(disc);
    float nearT = b - s;
    float farT = b + s;
    if (farT < 0.0f) return false;
    if (farT > len) farT = len;
    // The sphere lies wholly past the end of the segment.
    if (nearT > len) return false;
    if (nearT < 0.0f) nearT = 0.0f;
    const OSIVector3 start = *p0;
    *p1 = Along(start, u, farT);
    *p0 = Along(start, u, nearT);
    return true;
}

void Volumetric::TraceRay(const OSIVector3& from, const OSIVector3& to, float colour[3],
                          float* transmittance) const {
    colour[0] = colour[1] = colour[2] = 0.0f;
    OSIVector3 p0 = MatrixTransformPoint(renderToVolume, from);
    OSIVector3 p1 = MatrixTransformPoint(renderToVolume, to);
    if (!ClipSegment(&p0, &p1)) {
        *transmittance = 1.0f;
        return;
    }
    OSIVector3 d;
    p1.Subtract(d, p0);
    const float len = std::sqrt(Dot(d, d));
    // Samples in proportion to the chord: a full diameter gets diameterSteps.
    const double quotient = double(len) * 0.5 * double(diameterSteps_) / double(radius);
    // A chord of length 1 in a sphere of radius 1 with 32 steps gets 16 samples. Very short
    // chords, and quotients that are not finite or do not fit an int32_t, get one.
    int32_t n = 1;
    if (std::isfinite(quotient) && quotient < double(INT32_MAX)) n = std::max(1, int32_t(quotient));
    // Each sample stands for an equal share of the length, so the step count changes the sampling
    // but hardly the total opacity. With len 2 and 32 samples the weight is 0.000625, and a
    // density of 100 in full light gives 0.0625 per sample.
    const float weight = (0.01f / float(n)) * len;
    // The samples span both ends of the chord. A single sample has dt 0 and sits at p0, whatever
    // the jitter.
    const float dt = n > 1 ? 1.0f / float(n - 1) : 0.0f;
    const int32_t shadowSwitch = int32_t(flags & kObjectReceivesShadows);

    float t = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float r = OSINoiseNextRandom();
        // The shift is in sample spacings, so an end sample can land just outside the chord: with
        // 5 samples, jitter 0.35 and r = 0, the first is at -0.0875.
        const float at = (float(i) + (2.0f * r - 1.0f) * jitter) * dt;
        const OSIVector3 p{p0.x * (1.0f - at) + p1.x * at, p0.y * (1.0f - at) + p1.y * at,
                           p0.z * (1.0f - at) + p1.z * at};
        float c[3];
        float rho = 0.0f;
        GetVolumeColour(p, c, &rho);
        // Empty points are dropped before the light loop, which is the costly part.
        if (rho <= 0.0f) continue;
        const OSIVector3 q = MatrixTransformPoint(volumeToRender, p);
        OSIFloatColor light{0.0f, 0.0f, 0.0f};
        // Every light, hidden ones included: hiding a light keeps it off surfaces only.
        for (Light* l = lightList; l; l = l->nextLight)
            l->AddLightAtPoint(q, &light, shadowSwitch);
        c[0] *= light.r;
        c[1] *= light.g;
        c[2] *= light.b;
        // Light scales the density as well as the colour, so an unlit stretch neither shows nor
        // dims what is behind it. The brightness is clamped to 1, but the colour above takes the
        // unclamped light.
        const float brightness =
            std::clamp(float((light.r + light.g + light.b) * 0.3333333333333333), 0.0f, 1.0f);
        rho = std::min(1.0f, rho * brightness * weight);
        for (int k = 0; k < 3; ++k)
            colour[k] += c[k] * (rho * t);
        // Must follow the colour sum, which needs the transmittance in front of this sample. Two
        // samples of rho 0.25 weigh 0.25 and 0.1875, leaving t at 0.5625.
        t *= 1.0f - rho;
        if (t < 0.01f) break;
    }
    *transmittance = t;
}

void MarchVolumes(const OSIVector3& a, const OSIVector3& b, float colour[3]) {
    if (!volumeList) return;
    OSIVector3 ab;
    b.Subtract(ab, a);
    const float length = std::sqrt(Dot(ab, ab));
    if (!(length > 0.0f)) return;
    const OSIVector3 u{ab.x / length, ab.y / length, ab.z / length};
    float sum[3] = {0.0f, 0.0f, 0.0f};
    float t = 1.0f;
    float reached = 0.0f;
    // Volumes are marched in order of entry; of equal entries, the one later in the list first.
    // The order key is (entry, -list position); each round takes the smallest key above the
    // last one taken, so nothing is stored in the volumes and the march keeps no state of its
    // own beyond the call.
    float lastEntry = -1.0f;
    int32_t lastIndex = 0;
    for (;;) {
        const Volumetric* next = nullptr;
        float entry = 0.0f, exit = 0.0f;
        int32_t nextIndex = 0;
        int32_t index = 0;
        for (const Volumetric* v = volumeList; v; v = v->nextVolume, ++index) {
            float e, x;
            if (!v->IntersectRay(a, u, &e, &x) || e > length) continue;
            // Entries 5, 3, 5 at positions 0, 1, 2 are taken as position 1, then 2, then 0; a
            // fourth round finds nothing and ends the loop.
            const bool afterLast = e > lastEntry || (e == lastEntry && index < lastIndex);
            if (!afterLast) continue;
            if (!next || e < entry || (e == entry && index > nextIndex)) {
                next = v;
                entry = e;
                exit = x;
                nextIndex = index;
            }
        }
        if (!next) break;
        lastEntry = entry;
        lastIndex = nextIndex;
        // Overlaps are marched once, by the volume entered first. After one spanning 2 to 6, a
        // volume from 4 to 9 gets only 6 to 9, and one from 3 to 5 gets nothing.
        const float from = std::max(std::clamp(entry, 0.0f, length), reached);
        const float to = std::max(std::clamp(exit, 0.0f, length), reached);
        reached = to;
        if (to > from) {
            float c[3];
            float through = 1.0f;
            next->TraceRay(Along(a, u, from), Along(a, u, to), c, &through);
            for (int k = 0; k < 3; ++k)
                sum[k] += c[k] * t;
            t *= through;
        }
    }
    for (int k = 0; k < 3; ++k)
        colour[k] = t * colour[k] + sum[k];
}
