/*
 * Moves settings between 32-bit words, the window's controls and a recorded step. The words are
 * filled first, ShowWords converts each for its control, and ReadControls converts them back. A
 * field's position in fields_ is also its word index, so the fields must stand in the step's word
 * order. WriteStep runs ReadControls itself before it replaces the words in the file.
 */
#include "tools/fx/FXSettingsWindow.h"

#include "app/infowin/InfoControls.h"
#include "tools/fx/FXParam.h"
#include "tools/fx/FXStepEdit.h"
#include "ui/controls/OSIControl.h"

namespace {
// With three choices, a stored 7 or -1 is out of range and shows item 2 when other is -1, or item
// 0 when other is 0.
int32_t MenuShown(const FXField& f, int32_t v) {
    return v >= 0 && v < f.choices ? v : f.other < 0 ? f.choices - 1 : f.other;
}
} // namespace

FXSettingsWindow::FXSettingsWindow(uint16_t templateId, std::vector<FXField> fields,
                                   const OSIFile* file, int32_t offset)
    : FXOptionsWindow(templateId, file, file ? offset : 0), fields_(std::move(fields)) {}

void FXSettingsWindow::HideAmount() {
    OSIPoint away;
    away.Set(-200, -200);
    for (int32_t id : kAwayItems)
        if (OSIControl* control = GetControl(id)) control->MoveTo(&away);
}

void FXSettingsWindow::ShowWords() {
    BeginDraw();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FXField& f = fields_[i];
        const int32_t w = int32_t(i);
        switch (f.kind) {
        case FXField::kInt:
            InfoSetInt(this, f.item, Int(w));
            break;
        case FXField::kMenu:
            InfoSetInt(this, f.item, MenuShown(f, Int(w)));
            break;
        case FXField::kFloat:
            InfoSetFloat(this, f.item, Float(w));
            break;
        case FXField::kCentred:
            InfoSetFloat(this, f.item, FXParam::Percent(Float(w)));
            break;
        case FXField::kPlain:
            InfoSetFloat(this, f.item, Float(w) * 100.0f);
            break;
        }
    }
    EndDraw();
    Show(true);
}

void FXSettingsWindow::ReadControls() {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FXField& f = fields_[i];
        const int32_t w = int32_t(i);
        switch (f.kind) {
        case FXField::kInt:
            SetInt(w, InfoInt(this, f.item));
            break;
        case FXField::kMenu: {
            const int32_t shown = InfoInt(this, f.item);
            // Comparing with the item displayed, not with the word, keeps an out-of-range value: a
            // 7 shown as item 2 stays 7 while the control still reads 2.
            if (shown != MenuShown(f, Int(w))) SetInt(w, shown);
            break;
        }
        case FXField::kFloat:
            SetFloat(w, InfoFloat(this, f.item));
            break;
        case FXField::kCentred:
            SetFloat(w, FXParamEdit::Stored(InfoFloat(this, f.item)));
            break;
        case FXField::kPlain:
            SetFloat(w, InfoFloat(this, f.item) * 0.01f);
            break;
        }
    }
}

OSIErr FXSettingsWindow::WriteStep() {
    ReadControls();
    return RewriteStep([&](OSIFile& source, OSIFile& target) -> OSIErr {
        OSIMatrix matrix; // kept as it is in the file
        if (OSIErr err = source.ReadLongs(matrix.m, 16)) return err;
        // The old words are read only to carry the source past them. stepWords_ is zero until
        // ReadWords sets it, so that call has to precede a write.
        for (int32_t i = 0; i < stepWords_; ++i) {
            uint32_t old = 0; // replaced
            if (OSIErr err = source.ReadLong(&old)) return err;
        }
        if (OSIErr err = target.WriteLongs(matrix.m, 16)) return err;
        // Int passes the raw bits, so float words go out without a numeric conversion.
        for (int32_t i = 0; i < stepWords_; ++i)
            if (OSIErr err = target.WriteLong(Int(i))) return err;
        return kOSINoErr;
    });
}
