// TrueType outline fonts: names and characters crossed between Windows-1252 and Unicode.
#include "platform/windows/OSITrueTypeFonts.h"

#include "platform/host/kernel/HostCodePage.h"

namespace {
// The Unicode code point of a Windows-1252 character code; 0 beyond a byte and for the
// undefined bytes.
uint32_t CodePoint(uint32_t code) {
    // Lets callers use Windows-1252 while the host's outline fonts take UTF-8 names and Unicode
    // code points. Family names are converted in both directions, and each character code is
    // converted before the host font is asked. A code point of 0 means no character, which gives
    // no outline and adds no width.
    return code > 0xFF ? 0 : OSICp1252CodePoint(uint8_t(code));
}
} // namespace

std::vector<std::string> OSIEnumTrueTypeFamilies() {
    std::vector<std::string> names;
    for (const std::string& utf8 : HostTrueTypeFamilies()) {
        // A family whose name cannot be written in Windows-1252 is left out, as Create takes names
        // in that code page.
        if (std::optional<std::string> name = OSIUtf8ToCp1252(utf8); name && !name->empty())
            names.push_back(*name);
    }
    return names;
}

OSITrueTypeFont::OSITrueTypeFont(std::unique_ptr<HostOutlineFont> font) : font_(std::move(font)) {}
OSITrueTypeFont::~OSITrueTypeFont() = default;

std::unique_ptr<OSITrueTypeFont> OSITrueTypeFont::Create(const std::string& family, int cellHeight,
                                                         int weight, bool italic) {
    const std::optional<std::string> utf8 = OSICp1252ToUtf8(family);
    if (!utf8) return nullptr;
    // The weight is reduced to a yes or no: 600 passes true, 599 false.
    std::unique_ptr<HostOutlineFont> font =
        HostOutlineFont::Create(*utf8, cellHeight, weight >= 600, italic);
    if (!font) return nullptr;
    return std::unique_ptr<OSITrueTypeFont>(new OSITrueTypeFont(std::move(font)));
}

bool OSITrueTypeFont::GetGlyphOutline(uint32_t code, OSIGlyphContours* out) const {
    const uint32_t cp = CodePoint(code);
    return cp && font_->Glyph(cp, out);
}

double OSITrueTypeFont::GetTextWidth(const uint8_t* text, int length) const {
    double width = 0.0;
    for (int i = 0; i < length; ++i) {
        // The width is the plain sum of advances, without adjustment between neighbouring
        // characters.
        if (const uint32_t cp = CodePoint(text[i])) width += font_->Advance(cp);
    }
    return width;
}
