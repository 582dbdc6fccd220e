// The Windows-1252 code page (its table is the one file names use), and text between it and
// UTF-8.
#include "platform/host/kernel/HostCodePage.h"

#include "plugins/sdk/PIFileNames.h"

uint32_t OSICp1252CodePoint(uint8_t byte) {
    return pinames::Cp1252CodePoint(byte);
}

std::string OSICp1252ToUtf8(uint8_t byte) {
    std::string out;
    const uint32_t cp = pinames::Cp1252CodePoint(byte);
    // A code point of 0 is the real answer only for byte 0, which is a valid character; for other
    // bytes it means undefined.
    if (cp == 0 && byte != 0) return out;
    pinames::PutUtf8(cp, &out);
    return out;
}

std::optional<std::string> OSICp1252ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        const uint32_t cp = pinames::Cp1252CodePoint(c);
        // One undefined byte rejects the whole text, so the caller never gets a shortened string.
        if (cp == 0 && c != 0) return std::nullopt;
        pinames::PutUtf8(cp, &out);
    }
    return out;
}

int OSICp1252Byte(uint32_t cp) {
    return pinames::Cp1252Byte(cp);
}

// The lead byte gives the number of continuation bytes, each of which adds six bits. For E2 82 AC,
// cp goes from 0x02 to 0x82 to 0x20AC, the euro sign, which is byte 0x80.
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
            // Reached by a continuation byte without a lead byte and by 0xF8 and above.
            return std::nullopt;
        }
        // Catches a sequence cut off by the end of the text before the loop reads past it.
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
