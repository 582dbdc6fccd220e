// OSIMatrix: products, rotations, viewing and projection matrices, decomposition.
// The inverse and the view presets live in their own files.
#include "platform/types/OSIMatrix.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

OSIMatrix& OSIMatrix::SetIdentity() {
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

OSIMatrix& OSIMatrix::Multiply(OSIMatrix& result, const OSIMatrix& other) const {
    // Both operands are read in full before anything is stored: result may alias either.
    const float* a = m;
    const float* b = other.m;
    float r[16] = {
        a[0] * b[0] + a[1] * b[4] + a[2] * b[8] + a[3] * b[12],
        a[0] * b[1] + a[1] * b[5] + a[2] * b[9] + a[3] * b[13],
        a[0] * b[2] + a[1] * b[6] + a[2] * b[10] + a[3] * b[14],
        a[0] * b[3] + a[1] * b[7] + a[2] * b[11] + a[3] * b[15],
        a[4] * b[0] + a[5] * b[4] + a[6] * b[8] + a[7] * b[12],
        a[4] * b[1] + a[5] * b[5] + a[6] * b[9] + a[7] * b[13],
        a[4] * b[2] + a[5] * b[6] + a[6] * b[10] + a[7] * b[14],
        a[4] * b[3] + a[5] * b[7] + a[6] * b[11] + a[7] * b[15],
        a[8] * b[0] + a[9] * b[4] + a[10] * b[8] + a[11] * b[12],
        a[8] * b[1] + a[9] * b[5] + a[10] * b[9] + a[11] * b[13],
        a[8] * b[2] + a[9] * b[6] + a[10] * b[10] + a[11] * b[14],
        a[8] * b[3] + a[9] * b[7] + a[10] * b[11] + a[11] * b[15],
        a[12] * b[0] + a[13] * b[4] + a[14] * b[8] + a[15] * b[12],
        a[12] * b[1] + a[13] * b[5] + a[14] * b[9] + a[15] * b[13],
        a[12] * b[2] + a[13] * b[6] + a[14] * b[10] + a[15] * b[14],
        a[12] * b[3] + a[13] * b[7] + a[14] * b[11] + a[15] * b[15],
    };
    std::copy(r, r + 16, result.m);
    return result;
}

void OSIMatrix::Translate(float x, float y, float z) {
    OSIMatrix t;
    t.SetIdentity();
    t.m[3] = x;
    t.m[7] = y;
    t.m[11] = z;
    Multiply(*this, t);
}

void OSIMatrix::Scale(float x, float y, float z) {
    OSIMatrix s;
    s.SetIdentity();
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    Multiply(*this, s);
}

void OSIMatrix::Rotate(float angle, float x, float y, float z) {
    OSIMatrix r;
    r.SetRotation(angle, x, y, z);
    Multiply(*this, r);
}

void OSIMatrix::RotateEuler(float ax, float ay, float az) {
    OSIMatrix r;
    r.SetEulerRotation(ax, ay, az);
    Multiply(*this, r);
}

void OSIMatrix::SetRotation(float angle, float x, float y, float z) {
    float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    } else {
        x = 0.0f;
        y = 0.0f;
        z = 1.0f;
    }
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    SetIdentity();
    m[0] = x * x * t + c;
    m[1] = x * y * t - z * s;
    m[2] = x * z * t + y * s;
    m[4] = y * x * t + z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t - x * s;
    m[8] = z * x * t - y * s;
    m[9] = z * y * t + x * s;
    m[10] = z * z * t + c;
}

void OSIMatrix::SetEulerRotation(float ax, float ay, float az) {
    float c1 = std::cos(ax), s1 = std::sin(ax);
    float c2 = std::cos(ay), s2 = std::sin(ay);
    float c3 = std::cos(az), s3 = std::sin(az);
    SetIdentity();
    m[0] = c3 * c2 - s1 * s2 * s3;
    m[1] = -s3 * c1;
    m[2] = c3 * s2 + s1 * c2 * s3;
    m[4] = s3 * c2 + s1 * s2 * c3;
    m[5] = c3 * c1;
    m[6] = s3 * s2 - s1 * c2 * c3;
    m[8] = -c1 * s2;
    m[9] = s1;
    m[10] = c1 * c2;
}

void OSIMatrix::RotateTrackball(float dx, float dy, float k) {
    float q = dx * dx + dy * dy;
    if (q <= 0.0f) return;
    float len = std::sqrt(q);
    if (len <= 0.0f) return;
    OSIMatrix r;
    r.SetRotation(k * len * 0.001f, dy / len, dx / len, 0.0f);
    r.Multiply(*this, *this);
}

void OSIMatrix::LookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                       float targetZ, float upX, float upY, float upZ) {
    auto unit = [](OSIVector3 v) {
        float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return OSIVector3{v.x / len, v.y / len, v.z / len};
    };
    OSIVector3 f = unit({targetX - eyeX, targetY - eyeY, targetZ - eyeZ});
    OSIVector3 up{upX, upY, upZ}, s, u;
    s = unit(f.Cross(s, up));
    u = unit(s.Cross(u, f));

    OSIMatrix r;
    r.SetIdentity();
    r.m[0] = s.x, r.m[1] = s.y, r.m[2] = s.z;
    r.m[4] = u.x, r.m[5] = u.y, r.m[6] = u.z;
    r.m[8] = -f.x, r.m[9] = -f.y, r.m[10] = -f.z;
    OSIMatrix t;
    t.SetIdentity();
    t.m[3] = -eyeX;
    t.m[7] = -eyeY;
    t.m[11] = -eyeZ;
    r.Multiply(*this, t);
}

void OSIMatrix::SetPerspective(float fov, float width, float height, float nearZ, float farZ) {
    float side = height < width ? height : width;
    float f = (side * 0.5f) / std::tan(fov * 0.5f);
    SetIdentity();
    m[0] = f;
    m[2] = -0.5f * width;
    m[5] = -f;
    m[6] = -0.5f * height;
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    m[11] = -2.0f * farZ * nearZ / (farZ - nearZ);
    m[14] = -1.0f;
    m[15] = 0.0f;
}

void OSIMatrix::SetOrthographic(float scale, float width, float height, float nearZ, float farZ) {
    float side = height < width ? height : width;
    float f = scale * 0.5f * side;
    SetIdentity();
    m[0] = f;
    m[3] = 0.5f * width;
    m[5] = -f;
    m[7] = 0.5f * height;
    m[10] = -2.0f / (farZ - nearZ);
    // Twice the conventional offset: stored view settings were tuned to this depth range.
    m[11] = -2.0f * (farZ + nearZ) / (farZ - nearZ);
}

void OSIMatrix::Transpose() {
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[3], m[12]);
    std::swap(m[6], m[9]);
    std::swap(m[7], m[13]);
    std::swap(m[11], m[14]);
}

void OSIMatrix::NormalizeRows() {
    for (int r = 0; r < 3; ++r) {
        float* row = m + 4 * r;
        float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        row[0] /= len;
        row[1] /= len;
        row[2] /= len;
    }
}

namespace {

float ColumnLength(const float* m, int c) {
    return std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
}

} // namespace

void OSIMatrix::ExtractRotation() {
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    for (int c = 0; c < 3; ++c) {
        float len = ColumnLength(m, c);
        if (len == 0.0f) {
            m[c] = 1.0f;
            m[4 + c] = 0.0f;
            m[8 + c] = 0.0f;
        } else {
            m[c] /= len;
            m[4 + c] /= len;
            m[8 + c] /= len;
        }
    }
}

void OSIMatrix::ExtractScale() {
    OSIVector3 s = GetScale();
    SetIdentity();
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
}

// translation x rotation x scale for rows that hold zeros or are not finite. Every element of the
// two products has at most one term that is not a zero; the sum is that term plus a zero that is
// -0 only when all the zero terms are (rounding to nearest), and a zero term x * (+0) has the sign
// of x. So each row is formed as its one product plus the zero worked out from the signs.
void OSIMatrixLanes::ComposeBySigns(const ComposeParts& parts, OSIMatrix& out) {
    const __m128 t0 = parts.translation[0], t1 = parts.translation[1];
    const __m128 t2 = parts.translation[2];
    const __m128 r0 = parts.rotation[0], r1 = parts.rotation[1], r2 = parts.rotation[2];
    const __m128 s = _mm_or_ps(_mm_or_ps(parts.scale[0], parts.scale[1]),
                               _mm_or_ps(parts.scale[2], parts.scale[3]));
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 fourth = Lanes(false, false, false, true);
    // Row i of translation x rotation: (r_i0, r_i1, r_i2, t_i) plus the zero terms, which are
    // the other rows of the rotation and t_i times +0 (the rotation's fourth lane is +0).
    auto first = [&](__m128 r, __m128 others, __m128 t) {
        const __m128 ti = _mm_and_ps(_mm_shuffle_ps(t, t, 0xFF), sign);
        return _mm_add_ps(r, _mm_or_ps(_mm_and_ps(others, ti), _mm_and_ps(t, fourth)));
    };
    // Row i of that times the scale: element j times s_j, plus the other elements times +0.
    auto second = [&](__m128 row) {
        const __m128 signs = _mm_and_ps(row, sign);
        const __m128 pairs = _mm_and_ps(signs, _mm_shuffle_ps(signs, signs, 0xB1));
        const __m128 zeros =
            _mm_and_ps(_mm_shuffle_ps(signs, signs, 0xB1), _mm_shuffle_ps(pairs, pairs, 0x4E));
        return _mm_add_ps(_mm_mul_ps(row, s), zeros);
    };
    const __m128 o0 = second(first(r0, _mm_and_ps(r1, r2), t0));
    const __m128 o1 = second(first(r1, _mm_and_ps(r0, r2), t1));
    const __m128 o2 = second(first(r2, _mm_and_ps(r0, r1), t2));
    // An infinity or NaN among the parts shows in the rows (as such, or as NaN), where zero terms
    // would be NaN: then the products themselves.
    const __m128 sum = _mm_add_ps(_mm_add_ps(o0, o1), o2);
    const __m128 probe = _mm_sub_ps(sum, sum);
    if (_mm_movemask_ps(_mm_cmpunord_ps(probe, probe))) {
        OSIMatrix translation, rotation, scale;
        for (int i = 0; i < 4; ++i) {
            Store4(translation.m + 4 * i, parts.translation[i]);
            Store4(rotation.m + 4 * i, parts.rotation[i]);
            Store4(scale.m + 4 * i, parts.scale[i]);
        }
        translation.Multiply(out, rotation).Multiply(out, scale);
        return;
    }
    Store4(out.m, o0);
    Store4(out.m + 4, o1);
    Store4(out.m + 8, o2);
    Store4(out.m + 12, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
}

void OSIMatrix::ExtractTranslation() {
    float x = m[3], y = m[7], z = m[11];
    SetIdentity();
    m[3] = x;
    m[7] = y;
    m[11] = z;
}

OSIVector3 OSIMatrix::GetEulerAngles() const {
    OSIMatrix r = *this;
    r.ExtractRotation();
    const float* R = r.m;
    float cx = std::sqrt(R[1] * R[1] + R[5] * R[5]);
    float sz, cz, sy, cy;
    if (cx != 0.0f) {
        sz = -R[1] / cx;
        cz = R[5] / cx;
        sy = -R[8] / cx;
        cy = R[10] / cx;
    } else {
        // Looking straight along Y: the whole turn about the vertical goes into az.
        sy = 0.0f;
        cy = 1.0f;
        cz = R[0];
        sz = R[4];
    }
    cx = std::clamp(cx, -1.0f, 1.0f);
    cy = std::clamp(cy, -1.0f, 1.0f);
    cz = std::clamp(cz, -1.0f, 1.0f);
    const float turn = float(kOSITwoPi);
    float ax = std::acos(cx), ay = std::acos(cy), az = std::acos(cz);
    if (R[9] < 0.0f) ax = turn - ax;
    if (sy < 0.0f) ay = turn - ay;
    if (sz < 0.0f) az = turn - az;
    return {ax, ay, az};
}

OSIVector3 OSIMatrix::GetScale() const {
    return {ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)};
}

OSIVector3 OSIMatrix::GetTranslation() const {
    return {m[3], m[7], m[11]};
}
