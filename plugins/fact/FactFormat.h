// The FACT 3D scene file: an IFF-style file of big-endian chunks inside FORM "3DFL", one FORM
// "GRUP" per object. Its tags, the index width of element records, and the 12-byte extended
// reals (the 80-bit IEEE 754 extended format with two zero bytes after sign and exponent).
#pragma once
#include <cstdint>

#include "plugins/sdk/PIProtocol.h"

namespace fact {

constexpr int32_t kFORM = PIFourCC("FORM");
constexpr int32_t k3DFL = PIFourCC("3DFL");
constexpr int32_t kFHDR = PIFourCC("FHDR");
constexpr int32_t kGRUP = PIFourCC("GRUP");
constexpr int32_t kGHDR = PIFourCC("GHDR");
constexpr int32_t kFINF = PIFourCC("FINF");
constexpr int32_t kTVER = PIFourCC("TVER");
constexpr int32_t kGINF = PIFourCC("GINF");
constexpr int32_t kGATR = PIFourCC("GATR");
constexpr int32_t kTMAP = PIFourCC("TMAP");
constexpr int32_t kTMEI = PIFourCC("TMEI");
constexpr int32_t kCORD = PIFourCC("CORD");
constexpr int32_t kDCOR = PIFourCC("DCOR");
constexpr int32_t kTVRT = PIFourCC("TVRT");
constexpr int32_t kNVRT = PIFourCC("NVRT");
constexpr int32_t kCVRT = PIFourCC("CVRT");
constexpr int32_t kELEM = PIFourCC("ELEM");

// A stored name: a length byte and at most 31 characters in a 32-byte field.
constexpr int32_t kNameField = 32;
constexpr int32_t kNameChars = 31;

constexpr int32_t kGroupFlagsTextured = int32_t(0x63E00000);
constexpr int32_t kGroupFlagsPlain = int32_t(0x63600000);

// Bytes of one vertex index in a group of n vertices: 1 below 256, 2 below 65536, 3 below
// 16777216, else 4.
int32_t IndexWidth(int64_t vertices);

// Double to the 10-byte 80-bit form (sign and exponent, then the 64-bit mantissa with its
// integer bit, most significant byte first); zero drops its sign, infinity and NaN become an
// infinity of their sign (exponent 0x7FFF, only the integer bit set).
void ConvertFloat8To10(const double* value, uint8_t out[10]);
// The 12-byte form: two zero bytes after the first two.
void ConvertFloat10To12(const uint8_t in[10], uint8_t out[12]);
void ConvertFloat8To12(const double* value, uint8_t out[12]);
void FloatToExtended(float value, uint8_t out[12]);

// Back, bit by bit without rounding: the lower 11 mantissa bits are dropped, exponents out of
// the double's range give an infinity or a zero of the sign.
void ConvertFloat12To10(const uint8_t in[12], uint8_t out[10]);
double ConvertFloat10To8(const uint8_t in[10]);
void ConvertFloat12To8(const uint8_t in[12], double* out);
void ExtendedToFloat(const uint8_t in[12], float* out);
// A double as the nearest float; past the float's range an infinity of its sign.
float NarrowToFloat(double value);

} // namespace fact
