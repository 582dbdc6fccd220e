// The turntable's two speed dialogs: the vertical speed (magnitude and direction) and the
// three all-axes speeds of one model view's parameter record. They write the record's speeds
// as the controls change; the next spin step uses them. A dialog lets go of its record when it
// closes, and closes when its record is deleted first.
#pragma once
#include "platform/windows/OSIWindow.h"

class ModelWindowParams;

class TurntableDialog : public OSIWindow {
public:
    // Every open dialog bound to the record lets go of it and closes.
    static void ForgetRecord(const ModelWindowParams* record);
    // The open dialogs, newest first.
    static TurntableDialog* First();
    TurntableDialog* NextDialog() const { return nextDialog_; }
    ModelWindowParams* Record() const { return record_; }

    // The close box: lets go of the record, then the deferred deletion.
    void CloseRequest(OSIEvent& event) override;

protected:
    TurntableDialog(uint16_t templateId, ModelWindowParams* record);
    ~TurntableDialog() override;
    // Lets go of the record and posts the window's deletion.
    void Close();

    ModelWindowParams* record_;

private:
    TurntableDialog* nextDialog_ = nullptr;
};

// WIND 2100: item 2 the speed's magnitude, item 3 its direction (1 positive), item 0 closes.
class PottersWheelVertical : public TurntableDialog {
public:
    // Null when the window cannot be made.
    static PottersWheelVertical* Create(ModelWindowParams* record);
    explicit PottersWheelVertical(ModelWindowParams* record);
    void ControlChanged(OSIEvent& event) override;
};

// WIND 2101: items 1, 2 and 3 the speeds about x, y and z, item 0 closes.
class PottersWheelAllAxes : public TurntableDialog {
public:
    static PottersWheelAllAxes* Create(ModelWindowParams* record);
    explicit PottersWheelAllAxes(ModelWindowParams* record);
    void ControlChanged(OSIEvent& event) override;
};
