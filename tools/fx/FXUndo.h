// FXUndo: takes back a share of the most recent undo step, when that step only changed this
// mesh's keyframe: every vertex's position, colour and u, v are blended between the state
// after that change and the state before it by the amount, and the result is stored in the
// keyframe as a new undo step. Any other most recent step leaves the mesh alone.
#pragma once
#include <memory>

#include "geometry/mesh/MeshKF.h"
#include "tools/fx/FXParam0.h"

class FXUndo : public FXParam0 {
public:
    FXUndo();
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;

    // Both exist only from a set-up that could read the step to the mouse up.
    std::unique_ptr<MeshKF> redoKeyFrame;
    std::unique_ptr<MeshKF> undoKeyFrame;

private:
    // The mesh's vertices blended by `a` between the two keys (0: the state after the step).
    void Blend(Object* o, float a) const;
};
