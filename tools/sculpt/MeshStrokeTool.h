// The stroke of the recording mesh brushes, in three kinds: position brushes (sculpting) clear
// the dirty words, carry the moved vertices back from view space and update the normals, then
// commit the positions; colour brushes (painting) and texture-coordinate brushes (liquify) only
// lay their dabs on the view positions and commit colours or u and v. Each brush adds its
// per-dab kernel, which gets the dab's end and start points.
#pragma once
#include "tools/sculpt/BasicMeshBrushTool.h"

class MeshStrokeTool : public BasicMeshBrushTool {
public:
    enum class Kind { kPosition, kColour, kTexture };

    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    int32_t UsesSnaps() override { return 1; }

protected:
    explicit MeshStrokeTool(Kind kind) : kind_(kind) {}
    // Before the dabs of an event, with the positions as they stand at its start.
    virtual void BeginEvent(Object*, const OSIMatrix&) {}
    // One dab from `start` to `end` on the view positions of the mesh's vertices.
    virtual void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& end,
                          const OSIVector3& start, bool front) = 0;
    // Whether the release lays the dabs of a stroke begun with shift held (a brush that lays
    // none until its first accepted drag answers false before it).
    virtual bool ReleaseLaysDabs() { return true; }
    // The event's dab grid once it is built (from its second dab on), else null.
    MeshDabIndex* Reach() { return reach_.Built() ? &reach_ : nullptr; }

private:
    void LayDabs(Object* mesh, const OSIMatrix& m);
    void Commit(Object* mesh);

    Kind kind_;
    MeshDabIndex reach_;
};

// The brushes that move vertices.
class SculptBrushTool : public MeshStrokeTool {
protected:
    SculptBrushTool() : MeshStrokeTool(Kind::kPosition) {}
};

// The brushes that change vertex colours.
class ColourBrushTool : public MeshStrokeTool {
protected:
    ColourBrushTool() : MeshStrokeTool(Kind::kColour) {}
};

// The brushes that change vertex texture coordinates.
class TextureBrushTool : public MeshStrokeTool {
protected:
    TextureBrushTool() : MeshStrokeTool(Kind::kTexture) {}
};
