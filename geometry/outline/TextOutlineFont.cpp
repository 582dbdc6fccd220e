// TrueType glyph outlines: the family list, opening a family, and reading glyph contours.
#include "geometry/outline/TextOutlineFont.h"

#include <new>

#include "platform/types/OSICreate.h"
#include "platform/windows/OSITrueTypeFonts.h"

namespace {
// Keeps the installed TrueType families in one linked list headed by gFamilies and turns
// characters of an opened family into outlines made of contours and points. BuildFamilyList fills
// the list and the lookups by index only walk it, so they find nothing before it has run. Open
// must succeed on a family before GetGlyphOutline or GetCharAdvance can give a real result. An
// outline is sized first and filled afterwards, because the setters write into arrays that must
// already be long enough.
TextOutlineFont* gFamilies = nullptr;
} // namespace

GlyphOutline* GlyphOutline::Create() {
    return OSICreate<GlyphOutline>();
}

OSIErr GlyphOutline::SetContourCount(int32_t n) {
    try {
        contourEnds_.assign(size_t(n > 0 ? n : 0), 0);
    } catch (const std::bad_alloc&) {
        return kOSIErrOpen;
    }
    return kOSINoErr;
}

OSIErr GlyphOutline::SetPointCount(int32_t n) {
    try {
        // Both arrays are built at the new size before either is swapped in, and the swaps cannot
        // fail, so onCurve_ and points_ keep equal lengths even when memory runs out.
        std::vector<uint8_t> flags(size_t(n > 0 ? n : 0), 0);
        std::vector<OSIDoubleVector2> points(flags.size(), OSIDoubleVector2{0.0, 0.0});
        onCurve_.swap(flags);
        points_.swap(points);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    return kOSINoErr;
}

void GlyphOutline::SetPoint(int32_t i, double x, double y, bool onCurve) {
    points_[size_t(i)] = {x, y};
    onCurve_[size_t(i)] = onCurve ? 1 : 0;
}

void GlyphOutline::Translate(double dx, double dy) {
    for (OSIDoubleVector2& p : points_)
        p = {p.x + dx, p.y + dy};
}

void GlyphOutline::Scale(double sx, double sy) {
    for (OSIDoubleVector2& p : points_)
        p = {p.x * sx, p.y * sy};
}

// Adds up twice the signed area, one term for each side, with y up. The square (0,0), (1,0),
// (1,1), (0,1) gives 0 + 0 + 2 + 0 = 2 and so runs counter-clockwise. Off-curve points count as
// plain corners, and a contour without area gives 0, which also returns true.
bool GlyphOutline::IsContourCounterClockwise(int32_t first, int32_t last) const {
    const int32_t n = last - first + 1;
    double sum = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        const OSIDoubleVector2& a = Point(i);
        const OSIDoubleVector2& b = Point(first + (i - first + 1) % n);
        sum += (a.x - b.x) * (a.y + b.y);
    }
    return sum >= 0.0;
}

TextOutlineFont::TextOutlineFont(const OSIString& name) : name_(name) {}
TextOutlineFont::~TextOutlineFont() = default;

// Each family goes in front of the first record whose name is not greater (a descending list),
// which is then reversed: ascending, equal names in the order they came.
void TextOutlineFont::BuildFamilyList() {
    if (gFamilies) return;
    for (const std::string& name : OSIEnumTrueTypeFamilies()) {
        if (name.size() > size_t(OSIString::kMax)) continue; // refused rather than cut short
        OSIString counted;
        counted.SetBytes(name.data(), int(name.size()));
        TextOutlineFont* family = OSICreate<TextOutlineFont>(counted);
        if (!family) continue;
        TextOutlineFont** link = &gFamilies;
        while (*link && counted.Compare((*link)->name_) < 0)
            link = &(*link)->next_;
        family->next_ = *link;
        *link = family;
    }
    TextOutlineFont* ascending = nullptr;
    // Names that came as B, A, C stand as C, B, A here; moving each head to the front of the new
    // list turns them into A, B, C.
    while (gFamilies) {
        TextOutlineFont* f = gFamilies;
        gFamilies = f->next_;
        f->next_ = ascending;
        ascending = f;
    }
    gFamilies = ascending;
}

int32_t TextOutlineFont::CountFamilies() {
    int32_t n = 0;
    for (TextOutlineFont* f = gFamilies; f; f = f->next_)
        ++n;
    return n;
}

TextOutlineFont* TextOutlineFont::FamilyAt(int32_t index) {
    TextOutlineFont* f = gFamilies;
    for (int32_t i = 0; f && i < index; ++i)
        f = f->next_;
    // A negative index skips the loop and leaves f at the head, so it is refused here; an index
    // past the end has already made f null.
    return index >= 0 ? f : nullptr;
}

OSIString TextOutlineFont::FamilyName(int32_t index) {
    const TextOutlineFont* f = FamilyAt(index);
    return f ? f->name_ : OSIString();
}

OSIErr TextOutlineFont::Open(uint32_t style) {
    // The former font goes first, so a failed open leaves the family closed rather than still in
    // its old style.
    Close();
    font_ = OSITrueTypeFont::Create(name_.Std(), kCellHeight, (style & kTextStyleBold) ? 700 : 400,
                                    (style & kTextStyleItalic) != 0);
    return font_ ? kOSINoErr : kOSIErrOpen;
}

void TextOutlineFont::Close() {
    font_.reset();
}

GlyphOutline* TextOutlineFont::GetGlyphOutline(uint8_t first, uint8_t second,
                                               OSIErr* status) const {
    if (!font_) return nullptr;
    // The first byte is the high one: 0x82 and 0xA0 give 0x82A0, while 0x41 and 0 give plain 0x41.
    const uint32_t code = second ? uint32_t(first) * 256 + second : first;
    OSIGlyphContours contours;
    if (!font_->GetGlyphOutline(code, &contours)) return nullptr;
    // Contour ends are 16-bit.
    if (contours.x.size() > 0x7FFF) return nullptr;
    // Both counts fail only when memory runs out.
    GlyphOutline* g = GlyphOutline::Create();
    if (!g || g->SetContourCount(int32_t(contours.contourEnds.size())) ||
        g->SetPointCount(int32_t(contours.x.size()))) {
        delete g;
        if (status) *status = kOSIErrMemory;
        return nullptr;
    }
    for (size_t c = 0; c < contours.contourEnds.size(); ++c)
        g->SetContourEnd(int32_t(c), int16_t(contours.contourEnds[c]));
    for (size_t i = 0; i < contours.x.size(); ++i)
        g->SetPoint(int32_t(i), OSIFixedToDouble(contours.x[i]), OSIFixedToDouble(contours.y[i]),
                    contours.onCurve[i] != 0);
    return g;
}

double TextOutlineFont::GetCharAdvance(uint8_t first, uint8_t second) const {
    if (!font_) return 0.0;
    const uint8_t text[2] = {first, second};
    return font_->GetTextWidth(text, second ? 2 : 1);
}
