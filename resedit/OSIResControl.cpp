/*
 * Defines the layout editor's control records: a table of kinds with their default size, flags and
 * property labels, creation by index or code, reading and writing, and a simplified drawing of
 * each kind. Create picks a factory, and the constructor then takes its defaults from the table
 * row with the same code. DrawPreview selects its drawing at compile time and passes the text in
 * the current language, which may be null. The meaning of p1, p2 and p3 depends on the kind, as
 * the labels show.
 */
#include "resedit/OSIResControl.h"

#include <new>

#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "resedit/OSIResDependents.h"
#include "resedit/OSIResource.h"

namespace {
struct KindInfo {
    OSIType code;
    int16_t width;
    int16_t height;
    int32_t flags;
    // Labels of the text, p3, p1 and p2; null: none.
    const char* labels[4];
};

constexpr const char* kValueF = "Value ( float )";
constexpr const char* kMinF = "Minimum ( float )";
constexpr const char* kMaxF = "Maximum ( float )";

// The row number is also the kind's index, so the rows must stay in step with kFactories. A new
// kind needs a row here, a factory there and an instantiation at the end.
const KindInfo kKinds[OSIResControl::kKindCount] = {
    {"BUTT"_4cc, 64, 16, 0x10, {"Name", nullptr, nullptr, nullptr}},
    {"DBUT"_4cc, 68, 20, 0x10, {"Name", nullptr, nullptr, nullptr}},
    {"COLR"_4cc, 51, 37, 0x10, {nullptr, "Red ( float )", "Green ( float )", "Blue ( float )"}},
    {"GRUP"_4cc, 128, 128, 0, {"Name", nullptr, nullptr, nullptr}},
    {"CHKB"_4cc, 64, 16, 0x10, {"Name", "0/1 Value", nullptr, nullptr}},
    {"PICT"_4cc, 64, 64, 0, {nullptr, "Pict ID", nullptr, nullptr}},
    {"USER"_4cc, 32, 32, 0, {nullptr, nullptr, nullptr, nullptr}},
    {"RADB"_4cc, 64, 16, 0x10, {"Name", "Value ( 0/1 )", "Sub ID", nullptr}},
    {"TABB"_4cc, 192, 192, 0x10, {nullptr, "Window ID", "Sub ID", nullptr}},
    {"TEXT"_4cc, 64, 16, 0, {"Text", nullptr, nullptr, nullptr}},
    {"EDIT"_4cc, 64, 16, 0x30, {"Text", nullptr, nullptr, nullptr}},
    {"NEDI"_4cc, 64, 16, 0x30, {nullptr, kValueF, kMinF, kMaxF}},
    {"SLID"_4cc, 155, 20, 0x30, {nullptr, kValueF, kMinF, kMaxF}},
    {"SLDR"_4cc, 64, 16, 0x10, {nullptr, kValueF, kMinF, kMaxF}},
    {"LIST"_4cc, 128, 128, 0x10, {nullptr, "Menu ID", nullptr, nullptr}},
    {"HSCR"_4cc, 128, 9, 0x10, {nullptr, "Value", "Visible", "Total"}},
    {"VSCR"_4cc, 9, 128, 0x10, {nullptr, "Value", "Visible", "Total"}},
    {"MENU"_4cc, 64, 18, 0x10, {nullptr, "Menu ID", nullptr, nullptr}},
    {"PRAD"_4cc, 48, 48, 0x10, {"Name", "Pict ID", "Sub ID", nullptr}},
    {"ARPU"_4cc, 64, 18, 0x10, {"Name", "Menu ID", nullptr, nullptr}},
};

const KindInfo& Info(OSIType code) {
    for (const KindInfo& k : kKinds)
        if (k.code == code) return k;
    return kKinds[0]; // not reached: every kind class has a row
}

// Stops at the 16-bit limits, so 40000 becomes 32767; a plain cast would wrap it to -25536 and put
// the drawing on the opposite side.
int16_t Px(int64_t v) {
    return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Takes left, top, right, bottom, whereas brace initialisation of an OSIRect runs top, left,
// bottom, right.
OSIRect Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    OSIRect r;
    r.Set(Px(left), Px(top), Px(right), Px(bottom));
    return r;
}

void DrawText(OSIWindow& w, const OSIString* text, int64_t h, int64_t v) {
    if (text) w.DrawString(Px(h), Px(v), *text, 0);
}

int32_t TextWidth(OSIWindow& w, const OSIString* text) {
    return text ? w.StringWidth(*text, 0) : 0;
}

// Red, green and blue from thousandths, each the low 8 bits of value x 255 / 1000.
uint8_t ColourByte(int32_t thousandths) {
    // 500 gives 127 and 1000 gives 255. Values past 1000 wrap rather than stop: 2000 gives 510,
    // whose low byte is 254.
    return uint8_t(int64_t(thousandths) * 255 / 1000);
}

// Declared ahead because DrawPreview calls it before the drawing helpers and its definition
// appear.
template <OSIType Code> void Preview(OSIResControl& c, OSIWindow& w, const OSIString* text);
} // namespace

OSIResControl::~OSIResControl() {
    // Windows such as the properties dialog keep a plain pointer to this record, so they have to
    // go before it does.
    OSIResDependent::CloseDependents(this);
}

OSIType OSIResControl::KindCode(int32_t index) {
    return index >= 0 && index < kKindCount ? kKinds[index].code : "????"_4cc;
}

namespace {
// Yields null instead of throwing when memory runs out, so callers of Create must check.
template <OSIType Code> OSIResControl* Make() {
    return new (std::nothrow) OSIResControlKind<Code>;
}
using Factory = OSIResControl* (*)();
const Factory kFactories[OSIResControl::kKindCount] = {
    Make<"BUTT"_4cc>, Make<"DBUT"_4cc>, Make<"COLR"_4cc>, Make<"GRUP"_4cc>, Make<"CHKB"_4cc>,
    Make<"PICT"_4cc>, Make<"USER"_4cc>, Make<"RADB"_4cc>, Make<"TABB"_4cc>, Make<"TEXT"_4cc>,
    Make<"EDIT"_4cc>, Make<"NEDI"_4cc>, Make<"SLID"_4cc>, Make<"SLDR"_4cc>, Make<"LIST"_4cc>,
    Make<"HSCR"_4cc>, Make<"VSCR"_4cc>, Make<"MENU"_4cc>, Make<"PRAD"_4cc>, Make<"ARPU"_4cc>,
};
} // namespace

// Accepts a table index or a four-character code. The two cannot be confused, since four printable
// characters make a number far above any index. An unknown value gives a plain base record.
OSIResControl* OSIResControl::Create(int32_t kindOrCode) {
    for (int32_t i = 0; i < kKindCount; ++i)
        if (kindOrCode == i || OSIType(kindOrCode) == kKinds[i].code) return kFactories[i]();
    return new (std::nothrow) OSIResControl;
}

// Returns the head of the list, which is the record itself when the list was empty, so the caller
// must store the result.
OSIResControl* OSIResControl::Append(OSIResControl* head, OSIResControl* record) {
    if (!head) return record;
    OSIResControl* last = head;
    while (last->next)
        last = last->next;
    last->next = record;
    return head;
}

// Starts after the type code, which Write puts first: the caller has to consume that code and
// create the right kind of record with it. A failure returns at once, leaving the fields read so
// far already replaced.
OSIErr OSIResControl::Read(OSIFile& file) {
    if (OSIErr err = file.ReadLong(&id)) return err;
    if (OSIErr err = file.ReadLong(&flags)) return err;
    if (OSIErr err = file.ReadShort(&rect.top)) return err;
    if (OSIErr err = file.ReadShort(&rect.left)) return err;
    if (OSIErr err = file.ReadShort(&rect.bottom)) return err;
    if (OSIErr err = file.ReadShort(&rect.right)) return err;
    if (OSIErr err = text.Read(file)) return err;
    SyncLanguages();
    if (OSIErr err = file.ReadLong(&p1)) return err;
    if (OSIErr err = file.ReadLong(&p2)) return err;
    return file.ReadLong(&p3);
}

// The field order is the file format and must match Read, including the rectangle as top, left,
// bottom, right.
OSIErr OSIResControl::Write(OSIFile& file) const {
    if (OSIErr err = file.WriteLong(int32_t(type))) return err;
    if (OSIErr err = file.WriteLong(id)) return err;
    if (OSIErr err = file.WriteLong(flags)) return err;
    if (OSIErr err = file.WriteShort(rect.top)) return err;
    if (OSIErr err = file.WriteShort(rect.left)) return err;
    if (OSIErr err = file.WriteShort(rect.bottom)) return err;
    if (OSIErr err = file.WriteShort(rect.right)) return err;
    if (OSIErr err = text.Write(file)) return err;
    if (OSIErr err = file.WriteLong(p1)) return err;
    if (OSIErr err = file.WriteLong(p2)) return err;
    return file.WriteLong(p3);
}

const OSIString* OSIResControl::CurrentText() const {
    const OSIStringNode* n = text.GetString(OSIResGetCurrentLanguage());
    return n ? &n->text : nullptr;
}

template <OSIType Code> OSIResControlKind<Code>::OSIResControlKind() {
    const KindInfo& k = Info(Code);
    type = Code;
    flags = k.flags;
    // Top and left are 0, so the height lands in bottom and the width in right.
    rect = OSIRect{0, 0, k.height, k.width};
}

template <OSIType Code>
void OSIResControlKind<Code>::GetPropertyLabels(OSIString& t, OSIString& v3, OSIString& v1,
                                                OSIString& v2) {
    const KindInfo& k = Info(Code);
    OSIString* out[4] = {&t, &v3, &v1, &v2};
    // Outputs without a label are left untouched, so the caller should pass in empty strings.
    for (int i = 0; i < 4; ++i)
        if (k.labels[i]) *out[i] = k.labels[i];
}

template <OSIType Code> void OSIResControlKind<Code>::DrawPreview(OSIWindow& w) {
    Preview<Code>(*this, w, CurrentText());
}

namespace {
// Edges as 64-bit values, so products with the values never overflow.
struct Edges {
    // Members are initialised in this order, and mid is computed from top and bottom, so it must
    // stay declared after them.
    int64_t top, left, bottom, right, mid;
    explicit Edges(const OSIRect& r)
        : top(r.top), left(r.left), bottom(r.bottom), right(r.right), mid((top + bottom) / 2) {}
};

void ButtonText(OSIResControl& c, OSIWindow& w, const OSIString* text) {
    const Edges e(c.rect);
    // Centres the text: from left 10 to right 74 with a width of 30, it starts at (84 - 30) / 2 =
    // 27.
    DrawText(w, text, (e.left + e.right - TextWidth(w, text)) / 2, e.mid - 5);
}

// Draws a 12 by 12 mark centred on the rectangle's middle height, with the label 16 from the left.
// A nonzero p3 shows it as set, by a cross for a check box and a filled dot for a radio button.
void BoxPreview(OSIResControl& c, OSIWindow& w, const OSIString* text, bool radio) {
    const Edges e(c.rect);
    const OSIRect box = Rect(e.left, e.mid - 6, e.left + 12, e.mid + 6);
    const int64_t textV = (e.top + e.bottom - 9) / 2;
    if (!radio) {
        w.FrameRect(box);
        DrawText(w, text, e.left + 16, textV);
        if (c.p3 != 0) {
            w.DrawLine(box.left, box.top, Px(box.right - 1), Px(box.bottom - 1));
            w.DrawLine(Px(box.right - 1), box.top, box.left, Px(box.bottom - 1));
        }
        return;
    }
    w.FrameOval(box);
    if (c.p3 != 0) w.PaintOval(Rect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2));
    OSIString label("^0: ^1");
    OSIString number;
    number.SetInt(c.p1);
    label.ReplaceParam(0, number);
    // The number goes in first, so a "^0" inside the control's own text is not taken for the
    // placeholder. A p1 of 3 with the text "Yes" reads "3: Yes".
    label.ReplaceParam(1, text ? *text : OSIString());
    DrawText(w, &label, e.left + 16, textV);
}

void PicturePreview(OSIResControl& c, OSIWindow& w) {
    auto* pict = static_cast<OSIResPICT*>(OSIResource::Find("PICT"_4cc, c.p3));
    // The picture may not exist or may have no image loaded; then nothing is drawn.
    if (!pict || !pict->image) return;
    OSIRect source;
    source.Set(0, 0, pict->image->Width(), pict->image->Height());
    w.DrawImage(pict->image.get(), source, c.rect);
}

void SliderPreview(OSIResControl& c, OSIWindow& w) {
    const Edges e(c.rect);
    w.FrameRect(Rect(e.right - 48, e.top + 2, e.right - 2, e.bottom - 2));
    const int64_t trackLeft = e.left;
    int64_t trackRight = e.right - 55;
    w.FrameRect(Rect(trackLeft, e.mid - 4, trackRight, e.mid + 5));
    // Fills the track in proportion to p3 between p1 and p2. In a 155-wide control at 0 the track
    // ends at 100, so 250 in the range 0 to 1000 fills up to 25. An empty or reversed range fills
    // the whole track, which also avoids dividing by zero.
    if (c.p1 < c.p2)
        trackRight =
            trackLeft + (int64_t(c.p3) - c.p1) * (trackRight - trackLeft) / (int64_t(c.p2) - c.p1);
    w.PaintRect(Rect(trackLeft, e.mid - 4, trackRight, e.mid + 5));
}

void ScrollPreview(OSIResControl& c, OSIWindow& w, bool vertical) {
    const Edges e(c.rect);
    // The larger inset lies along the scrolling direction, at the two ends of the bar.
    const int64_t insetH = vertical ? 2 : 6, insetV = vertical ? 6 : 2;
    const OSIRect track =
        Rect(e.left + insetH, e.top + insetV, e.right - insetH, e.bottom - insetV);
    w.FrameRect(track);
    // A part smaller than the total gets a thumb, otherwise the whole track is filled. The test
    // for zero matters when p1 is negative, as it would then be below a p2 of 0.
    if (c.p1 < c.p2 && c.p2 != 0) {
        const int64_t start = vertical ? track.top : track.left;
        const int64_t length = vertical ? track.bottom - track.top : track.right - track.left;
        const int64_t t = int64_t(c.p1) * length / c.p2;
        // Here p3 is the position in thousandths of the free space. A 128-wide bar at 0 has its
        // track from 6 to 122; with p1 = 25 and p2 = 100 the thumb is 29 long, and p3 = 500 starts
        // it at 6 + 87 * 500 / 1000 = 49.
        const int64_t from = start + (length - t) * c.p3 / 1000;
        w.PaintRect(vertical ? Rect(track.left, from, track.right, from + t)
                             : Rect(from, track.top, from + t, track.bottom));
    } else {
        w.PaintRect(track);
    }
}

void TabPreview(OSIResControl& c, OSIWindow& w) {
    const Edges e(c.rect);
    OSIString size;
    // Shows the room inside the tab frame as text: a 192 by 192 control reads "182 x 166".
    size.SetInt(int32_t(e.right - e.left - 10));
    size.Append(" x ");
    OSIString height;
    height.SetInt(int32_t(e.bottom - e.top - 26));
    size.Append(height);
    DrawText(w, &size, e.left + 5, e.top + 15);
    w.FrameRect(Rect(e.left + 2, e.top + 2 + 8, e.right - 2, e.bottom - 2));
    const int64_t t = e.top + 2, l = e.left + 2;
    // Tabs are 32 wide at steps of 34, so p1 = 2 puts this one 68 to the right of the first.
    const int64_t tabLeft = l + 34 * int64_t(c.p1);
    w.PaintRect(Rect(tabLeft, t, tabLeft + 32, t + 8));
    OSIColor white;
    white.InitRGB(255, 255, 255);
    // White makes the number readable on the tab just painted. The colour stays set on the window,
    // so anything drawn in the normal colour has to come earlier.
    w.SetForeColor(white);
    OSIString number;
    number.SetInt(c.p3);
    DrawText(w, &number, tabLeft + 5, t + 8 - 9);
}

// Each kind compiles just its own branch, and a kind without one draws nothing.
template <OSIType Code> void Preview(OSIResControl& c, OSIWindow& w, const OSIString* text) {
    const Edges e(c.rect);
    if constexpr (Code == "BUTT"_4cc) {
        ButtonText(c, w, text);
    } else if constexpr (Code == "DBUT"_4cc) {
        w.FrameRect(Rect(e.left + 2, e.top + 2, e.right - 2, e.bottom - 2));
        ButtonText(c, w, text);
    } else if constexpr (Code == "COLR"_4cc) {
        OSIColor colour;
        // Red, green and blue sit in p3, p1 and p2, the order in which the property labels name
        // them.
        colour.InitRGB(ColourByte(c.p3), ColourByte(c.p1), ColourByte(c.p2));
        w.SetForeColor(colour);
        w.PaintRect(c.rect);
        w.FrameRect(c.rect);
    } else if constexpr (Code == "GRUP"_4cc) {
        // The top line is broken to leave a gap for the title: 4 units of line, the text from 8,
        // and the line again 4 past the text's end. The other three sides are not drawn.
        w.DrawLine(Px(e.left), Px(e.top + 6), Px(e.left + 4), Px(e.top + 6));
        w.DrawLine(Px(e.left + 12 + TextWidth(w, text)), Px(e.top + 6), Px(e.right - 1),
                   Px(e.top + 6));
        DrawText(w, text, e.left + 8, e.top + 1);
    } else if constexpr (Code == "CHKB"_4cc || Code == "RADB"_4cc) {
        BoxPreview(c, w, text, Code == "RADB"_4cc);
    } else if constexpr (Code == "PICT"_4cc || Code == "PRAD"_4cc) {
        PicturePreview(c, w);
    } else if constexpr (Code == "TABB"_4cc) {
        TabPreview(c, w);
    } else if constexpr (Code == "TEXT"_4cc || Code == "EDIT"_4cc) {
        DrawText(w, text, e.left, e.top + 1);
    } else if constexpr (Code == "NEDI"_4cc) {
        OSIString value;
        // The value is held in thousandths, so 1250 stands for 1.25.
        value.SetFloat(float(double(c.p3) * 0.001), 3);
        DrawText(w, &value, e.left, e.top + 1);
    } else if constexpr (Code == "SLID"_4cc || Code == "SLDR"_4cc) {
        SliderPreview(c, w);
    } else if constexpr (Code == "HSCR"_4cc || Code == "VSCR"_4cc) {
        ScrollPreview(c, w, Code == "VSCR"_4cc);
    }
    // USER, LIST, MENU and ARPU draw nothing.
}
} // namespace

// The template members are defined in this source file, not in a header, so each kind has to be
// instantiated here for other files to link to it.
template class OSIResControlKind<"BUTT"_4cc>;
template class OSIResControlKind<"DBUT"_4cc>;
template class OSIResControlKind<"COLR"_4cc>;
template class OSIResControlKind<"GRUP"_4cc>;
template class OSIResControlKind<"CHKB"_4cc>;
template class OSIResControlKind<"PICT"_4cc>;
template class OSIResControlKind<"USER"_4cc>;
template class OSIResControlKind<"RADB"_4cc>;
template class OSIResControlKind<"TABB"_4cc>;
template class OSIResControlKind<"TEXT"_4cc>;
template class OSIResControlKind<"EDIT"_4cc>;
template class OSIResControlKind<"NEDI"_4cc>;
template class OSIResControlKind<"SLID"_4cc>;
template class OSIResControlKind<"SLDR"_4cc>;
template class OSIResControlKind<"LIST"_4cc>;
template class OSIResControlKind<"HSCR"_4cc>;
template class OSIResControlKind<"VSCR"_4cc>;
template class OSIResControlKind<"MENU"_4cc>;
template class OSIResControlKind<"PRAD"_4cc>;
template class OSIResControlKind<"ARPU"_4cc>;
