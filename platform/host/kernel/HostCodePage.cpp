// The Windows-1252 code page: its table, and text between it and UTF-8.
#include "platform/host/kernel/HostCodePage.h"

namespace {
// Code points of bytes 0x80..0x9F; 0 marks the undefined ones.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(uint8_t b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

void PutUtf8(uint32_t cp, std::string* out) {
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
}  // namespace

uint32_t OSICp1252CodePoint(uint8_t byte) {
    return CodePoint(byte);
}

std::string OSICp1252ToUtf8(uint8_t byte) {
    std::string out;
    const uint32_t cp = CodePoint(byte);
    if (cp == 0 && byte != 0) return out;
    PutUtf8(cp, &out);
    return out;
}

std::optional<std::string> OSICp1252ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const uint32_t cp = CodePoint(c);
        if (cp == 0 && c != 0) return std::nullopt;
        PutUtf8(cp, &out);
    }
    return out;
}

int OSICp1252Byte(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int b = 0; b < 32; ++b)
        if (kHigh[b] && kHigh[b] == cp) return 0x80 + b;
    return -1;
}

std::optional<std::string> OSIUtf8ToCp1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = uint8_t(utf8[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        if (i + size_t(extra) >= utf8.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = uint8_t(utf8[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += size_t(extra) + 1;
        const int byte = OSICp1252Byte(cp);
        if (byte < 0) return std::nullopt;
        out.push_back(char(byte));
    }
    return out;
}
