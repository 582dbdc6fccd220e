// The wax brushes of the Wax workspace: melt, add and smooth. Each finds the point of the wax
// surface under the cursor by casting the cursor ray against the editing polygoniser's
// triangles, changes the field grid in a sphere there, and polygonises the touched box again.
// Applications are at least 0.02 s apart; mouse up stores the grid in the keyframe as one undo
// step. No task steps are recorded.
#pragma once
#include <cstdint>

#include "app/tools/Tool.h"
#include "platform/types/OSIRay.h"
#include "platform/types/OSIVector.h"

class Wax;

class BasicWaxBrushTool : public Tool {
public:
    // The shortest time between two applications of one stroke, in seconds.
    static constexpr float kApplyInterval = 0.02f;

    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override { return 1; }
    int32_t MouseDown(ToolContext* c) override;
    int32_t MouseStill(ToolContext* c) override { return MouseDrag(c); }
    int32_t MouseDrag(ToolContext* c) override;
    int32_t MouseUp(ToolContext* c) override;

    // Changes the field grid around the grid point and polygonises the touched box again.
    virtual void ApplyKernel(ToolContext*, const OSIVector3&) {}

    // The cursor ray in object coordinates from the view's near plane; false for a matrix or
    // point that cannot give one.
    static bool CursorRay(ToolContext* c, OSIRay* ray);
    // The surface point under the cursor in grid coordinates, and its depth along the ray: the
    // nearest hit in front of the near plane, else the nearest triangle corner to the ray (in
    // front of it too), else the object's centre. False when there is no ray.
    static bool FindSurfacePoint(ToolContext* c, OSIVector3& grid, float& depth);
    // The point at a depth along the cursor ray, in grid coordinates.
    static bool PointAtDepth(ToolContext* c, OSIVector3& grid, float depth);
    // An object point in grid coordinates: the grid spans the object's own -size/2 .. size/2.
    static OSIVector3 ObjectToGrid(const Wax& wax, const OSIVector3& p);
    // Polygonises the box a kernel returned, widened by one sample on every side.
    static void Repolygonize(Wax& wax, const int32_t boxMin[3], const int32_t boxMax[3]);

    float hitDepth = 0.0f;
    float lastApplyTime = 0.0f;

protected:
    // The wax palette's strength and size (the start values without a palette).
    static float Strength();
    static float Size();
};

class WaxBrushMelt : public BasicWaxBrushTool {
public:
    WaxBrushMelt();
    void ApplyKernel(ToolContext* c, const OSIVector3& g) override;
};

class WaxBrushAdd : public BasicWaxBrushTool {
public:
    WaxBrushAdd();
    void ApplyKernel(ToolContext* c, const OSIVector3& g) override;
};

class WaxBrushSmooth : public BasicWaxBrushTool {
public:
    WaxBrushSmooth();
    void ApplyKernel(ToolContext* c, const OSIVector3& g) override;
};

// Registers the makers of the wax brushes with the tool set.
void RegisterWaxTools();
