// The recorded brush stroke of the mesh brushes: writing its header, bCON and bEND steps while
// the task recorder records, and replaying them. A replay sets the recorded settings into the
// four palettes and puts the user's back at the stroke's end, and also on every way out of a
// damaged stroke, which then leaves the mesh as it was before the press. Each step is read
// whole or passed over by its size, so the task player stays in step with the file.
#include <cmath>

#include "app/tools/TaskRecording.h"
#include "geometry/mesh/MeshKF.h"
#include "palettes/brush/Brush.h"
#include "palettes/brush/BrushStroke.h"
#include "palettes/colour/ColorPalette.h"
#include "palettes/heightimage/ReliefworksImagePalette.h"
#include "palettes/morph/MorphTargetsPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/BasicMeshBrushEdit.h"
#include "tools/sculpt/BasicMeshBrushTool.h"
#include "tools/sculpt/BrushStepRecord.h"

namespace {

// The other palettes' settings a brush step carries: the paint colour, the morph-target
// selection and the height-image settings. A replay keeps the user's values first and puts
// them back at the step's end.
void RecordPaletteSettings(BrushStepHeader& h) {
    if (const ColorPalette* colours = ColorPalette::Get()) h.colour = colours->GetColor();
    if (const MorphTargetsPalette* morph = MorphTargetsPalette::Get())
        h.targetSelection = morph->selection;
    if (const ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) {
        h.channelMask = relief->channelMask;
        h.brightness = relief->brightness;
        h.contrast = relief->contrast;
    }
}

void ReplayPaletteSettings(const BrushStepHeader& h) {
    if (ColorPalette* colours = ColorPalette::Get()) {
        colours->SaveColor();
        colours->color = h.colour;
    }
    if (MorphTargetsPalette* morph = MorphTargetsPalette::Get()) {
        morph->SaveSelection();
        morph->selection = h.targetSelection;
    }
    if (ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) {
        relief->SaveSettings();
        relief->channelMask = h.channelMask;
        relief->brightness = h.brightness;
        relief->contrast = h.contrast;
        relief->RebuildHeightImage();
    }
}

void RestorePaletteSettings() {
    if (ColorPalette* colours = ColorPalette::Get()) colours->RestoreColor();
    if (MorphTargetsPalette* morph = MorphTargetsPalette::Get()) morph->RestoreSelection();
    if (ReliefworksImagePalette* relief = ReliefworksImagePalette::Get()) relief->RestoreSettings();
}

// The tool whose stroke is being replayed (the task player plays one file at a time); null
// when none is.
BasicMeshBrushTool* gReplaying = nullptr;
// True until the replayed stroke's first continuation: the header carries no brush size, so
// the press measured the first dab's spacing with the user's size; the stroke's own comes with
// its first event.
bool gFirstEvent = false;

bool Finite(const float* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

bool Finite(const OSIVector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Leaves the stream at the end of a payload of `size` bytes that began at `start`, and answers
// `status`.
OSIErr PassOver(OSIFile* f, int32_t start, int32_t size, OSIErr status) {
    if (size >= 0) (void)f->Seek(0, start + size); // past the end, the next read says so
    return status;
}

// What the stroke changed, put back from the keyframe now, which holds the state from before
// the press until the stroke is committed.
void PutBackFromKeyFrame(Object* mesh) {
    if (!mesh) return;
    const Project* project = Project::Instance();
    auto* key = dynamic_cast<MeshKF*>(mesh->FindKeyFrameAt(project ? project->GetTime() : 0.0f));
    if (!key) return;
    MeshKeyVertex* r = key->records;
    for (MeshVertex* v = mesh->vertices; v && r; v = v->next, r = r->next) {
        v->position = {r->x, r->y, r->z};
        // The mask byte is the vertex's own; no brush stroke changes it.
        v->colour = (v->colour & 0xFF000000u) | (r->colour & 0x00FFFFFFu);
        v->u = r->u;
        v->v = r->v;
    }
    mesh->ComputeFaceNormals();
    mesh->ComputeVertexNormals();
}

// The user's settings back and the replaying state ended.
void EndReplay() {
    if (BrushStroke* e = TheBrushStroke()) {
        e->RestoreSettings();
        e->SetReplaying(false);
    }
    RestorePaletteSettings();
    gReplaying = nullptr;
}

// A damaged stroke: no trace of it stays.
void AbortReplay(Object* mesh) {
    if (!gReplaying) return;
    EndReplay();
    PutBackFromKeyFrame(mesh);
}

bool HeaderUsable(const BrushStepHeader& h) {
    // Settings the engine cannot run are refused before anything is replaced: a symmetry out
    // of range would never end its dab sequence, and a value not finite would spread to every
    // vertex under the brush.
    return BrushStroke::ValidSymmetry(h.symmetry) && BrushStroke::ValidDepthMode(h.depthMode) &&
           BrushStroke::ValidSpacing(h.spacing) &&
           Finite(h.profile, BrushStepHeader::kProfileValues) && Finite(h.start) &&
           std::isfinite(h.brightness) && std::isfinite(h.contrast);
}

} // namespace

void BasicMeshBrushTool::RecordStrokeHeader(ToolContext* c) {
    if (strokeRecorded_) RecordStrokeDone(); // a stroke whose end never came
    BrushStroke* e = TheBrushStroke();
    if (!e || !e->brush) return;
    // The recorder takes the stroke whole or not at all, here at its press.
    OSIFile* f = BeginStrokeRecording();
    if (!f) return;
    strokeRecorded_ = true;
    BrushStepHeader h;
    h.tool = id;
    for (int i = 0; i < Brush::kPoints; ++i) {
        h.profile[2 * i] = e->brush->points[i][0];
        h.profile[2 * i + 1] = e->brush->points[i][1];
    }
    h.segments = e->brush->segments;
    h.depthMode = e->depthMode;
    h.symmetry = e->symmetry;
    h.spacing = e->spacing;
    h.lineStroke = e->lineStroke;
    RecordPaletteSettings(h);
    h.start = c->currentPlanePoint;
    RecordResult(h.Write(*f));
}

void BasicMeshBrushTool::RecordStrokeDone() {
    strokeRecorded_ = false;
    EndStrokeRecording();
}

void BasicMeshBrushTool::WriteRecord(OSIType tag, ToolContext* c) {
    OSIFile* f = strokeRecorded_ ? RecordingStream() : nullptr;
    BrushStroke* e = TheBrushStroke();
    if (!f || !e) return;
    BrushStepContinue r;
    r.tag = tag;
    for (int i = 0; i < 16; ++i)
        r.viewMatrix[i] = c->viewMatrix[i];
    r.tiltH = e->tiltActive ? e->tiltH : 0.0f;
    r.tiltV = e->tiltActive ? e->tiltV : 0.0f;
    r.effectiveStrength = e->effectiveStrength;
    r.brushSize = e->size;
    r.point = c->currentPlanePoint;
    RecordResult(r.Write(*f));
}

void BasicMeshBrushTool::RecordStrokeContinue(ToolContext* c) {
    WriteRecord(kContinueTag, c);
}

void BasicMeshBrushTool::RecordStrokeEnd(ToolContext* c) {
    if (!strokeRecorded_) return;
    WriteRecord(kEndTag, c);
    RecordStrokeDone();
}

OSIErr BasicMeshBrushTool::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    // The editor lives on its own until it is closed; a step it cannot open was reported.
    (void)BasicMeshBrushEdit::Create(taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayStep(OSIFile* f, int32_t size, ToolContext* c) {
    const int32_t start = f->Position();
    AbortReplay(c->object); // a stroke whose end never came
    BrushStroke* e = TheBrushStroke();
    if (size != kHeaderSize || !e || !e->brush) return PassOver(f, start, size, kOSIErrOpen);
    BrushStepHeader h;
    if (OSIErr err = h.ReadPayload(*f)) return PassOver(f, start, size, err);
    if (!HeaderUsable(h)) return kOSIErrOpen;
    e->SetReplaying(true);
    e->SaveSettings();
    ReplayPaletteSettings(h);
    for (int i = 0; i < Brush::kPoints; ++i) {
        e->brush->points[i][0] = h.profile[2 * i];
        e->brush->points[i][1] = h.profile[2 * i + 1];
    }
    e->brush->segments = h.segments;
    e->brush->BuildTable();
    e->depthMode = h.depthMode;
    e->symmetry = h.symmetry;
    e->spacing = h.spacing;
    e->lineStroke = h.lineStroke ? 1 : 0;
    c->currentPlanePoint = c->previousPlanePoint = c->startPlanePoint = h.start;
    c->hasTimes = 0;
    gReplaying = this;
    gFirstEvent = true;
    (void)MouseDown(c);
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReadContinue(OSIFile* f, int32_t size, ToolContext* c, bool release) {
    const int32_t start = f->Position();
    BrushStroke* e = TheBrushStroke();
    if (size != kContinueSize || !e || gReplaying != this)
        return PassOver(f, start, size, kOSIErrOpen);
    BrushStepContinue r;
    if (OSIErr err = r.ReadPayload(*f)) return PassOver(f, start, size, err);
    if (!Finite(r.viewMatrix, 16) || !std::isfinite(r.tiltH) || !std::isfinite(r.tiltV) ||
        !std::isfinite(r.effectiveStrength) || !Finite(r.point) ||
        !BrushStroke::ValidSize(r.brushSize))
        return kOSIErrOpen;
    if (gFirstEvent) e->pathRemainder = (1.0f - e->spacing) * 2.0f * r.brushSize;
    gFirstEvent = false;
    // An event whose dabs would not end soon is a damaged one.
    if (!(e->DabsAhead(r.point, r.brushSize, release) < double(kMaxReplayedDabs)))
        return kOSIErrOpen;
    for (int i = 0; i < 16; ++i)
        c->viewMatrix.m[i] = r.viewMatrix[i];
    e->tiltH = r.tiltH;
    e->tiltV = r.tiltV;
    e->effectiveStrength = r.effectiveStrength;
    e->size = r.brushSize;
    c->currentPlanePoint = r.point;
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayContinue(OSIFile* f, int32_t size, ToolContext* c) {
    if (OSIErr err = ReadContinue(f, size, c, false)) {
        AbortReplay(c->object);
        return err;
    }
    (void)MouseDrag(c);
    c->previousPlanePoint = c->currentPlanePoint;
    return kOSINoErr;
}

OSIErr BasicMeshBrushTool::ReplayEnd(OSIFile* f, int32_t size, ToolContext* c) {
    if (OSIErr err = ReadContinue(f, size, c, true)) {
        AbortReplay(c->object);
        return err;
    }
    (void)MouseUp(c);
    c->previousPlanePoint = c->currentPlanePoint;
    EndReplay();
    return kOSINoErr;
}
