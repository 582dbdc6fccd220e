/*
 * Edits, compares and converts strings held in a fixed buffer whose first byte is the length. Text
 * enters through SetBytes, which clamps the count; SetCString, the number formatters and SplitPath
 * all build on it. Conversions to numbers go the other way, through a zero-terminated copy of 256
 * bytes, enough for the longest string. Bytes beyond the length carry no meaning, and overlong
 * results are cut rather than reported.
 */
#include "platform/types/OSIString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/types/OSIStringList.h"

OSIString& OSIString::operator=(const OSIString& o) {
    if (this != &o) std::memcpy(buf_, o.buf_, size_t(o.buf_[0]) + 1);
    return *this;
}

// Null gives an empty string: n stays 0, so SetBytes never reads the pointer.
void OSIString::SetCString(const char* text) {
    int n = 0;
    if (text)
        while (n < kMax && text[n]) ++n;
    SetBytes(text, n);
}

void OSIString::SetBytes(const void* bytes, int n) {
    if (n < 0) n = 0;
    if (n > kMax) n = kMax;
    if (n) std::memcpy(buf_ + 1, bytes, size_t(n));
    buf_[0] = uint8_t(n);
}

void OSIString::ToCString(char* out) const {
    std::memcpy(out, buf_ + 1, buf_[0]);
    out[buf_[0]] = 0;
}

// Bytes compare as unsigned values, so accented letters sort after ASCII. When one string begins
// the other, the shorter comes first: "ab" against "abc" gives -1.
int OSIString::Compare(const OSIString& o) const {
    const int n = Length() < o.Length() ? Length() : o.Length();
    for (int i = 1; i <= n; ++i) {
        if (buf_[i] != o.buf_[i]) return buf_[i] < o.buf_[i] ? -1 : 1;
    }
    if (Length() == o.Length()) return 0;
    return Length() < o.Length() ? -1 : 1;
}

bool OSIString::operator==(const OSIString& o) const {
    return buf_[0] == o.buf_[0] && std::memcmp(buf_ + 1, o.buf_ + 1, buf_[0]) == 0;
}

bool OSIString::IsSeparator() const {
    return buf_[0] == 3 && buf_[1] == '-' && buf_[2] == '-' && buf_[3] == '-';
}

// Program text is single-byte Windows-1252: there are no lead bytes.
bool OSIString::IsLeadByte(int) const { return false; }

bool OSIString::IsNumber() const {
    if (IsEmpty()) return false;
    // States: 0 start, 1 integer part, 2 after the point, 3 just after E, 4 exponent digits.
    // Spaces are refused in each of them.
    int state = 0;
    for (int i = 1; i <= Length(); ++i) {
        const char c = char(buf_[i]);
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '+' || c == '-';
        const bool exp = c == 'E' || c == 'e';
        switch (state) {
        case 0:
            if (digit || sign) state = 1;
            else if (c == '.') state = 2;
            else return false;
            break;
        case 1:
            if (digit) break;
            if (c == '.') state = 2;
            else if (exp) state = 3;
            else return false;
            break;
        case 2:
            if (digit) break;
            if (exp) state = 3;
            else return false;
            break;
        case 3:
            if (digit || sign) state = 4;
            else return false;
            break;
        default:
            if (!digit) return false;
            break;
        }
    }
    return true;
}

void OSIString::Append(const OSIString& o) {
    int n = o.Length();
    // Only what fits is taken: 250 characters plus 10 more copies 5.
    if (Length() + n > kMax) n = kMax - Length();
    std::memmove(buf_ + 1 + Length(), o.buf_ + 1, size_t(n));
    buf_[0] = uint8_t(Length() + n);
}

// Replaces the first "^n" only, n being a single digit; without a match the string is unchanged.
// With "Save ^0?" and "map", p is 6, the "?" moves from 8 to 9, and the length becomes 8 + 3 - 2 =
// 9.
void OSIString::ReplaceParam(int n, const OSIString& text) {
    const int len = Length();
    const uint8_t digit = uint8_t('0' + n);
    int p = 0;
    for (int i = 1; i + 1 <= len; ++i) {
        if (buf_[i] == '^' && buf_[i + 1] == digit) {
            p = i;
            break;
        }
    }
    if (!p) return;
    const int tl = text.Length();
    // Move the tail (p + 2 .. 255) so that it starts at p + tl, dropping what passes 255.
    uint8_t body[256];
    // The tail is read from a copy because a text longer than two characters shifts it right, over
    // bytes still to be read.
    std::memcpy(body, buf_, sizeof body);
    for (int src = p + 2; src <= kMax; ++src) {
        const int dst = src - 2 + tl;
        if (dst <= kMax) buf_[dst] = body[src];
    }
    for (int i = 0; i < tl && p + i <= kMax; ++i) buf_[p + i] = text.buf_[1 + i];
    int newLen = len + tl - 2;
    buf_[0] = uint8_t(newLen > kMax ? kMax : newLen);
}

void OSIString::SetInt(int32_t value) {
    char tmp[256];
    std::snprintf(tmp, sizeof tmp, "%d", value);
    SetCString(tmp);
}

void OSIString::SetFloat(float value, int decimals) {
    char tmp[256];
    std::snprintf(tmp, sizeof tmp, "%1.*Lf", decimals, static_cast<long double>(double(value)));
    SetCString(tmp);
}

int32_t OSIString::ToInt() const {
    char tmp[256];
    ToCString(tmp);
    const char* s = tmp;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        if (v > 0x80000000LL) v = 0x80000000LL;  // saturate rather than overflow
    }
    if (neg) v = -v;
    // The cap above leaves room for -2147483648; a positive value must come down one more.
    // "99999999999" therefore gives 2147483647.
    if (v > INT32_MAX) v = INT32_MAX;
    return int32_t(v);
}

double OSIString::AsDouble() const {
    char tmp[256];
    ToCString(tmp);
    return std::strtod(tmp, nullptr);
}

int OSIString::LastSeparator() const {
    for (int i = Length(); i >= 1; --i)
        if (buf_[i] == '/' || buf_[i] == '\\') return i;
    return 0;
}

void OSIString::StripExtension() {
    // Starting after the last separator keeps dots in folder names, and the first dot found cuts:
    // "a.b/c.tar.gz" becomes "a.b/c".
    for (int i = LastSeparator() + 1; i <= Length(); ++i) {
        if (buf_[i] == '.') {
            buf_[0] = uint8_t(i - 1);
            return;
        }
    }
}

void OSIString::SplitPath(OSIString* volume, OSIString* folder, OSIString* name) const {
    const int sep = LastSeparator();
    // Both parts are built in locals before any output is written, so an output may be this very
    // string. The folder keeps its separator: "a/b.txt" gives "a/" and "b.txt".
    OSIString f, n;
    f.SetBytes(buf_ + 1, sep);
    n.SetBytes(buf_ + 1 + sep, Length() - sep);
    if (volume) volume->Clear();
    if (folder) *folder = f;
    if (name) *name = n;
}
