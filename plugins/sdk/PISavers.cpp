// The byte-order savers and loaders and the text savers, all over PISaveBytes and PILoadBytes.
#include <cstring>

#include "plugins/sdk/PIFileRef.h"
#include "plugins/sdk/PIStrings.h"

namespace {
// Takes the value apart by shifts, so the result does not depend on the host's byte order. bytes
// must be 1 to 4, the size of out; higher bits are dropped, so 0x12345 saved in two bytes becomes
// 0x2345.
int32_t SaveOrdered(PIFileRef* ref, uint32_t value, int32_t bytes, bool bigEndian) {
    uint8_t out[4];
    for (int32_t i = 0; i < bytes; ++i) {
        // For 0x1234 in two bytes, big-endian shifts by 8 then 0 and stores 12 34; little-endian
        // shifts by 0 then 8 and stores 34 12.
        const int32_t shift = 8 * (bigEndian ? bytes - 1 - i : i);
        out[i] = uint8_t(value >> shift);
    }
    return PISaveBytes(ref, out, bytes);
}

uint32_t Bits(float value) {
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the number: 1.0f gives 0x3F800000, not 1.
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Reads bytes and turns a big-endian run into host (little-endian) order.
int32_t LoadReversed(PIFileRef* ref, void* out, int32_t bytes) {
    const int32_t result = PILoadBytes(ref, out, bytes);
    auto* b = static_cast<uint8_t*>(out);
    // Swaps from both ends inwards, for 8 bytes the pairs 0-7, 1-6, 2-5 and 3-4. This runs
    // whatever the load returned, so callers must go by the result, not by out.
    for (int32_t i = 0; i < bytes / 2; ++i) {
        const uint8_t t = b[i];
        b[i] = b[bytes - 1 - i];
        b[bytes - 1 - i] = t;
    }
    return result;
}
} // namespace

int32_t PISaveCharMac(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 1, true);
}
// The low 16 bits serve signed and unsigned values alike: -2 and 65534 both give FF FE.
int32_t PISaveShortMac(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 2, true);
}
int32_t PISaveIntMac(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 4, true);
}
int32_t PISaveFloatMac(PIFileRef* ref, float value) {
    return SaveOrdered(ref, Bits(value), 4, true);
}
int32_t PISaveCharWin(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 1, false);
}
int32_t PISaveShortWin(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 2, false);
}
int32_t PISaveIntWin(PIFileRef* ref, int32_t value) {
    return SaveOrdered(ref, uint32_t(value), 4, false);
}
int32_t PISaveFloatWin(PIFileRef* ref, float value) {
    return SaveOrdered(ref, Bits(value), 4, false);
}

int32_t PILoad1Mac(PIFileRef* ref, void* out) {
    return PILoadBytes(ref, out, 1);
}
int32_t PILoad2Mac(PIFileRef* ref, void* out) {
    return LoadReversed(ref, out, 2);
}
int32_t PILoad4Mac(PIFileRef* ref, void* out) {
    return LoadReversed(ref, out, 4);
}
int32_t PILoad8Mac(PIFileRef* ref, void* out) {
    return LoadReversed(ref, out, 8);
}
int32_t PILoad1Win(PIFileRef* ref, void* out) {
    return PILoadBytes(ref, out, 1);
}
// The file's order is already that of the little-endian host, so the bytes stay as loaded.
int32_t PILoad2Win(PIFileRef* ref, void* out) {
    return PILoadBytes(ref, out, 2);
}
int32_t PILoad4Win(PIFileRef* ref, void* out) {
    return PILoadBytes(ref, out, 4);
}

int32_t PISaveTextCString(PIFileRef* ref, const char* text) {
    const size_t n = std::strlen(text);
    // PISaveBytes takes a 32-bit count, so a longer text is refused before anything is written.
    // The terminating zero is not counted and does not reach the file.
    if (n > size_t(INT32_MAX)) return 1;
    return PISaveBytes(ref, text, int32_t(n));
}

int32_t PISaveTextPIString(PIFileRef* ref, const PIString* text) {
    return PISaveBytes(ref, text->text, text->length);
}

int32_t PISaveTextFloat(PIFileRef* ref, float value, int32_t precision) {
    PIString text;
    FloatToPIString(&text, value, precision);
    return PISaveTextPIString(ref, &text);
}

int32_t PISaveTextInt(PIFileRef* ref, int32_t value) {
    PIString text;
    IntToPIString(&text, value);
    return PISaveTextPIString(ref, &text);
}
