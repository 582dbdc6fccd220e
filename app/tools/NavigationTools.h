// The navigation tools: move, zoom, rotate and bank the model view and turn its light by
// dragging. They change only the view matrices of the tool event record, which the view copies
// back into its window parameters after each event.
#pragma once
#include "app/tools/Tool.h"

class BasicModelingTool : public Tool {
public:
    // Meshes, BioSpheres, wax and subdivision objects.
    int32_t AcceptsObject(Object* object) override;
    // The view is saved with the document: marks it modified and asks for a full redraw.
    int32_t MouseUp(ToolContext* context) override;
};

class BMMove : public BasicModelingTool {
public:
    BMMove();
    int32_t MouseDrag(ToolContext* context) override;
};

class BMZoom : public BasicModelingTool {
public:
    BMZoom();
    int32_t MouseDrag(ToolContext* context) override;
};

class BMRotate : public BasicModelingTool {
public:
    BMRotate();
    int32_t MouseDrag(ToolContext* context) override;
};

class BMBank : public BasicModelingTool {
public:
    BMBank();
    int32_t MouseDrag(ToolContext* context) override;
};

class BMLight : public BasicModelingTool {
public:
    BMLight();
    int32_t MouseDrag(ToolContext* context) override;
};

// Registers the makers of the five navigation tools with the tool set.
void RegisterNavigationTools();
