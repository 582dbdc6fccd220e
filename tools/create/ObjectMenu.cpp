/*
 * Fills the object menu's list and carries out its entries. A command links itself in when
 * constructed, MenuText decides from the object's type, flags and key frames whether it shows, and
 * Execute does the work and has the views redrawn where it changes the scene itself. The Execute
 * functions use the object without a null check, so they are meant for an object whose MenuText
 * was not empty. Edits to key frames and whole objects are recorded as an undo and redo pair, and
 * a nonzero answer from CTRecordStep means the edit must not stand.
 */
#include "tools/create/ObjectMenu.h"

#include <new>

#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"
#include "scene/object/ObjectKF.h"
#include "tools/create/CT.h"
#include "tools/create/CTReplace.h"

OM* OM::sHead = nullptr;

// Walks the links rather than the commands, so an empty list needs no case of its own: link then
// still points at sHead.
OM::OM() {
    OM** link = &sHead;
    while (*link)
        link = &(*link)->next_;
    *link = this;
}

OM::~OM() {
    for (OM** link = &sHead; *link; link = &(*link)->next_)
        if (*link == this) {
            *link = next_;
            // Must leave here: the loop's own step would otherwise go on from the link just
            // changed.
            break;
        }
}

// The results of new are not kept because each constructor has already put its command in the
// list. The order of these lines is the order of the menu.
int16_t OM::CreateAllCommands() {
    try {
        new OMType;
        new OMSeparator;
        new OMProperties;
        new OMShowHide;
        new OMGhost;
        new OMSeparator;
        new OMAddKeyFrame;
        new OMDeleteKeyFrame;
        new OMSeparator;
        new OMDuplicate;
        new OMSeparator;
        new OMDelete;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// The destructor unlinks the head, which moves sHead on and ends the loop.
void OM::DeleteAllCommands() {
    while (sHead)
        delete sHead;
}

namespace {

void InvalidateViews() {
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

// The same five types that OMTypeName calls "Camera"; a further camera type has to be added in
// both places.
bool IsCamera(OSIType t) {
    return t == "CAM "_4cc || t == "CAMF"_4cc || t == "CAMR"_4cc || t == "CAMT"_4cc ||
           t == "CAMI"_4cc;
}

} // namespace

const char* OMTypeName(uint32_t type) {
    switch (type) {
    case "WRLD"_4cc:
        return "World";
    case "CAM "_4cc:
    case "CAMF"_4cc:
    case "CAMI"_4cc:
    case "CAMR"_4cc:
    case "CAMT"_4cc:
        return "Camera";
    case "LIGP"_4cc:
        return "Parallel light";
    case "LIGR"_4cc:
        return "Radial light";
    case "LIGS"_4cc:
        return "Spot light";
    case "VSMO"_4cc:
        return "Smoke";
    case "MESH"_4cc:
        return "Mesh";
    case "BSPH"_4cc:
        return "BioSphere";
    case "WAX "_4cc:
        return "Wax";
    case "TIN "_4cc:
        return "Tin";
    default:
        return "<Unknown type>";
    }
}

OSIString OMType::MenuText(Object* object) {
    if (!object) return OSIString();
    // ^0 and ^1 are the places for the type name and the object's name: a mesh named Box reads
    // "0Mesh: Box#".
    OSIString text("0^0: ^1#");
    text.ReplaceParam(0, OSIString(OMTypeName(object->GetType())));
    text.ReplaceParam(1, object->name);
    return text;
}

void OMType::Execute(Object* object) {
    // Either of the two low flag bits is enough to make the entry deselect.
    if (object->flags & 3)
        object->Deselect(nullptr);
    else
        object->Select(nullptr);
    InvalidateViews();
}

OSIString OMProperties::MenuText(Object* object) {
    if (!object || !object->FindKeyFrameAt(CT::CurrentTime())) return OSIString();
    return OSIString("0Properties...#");
}

void OMProperties::Execute(Object* object) {
    object->OpenInfoWindow();
}

OSIString OMShowHide::MenuText(Object* object) {
    if (!object || object->GetType() == "WRLD"_4cc) return OSIString();
    return OSIString((object->flags & kObjectInCameraViews) ? "0Hide#" : "0Show#");
}

void OMShowHide::Execute(Object* object) {
    // Flipping the bit also flips the label MenuText gives next time. Neither this toggle nor the
    // ghost one records an undo step.
    object->flags ^= kObjectInCameraViews;
    InvalidateViews();
}

OSIString OMGhost::MenuText(Object* object) {
    if (!object) return OSIString();
    const OSIType t = object->GetType();
    if (t == "WRLD"_4cc || IsCamera(t)) return OSIString();
    // The ghost entry works on kObjectHidden, whereas Hide and Show work on kObjectInCameraViews.
    return OSIString((object->flags & kObjectHidden) ? "0Unghost#" : "0Ghost#");
}

void OMGhost::Execute(Object* object) {
    object->flags ^= kObjectHidden;
    InvalidateViews();
}

OSIString OMAddKeyFrame::MenuText(Object* object) {
    if (!object || object->FindKeyFrameAt(CT::CurrentTime())) return OSIString();
    return OSIString("0Add KeyFrame#");
}

// Makes the key first and records it afterwards, since the step needs the pointer to the new key.
// If recording fails, the key is taken out again and the object set to the same time once more.
void OMAddKeyFrame::Execute(Object* object) {
    const float t = CT::CurrentTime();
    ObjectKF* key = nullptr;
    if (OSIErr err = object->NewKeyFrame(&key)) {
        ReportError(err);
        return;
    }
    key->time = t;
    (void)object->SetKeyFrameAt(t, kKeyPartsAll);
    (void)object->SetTime(t, kKeyPartsAll);
    if (CTRecordStep({{kUndoDirection, object, kUndoDeleteKey, key},
                      {kRedoDirection, object, kUndoNewKey, key}})) {
        object->DeleteKeyFrame(key); // not kept
        (void)object->SetTime(t, kKeyPartsAll);
    }
    InvalidateViews();
}

OSIString OMDeleteKeyFrame::MenuText(Object* object) {
    // The count check keeps an object's last key frame from being deleted through the menu.
    if (!object || object->CountKeyFrames() < 2 || !object->FindKeyFrameAt(CT::CurrentTime()))
        return OSIString();
    return OSIString("0Delete KeyFrame#");
}

void OMDeleteKeyFrame::Execute(Object* object) {
    const float t = CT::CurrentTime();
    ObjectKF* key = object->FindKeyFrameAt(t);
    // Recorded before the deletion, so a failure can return with nothing to put back. A null key
    // ends the test before anything is recorded.
    if (!key || CTRecordStep({{kUndoDirection, object, kUndoNewKey, key},
                              {kRedoDirection, object, kUndoDeleteKey, key}}))
        return; // not kept: the key stays
    (void)object->DeleteKeyFrameAt(t);
    (void)object->SetTime(t, kKeyPartsAll);
    InvalidateViews();
}

OSIString OMDuplicate::MenuText(Object* object) {
    if (!object) return OSIString();
    switch (object->GetType()) {
    case "MESH"_4cc:
    case "BSPH"_4cc:
    case "WAX "_4cc:
    case "LIGP"_4cc:
    case "LIGR"_4cc:
    case "LIGS"_4cc:
    case "VSMO"_4cc:
        return OSIString("0Duplicate#");
    default:
        return OSIString();
    }
}

// The copy has to exist before it can be recorded, so a failed step deletes it again.
void OMDuplicate::Execute(Object* object) {
    Object* copy = DuplicateObject(object);
    if (!copy) return; // reported
    if (CTRecordStep({{kRedoDirection, copy, kUndoNew}, {kUndoDirection, copy, kUndoDelete}}))
        delete copy; // not kept
    InvalidateViews();
}

OSIString OMDelete::MenuText(Object* object) {
    if (!object || (object->flags & kObjectLocked)) return OSIString();
    return OSIString("0Delete#");
}

void OMDelete::Execute(Object* object) {
    // Recorded while the object is still in place; CTDeleteObject runs only once the step is kept.
    if (CTRecordStep({{kUndoDirection, object, kUndoNew}, {kRedoDirection, object, kUndoDelete}}))
        return; // not kept: the object stays
    CTDeleteObject(object);
    InvalidateViews();
}
