// The preferences window: loading and storing its controls, the backdrop preview, and what OK
// rebuilds.
#include "app/prefs/PreferencesWindow.h"

#include <algorithm>

#include "app/infowin/InfoControls.h"
#include "app/palette/BasePalette.h"
#include "app/toolpalette/ToolPalette.h"
#include "app/workspace/WorkSpace.h"
#include "platform/draw/OSIContext.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/types/OSICreate.h"
#include "ui/controls/OSIControl.h"

namespace {
// Items that hold one integer field each.
struct IntItem {
    int32_t id;
    int32_t Preferences::*field;
};
// LoadControls and StoreControls both walk this table, so a plain integer setting needs only a row
// here to travel both ways. NEWP, WALL, COLS and SNAP are handled apart because they are split
// over several items, packed, or not integers.
constexpr IntItem kIntItems[] = {
    {100, &Preferences::ONST}, {101, &Preferences::IWSP}, {301, &Preferences::GRAD},
    {302, &Preferences::TTIP}, {303, &Preferences::WMEN}, {304, &Preferences::TIME},
    {305, &Preferences::TICS}, {500, &Preferences::IDCM}, {501, &Preferences::BPRW},
    {502, &Preferences::IDCC}, {504, &Preferences::EN3D}, {505, &Preferences::UOCW},
};
constexpr int32_t kNewObjects = 200; // 200-202: NEWP bits 0-2
constexpr int32_t kPattern = 300;
constexpr int32_t kBackdropColour = 307;
constexpr int32_t kColours = 400; // 400-402: COLS 0-2
constexpr int32_t kSnap = 503;
constexpr int32_t kRenderers = 504;

// The clamp keeps the result within one byte, so the shifts in StoreControls cannot spill into a
// neighbouring colour: 0.5 gives 127.5 and so 127, while 1.2 gives 306 and so 255.
uint32_t ColourByte(float component) {
    const float v = component * 255.0f;
    return uint32_t(std::clamp(int32_t(v), 0, 255)); // truncated toward zero
}

// Compared exactly, with no tolerance: the smallest difference in a component makes Accept rebuild
// the views.
bool SameColour(const float a[3], const float b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}
} // namespace

PreferencesWindow* PreferencesWindow::Create() {
    return OSICreate<PreferencesWindow>();
}

PreferencesWindow::PreferencesWindow() : OSIWindow(kTemplate, kCloseBox), copy_(gPreferences) {
    // The menu is filled before LoadControls so that item 504 has its entries when its value is
    // set, and the window is shown only once the controls hold their values.
    FillRendererMenu();
    LoadControls();
    Show(true);
}

PreferencesWindow::~PreferencesWindow() {
    // Closed without OK or Cancel: the previewed backdrop must not outlive the window (the
    // next save would store it).
    if (!settled_) gPreferences.Apply();
}

void PreferencesWindow::FillRendererMenu() {
    OSIControl* menu = GetControl(kRenderers);
    if (!menu) return;
    menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    for (int32_t i = 0; i < OSIContext::CountRenderers(); ++i) {
        OSIString item("0^0#");
        item.ReplaceParam(0, OSIContext::GetRendererName(i));
        menu->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
    }
}

void PreferencesWindow::LoadControls() {
    BeginDraw();
    for (const IntItem& item : kIntItems)
        InfoSetInt(this, item.id, copy_.*item.field);
    // NEWP 5 (binary 101) switches items 200 and 202 on and 201 off.
    for (int32_t bit = 0; bit < 3; ++bit)
        InfoSetInt(this, kNewObjects + bit, (copy_.NEWP >> bit) & 1);
    InfoSetInt(this, kPattern, int32_t(copy_.WALL & 0xFF));
    // The top three bytes become components from 0 to 1: 0xFF800003 gives red 1.0, green about
    // 0.5, blue 0 and pattern 3.
    const float wall[3] = {float((copy_.WALL >> 24) & 0xFF) * (1.0f / 255.0f),
                           float((copy_.WALL >> 16) & 0xFF) * (1.0f / 255.0f),
                           float((copy_.WALL >> 8) & 0xFF) * (1.0f / 255.0f)};
    InfoSetColour(this, kBackdropColour, wall);
    for (int32_t c = 0; c < 3; ++c)
        InfoSetColour(this, kColours + c, copy_.COLS[c]);
    InfoSetFloat(this, kSnap, copy_.SNAP);
    EndDraw();
    InvalRect(nullptr);
}

void PreferencesWindow::StoreControls() {
    // A field whose item is not in the window keeps its value in the copy.
    for (const IntItem& item : kIntItems)
        if (GetControl(item.id)) copy_.*item.field = InfoInt(this, item.id);
    // Built up again from zero, so a box that was switched off loses its bit.
    copy_.NEWP = 0;
    for (int32_t bit = 0; bit < 3; ++bit)
        if (InfoInt(this, kNewObjects + bit)) copy_.NEWP |= 1 << bit;
    // The mask keeps the pattern out of the colour bytes that are combined into WALL below.
    copy_.WALL = uint32_t(InfoInt(this, kPattern)) & 0xFF;
    float wall[3] = {0.0f, 0.0f, 0.0f};
    InfoColour(this, kBackdropColour, wall);
    copy_.WALL |= ColourByte(wall[0]) << 24 | ColourByte(wall[1]) << 16 | ColourByte(wall[2]) << 8;
    for (int32_t c = 0; c < 3; ++c)
        InfoColour(this, kColours + c, copy_.COLS[c]);
    if (GetControl(kSnap)) copy_.SNAP = InfoFloat(this, kSnap);
}

void PreferencesWindow::ControlChanged(OSIEvent& event) {
    // Close only posts the request, so the window can still receive events after OK or Cancel;
    // they must not change the desk or the preferences again.
    if (settled_) return;
    switch (event.message) {
    case kOK:
        Accept();
        break;
    case kCancel:
        // The global record is not written before Accept, so it still holds the settings from
        // before the preview.
        gPreferences.Apply(); // the preview undone
        Close();
        break;
    case kDefaults:
        copy_.SetDefaults(); // PROJ kept
        LoadControls();
        copy_.Apply();
        break;
    case kPattern:
    case 301:
    case kBackdropColour:
        // Every control is stored, not just the changed one, but only into the copy.
        StoreControls();
        copy_.Apply();
        break;
    default:
        break; // taken at OK
    }
}

void PreferencesWindow::Accept() {
    StoreControls();
    // A reference, not a copy: the comparisons have to come before the assignment to gPreferences,
    // after which nothing would differ.
    const Preferences& old = gPreferences;
    const bool views =
        copy_.EN3D != old.EN3D || !SameColour(copy_.COLS[0], old.COLS[0]) || copy_.WMEN != old.WMEN;
    const bool icons = copy_.TICS != old.TICS;
    gPreferences = copy_;
    // The windows are shown again only after the assignment, because code that needs a preference
    // reads the global record directly.
    if (views) {
        if (WorkSpace* w = WorkSpace::GetCurrent()) {
            w->HideWindows();
            w->ShowWindows();
        }
    }
    // This item has no field in the record: it is a request for this one OK and is not stored.
    if (InfoInt(this, kLayOutPalettes)) BasePalette::LayoutAll();
    if (icons) {
        if (ToolPalette* palette = ToolPalette::Get()) palette->IconSizeChanged();
    }
    gPreferences.Apply();
    Close();
}

void PreferencesWindow::Close() {
    // Set before the window goes away, so that the destructor does not apply the preferences a
    // second time.
    settled_ = true;
    OSIPostCloseWindow(this);
}
