// The area and whole-mesh mask tools: a dragged rectangle masks or frees the vertices that
// project into it; one click masks, frees, inverts or smooths the whole mask. One undo level
// each; no recorded step.
#pragma once
#include "app/tools/Tool.h"

class OSIWindow;
struct MeshVertex;

// The area tools' base: the rubber band from the press to the last drag and the undo bracket.
class MaskArea : public Tool {
public:
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;
    // Draws the band so that a second drawing erases it.
    virtual void DrawArea(OSIWindow* view, const OSIRect& band);
    // Changes the weights of the vertices inside the area (the points may be reordered).
    virtual void ApplyArea(Object* mesh, const OSIMatrix& m, OSIVector3& start, OSIVector3& end);

    OSIVector3 startPoint{};
    OSIVector3 endPoint{};
    OSIRect band{};
};

class MaskRectTool : public MaskArea {
public:
    explicit MaskRectTool(uint32_t weight) : weight_(weight) {}
    void DrawArea(OSIWindow* view, const OSIRect& band) override;
    void ApplyArea(Object* mesh, const OSIMatrix& m, OSIVector3& start, OSIVector3& end) override;

private:
    uint32_t weight_;
};

class MaskRectMask : public MaskRectTool {
public:
    MaskRectMask();
};

class MaskRectUnMask : public MaskRectTool {
public:
    MaskRectUnMask();
};

// The oval twins: the band is the inverted ellipse inscribed in the rectangle, and a vertex is
// inside when its view x and y lie strictly within that ellipse, whatever its depth.
class MaskOvalTool : public MaskArea {
public:
    explicit MaskOvalTool(uint32_t weight) : weight_(weight) {}
    void DrawArea(OSIWindow* view, const OSIRect& band) override;
    void ApplyArea(Object* mesh, const OSIMatrix& m, OSIVector3& start, OSIVector3& end) override;

private:
    uint32_t weight_;
};

class MaskOvalMask : public MaskOvalTool {
public:
    MaskOvalMask();
};

class MaskOvalUnMask : public MaskOvalTool {
public:
    MaskOvalUnMask();
};

// The one-click tools: the operation on every vertex, in list order, at the press.
class MaskWholeMesh : public Tool {
public:
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;

protected:
    virtual uint32_t NewWeight(const MeshVertex* v, uint32_t a) = 0;
};

class MaskAllMask : public MaskWholeMesh {
public:
    MaskAllMask();
    uint32_t NewWeight(const MeshVertex*, uint32_t) override { return 0; }
};

class MaskAllUnMask : public MaskWholeMesh {
public:
    MaskAllUnMask();
    uint32_t NewWeight(const MeshVertex*, uint32_t) override { return 255; }
};

class MaskInvertMask : public MaskWholeMesh {
public:
    MaskInvertMask();
    uint32_t NewWeight(const MeshVertex*, uint32_t a) override { return 255 - a; }
};

class MaskSmoothMask : public MaskWholeMesh {
public:
    MaskSmoothMask();
    uint32_t NewWeight(const MeshVertex* v, uint32_t a) override;
};

// The id's acceptance rule shared by the mask tools: a mesh with a keyframe now.
int32_t MaskToolAccepts(Object* object);
