// The Boolean tools: union, difference and intersection of the first two selected objects
// (clicked in turn, or selected beforehand). Both are replaced by the kernel's mesh, named like
// the first and placed under its parent, as one undo step.
#pragma once
#include "app/toolpalette/ToolDrawer.h"
#include "tools/create/CT.h"

class CTBoolean : public CT {
public:
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    virtual int32_t GetOperation() = 0;

    // True when it acted (the views must be redrawn).
    bool CombineSelection(int32_t operation);

    bool selectedOnPress = false;
};

class CTBooleanAdd : public CTBoolean {
public:
    CTBooleanAdd();
    int32_t GetOperation() override { return '+'; }
};
class CTBooleanSub : public CTBoolean {
public:
    CTBooleanSub();
    int32_t GetOperation() override { return '-'; }
};
class CTBooleanIntersect : public CTBoolean {
public:
    CTBooleanIntersect();
    int32_t GetOperation() override { return '^'; }
};

class CTBooleansDrawer : public ToolDrawer {
public:
    CTBooleansDrawer();
};
