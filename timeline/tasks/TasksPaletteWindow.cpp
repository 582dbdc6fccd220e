// The task palette's window: construction and default place, the scroll bar and scrolling,
// drawing (background, controls, step list, lamps), tool tips and the redraw the step editors
// ask for.
#include <algorithm>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIScreen.h"
#include "timeline/tasks/TasksPalette.h"
#include "ui/controls/OSIControl.h"

namespace {

// Runs the task palette's window: places it, keeps the list's scroll offset equal to the scroll
// bar's value, turns control events into recorder commands, and paints the list and lamps from the
// recorder's state. Construction publishes the palette through this pointer and as the step
// editors' redraw service, and destruction withdraws both. Refresh only marks areas for a later
// repaint, whereas ScrollList paints at once.
TasksPalette* gTasksPalette = nullptr;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new TasksPalette(); }
};

OSIColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    OSIColor c;
    c.Set(r, g, b);
    return c;
}

OSIRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    OSIRect out;
    out.Set(l, t, r, b);
    return out;
}

// The help-string item of a control's tool tip, or -1.
int32_t HelpItem(int32_t id) {
    // The items follow the string list's order, not the button ids: Record has id 100 but item 2.
    // The delete, edit and marker buttons fall through to -1 and have no tip.
    switch (id) {
    case TasksPalette::kOpenButton:
        return 0;
    case TasksPalette::kCloseButton:
        return 1;
    case TasksPalette::kRecordButton:
        return 2;
    case TasksPalette::kPlayButton:
        return 3;
    case TasksPalette::kStopButton:
        return 4;
    case TasksPalette::kPauseButton:
        return 5;
    default:
        return -1;
    }
}

} // namespace

void RegisterTasksPalette() {
    // Its address is handed to the palette set, so it must outlive this call.
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kTasks, &maker);
}

TasksPalette* TasksPalette::Get() {
    return gTasksPalette;
}

TasksPalette::TasksPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    helpStrings = OSIStringList::Create(kHelpStrings);
    // A throw here comes before the global pointer is set, so Get never returns a palette that
    // failed to load its strings.
    if (!helpStrings) throw 0;
    gTasksPalette = this;
    Layout();
    // One second back is longer than kDoubleClickTime (0.3 s), so a click made right after
    // construction cannot count as the second of a pair.
    lastListClickTime = OSIGetSeconds() - 1.0f;
    listScrollOffset = 0;
    stepCount = 0;
    BeginDraw(); // the scroll bar redraws itself
    UpdateScrollBar();
    EndDraw();
    SetTaskPaletteServices(this);
}

TasksPalette::~TasksPalette() {
    // Each pointer is cleared only if it still names this palette, so a later palette's
    // registration survives.
    if (GetTaskPaletteServices() == this) SetTaskPaletteServices(nullptr);
    if (gTasksPalette == this) gTasksPalette = nullptr;
    delete helpStrings;
    helpStrings = nullptr;
}

void TasksPalette::Layout() {
    OSIPoint size;
    size.Set(kWidth, kHeight);
    SizeByProgram(size);
    OSIPoint at;
    at.Set(OSIGetScreenSize().h - kWidth - 4, 40);
    MoveByProgram(at);
}

void TasksPalette::Resized(OSIEvent* event) {
    BeginDraw();
    UpdateScrollBar();
    EndDraw();
    BasePalette::Resized(event);
}

OSIRect TasksPalette::ListRect() const {
    return ItemRect(kList);
}

void TasksPalette::UpdateScrollBar() {
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    const OSIRect list = ListRect();
    // Widened before multiplying: 200,000,000 steps of 12 pixels make 2,400,000,000, past
    // INT32_MAX, and are clamped below instead of overflowing.
    const int64_t total = int64_t(stepCount) * kRowHeight;
    bar->SetScrollRange(list.bottom - list.top, int32_t(std::min<int64_t>(total, INT32_MAX)));
    int32_t value = 0;
    // Read back after the range is set, so the rows drawn and the rows hit by a click use the
    // bar's own value.
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    listScrollOffset = value;
}

void TasksPalette::Refresh() {
    for (int32_t id : {kList, kScrollBar, kRecordingLamp, kPausedLamp, kPlayingLamp}) {
        const OSIRect r = ItemRect(id);
        InvalRect(&r);
    }
}

bool TasksPalette::IdleWithFile() const {
    return !recording && !playing && !paused && taskFile.IsValid();
}

void TasksPalette::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kList:
        ListClicked(&event);
        break;
    case kScrollBar:
        ScrollList(event);
        break;
    case kRecordButton:
        Record();
        break;
    case kStopButton:
        Stop();
        break;
    case kPauseButton:
        Pause();
        break;
    case kPlayButton:
        Play();
        break;
    case kCloseButton:
        CloseTaskFile();
        break;
    case kOpenButton:
        OpenTaskFile();
        break;
    case kDeleteButton:
        DeleteStep();
        break;
    case kEditButton:
        EditStep();
        break;
    case kStartMarkerButton:
        SetStartMarker();
        break;
    case kEndMarkerButton:
        SetEndMarker();
        break;
    default:
        break;
    }
}

void TasksPalette::ScrollList(OSIEvent& event) {
    OSIControl* bar = GetControl(kScrollBar);
    if (!bar) return;
    int32_t value = 0;
    bar->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    // Old minus new: going from offset 24 to 60 gives -36, the distance the rows move up. The new
    // offset must be stored before Draw, which places the rows by it.
    const int32_t delta = listScrollOffset - value;
    listScrollOffset = value;
    ScrollRect(ListRect(), 0, delta);
    // The uncovered strip is painted now, outside the dispatch's drawing bracket.
    EndDraw();
    BeginPaint();
    Draw(event);
    EndPaint();
    BeginDraw();
}

void TasksPalette::Draw(OSIEvent&) {
    const OSIRect list = ListRect();
    const OSIPoint size = GetSize();
    OSIColor grey;
    grey.SetNamed(2);
    SetForeColor(grey);
    // Only the areas below and to the right of the list are filled here; DrawStepList fills the
    // list. This comes first because it would otherwise paint over the controls and lamps there.
    PaintRect(Rect(0, list.bottom, list.right, size.v));
    PaintRect(Rect(list.right, 0, size.h, size.v));
    DrawControls();
    DrawStepList();
    DrawLamps();
}

void TasksPalette::DrawLamps() {
    struct Lamp {
        int32_t id;
        bool lit;
        OSIColor colour;
    };
    OSIColor off;
    off.SetNamed(2);
    const Lamp lamps[] = {
        {kRecordingLamp, recording, Rgb(255, 0, 0)},
        {kPlayingLamp, playing, Rgb(0, 255, 0)},
        {kPausedLamp, paused, Rgb(255, 0, 0)},
    };
    for (const Lamp& lamp : lamps) {
        // A lamp with no control in the window is skipped. An unlit one is painted in the
        // background colour, which wipes out its lit colour.
        if (!GetControl(lamp.id)) continue;
        SetForeColor(lamp.lit ? lamp.colour : off);
        PaintRect(ItemRect(lamp.id));
    }
}

void TasksPalette::GetToolTip(OSIEvent& event, OSIString& text) {
    // Cleared first, so a point over no control, or over one without a tip, gives empty text.
    text.Clear();
    const OSIControl* c = FindControlAt(event.where);
    const int32_t item = c ? HelpItem(c->GetId()) : -1;
    if (item >= 0 && helpStrings && item < helpStrings->Count()) text = helpStrings->GetItem(item);
}
