/*
 * Converts indices, names and chunks to and from the big-endian bytes of LightWave objects.
 * WalkFormChunks drives a reader: it checks the FORM's head, hands each chunk body to the visitor
 * and then sets the file position itself, so a visitor may stop reading anywhere in the body. The
 * loaders subtract what they read from the caller's remaining count, so a name or index that runs
 * past its chunk gives 1 before the next chunk is touched.
 */
#include "plugins/lwo/LwoFormat.h"

#include <climits>

namespace lwo {

// Indices must stay below 0x1000000 to read back, because the marker byte takes the top 8 bits.
// 0xFF00 itself is written as FF 00 FF 00, and LoadIndex masks the first FF away.
int32_t SaveIndex(PIFileRef* f, int32_t index) {
    if (uint32_t(index) < 0xFF00u) return PISaveShortMac(f, index);
    return PISaveIntMac(f, int32_t(uint32_t(index) | 0xFF000000u));
}

int32_t LoadIndex(PIFileRef* f, int32_t* index, int64_t* remaining) {
    uint16_t first = 0, second = 0;
    if (*remaining < 2 || PILoad2Mac(f, &first) != 0) return 1;
    *remaining -= 2;
    if (first < 0xFF00) {
        *index = first;
        return 0;
    }
    if (*remaining < 2 || PILoad2Mac(f, &second) != 0) return 1;
    *remaining -= 2;
    *index = int32_t((uint32_t(first) << 16 & 0xFFFFFFu) | second);
    return 0;
}

int32_t PaddedStringSize(int32_t length) {
    // Leaves room for one or two zeros: lengths 4 and 5 both give 6, and an empty name takes 2.
    return (length + 2) & ~1;
}

int32_t SavePaddedString(PIFileRef* f, PIString* name) {
    for (int32_t i = 0; i < name->length; ++i)
        if (uint8_t(name->text[i]) < 32) name->text[i] = ' ';
    const uint8_t zeros[2] = {0, 0};
    if (int32_t err = PISaveBytes(f, name->text, name->length)) return err;
    return PISaveBytes(f, zeros, PaddedStringSize(name->length) - name->length);
}

int32_t LoadPaddedString(PIFileRef* f, PIString* name, int64_t* remaining) {
    int32_t kept = 0;
    auto keep = [&](uint8_t c) {
        if (kept < 255) name->text[kept++] = char(c);
    };
    for (;;) {
        uint16_t word = 0;
        if (*remaining < 2 || PILoad2Mac(f, &word) != 0) return 1;
        *remaining -= 2;
        // A zero high byte ends a name of even length; the low byte is then padding.
        if (word < 256) break;
        keep(uint8_t(word >> 8));
        if ((word & 0xFF) == 0) break;
        keep(uint8_t(word));
    }
    name->length = uint8_t(kept);
    return 0;
}

int32_t Skip(PIFileRef* f, int64_t n) {
    const int64_t to = int64_t(PIGetFilePos(f)) + n;
    if (to < 0 || to > INT32_MAX) return 1;
    return PISetFilePos(f, 0, int32_t(to));
}

int32_t WalkFormChunks(PIFileRef* f, int32_t formType, ChunkVisitor visit, void* context) {
    uint32_t form = 0, length = 0, type = 0;
    if (PISetFilePos(f, 0, 0) != 0 || PILoad4Mac(f, &form) != 0 || int32_t(form) != kFORM ||
        PILoad4Mac(f, &length) != 0 || PILoad4Mac(f, &type) != 0 || int32_t(type) != formType ||
        length < 4)
        return 1;
    // The FORM's length counts the four type bytes already read.
    int64_t remaining = int64_t(length) - 4;
    while (remaining > 0) {
        uint32_t id = 0, n = 0;
        if (remaining < 8 || PILoad4Mac(f, &id) != 0 || PILoad4Mac(f, &n) != 0) return 1;
        remaining -= 8;
        if (int64_t(n) > remaining) return 1;
        remaining -= n;
        const int32_t body = PIGetFilePos(f);
        if (int32_t err = visit(context, int32_t(id), int64_t(n))) return err;
        // IFF pads an odd-length chunk to even size; a FORM that ends right after it may
        // leave the pad byte out.
        const int64_t pad = (n & 1) && remaining > 0 ? 1 : 0;
        remaining -= pad;
        if (PISetFilePos(f, 0, body) != 0 || Skip(f, int64_t(n) + pad) != 0) return 1;
    }
    return 0;
}

} // namespace lwo
