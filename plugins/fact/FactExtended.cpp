// Extended reals of FACT files and the element index width.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "plugins/fact/FactFormat.h"

namespace fact {
namespace {
void PutBig(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

uint64_t GetBig(const uint8_t* in, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | in[i];
    return v;
}
} // namespace

// Elements number vertices from 1 and keep 0 for an absent corner, so the vertex count itself must
// fit the width: 255 vertices still need one byte, 256 need two.
int32_t IndexWidth(int64_t vertices) {
    if (vertices < 256) return 1;
    if (vertices < 65536) return 2;
    if (vertices < 16777216) return 3;
    return 4;
}

void ConvertFloat8To10(const double* value, uint8_t out[10]) {
    std::memset(out, 0, 10);
    double d = *value;
    uint32_t sign = 0;
    if (std::signbit(d)) {
        sign = 0x8000;
        d = -d;
    }
    if (d == 0.0) return;
    int e = 0;
    // Infinity and NaN bypass frexp and get 1.0, a value frexp does not return for finite input
    // since its fractions stay below 1; the next test picks them out by it.
    double f = std::isfinite(d) ? std::frexp(d, &e) : 1.0;
    if (e > 16384 || !(f < 1.0)) {
        // An infinity keeps its explicit integer bit: without it the 80-bit pattern is a
        // pseudo-infinity, which the x87 takes for an invalid operand.
        PutBig(out, sign | 0x7FFF, 2);
        out[2] = 0x80;
        return;
    }
    // frexp gives a fraction in [0.5, 1) while the format counts from a mantissa in [1, 2), so the
    // bias 16383 drops by one. For -2.5, f = 0.625 and e = 2 give exponent 0x4000, and the ten
    // bytes are C0 00 A0 and seven zeros.
    int exponent = e + 16382;
    if (exponent < 0) {
        f = std::ldexp(f, exponent);
        exponent = 0;
    }
    // The mantissa goes out as two 32-bit halves. A double has 53 significant bits, so both
    // products are exact and floor drops nothing.
    const double scaled = f * 4294967296.0;
    const double upper = std::floor(scaled);
    const double lower = std::floor((scaled - upper) * 4294967296.0);
    PutBig(out, sign | uint32_t(exponent), 2);
    PutBig(out + 2, uint32_t(upper), 4);
    PutBig(out + 6, uint32_t(lower), 4);
}

void ConvertFloat10To12(const uint8_t in[10], uint8_t out[12]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = out[3] = 0;
    std::memcpy(out + 4, in + 2, 8);
}

void ConvertFloat8To12(const double* value, uint8_t out[12]) {
    uint8_t ten[10];
    ConvertFloat8To10(value, ten);
    ConvertFloat10To12(ten, out);
}

void FloatToExtended(float value, uint8_t out[12]) {
    const double d = value;
    ConvertFloat8To12(&d, out);
}

void ConvertFloat12To10(const uint8_t in[12], uint8_t out[10]) {
    out[0] = in[0];
    out[1] = in[1];
    std::memcpy(out + 2, in + 4, 8);
}

double ConvertFloat10To8(const uint8_t in[10]) {
    const uint32_t head = uint32_t(GetBig(in, 2));
    const uint64_t mantissa = GetBig(in + 2, 8);
    const uint64_t sign = uint64_t(head >> 15) << 63;
    const int32_t e = int32_t(head & 0x7FFF);
    const bool integerBit = (mantissa >> 63) != 0;
    const uint64_t fraction52 = (mantissa & 0x7FFFFFFFFFFFFFFFull) >> 11;
    const uint64_t fraction = mantissa & 0x7FFFFFFFFFFFFFFFull;
    uint64_t bits;
    if (e == 0x7FFF) {
        // A NaN whose set bits all lie among the dropped lower 11 would turn into an infinity, so
        // a 1 takes their place.
        bits = sign | uint64_t(0x7FF) << 52 |
               (fraction == 0 ? 0 : (fraction52 | (fraction52 ? 0 : 1)));
    } else if (e - 16383 >= 1024) {
        bits = sign | uint64_t(0x7FF) << 52;
    } else if (e - 16383 <= -1023) {
        bits = sign;
    } else if (integerBit) {
        // The exponent moves from bias 16383 to 1023: 1.0 arrives as 0x3FFF and leaves with 1023
        // in the field.
        bits = sign | uint64_t(e - 16383 + 1023) << 52 | fraction52;
    } else if (fraction == 0) {
        bits = sign;
    } else {
        // An unnormal value: the exponent field one lower, the fraction as it stands.
        bits = sign | uint64_t(e - 16383 + 1022) << 52 | fraction52;
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void ConvertFloat12To8(const uint8_t in[12], double* out) {
    uint8_t ten[10];
    ConvertFloat12To10(in, ten);
    *out = ConvertFloat10To8(ten);
}

void ExtendedToFloat(const uint8_t in[12], float* out) {
    double d;
    ConvertFloat12To8(in, &d);
    *out = NarrowToFloat(d);
}

float NarrowToFloat(double value) {
    // Casting a finite double beyond the float's range is undefined in C++, so the infinity is
    // made by hand. NaN and infinities fail isfinite and take the plain cast.
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
        return std::copysign(HUGE_VALF, float(value < 0 ? -1.0f : 1.0f));
    return float(value);
}

} // namespace fact
