// The registered material-editing host and the material undo bracket.
#include "materials/options/ShaderEditHost.h"

#include <memory>
#include <vector>

#include "materials/shader/Shader.h"
#include "platform/events/OSIThread.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"

namespace {
ShaderEditHost* gHost = nullptr;

// A bracket between Begin and End: the object (with its id, so that a new object at the same
// address is not taken for it) and its material as it was.
struct OpenEdit {
    const Object* object;
    int32_t id;
    std::unique_ptr<Shader> before; // null when the object has no material
};
// Never destroyed: a bracket still open at exit must not tear down a material after the scene's
// lists are gone.
std::vector<OpenEdit>& gOpen = *new std::vector<OpenEdit>;

Shader* MaterialOf(Object* object) {
    Object* m = object->GetShader();
    return m && m->GetType() == "SHDR"_4cc ? static_cast<Shader*>(m) : nullptr;
}

// A copy of the object's material; null without one, or when memory runs out (reported: the
// step then holds the material as it is on both sides).
std::unique_ptr<Shader> CopyOfMaterial(Object* object) {
    Shader* live = MaterialOf(object);
    if (!live) return nullptr;
    std::unique_ptr<Shader> copy(Shader::Create());
    if (!copy || copy->CopyFrom(live) != kOSINoErr) {
        DocumentReportError(kOSIErrMemory);
        return nullptr;
    }
    return copy;
}

// One whole step: the kept material as the undo side, the live one as the redo side. The
// channels trade places only while the undo side is written, under the scene lock so that a
// render never sees them. A step the journal cannot keep (it says why) puts the kept material
// back: the edit is refused.
void RecordStep(Object* object, Shader* before) {
    Shader* live = MaterialOf(object);
    const auto exchange = [&] {
        OSILockGlobalMutex();
        if (live && before) live->ExchangeChannels(before);
        OSIUnlockGlobalMutex();
    };
    UndoStep step;
    OSIErr err = step.Begin();
    if (!err) {
        OSILockGlobalMutex();
        if (live && before) live->ExchangeChannels(before);
        err = step.Record(kUndoDirection, object, kUndoChange, nullptr, kChunkShader);
        if (live && before) live->ExchangeChannels(before);
        OSIUnlockGlobalMutex();
    }
    if (!err) err = step.Record(kRedoDirection, object, kUndoChange, nullptr, kChunkShader);
    if (!err) err = step.End();
    if (err) {
        step.Cancel();
        exchange();
    }
}
} // namespace

void SetShaderEditHost(ShaderEditHost* host) {
    gHost = host;
}

ShaderEditHost* GetShaderEditHost() {
    return gHost;
}

const OSIImage* ShaderReferenceImage() {
    return gHost ? gHost->ReferenceImage() : nullptr;
}

OSIErr BeginShaderUndo(Object* object) {
    if (!object) return kOSINoErr;
    // The brackets already open on the object record what they have changed so far and start
    // again from here.
    for (OpenEdit& e : gOpen) {
        if (e.object != object || e.id != object->GetId()) continue;
        RecordStep(object, e.before.get());
        e.before = CopyOfMaterial(object);
    }
    gOpen.push_back({object, object->GetId(), CopyOfMaterial(object)});
    return kOSINoErr;
}

OSIErr EndShaderUndo(Object* object) {
    if (!object) return kOSINoErr;
    for (auto e = gOpen.rbegin(); e != gOpen.rend(); ++e) {
        if (e->object != object || e->id != object->GetId()) continue;
        const std::unique_ptr<Shader> before = std::move(e->before);
        gOpen.erase(std::next(e).base());
        RecordStep(object, before.get());
        // The brackets still open on the object go on from what this step recorded.
        for (OpenEdit& outer : gOpen)
            if (outer.object == object && outer.id == object->GetId())
                outer.before = CopyOfMaterial(object);
        return kOSINoErr;
    }
    return kOSINoErr;
}

void CancelShaderUndo(const Object* object) {
    for (auto e = gOpen.rbegin(); e != gOpen.rend(); ++e) {
        if (e->object != object) continue;
        gOpen.erase(std::next(e).base());
        return;
    }
}

int32_t OpenShaderUndoCount() {
    return int32_t(gOpen.size());
}
