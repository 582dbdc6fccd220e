// The paint bucket's fill, commit and recorded step.
#include "tools/sculpt/PaintBucket.h"

#include "app/tools/TaskRecording.h"
#include "app/tools/TaskStepRewrite.h"
#include "geometry/mesh/MeshKF.h"
#include "palettes/colour/ColorPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"
#include "tools/sculpt/PaintBrushes.h"
#include "tools/sculpt/PaintBucketOptions.h"

namespace {
// This word opens the recorded step. PaintBucketOptions.cpp holds its own constant of the same
// value and refuses a step with another id, so the two must change together.
constexpr OSIType kId = "paFI"_4cc;
constexpr uint32_t kObjectColourMask = 0x80000;
constexpr uint32_t kKeyColourMask = 0x40;
constexpr int32_t kRedraw = kToolRedrawFull | kToolRedrawOthers;

ObjectKF* KeyNow(Object* object) {
    const Project* project = Project::Instance();
    return object->FindKeyFrameAt(project ? project->GetTime() : 0.0f);
}
} // namespace

PaintBucket::PaintBucket() {
    InitOrThrow(kId, 3604, 206, 4);
}

int32_t PaintBucket::AcceptsObject(Object* object) {
    if (!object || !KeyNow(object)) return 0;
    const OSIType type = object->GetType();
    return type == "MESH"_4cc || type == "BSPH"_4cc || type == "WAX "_4cc ? 1 : 0;
}

uint32_t PaintBucket::FillColour(uint32_t colour, uint32_t paint) {
    const float k = float(double(colour >> 24) * (1.0 / 255.0));
    // The mask byte becomes a weight of 0..256, not 0..255, so that a full mask reaches 256: 0xFF
    // gives 256, 0x80 gives 128 (128.5 truncated) and 0 gives 0.
    const uint32_t t = uint32_t(int32_t(256.0f * k));
    return PaintBlend(colour, paint, t);
}

int32_t PaintBucket::MouseDown(ToolContext*) {
    filled = 0;
    return 0;
}

int32_t PaintBucket::MouseDrag(ToolContext* c) {
    // Later drag events of the same click stop here; otherwise they would blend again and
    // overwrite colourBefore with colours already filled.
    if (filled || !c->object) return 0;
    const ColorPalette* palette = ColorPalette::Get();
    const uint32_t paint = palette ? palette->GetColor() : 0u;
    colourBefore.clear();
    for (MeshVertex* v = c->object->vertices; v; v = v->next) {
        colourBefore.push_back(v->colour);
        v->colour = FillColour(v->colour, paint);
    }
    filled = 1;
    return kRedraw;
}

int32_t PaintBucket::MouseUp(ToolContext* c) {
    Object* object = c->object;
    if (!object) return 0;
    const ColorPalette* palette = ColorPalette::Get();
    const uint32_t paint = palette ? palette->GetColor() : 0u;
    ObjectKF* key = KeyNow(object);
    // A step the journal cannot keep (it says why) puts the colours back.
    UndoStep step;
    const uint32_t colourBeforeFill = object->colour;
    // Both changes below keep one order: undo side recorded while the old value stands, Changing,
    // the write, then the redo side. An earlier write would put the new colour into the undo side.
    OSIErr err = step.Begin();
    if (!err) err = step.Record(kUndoDirection, object, kUndoChange, nullptr, kObjectColourMask);
    if (!err) err = step.Changing();
    if (!err) {
        // Only the low 24 bits come from the paint: 0x80123456 painted with 0x00FF8000 becomes
        // 0x80FF8000.
        object->colour = (paint & 0x00FFFFFFu) | (object->colour & 0xFF000000u);
        err = step.Record(kRedoDirection, object, kUndoChange, nullptr, kObjectColourMask);
    }
    auto* meshKey = dynamic_cast<MeshKF*>(key);
    if (!err && object->GetType() == "MESH"_4cc && meshKey) {
        // MouseDrag changed only the object's vertices, so the key's records are still untouched
        // here. The loop below copies the fill into them and ends with the shorter list.
        err = step.Record(kUndoDirection, object, kUndoChangeKey, meshKey, kKeyColourMask);
        if (!err) err = step.Changing();
        if (!err) {
            MeshKeyVertex* r = meshKey->records;
            for (MeshVertex* v = object->vertices; v && r; v = v->next, r = r->next)
                r->colour = v->colour;
            err = step.Record(kRedoDirection, object, kUndoChangeKey, meshKey, kKeyColourMask);
        }
    }
    if (!err) err = step.End();
    if (err) {
        step.Cancel();
        object->colour = colourBeforeFill;
        size_t i = 0;
        // The same list order as in MouseDrag pairs each saved colour with its own vertex; without
        // a fill nothing is put back.
        for (MeshVertex* v = object->vertices; v && filled && i < colourBefore.size(); v = v->next)
            v->colour = colourBefore[i++];
    }
    colourBefore.clear();
    // Id, payload size and colour word, the same order in which PaintBucketOptions::WriteStep
    // rewrites them.
    RecordLong(int32_t(kId));
    RecordLong(kPayloadSize);
    RecordLong(int32_t(palette ? palette->GetColor() : 0u));
    return kRedraw;
}

OSIErr PaintBucket::ReplayStep(OSIFile* stream, int32_t size, ToolContext* c) {
    const int32_t start = stream->Position();
    uint32_t paint = 0;
    OSIErr err = size == kPayloadSize ? stream->ReadLong(&paint) : kOSIErrOpen;
    // Called after a wrong size or a failed read too, before the error is returned.
    SkipStepPayload(stream, start, size);
    if (err) return err;
    ColorPalette* palette = ColorPalette::Get();
    if (palette) {
        // MouseDrag and MouseUp take their paint from the palette, so the recorded colour stands
        // in it for the three calls below.
        palette->SaveColor();
        palette->color = paint;
    }
    (void)MouseDown(c);
    (void)MouseDrag(c);
    (void)MouseUp(c);
    if (palette) palette->RestoreColor();
    return kOSINoErr;
}

OSIErr PaintBucket::EditStep(OSIFile* taskFile, int32_t stepOffset) {
    // The window lives on its own; a step it cannot read was reported.
    (void)PaintBucketOptions::Create(taskFile, stepOffset);
    return kOSINoErr;
}

OSIErr PaintBucket::DescribeStep(OSIFile* stream, int32_t size, OSIString& text) {
    if (size < 0) return kOSIErrOpen;
    if (OSIErr err = stream->Seek(1, size)) return err;
    CopyName(text);
    return kOSINoErr;
}
