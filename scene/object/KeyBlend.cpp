// Keyframe blend functions, and the glow and smoothing blends of Object.
#include "scene/object/KeyBlend.h"

#include <cmath>

#include "scene/object/Object.h"

namespace {
// A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) {
    if (v > hi) return hi;
    if (v < lo) return lo;
    return v;
}

// The weights are used as given, not normalised, so a negative weight can carry the result outside
// the range of the four keys. Callers with a bounded value clamp it afterwards.
float Sum(float a, float b, float c, float d, const KeyFrameWeights& w) {
    return w.w0 * a + w.w1 * b + w.w2 * c + w.w3 * d;
}

// A colour channel 0..255 from the weighted sum, truncated toward zero.
uint32_t ChannelByte(float v) {
    // Written as a negated test so that NaN gives 0 as well, since converting NaN or a negative
    // float to an unsigned integer is undefined. 254.9 gives 254.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return uint32_t(v);
}

float Channel(uint32_t word, int shift) {
    return float((word >> shift) & 0xFF);
}
} // namespace

float KeyBlendFloat(float a, float b, float c, float d, const KeyFrameWeights& w) {
    return Sum(a, b, c, d, w);
}

void KeyBlendFloatArray(int32_t n, float* out, const float* a, const float* b, const float* c,
                        const float* d, const KeyFrameWeights& w) {
    for (int32_t i = 0; i < n; ++i)
        out[i] = Sum(a[i], b[i], c[i], d[i], w);
}

void KeyBlendVector3(OSIVector3& out, const OSIVector3& a, const OSIVector3& b, const OSIVector3& c,
                     const OSIVector3& d, const KeyFrameWeights& w) {
    // All three sums are taken before out is assigned, so out may be one of the keys.
    out = {Sum(a.x, b.x, c.x, d.x, w), Sum(a.y, b.y, c.y, d.y, w), Sum(a.z, b.z, c.z, d.z, w)};
}

void KeyBlendColour(float out[3], const float a[3], const float b[3], const float c[3],
                    const float d[3], const KeyFrameWeights& w) {
    for (int i = 0; i < 3; ++i)
        out[i] = Clamp(Sum(a[i], b[i], c[i], d[i], w), 0.0f, 1.0f);
}

void Object::BlendGlowKeys(const ObjectKF* k0, const ObjectKF* k1, const ObjectKF* k2,
                           const ObjectKF* k3, const KeyFrameWeights& w) {
    KeyBlendColour(glowColour, k0->glowColour, k1->glowColour, k2->glowColour, k3->glowColour, w);
    for (float& c : glowColour)
        c = Clamp(c, 0.0f, 1.0f);
    glowIntensity =
        Clamp(Sum(k0->glowIntensity, k1->glowIntensity, k2->glowIntensity, k3->glowIntensity, w),
              0.0f, 10.0f);
}

void Object::BlendSmoothingKeys(const ObjectKF* k0, const ObjectKF* k1, const ObjectKF* k2,
                                const ObjectKF* k3, const KeyFrameWeights& w) {
    // Kept within -1..1, the range of a cosine, which the weighted sum can leave.
    smoothingCos =
        Clamp(Sum(k0->smoothingCos, k1->smoothingCos, k2->smoothingCos, k3->smoothingCos, w), -1.0f,
              1.0f);
}

// Expects a pure rotation with the scale already taken out. Each branch takes the root for a
// component that is large enough to divide by: w when the trace is positive, else the one with the
// largest diagonal entry. A half turn about x has the diagonal 1, -1, -1 and trace -1, so the
// second branch gives r = 2 and q = (1, 0, 0, 0).
void MatrixToQuaternion(const OSIMatrix& mat, Quaternion& q) {
    const float* m = mat.m;
    const float tr = m[0] + m[5] + m[10];
    if (tr > 0.0f) {
        const float r = std::sqrt(tr + 1.0f);
        const float f = 0.5f / r;
        q = {(m[9] - m[6]) * f, (m[2] - m[8]) * f, (m[4] - m[1]) * f, r / 2.0f};
    } else if (m[0] > m[5] && m[0] > m[10]) {
        const float r = std::sqrt(m[0] - m[5] - m[10] + 1.0f);
        const float f = 0.5f / r;
        q = {r / 2.0f, (m[4] + m[1]) * f, (m[8] + m[2]) * f, (m[9] - m[6]) * f};
    } else if (m[5] > m[0] && m[5] > m[10]) {
        const float r = std::sqrt(m[5] - m[0] - m[10] + 1.0f);
        const float f = 0.5f / r;
        q = {(m[1] + m[4]) * f, r / 2.0f, (m[9] + m[6]) * f, (m[2] - m[8]) * f};
    } else {
        // Ties between diagonal entries also end here.
        const float r = std::sqrt(m[10] - m[0] - m[5] + 1.0f);
        const float f = 0.5f / r;
        q = {(m[2] + m[8]) * f, (m[6] + m[9]) * f, r / 2.0f, (m[4] - m[1]) * f};
    }
}

void QuaternionToMatrix(const Quaternion& q, OSIMatrix& out) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Dividing by the squared length makes the result a pure rotation for a quaternion of any
    // non-zero length, which the blended ones need because QuaternionBlend does not renormalise.
    const float k = 2.0f / (x * x + y * y + z * z + w * w);
    float* m = out.m;
    m[0] = 1.0f - k * (y * y + z * z);
    m[1] = k * (x * y - w * z);
    m[2] = k * (x * z + w * y);
    m[4] = k * (x * y + w * z);
    m[5] = 1.0f - k * (x * x + z * z);
    m[6] = k * (y * z - w * x);
    m[8] = k * (x * z - w * y);
    m[9] = k * (y * z + w * x);
    m[10] = 1.0f - k * (x * x + y * y);
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void QuaternionBlend(const Quaternion& q1in, const Quaternion& q2, float s, Quaternion& out) {
    Quaternion q1 = q1in;
    float d = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // A quaternion and its negative stand for the same rotation, so flipping one input when the
    // dot product is negative selects the shorter arc.
    if (d < 0.0f) {
        d = -d;
        q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    }
    float a, b;
    // Below about 0.014 radians the sine is too small to divide by well, and plain linear weights
    // are close enough. This also catches a dot product rounded just above 1, for which acos would
    // give NaN.
    if (1.0f - d <= 0.0001f) {
        a = 1.0f - s;
        b = s;
    } else {
        const float theta = std::acos(d);
        const float st = std::sin(theta);
        if (st > 0.001f || st < -0.001f) {
            // With perpendicular inputs and s = 0.5, theta is a quarter turn and both weights are
            // about 0.707.
            a = std::sin((1.0f - s) * theta) / st;
            b = std::sin(s * theta) / st;
        } else {
            a = 0.0f;
            b = 1.0f;
        }
    }
    out = {a * q1.x + b * q2.x, a * q1.y + b * q2.y, a * q1.z + b * q2.z, a * q1.w + b * q2.w};
}

void KeyBlendMatrix(OSIMatrix& out, const OSIMatrix& m0, const OSIMatrix& m1, const OSIMatrix& m2,
                    const OSIMatrix& m3, const KeyFrameWeights& w) {
    const OSIMatrix* keys[4] = {&m0, &m1, &m2, &m3};
    OSIMatrix t[4], sc[4], r[4];
    // Each key is split up first, because blending whole matrices entry by entry would shear and
    // shrink the rotation.
    for (int i = 0; i < 4; ++i)
        keys[i]->Decompose(t[i], r[i], sc[i]);
    OSIMatrix T, S, R;
    // The loops below fill only the translation column and the diagonal, so the other entries must
    // already be those of the identity.
    T.SetIdentity();
    S.SetIdentity();
    for (int e : {3, 7, 11})
        T[e] = Sum(t[0][e], t[1][e], t[2][e], t[3][e], w);
    for (int e : {0, 5, 10})
        S[e] = Sum(sc[0][e], sc[1][e], sc[2][e], sc[3][e], w);
    Quaternion q1, q2, q;
    // Only the two middle keys give the rotation; the outer ones affect translation and scale
    // alone.
    MatrixToQuaternion(r[1], q1);
    MatrixToQuaternion(r[2], q2);
    QuaternionBlend(q1, q2, w.s, q);
    QuaternionToMatrix(q, R);
    out.Compose(T, R, S);
}

void KeyBlendMeshVertices(MeshVertex* v, const MeshKeyVertex* a, const MeshKeyVertex* b,
                          const MeshKeyVertex* c, const MeshKeyVertex* d,
                          const KeyFrameWeights& w) {
    for (; v && a && b && c && d; v = v->next, a = a->next, b = b->next, c = c->next, d = d->next) {
        PrefetchAhead(v);
        PrefetchAhead(a);
        v->position = {Sum(a->x, b->x, c->x, d->x, w), Sum(a->y, b->y, c->y, d->y, w),
                       Sum(a->z, b->z, c->z, d->z, w)};
        uint32_t rgb = 0;
        for (int shift : {16, 8, 0}) {
            const float ch = Sum(Channel(a->colour, shift), Channel(b->colour, shift),
                                 Channel(c->colour, shift), Channel(d->colour, shift), w);
            // ChannelByte keeps each result within 0..255, so an overshooting channel cannot spill
            // into its neighbour's bits.
            rgb |= ChannelByte(ch) << shift;
        }
        v->colour = (v->colour & 0xFF000000u) | rgb;
        // Texture coordinates are not clamped and may go beyond the values of the keys.
        v->u = Sum(a->u, b->u, c->u, d->u, w);
        v->v = Sum(a->v, b->v, c->v, d->v, w);
    }
}
