// File names between program text (Windows-1252 bytes) and the system's (UTF-8 bytes), one
// conversion for the program's host layer and the plug-ins' own door to the file calls, so
// that a name the program hands a plug-in opens the same file as in the program.
//
// A name the program's text cannot show (a character without a Windows-1252 byte, or bytes
// that are not UTF-8) keeps its exact bytes: each such character (or stray byte) becomes the
// stand-in '?' followed by its bytes written in the five bytes Windows-1252 leaves undefined.
// Those draw as nothing (the fonts have no glyph for them), so the name shows one '?' per
// character, while the bytes take it back to the same file. No path or extension separator
// is among them, and no case mapping changes them. A byte of such a name (always 0x80 or
// above) is written as three base-5 digits of its value less 0x80; values from 124 on, which
// three digits cannot all hold, as the digits 4 4 4 and a fourth digit (bytes that never occur
// in UTF-8).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pinames {

constexpr char kStandIn = '?';

// Code points of the Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined ones.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr uint32_t Cp1252CodePoint(uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

// The Windows-1252 byte of a code point; -1 when the code page has none.
constexpr int Cp1252Byte(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int b = 0; b < 32; ++b)
        if (kCp1252High[b] && kCp1252High[b] == cp) return 0x80 + b;
    return -1;
}

// UTF-8 of a code point below U+10000 (all that Windows-1252 holds).
inline void PutUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The five bytes Windows-1252 leaves undefined, as the digits 0 to 4.
constexpr uint8_t kDigits[5] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
constexpr int kLongCode = 124; // "444": a fourth digit follows

inline int DigitOf(uint8_t byte) {
    for (int d = 0; d < 5; ++d)
        if (kDigits[d] == byte) return d;
    return -1;
}

inline void PutEscaped(uint8_t byte, std::string* out) {
    const int v = byte - 0x80;
    const int code = v < kLongCode ? v : kLongCode;
    out->push_back(char(kDigits[code / 25]));
    out->push_back(char(kDigits[code / 5 % 5]));
    out->push_back(char(kDigits[code % 5]));
    if (code == kLongCode) out->push_back(char(kDigits[v - kLongCode]));
}

// The digits at text[*at] as one byte; false (nothing taken) when they are cut short.
inline bool TakeEscaped(std::string_view text, size_t* at, uint8_t* byte) {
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
inline size_t Utf8Char(std::string_view bytes, size_t at, uint32_t* cp) {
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

inline std::string SystemName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto c = uint8_t(text[at]);
        uint8_t byte = 0;
        if (c == uint8_t(kStandIn) && at + 1 < text.size() &&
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
        PutUtf8(Cp1252CodePoint(c), &out);
        ++at;
    }
    return out;
}

inline std::string ProgramName(std::string_view bytes) {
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
        const int byte = n ? Cp1252Byte(cp) : -1;
        if (byte >= 0) {
            out.push_back(char(byte));
            at += n;
            continue;
        }
        // One stand-in for the whole character, or for one stray byte.
        out.push_back(kStandIn);
        for (size_t k = 0; k < (n ? n : 1); ++k)
            PutEscaped(uint8_t(bytes[at + k]), &out);
        at += n ? n : 1;
    }
    return out;
}

} // namespace pinames
