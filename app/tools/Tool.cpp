/*
 * Supplies the default behaviour and the set-up that tools share. Constructing a tool puts it into
 * the global list at once, before it has an id, a picture or a name; Init fills those in later and
 * the destructor takes the tool out again. The replay defaults move the stream past a step's bytes
 * without using them.
 */
#include "app/tools/Tool.h"

#include "app/tools/ToolRegistry.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"
#include "scene/object/Object.h"

namespace {
constexpr int16_t kButtonAdvance = 56;
// The base skip of a recorded step: the stream ends up right behind it.
OSIErr SkipStep(OSIFile* stream, int32_t size) {
    // A negative size would rewind the stream and replay what came before again.
    if (size < 0) return kOSIErrOpen;
    return stream->Seek(1, size);
}
} // namespace

Tool::Tool() {
    buttonAdvance.Set(0, kButtonAdvance);
    // A tool starts as its own owner; DrawIcon adds the alternatives mark only once the owner is
    // another tool.
    owner = this;
    ToolListLinkNew(this);
}

Tool::~Tool() {
    ToolListUnlink(this);
}

OSIErr Tool::WriteState(OSIFile*, int32_t*) {
    return kOSINoErr;
}

// Unlike the replay defaults, this leaves the stream where it stands and does not skip the size
// bytes.
OSIErr Tool::ReadState(OSIFile*, int32_t) {
    return kOSINoErr;
}

OSIErr Tool::ReplayStep(OSIFile* stream, int32_t size, ToolContext*) {
    return SkipStep(stream, size);
}

OSIErr Tool::ReplayContinue(OSIFile* stream, int32_t size, ToolContext*) {
    return SkipStep(stream, size);
}

OSIErr Tool::ReplayEnd(OSIFile* stream, int32_t size, ToolContext*) {
    return SkipStep(stream, size);
}

OSIErr Tool::DescribeStep(OSIFile* stream, int32_t size, OSIString& text) {
    if (OSIErr err = SkipStep(stream, size)) return err;
    text = name;
    return kOSINoErr;
}

OSIString& Tool::GetName(OSIString& text) {
    return CopyName(text);
}

OSIString& Tool::CopyName(OSIString& text) const {
    text = name;
    return text;
}

OSIErr Tool::Init(OSIType toolId, int32_t pictureId, int32_t listId, int32_t index) {
    id = toolId;
    if (pictureId != 0) {
        picture.reset(OSILoadPicture(int16_t(pictureId)));
        if (!picture) return kOSIErrMemory;
    }
    // List id 0 leaves the name as it was, just as picture id 0 leaves the picture.
    if (listId != 0) name.GetIndString(int16_t(listId), int16_t(index));
    return kOSINoErr;
}

void Tool::InitOrThrow(OSIType toolId, int32_t pictureId, int32_t listId, int32_t index) {
    // Thrown from a derived constructor, this still runs ~Tool for the finished base, which
    // unlinks the tool.
    if (Init(toolId, pictureId, listId, index) != kOSINoErr) throw 0;
}

int32_t Tool::AcceptsKeyedMesh(Object* object) {
    if (!object) return 0;
    // Without a project the keyframe is looked up at time 0.
    const Project* project = Project::Instance();
    if (!object->FindKeyFrameAt(project ? project->GetTime() : 0.0f)) return 0;
    return object->GetType() == "MESH"_4cc ? 1 : 0;
}
