// What material editing asks of the application above it: the edited object, the shader
// palette's reference picture and channel refresh mask, and redrawing the current workspace.
// The application registers one at start-up; without one there is no edited object, previews
// show paint as black, and nothing else is redrawn.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class Object;
class OSIImage;
class ShaderElement;

class ShaderEditHost {
public:
    virtual ~ShaderEditHost() = default;
    // The object whose material the Shaders workspace edits, or null.
    virtual Object* EditedObject() = 0;
    // The picture previews show in place of the painted vertex colour (the palette's PICT 102),
    // or null.
    virtual const OSIImage* ReferenceImage() = 0;
    // Which channel rows the palette refreshes next: bit i row i, -1 all of them.
    virtual void SetChannelRefreshMask(int32_t mask) = 0;
    // Every window of the current workspace drawn at once with a full redraw.
    virtual void DrawWorkspaceWindows() = 0;
};

void SetShaderEditHost(ShaderEditHost* host);
ShaderEditHost* GetShaderEditHost();

// The host's reference picture, or null.
const OSIImage* ShaderReferenceImage();

// One preview pixel 0x00RRGGBB: the element's colour at (u, v) plus its paint weight times the
// reference picture at (u, 1 - v), each channel x 255 truncated and clamped.
uint32_t ShaderPreviewPixel(const ShaderElement& e, const OSIImage* reference, float u, float v);

// The undo bracket of an edit of an object's material. Begin keeps a copy of the material as
// it is; End makes one whole undo step from that copy and the material as it has become. No
// journal step stays open in between, so other steps may be recorded while a modeless window
// edits. Brackets on one object nest: an inner Begin first records what the outer brackets
// have changed so far, and they go on from the state the inner End recorded, so the steps
// follow each other in time. A null object does nothing; both
// return 0.
[[nodiscard]] OSIErr BeginShaderUndo(Object* object);
[[nodiscard]] OSIErr EndShaderUndo(Object* object);
// Drops the newest bracket begun for the object (which may no longer exist): nothing is
// recorded.
void CancelShaderUndo(const Object* object);
// Brackets begun and not yet ended or dropped (tests).
int32_t OpenShaderUndoCount();
