/*
 * Keeps one turn for the whole stroke and applies it to the saved positions. In free mode each
 * drag event adds to the turn, while a typed angle sets it anew; MouseUp then records the frame
 * and the finished turn. Replay loads both and raises a flag, so that MouseDown does not reset the
 * turn and MouseDrag does not update it, and the same vertex loop does the work.
 */
#include "tools/fx/FXRotate.h"

#include <cmath>

#include "app/tools/TaskRecording.h"
#include "platform/app/OSIMain.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Undo.h"
#include "tools/fx/FXParam.h"

OSIErr FXRotateStep::ReadPayload(OSIFile& f) {
    // The frame comes first, then the turn, as MouseUp records them: twice 16 values of 4 bytes,
    // 128 in all.
    if (OSIErr err = f.ReadLongs(matrix.m, 16)) return err;
    return f.ReadLongs(rotation.m, 16);
}

bool FXRotateStep::IsUsable() const {
    return FXFrameUsable(matrix, {}) && FXRotate::IsRotation(rotation);
}

FXRotate::FXRotate() {
    InitOrThrow("fxRO"_4cc, 0, 203, 23);
    rotation.SetIdentity();
}

bool FXRotate::IsRotation(const OSIMatrix& turn) {
    if (!FXFrameUsable(turn, {})) return false;
    for (int32_t row = 0; row < 3; ++row) {
        // Rows are four values apart and the fourth is left out of the length. A scaled row would
        // resize the mesh: 1.0005 passes, 1.002 does not.
        const float* r = turn.m + 4 * row;
        const double length =
            std::sqrt(double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2]);
        if (!(std::fabs(length - 1.0) <= 0.001)) return false;
    }
    return true;
}

int32_t FXRotate::OpenOptions() {
    if (!OSICreate<FXRotateOptions>(this)) OSIBeep();
    return 0;
}

int32_t FXRotate::MouseDown(ToolContext* c) {
    const OSIBox3 box = fxleaf::BackUpAndBound(c);
    boundsMin = box.min;
    boundsMax = box.max;
    // In a replay the turn already holds the step's value, and a reset would lose it.
    if (!replaying) rotation.SetIdentity();
    return 0;
}

int32_t FXRotate::MouseDrag(ToolContext* c) {
    if (!replaying) {
        if (mode == 0) {
            float dx = c->currentUnit.x - c->previousUnit.x;
            float dy = c->currentUnit.y - c->previousUnit.y;
            if (lock == kVerticalOnly) dx = 0.0f;
            if (lock == kHorizontalOnly) dy = 0.0f;
            // Also reached when the lock has cleared the only movement there was.
            if (dx == 0.0f && dy == 0.0f) return 0;
            // The turn accumulates, so one bad movement would spoil it until the next press.
            if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
            rotation.RotateTrackball(400.0f * dx, -400.0f * dy, 10.0f);
            // Rounding builds up over many small turns; unit rows keep the shape's size and let
            // the recorded turn pass IsRotation at replay.
            rotation.NormalizeRows();
        } else if (numericAxis == 0) {
            // Degrees to radians: 90 gives about 1.5708. The turn is replaced, not added to, so
            // further drag events change nothing.
            rotation.SetRotation(float(angleX * 3.14159f * (1.0f / 180.0f)), 1.0f, 0.0f, 0.0f);
        } else {
            rotation.SetRotation(float(angleY * 3.14159f * (1.0f / 180.0f)), 0.0f, 1.0f, 0.0f);
        }
    }
    // A turn gone bad (a typed angle not finite) moves nothing.
    if (!c->object || !FXFrameUsable(rotation, {})) return 0;
    const OSIVector3 m = fxleaf::Middle(boundsMin, boundsMax);
    OSIMatrix centred = c->viewRotation;
    // The box was measured in the frame, so its middle is taken off in frame coordinates; the turn
    // then goes about that point, and the inverse also undoes the shift.
    centred.Translate(-m.x, -m.y, -m.z);
    OSIMatrix back;
    if (!FXFrameInverse(centred, &back)) return 0;
    for (MeshVertex* v = c->object->vertices; v; v = v->next) {
        // Reading the current position instead would apply the accumulated turn again at each
        // event.
        const OSIVector3 q = MatrixTransformPoint(centred, v->backupPosition);
        v->position = MatrixTransformPoint(back, MatrixTransformPoint(rotation, q));
    }
    return fxleaf::Renormal(c->object);
}

int32_t FXRotate::MouseUp(ToolContext* c) {
    (void)StoreVertexPositionsInKeyFrame(c->object); // it beeps itself without a key
    RecordLong(int32_t(id));
    RecordLong(kPayloadSize);
    RecordValues(c->viewRotation.m, 16);
    RecordValues(rotation.m, 16);
    return kToolRedrawOthers | kToolRedrawFull;
}

OSIErr FXRotate::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    FXRotateStep step;
    if (OSIErr err = ReadPlayedStep(stream, size, step, true)) return err;
    c->viewRotation = step.matrix;
    rotation = step.rotation;
    replaying = true;
    FXRunStroke(*this, c);
    // Lowered again, or the next drag by hand would leave the turn as the step set it.
    replaying = false;
    return kOSINoErr;
}

OSIErr FXRotate::DescribeStep(OSIFile* stream, int32_t, OSIString& text) {
    if (OSIErr err = stream->Seek(1, 64)) return err;
    OSIMatrix turn;
    // Only the name is shown; reading the turn makes a step cut short answer an error.
    if (OSIErr err = stream->ReadLongs(turn.m, 16)) return err;
    CopyName(text);
    return kOSINoErr;
}

FXRotateOptions::FXRotateOptions(FXRotate* owner)
    : FXSettingsWindow(kTemplate,
                       {{kModeItem, FXField::kMenu, 2},
                        {kLockItem, FXField::kMenu, 3, FXRotate::kNoLock},
                        {kAxisItem, FXField::kMenu, 2},
                        {kAngleXItem, FXField::kFloat},
                        {kAngleYItem, FXField::kFloat}},
                       nullptr, 0),
      tool(owner) {
    if (!tool) throw 0;
    // The indices follow the order of the field table above; ApplyToTool uses the same ones, so
    // all three must change together.
    SetInt(0, tool->mode);
    SetInt(1, tool->lock);
    SetInt(2, tool->numericAxis);
    SetFloat(3, tool->angleX);
    SetFloat(4, tool->angleY);
    ShowWords();
}

void FXRotateOptions::ApplyToTool() {
    // Has to come first, so that the values taken below are those now in the controls.
    ReadControls();
    tool->mode = Int(0);
    tool->lock = Int(1);
    tool->numericAxis = Int(2);
    tool->angleX = Float(3);
    tool->angleY = Float(4);
}
