// The one 4x4 transform of the program: placements, cameras, projections, view presets, keyframe
// decomposition. Single-precision value type; angles in radians.
#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "platform/types/OSIVector.h"

// The program's pi and full turn. These exact values (not the full-precision ones) are part of
// stored view presets and of every angle conversion; form angles in double, then store as float.
constexpr double kOSIPi = 3.14159;
constexpr double kOSITwoPi = 6.28318;

// Sixteen floats, row-major: element 4 x row + column. The matrix acts on column vectors (p maps
// to M p): elements 0-2, 4-6, 8-10 are the linear part (column c is where axis c goes), elements
// 3, 7, 11 the translation, 12-15 the projection row, (0, 0, 0, 1) for affine matrices.
// A x B applies B first. A trivial type: `OSIMatrix m;` leaves the elements unset, so load it
// with SetIdentity (or a Set... operation) first.
struct OSIMatrix {
    float m[16];

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    OSIMatrix& SetIdentity();
    // result = this x other; this and other may be result itself.
    OSIMatrix& Multiply(OSIMatrix& result, const OSIMatrix& other) const;

    // Post-multiplying operations: this = this x X.
    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    void Rotate(float angle, float x, float y, float z);
    void RotateEuler(float ax, float ay, float az);

    // Rotation about an arbitrary (not necessarily unit) axis, right-handed; a zero axis is Z.
    void SetRotation(float angle, float x, float y, float z);
    // Rz(az) x Rx(ax) x Ry(ay): on a column vector Y turns first, then X, then Z.
    void SetEulerRotation(float ax, float ay, float az);
    // Pre-multiplies by a turn of 0.001 k radians per pixel of drag: horizontal drags turn about
    // Y, vertical ones about X, in the space the matrix maps into.
    void RotateTrackball(float dx, float dy, float k);

    // Viewing matrix: the eye looks down its local -Z, +Y up, +X right. Eye equal to target, or
    // up parallel to the view direction, is the caller's to avoid.
    void LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                float upX, float upY, float upZ);
    // Projections to pixels, y down. The field of view spans the smaller side of the viewport;
    // near and far are positive distances, far != near (and fov != 0) is the caller's to ensure.
    void SetPerspective(float fov, float width, float height, float nearZ, float farZ);
    void SetOrthographic(float scale, float width, float height, float nearZ, float farZ);

    void Transpose();
    // Inverts in place. Returns false for a singular matrix (a pivot that is zero or lost in
    // rounding); the matrix is then finite but no inverse: the missing pivots give zero factors
    // and zero solution components instead of divisions.
    bool Invert();
    // LU with scaled partial pivoting of the transposed storage (element (i, j) is m[4j + i]);
    // returns false when a pivot is zero or indistinguishable from rounding noise (it is then
    // stored as exactly 0). Used by Invert.
    bool DecomposeLU(int32_t permutation[4]);
    // Solves against the factors of DecomposeLU; rhs is overwritten; zero pivots give zeros.
    void SolveLU(float rhs[4], float solution[4], const int32_t permutation[4]) const;

    // Divides rows 0, 1 and 2 (their first three elements) by their length; no zero test.
    void NormalizeRows();

    // Decomposition of a placement T x R x S: each keeps only its part of the matrix.
    // ExtractRotation turns a zero-length column into (1, 0, 0) whichever column it is.
    void ExtractRotation();
    void ExtractScale();
    void ExtractTranslation();
    // All three parts at once, each equal bit for bit to a copy put through its Extract
    // operation; the column lengths are computed once. The outputs may be this matrix.
    inline void Decompose(OSIMatrix& translation, OSIMatrix& rotation, OSIMatrix& scale) const;
    // this = translation x rotation x scale, for parts shaped as Decompose leaves them: an
    // identity but for m3, m7, m11; a rotation whose last row and column are the identity's; a
    // diagonal scale with m15 = 1 (every zero of them +0). Equal bit for bit to
    // translation.Multiply(*this, rotation).Multiply(*this, scale); this may be any of the parts.
    inline OSIMatrix& Compose(const OSIMatrix& translation, const OSIMatrix& rotation,
                              const OSIMatrix& scale);
    // (ax, ay, az) of SetEulerRotation, each in [0, 6.28318]: negative angles come back as a
    // full turn minus their size. Exact for ax within (-pi/2, pi/2); scale is ignored.
    OSIVector3 GetEulerAngles() const;
    // Lengths of columns 0, 1 and 2.
    OSIVector3 GetScale() const;
    // (m3, m7, m11).
    OSIVector3 GetTranslation() const;

    // View-direction presets 0-6: front, right, top, back, left, bottom, iso. Other indexes leave
    // the matrix unchanged. The Find operations answer the preset this matrix equals bit for bit,
    // else -1, so presets saved with a document are recognised when read back.
    void SetStandardView(int32_t index);
    int32_t FindStandardView() const;
    // The model view's rotation presets 0-6 (1, 2, 4, 5 are the transposed view presets; 6 is
    // not the inverse of view preset 6).
    void SetStandardViewInverse(int32_t index);
    int32_t FindStandardViewInverse() const;
};

static_assert(sizeof(OSIMatrix) == 64);

// Decompose and Compose are inline: a caller's parts then need not go through memory.
namespace OSIMatrixLanes {
inline __m128 Load4(const float* p) {
    return _mm_loadu_ps(p);
}
inline void Store4(float* p, __m128 v) {
    _mm_storeu_ps(p, v);
}
// Lane masks: all bits in the lanes given (lowest lane first).
inline __m128 Lanes(bool x, bool y, bool z, bool w) {
    return _mm_castsi128_ps(_mm_set_epi32(-int(w), -int(z), -int(y), -int(x)));
}
// Bitwise operations through the integer type, which the compiler can fold with one another
// (masks of masks) once Decompose and Compose meet in a caller.
inline __m128 And(__m128 a, __m128 b) {
    return _mm_castsi128_ps(_mm_and_si128(_mm_castps_si128(a), _mm_castps_si128(b)));
}
inline __m128 AndNot(__m128 a, __m128 b) {
    return _mm_castsi128_ps(_mm_andnot_si128(_mm_castps_si128(a), _mm_castps_si128(b)));
}
inline __m128 Or(__m128 a, __m128 b) {
    return _mm_castsi128_ps(_mm_or_si128(_mm_castps_si128(a), _mm_castps_si128(b)));
}
// The rows of Compose's parts, handed on by value so that the parts themselves need not be
// stored when Compose is inlined.
struct ComposeParts {
    __m128 translation[4], rotation[4], scale[4];
};
// Compose for parts with zero or non-finite elements, out of line.
void ComposeBySigns(const ComposeParts& parts, OSIMatrix& out);
} // namespace OSIMatrixLanes

// Rows 0-2 as four-float vectors: the squared column lengths are one sum of their products (in
// the order ColumnLength adds them), and each row is divided lane by lane.
inline void OSIMatrix::Decompose(OSIMatrix& translation, OSIMatrix& rotation,
                                 OSIMatrix& scale) const {
    using namespace OSIMatrixLanes;
    const __m128 r0 = Load4(m), r1 = Load4(m + 4), r2 = Load4(m + 8);
    const __m128 squares =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, r0), _mm_mul_ps(r1, r1)), _mm_mul_ps(r2, r2));
    const __m128 fourth = Lanes(false, false, false, true);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 len = _mm_sqrt_ps(squares); // the fourth lane unused
    // A zero-length column (its squares sum to 0) is divided by 1, then becomes (1, 0, 0); the
    // fourth lane (translation) becomes 0. The maximum keeps a NaN length.
    const __m128 isZero = AndNot(fourth, _mm_cmpeq_ps(squares, _mm_setzero_ps()));
    const __m128 zeroOne = And(isZero, one);
    const __m128 divisor = _mm_max_ps(zeroOne, len);
    const __m128 dropped = Or(isZero, fourth);
    Store4(rotation.m, Or(AndNot(dropped, _mm_div_ps(r0, divisor)), zeroOne));
    Store4(rotation.m + 4, AndNot(dropped, _mm_div_ps(r1, divisor)));
    Store4(rotation.m + 8, AndNot(dropped, _mm_div_ps(r2, divisor)));
    const __m128 lastRow = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    Store4(rotation.m + 12, lastRow);
    Store4(scale.m, And(len, Lanes(true, false, false, false)));
    Store4(scale.m + 4, And(len, Lanes(false, true, false, false)));
    Store4(scale.m + 8, And(len, Lanes(false, false, true, false)));
    Store4(scale.m + 12, lastRow);
    Store4(translation.m, Or(And(r0, fourth), _mm_set_ps(0.0f, 0.0f, 0.0f, 1.0f)));
    Store4(translation.m + 4, Or(And(r1, fourth), _mm_set_ps(0.0f, 0.0f, 1.0f, 0.0f)));
    Store4(translation.m + 8, Or(And(r2, fourth), _mm_set_ps(0.0f, 1.0f, 0.0f, 0.0f)));
    Store4(translation.m + 12, lastRow);
}

// When no element of the rows (r_i0 sx, r_i1 sy, r_i2 sz, t_i) is zero or not finite, each is
// what the general products give: its one term that is not a zero, all the others finite zeros.
inline OSIMatrix& OSIMatrix::Compose(const OSIMatrix& translation, const OSIMatrix& rotation,
                                     const OSIMatrix& scale) {
    using namespace OSIMatrixLanes;
    const __m128 fourth = Lanes(false, false, false, true);
    // (sx, sy, sz, 1): the rows of the scale hold nothing else.
    const __m128 s =
        Or(Or(Load4(scale.m), Load4(scale.m + 4)), Or(Load4(scale.m + 8), Load4(scale.m + 12)));
    // The rotation's fourth lane is +0, so adding the translation's puts t_i there.
    auto row = [&](int i) {
        const __m128 t = And(Load4(translation.m + 4 * i), fourth);
        return _mm_mul_ps(_mm_add_ps(Load4(rotation.m + 4 * i), t), s);
    };
    const __m128 o0 = row(0), o1 = row(1), o2 = row(2);
    // The product of the rows is zero or not finite (NaN minus itself, or all bits set from the
    // comparison) when any element is, or when it underflows or overflows.
    const __m128 p = _mm_mul_ps(_mm_mul_ps(o0, o1), o2);
    const __m128 check = Or(_mm_sub_ps(p, p), _mm_cmpeq_ps(p, _mm_setzero_ps()));
    if (_mm_movemask_ps(_mm_cmpunord_ps(check, check))) [[unlikely]] {
        ComposeParts parts;
        for (int i = 0; i < 4; ++i) {
            parts.translation[i] = Load4(translation.m + 4 * i);
            parts.rotation[i] = Load4(rotation.m + 4 * i);
            parts.scale[i] = Load4(scale.m + 4 * i);
        }
        ComposeBySigns(parts, *this);
        return *this;
    }
    Store4(m, o0);
    Store4(m + 4, o1);
    Store4(m + 8, o2);
    Store4(m + 12, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    return *this;
}
