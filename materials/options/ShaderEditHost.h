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

// The undo bracket of an edit of an object's material: Begin opens a step, records the
// material as it is and suspends the journal; End resumes it, records the material as it has
// become and closes the step. A null object does nothing; both return 0.
[[nodiscard]] OSIErr BeginShaderUndo(Object* object);
[[nodiscard]] OSIErr EndShaderUndo(Object* object);
// Closes a step begun for an object that no longer exists: nothing is recorded.
void CancelShaderUndo();
