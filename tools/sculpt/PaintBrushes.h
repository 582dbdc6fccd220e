// The paint brushes of the Paint workspace: paint blends the vertex colours under a stroke
// toward the paint colour, the eraser back toward the object colour, the smoother toward the
// mean of each vertex's ring; each by the brush weight times the vertex's mask weight, never
// changing a mask byte. The eyedropper takes the colour word under the pointer into the colour
// palette.
#pragma once
#include "tools/sculpt/MeshStrokeTool.h"

class PaintBrushPaint : public ColourBrushTool {
public:
    PaintBrushPaint();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

class PaintBrushEraser : public ColourBrushTool {
public:
    PaintBrushEraser();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

class PaintBrushSmoother : public ColourBrushTool {
public:
    PaintBrushSmoother();
    int32_t BrushCircle(ToolContext* c, OSIMatrix& out) override { return FlatBrushCircle(c, out); }
    void ApplyDab(Object* mesh, const OSIMatrix& m, const OSIVector3& dab, const OSIVector3& start,
                  bool front) override;
};

class PaintEyedropper : public BasicMeshBrushTool {
public:
    PaintEyedropper();
    // A mesh, BioSphere or Wax object, with or without a keyframe.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 0; }
    int32_t MouseStill(ToolContext*) override { return 0; }
    int32_t MouseDrag(ToolContext* c) override;
    // The whole colour word of corner 1 of the face under the view point; false over an
    // object without faces.
    static bool ColorUnderCursor(Object* object, const OSIMatrix& m, const OSIVector3& point,
                                 uint32_t* colour);
};

// The kernels, on the view positions: paint (eraser false) blends toward the paint colour for a
// positive weight and toward the object colour for a negative one; the eraser the other way.
void PaintBlendDab(Object* mesh, const OSIVector3& dab, bool front, bool eraser,
                   MeshDabIndex* reach = nullptr);
void PaintSmoothDab(Object* mesh, const OSIVector3& dab, bool front,
                    MeshDabIndex* reach = nullptr);
// Each channel (target x t + colour x (256 - t)) >> 8, t in 0..256; the top byte of the colour
// stays.
uint32_t PaintBlend(uint32_t colour, uint32_t target, uint32_t t);
