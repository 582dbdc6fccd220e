#include "tools/sculpt/PaintBucketOptions.h"

#include <algorithm>

#include "app/desk/ErrorReport.h"
#include "app/infowin/InfoControls.h"
#include "app/tools/TaskPaletteServices.h"
#include "app/tools/TaskStepRewrite.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/types/OSICreate.h"
#include "tools/sculpt/PaintBucket.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr OSIType kId = "paFI"_4cc;

// Truncated, save that a value a rounding step short of a whole byte is that byte: a byte
// read from the step comes back as itself.
uint32_t Channel(float c) {
    const double v = std::clamp(double(c) * 255.0 + 1e-4, -1.0, 256.0);
    return uint32_t(std::clamp(int32_t(v), 0, 255));
}
} // namespace

PaintBucketOptions* PaintBucketOptions::Create(const OSIFile* taskFile, int32_t stepOffset) {
    return OSICreate<PaintBucketOptions>(taskFile, stepOffset);
}

PaintBucketOptions::PaintBucketOptions(const OSIFile* file, int32_t offset)
    : OSIWindow(kTemplate, kCloseBox), stepOffset(offset) {
    if (!file) throw 0;
    taskFile = *file;
    OSIType id = 0;
    int32_t size = 0;
    uint32_t c = 0;
    OSIErr err = ReadTaskStep(taskFile, stepOffset, &id, &size, [&](OSIFile& f) {
        return size == PaintBucket::kPayloadSize ? f.ReadLong(&c) : kOSINoErr;
    });
    // Only a bucket step of its own size is this editor's to show and change.
    if (!err && (id != kId || size != PaintBucket::kPayloadSize)) err = kOSIErrOpen;
    if (err) {
        ReportError(err);
        throw 0;
    }
    color = {float(double((c >> 16) & 0xFF) * (1.0 / 255.0)),
             float(double((c >> 8) & 0xFF) * (1.0 / 255.0)),
             float(double(c & 0xFF) * (1.0 / 255.0))};
    BeginDraw();
    ShowValues();
    EndDraw();
    Show(true);
}

PaintBucketOptions::~PaintBucketOptions() {
    if (TaskPaletteServices* tasks = GetTaskPaletteServices()) tasks->Refresh();
}

uint32_t PaintBucketOptions::Packed() const {
    return Channel(color.r) << 16 | Channel(color.g) << 8 | Channel(color.b);
}

OSIErr PaintBucketOptions::WriteStep() {
    const uint32_t packed = Packed();
    return RewriteTaskStep(taskFile, stepOffset, kId, PaintBucket::kPayloadSize,
                           [&](OSIFile& source, OSIFile& target) -> OSIErr {
        uint32_t old = 0; // what the edit replaces
        if (OSIErr err = source.ReadLong(&old)) return err;
        if (OSIErr err = target.WriteLong(int32_t(kId))) return err;
        if (OSIErr err = target.WriteLong(PaintBucket::kPayloadSize)) return err;
        return target.WriteLong(int32_t(packed));
    });
}

void PaintBucketOptions::ShowValues() {
    InfoSetFloat(this, kRedItem, color.r * 100.0f);
    InfoSetFloat(this, kGreenItem, color.g * 100.0f);
    InfoSetFloat(this, kBlueItem, color.b * 100.0f);
}

void PaintBucketOptions::PaintSwatch() {
    OSIControl* swatch = GetControl(kSwatchItem);
    if (!swatch) return;
    OSIColor fore;
    fore.InitPacked(Packed());
    SetForeColor(fore);
    PaintRect(swatch->Rect());
}

void PaintBucketOptions::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    PaintSwatch();
}

void PaintBucketOptions::ControlChanged(OSIEvent& event) {
    if (StepEditorButton(*this, event.message, [this] { return WriteStep(); })) return;
    switch (event.message) {
    // Only the channel typed into is read back: the fields show fewer decimals than a byte's
    // percentage has, so reading the other two would change them.
    case kRedItem:
        color.r = float(double(InfoFloat(this, kRedItem)) * 0.01);
        PaintSwatch();
        break;
    case kGreenItem:
        color.g = float(double(InfoFloat(this, kGreenItem)) * 0.01);
        PaintSwatch();
        break;
    case kBlueItem:
        color.b = float(double(InfoFloat(this, kBlueItem)) * 0.01);
        PaintSwatch();
        break;
    case kPickItem:
        (void)color.PickWithSystemDialog();
        ShowValues();
        PaintSwatch();
        break;
    default:
        break;
    }
}
