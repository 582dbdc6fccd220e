/*
 * Moves one vertex's position or colour toward its surroundings by walking the linked faces around
 * it. Both functions add up three corners per face but divide by the number of faces; subtracting
 * the vertex's own value then removes its share, and halving allows for two other corners per
 * face.
 */
#include "tools/sculpt/RingMean.h"

namespace {
// Truncated toward zero, held to 0..255 (NaN gives 0).
uint32_t ChannelByte(float value) {
    // Written as a negation so that NaN is caught too; it would fail both plain comparisons and
    // reach the cast.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return uint32_t(value);
}
} // namespace

OSIVector3 RingSmoothedPosition(const MeshVertex* v, OSIVector3 MeshVertex::*p, float t) {
    OSIVector3 sum{0, 0, 0};
    float n = 0.0f;
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        for (const MeshCorner& k : RingFace(h)->corner) {
            const OSIVector3& q = k.vertex->*p;
            sum.x += q.x;
            sum.y += q.y;
            sum.z += q.z;
        }
        n += 1.0f;
    }
    const OSIVector3& s = v->*p;
    if (n == 0.0f) return s;
    // On one axis, own value 10 in a closed fan with neighbours 20, 30 and 40: the sum is 210, 210
    // / 3 - 10 = 60, and half of that is 30, their mean.
    const OSIVector3 mean{(sum.x / n - s.x) * 0.5f, (sum.y / n - s.y) * 0.5f,
                          (sum.z / n - s.z) * 0.5f};
    const float keep = 1.0f - t;
    return {s.x * keep + t * mean.x, s.y * keep + t * mean.y, s.z * keep + t * mean.z};
}

uint32_t RingSmoothedColour(const MeshVertex* v, uint32_t MeshVertex::*c, float t) {
    float sum[3] = {0.0f, 0.0f, 0.0f}, n = 0.0f;
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        for (const MeshCorner& k : RingFace(h)->corner)
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += float((k.vertex->*c >> (16 - 8 * ch)) & 0xFFu);
        n += 1.0f;
    }
    const uint32_t own = v->*c;
    if (n == 0.0f) return own;
    uint32_t out = own & 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
        const float o = float((own >> (16 - 8 * ch)) & 0xFFu);
        const float m = (sum[ch] / n - o) * 0.5f;
        out |= ChannelByte(o * (1.0f - t) + t * m) << (16 - 8 * ch);
    }
    return out;
}
