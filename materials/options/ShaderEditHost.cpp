// The registered material-editing host and the material undo bracket.
#include "materials/options/ShaderEditHost.h"

#include "scene/document/Undo.h"
#include "scene/object/Object.h"

namespace {
ShaderEditHost* gHost = nullptr;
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
    // A journal that cannot record is reported by the journal; the edit goes on.
    if (UndoBegin() == kOSINoErr) {
        (void)UndoRecord(kUndoDirection, object, kUndoChange, nullptr, kChunkShader);
        (void)UndoSuspend();
    }
    return kOSINoErr;
}

OSIErr EndShaderUndo(Object* object) {
    if (!object) return kOSINoErr;
    (void)UndoResume();
    (void)UndoRecord(kRedoDirection, object, kUndoChange, nullptr, kChunkShader);
    (void)UndoEnd();
    return kOSINoErr;
}

void CancelShaderUndo() {
    (void)UndoCancel();
}
