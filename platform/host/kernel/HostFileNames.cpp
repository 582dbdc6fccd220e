// File names between program text and the system's UTF-8, with the stand-in form for what
// Windows-1252 cannot hold. A byte of such a name (always 0x80 or above) is written as three
// base-5 digits of its value less 0x80; values from 124 on, which three digits cannot all
// hold, as the digits 4 4 4 and a fourth digit (bytes that never occur in UTF-8).
#include "platform/host/kernel/HostFileNames.h"

#include <cstdint>

#include "platform/host/kernel/HostCodePage.h"

namespace {
// The five bytes Windows-1252 leaves undefined, as the digits 0 to 4.
constexpr uint8_t kDigits[5] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
constexpr int kLongCode = 124; // "444": a fourth digit follows

int DigitOf(uint8_t byte) {
    for (int d = 0; d < 5; ++d)
        if (kDigits[d] == byte) return d;
    return -1;
}

void PutEscaped(uint8_t byte, std::string* out) {
    const int v = byte - 0x80;
    const int code = v < kLongCode ? v : kLongCode;
    out->push_back(char(kDigits[code / 25]));
    out->push_back(char(kDigits[code / 5 % 5]));
    out->push_back(char(kDigits[code % 5]));
    if (code == kLongCode) out->push_back(char(kDigits[v - kLongCode]));
}

// The digits at text[*at] as one byte; false (nothing taken) when they are cut short.
bool TakeEscaped(std::string_view text, size_t* at, uint8_t* byte) {
    int d[4];
    size_t n = 0;
    for (; n < 4 && *at + n < text.size(); ++n) {
        d[n] = DigitOf(uint8_t(text[*at + n]));
        if (d[n] < 0) break;
    }
    if (n < 3) return false;
    int v = d[0] * 25 + d[1] * 5 + d[2];
    if (v == kLongCode) {
        if (n < 4 || d[3] > 3) return false;
        v += d[3];
        *at += 4;
    } else {
        *at += 3;
    }
    *byte = uint8_t(0x80 + v);
    return true;
}

// The length of the well-formed UTF-8 character at bytes[at] (shortest form, no surrogate,
// at most U+10FFFF) with its code point; 0 when the byte starts none.
size_t Utf8Char(std::string_view bytes, size_t at, uint32_t* cp) {
    const auto lead = uint8_t(bytes[at]);
    size_t n;
    uint32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, min = 0x80, *cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, min = 0x800, *cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, min = 0x10000, *cp = lead & 0x07;
    } else {
        return 0;
    }
    if (at + n > bytes.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = uint8_t(bytes[at + k]);
        if ((c & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (c & 0x3F);
    }
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return n;
}
} // namespace

std::string HostSystemName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto c = uint8_t(text[at]);
        uint8_t byte = 0;
        if (c == uint8_t(kHostNameStandIn) && at + 1 < text.size() &&
            DigitOf(uint8_t(text[at + 1])) >= 0) {
            size_t next = at + 1;
            // The stand-in only shows what its digits hold.
            if (TakeEscaped(text, &next, &byte)) {
                out.push_back(char(byte));
                at = next;
                while (TakeEscaped(text, &at, &byte))
                    out.push_back(char(byte));
                continue;
            }
        }
        if (DigitOf(c) >= 0) {
            // Digits without their stand-in (a name cut or edited): still the bytes they hold;
            // a digit left over stands for itself.
            if (TakeEscaped(text, &at, &byte)) {
                out.push_back(char(byte));
            } else {
                out.push_back(char(c));
                ++at;
            }
            continue;
        }
        out += OSICp1252ToUtf8(c);
        ++at;
    }
    return out;
}

std::string HostProgramName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const auto c = uint8_t(bytes[at]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++at;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = Utf8Char(bytes, at, &cp);
        const int byte = n ? OSICp1252Byte(cp) : -1;
        if (byte >= 0) {
            out.push_back(char(byte));
            at += n;
            continue;
        }
        // One stand-in for the whole character, or for one stray byte.
        out.push_back(kHostNameStandIn);
        for (size_t k = 0; k < (n ? n : 1); ++k)
            PutEscaped(uint8_t(bytes[at + k]), &out);
        at += n ? n : 1;
    }
    return out;
}
