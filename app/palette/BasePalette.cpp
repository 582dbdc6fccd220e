/*
 * Keeps the floating palettes in one linked list, which the constructor and destructor maintain
 * and which finding, showing, laying out and deleting all walk. CreateAll fills it by running the
 * makers registered beforehand. Moves and resizes mark the document modified unless
 * placingByProgram_ is above zero, so the program's own placing goes through MoveByProgram and
 * SizeByProgram. WritePlacement and ReadPlacement carry a palette's origin and size to and from a
 * document.
 */
#include "app/palette/BasePalette.h"

#include <algorithm>

#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "platform/io/OSIFile.h"
#include "platform/windows/OSIScreen.h"
#include "scene/document/Project.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr int32_t kBackspace = 8;

BasePalette* gFirstPalette = nullptr;
PaletteMaker* gMakers[kPaletteSlotCount] = {};

// The type code and mask bit of each place, in the order ShowPalettes walks them.
struct SlotShow {
    OSIType code;
    uint32_t bit;
};
// A mask of 0x11 shows TASK and SHDR and hides the others. TOOL has the top bit, not the one
// following COLR.
constexpr SlotShow kShowOrder[kPaletteSlotCount] = {
    {"TASK"_4cc, 0x1},   {"FX  "_4cc, 0x2},         {"RELF"_4cc, 0x4},  {"MORP"_4cc, 0x8},
    {"SHDR"_4cc, 0x10},  {"WAX "_4cc, 0x20},        {"TIME"_4cc, 0x40}, {"BRSH"_4cc, 0x80},
    {"COLR"_4cc, 0x100}, {"TOOL"_4cc, 0x80000000u},
};
} // namespace

BasePalette::BasePalette(uint16_t templateId, uint32_t flags) : OSIWindow(templateId, flags) {
    next = gFirstPalette;
    gFirstPalette = this;
}

BasePalette::~BasePalette() {
    // Follows the pointers rather than the palettes, so unlinking the first one updates
    // gFirstPalette with no special case.
    for (BasePalette** link = &gFirstPalette; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

void BasePalette::KeyDown(OSIEvent& event) {
    if (event.message != kBackspace) return;
    if (WorkSpace* current = WorkSpace::GetCurrent()) current->DeleteKey();
}

void BasePalette::Moved(OSIEvent*) {
    if (placingByProgram_ == 0) SetDocumentModified();
}

void BasePalette::Resized(OSIEvent*) {
    if (placingByProgram_ == 0) SetDocumentModified();
}

void BasePalette::MoveByProgram(OSIPoint position) {
    // A Moved call made while MoveTo runs finds the count above zero and leaves the document
    // alone. Being a count and not a flag, it also holds when such calls nest.
    ++placingByProgram_;
    MoveTo(position);
    --placingByProgram_;
}

void BasePalette::PlaceBottomRight() {
    const OSIPoint screen = OSIGetScreenSize();
    const OSIPoint extent = GetSize();
    OSIPoint at;
    // On a 1024 x 768 screen, a 200 x 100 palette with a lift of 12 gets its content at (820,
    // 640).
    at.Set(screen.h - extent.h - 4, screen.v - extent.v - 16 - BottomStripLift());
    MoveByProgram(at);
}

int16_t BasePalette::BottomStripLift() const {
    OSIRect frame; // the frame around an empty content at (0, 0): its bottom is the border
    ContentToFrame(frame);
    const int below = frame.bottom + OSIWindow::DeskShadowMargin();
    // With a border of 5 and a shadow of 3 the content must end 28 px above the bottom; 16 are
    // already allowed for, so the lift is 12.
    return int16_t(std::max(0, kDeskBottomStrip + below - 16));
}

void BasePalette::PlaceTopRight() {
    const OSIPoint screen = OSIGetScreenSize();
    const OSIPoint extent = GetSize();
    OSIPoint at;
    at.Set(screen.h - extent.h - 4, 40);
    MoveByProgram(at);
}

OSIRect BasePalette::ItemRect(int32_t id) const {
    OSIRect r;
    if (OSIControl* c = GetControl(id)) c->GetRect(&r);
    return r;
}

void BasePalette::SizeByProgram(OSIPoint size) {
    ++placingByProgram_;
    SetSize(size);
    --placingByProgram_;
}

OSIErr BasePalette::WritePlacement(OSIFile* stream, int32_t* size) {
    // The size is counted even when there is no stream, so a caller can add up the records before
    // writing them.
    if (size) *size += kPlacementSize;
    if (!stream) return kOSINoErr;
    const OSIPoint origin = GetContentOrigin();
    const OSIPoint extent = GetSize();
    if (OSIErr err = stream->WriteLong(int32_t(kPlacementTag))) return err;
    // The length leaves out the tag and itself: 12 bytes, four for the type code and two for each
    // of the four shorts.
    if (OSIErr err = stream->WriteLong(kPlacementSize - 8)) return err;
    if (OSIErr err = stream->WriteLong(int32_t(type))) return err;
    if (OSIErr err = stream->WriteShort(origin.h)) return err;
    if (OSIErr err = stream->WriteShort(origin.v)) return err;
    if (OSIErr err = stream->WriteShort(extent.h)) return err;
    return stream->WriteShort(extent.v);
}

OSIErr BasePalette::ReadPlacement(OSIFile* stream, int32_t) {
    int16_t h = 0, v = 0, width = 0, height = 0;
    if (OSIErr err = stream->ReadShort(&h)) return err;
    if (OSIErr err = stream->ReadShort(&v)) return err;
    if (OSIErr err = stream->ReadShort(&width)) return err;
    if (OSIErr err = stream->ReadShort(&height)) return err;
    // A size from a file becomes the window's buffer: keep it sane.
    width = std::clamp<int16_t>(width, 0, kMaxStoredSide);
    // The limits also rule out negative sides, which would upset the screen test below.
    height = std::clamp<int16_t>(height, 0, kMaxStoredSide);
    const OSIPoint screen = OSIGetScreenSize();
    // A palette 200 wide stored at 900 comes back at 824 on a screen 1024 wide.
    if (h < 0)
        h = 0;
    else if (h + width > screen.h)
        h = int16_t(screen.h - width);
    if (v < 0)
        v = 0;
    else if (v + height > screen.v)
        v = int16_t(screen.v - height);
    OSIPoint at, size;
    at.Set(h, v);
    size.Set(width, height);
    // The document's own placement: reading it changes nothing to save.
    MoveByProgram(at);
    SizeByProgram(size);
    return kOSINoErr;
}

void BasePalette::LayoutAll() {
    for (BasePalette* p = gFirstPalette; p; p = p->next)
        p->PlaceDefault();
}

void BasePalette::ShowPalettes(uint32_t mask) {
    Project* project = Project::Instance();
    // Kept over the loop because showing or hiding a palette may mark the document, and a change
    // of view is no edit.
    const int32_t modified = project ? project->documentModified : 0;
    // Places whose palette was not made are passed over.
    for (const SlotShow& s : kShowOrder)
        if (BasePalette* p = FindPalette(s.code)) p->Show((mask & s.bit) != 0);
    if (project) project->documentModified = modified;
}

BasePalette* BasePalette::GetFirstPalette() {
    return gFirstPalette;
}

BasePalette* BasePalette::FindPalette(OSIType code) {
    for (BasePalette* p = gFirstPalette; p; p = p->next)
        if (p->type == code) return p;
    return nullptr;
}

OSIErr BasePalette::CreateAll() {
    for (PaletteMaker* maker : gMakers) {
        if (!maker) continue;
        // A maker can fail by throwing or by answering null. Both end the loop with the same
        // error, and the makers after it are not run.
        try {
            if (!maker->Make()) return kOSIErrOpen;
        } catch (...) {
            return kOSIErrOpen;
        }
    }
    return kOSINoErr;
}

void BasePalette::DeleteAll() {
    // The loop ends only because the destructor moves gFirstPalette on to the next palette.
    while (gFirstPalette)
        delete gFirstPalette; // unlinks itself
}

void RegisterPaletteMaker(PaletteSlot slot, PaletteMaker* maker) {
    const auto i = int32_t(slot);
    // A slot out of range is ignored; registering a place again replaces its maker.
    if (i >= 0 && i < kPaletteSlotCount) gMakers[i] = maker;
}
