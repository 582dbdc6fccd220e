/*
 * Builds and edits counted strings of at most 255 characters. The conversions and PIGetFilename
 * end in SetChars, which cuts the text to that limit before setting the length byte. The extension
 * functions change a path in place: one shortens its length, the other refuses a result that would
 * not fit.
 */
#include "plugins/sdk/PIStrings.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
void SetChars(PIString* out, const char* text, size_t n) {
    n = std::min<size_t>(n, 255);
    std::memmove(out->text, text, n);
    out->length = uint8_t(n);
}
} // namespace

void CStringToPIString(const char* text, PIString* out) {
    // The bounded scan reads no further than the 255 characters that can be kept.
    SetChars(out, text, strnlen(text, 255));
}

void PIStringToCString(const PIString* text, char* out) {
    std::memmove(out, text->text, text->length);
    out[text->length] = 0;
}

void FloatToPIString(PIString* out, float value, int32_t precision) {
    // Digits past the 255th are cut anyway; the largest float has 39 before the point.
    if (precision < 0) precision = 6;
    precision = std::min(precision, 255);
    // Holds the longest result: a sign, 39 digits, the point and 255 decimals make 296 characters.
    char text[320];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, precision);
    SetChars(out, text, r.ec == std::errc() ? size_t(r.ptr - text) : 0);
}

void IntToPIString(PIString* out, int32_t value) {
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    SetChars(out, text, size_t(r.ptr - text));
}

bool PIStringsEqual(const PIString* a, const PIString* b) {
    return a->length == b->length && std::memcmp(a->text, b->text, a->length) == 0;
}

void PIGetFilename(const PIString* path, PIString* name) {
    int32_t start = path->length;
    // For "/a/b.obj" this stops at 3 and leaves "b.obj"; a path ending in '/' gives an empty name.
    while (start > 0 && path->text[start - 1] != '/')
        --start;
    SetChars(name, path->text + start, size_t(path->length - start));
}

void PIRemoveFileExtension(PIString* path) {
    // Stopping at '/' keeps a dot in a directory name: "a.b/c" stays unchanged.
    for (int32_t i = path->length - 1; i >= 0 && path->text[i] != '/'; --i) {
        if (path->text[i] == '.') {
            path->length = uint8_t(i);
            return;
        }
    }
}

int32_t PIAddFileExtension(PIString* path, const char* extension) {
    const size_t n = std::strlen(extension);
    if (path->length + n > 255) return 1;
    std::memcpy(path->text + path->length, extension, n);
    path->length = uint8_t(path->length + n);
    return 0;
}
