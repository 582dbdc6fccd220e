// The turntable (tool pwPW): turns a model view like a potter's wheel. It is in no tool list;
// the model view runs it beside the tool of every gesture, first, and on every spin tick. What
// it does depends on the turntable mode of the view's parameter record: mode 1 spins about
// the vertical axis, mode 2 about all three axes, mode 3 turns the view by dragging while the
// other tool keeps working at the point where the button went down.
#pragma once
#include "app/tools/Tool.h"

class ModelWindowParams;

class PottersWheel : public Tool {
public:
    PottersWheel();

    // Any object; without one the turntable stays out.
    int32_t AcceptsObject(Object* object) override { return object ? 1 : 0; }
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseStill(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    // 1 when any step acted, else 0.
    int32_t MouseUp(ToolContext* context) override;
    int32_t Idle(ToolContext* context) override;

    // The building blocks; each acts only in its own mode and answers 0 otherwise.
    int32_t SpinVertical(ToolContext* context);
    int32_t SpinAllAxes(ToolContext* context);
    int32_t DragStart(ToolContext* context);
    int32_t DragTurn(ToolContext* context);
    int32_t PinPointer(ToolContext* context);
    int32_t DragEnd(ToolContext* context);

    // The pointer at the last mode-3 step, in view pixels.
    OSIVector2 lastPoint{0.0f, 0.0f};
};

// The model-view parameter record of the window a tool event came from, or null when the
// window is no model view.
ModelWindowParams* ModelParamsOf(const ToolContext* context);

// Registers the turntable's maker with the tool set.
void RegisterTurntableTool();
