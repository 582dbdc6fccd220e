#include "app/palette/BasePalette.h"

#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Project.h"

namespace {
constexpr int32_t kBackspace = 8;

BasePalette* gFirstPalette = nullptr;
PaletteMaker* gMakers[kPaletteSlotCount] = {};

// The type code and mask bit of each place, in the order ShowPalettes walks them.
struct SlotShow {
    OSIType code;
    uint32_t bit;
};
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
    ++placingByProgram_;
    MoveTo(position);
    --placingByProgram_;
}

void BasePalette::SizeByProgram(OSIPoint size) {
    ++placingByProgram_;
    SetSize(size);
    --placingByProgram_;
}

void BasePalette::LayoutAll() {
    for (BasePalette* p = gFirstPalette; p; p = p->next)
        p->PlaceDefault();
}

void BasePalette::ShowPalettes(uint32_t mask) {
    Project* project = Project::Instance();
    const int32_t modified = project ? project->documentModified : 0;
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
        try {
            if (!maker->Make()) return kOSIErrOpen;
        } catch (...) {
            return kOSIErrOpen;
        }
    }
    return kOSINoErr;
}

void BasePalette::DeleteAll() {
    while (gFirstPalette)
        delete gFirstPalette; // unlinks itself
}

void RegisterPaletteMaker(PaletteSlot slot, PaletteMaker* maker) {
    const auto i = int32_t(slot);
    if (i >= 0 && i < kPaletteSlotCount) gMakers[i] = maker;
}
