// Big-endian IFF chunks written with a length placeholder that is patched once the body is
// written: the tag, a U4 length of the bytes that follow it, the body.
#pragma once
#include <cstdint>

#include "plugins/sdk/PIFileRef.h"

// Writes tag, placeholder and body(), then goes back and writes the body's length; 0 or the
// first error.
template <class Body> int32_t PISaveChunkMac(PIFileRef* f, int32_t tag, Body body) {
    if (int32_t err = PISaveIntMac(f, tag)) return err;
    const int32_t sizeAt = PIGetFilePos(f);
    if (int32_t err = PISaveIntMac(f, 0)) return err;
    if (int32_t err = body()) return err;
    const int32_t end = PIGetFilePos(f);
    if (int32_t err = PISetFilePos(f, 0, sizeAt)) return err;
    if (int32_t err = PISaveIntMac(f, end - sizeAt - 4)) return err;
    return PISetFilePos(f, 0, end);
}
