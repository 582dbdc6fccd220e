// FX: the base of the whole-mesh FX tools: the objects they accept (a mesh with a keyframe
// now) and the FX list. Each FX pushes itself at the head of one global list when it is made,
// so the tool set, making them in reverse alphabetical order, leaves the list alphabetical.
// The FX list palette shows the list and picks the current FX, the one the FX proxy tool
// passes its work on to.
#pragma once
#include "app/tools/Tool.h"

class FX : public Tool {
public:
    // Pushes the FX at the head of the list and makes it current: once the tool set is made,
    // the last FX made, the head of the list, is the current one.
    FX();
    // Leaves the list (a current FX hands that role to the head), so no walk of the list ever
    // meets a deleted tool.
    ~FX() override;

    // A mesh with a keyframe at the current time; every FX needs that keyframe.
    int32_t AcceptsObject(Object* object) override { return AcceptsKeyedMesh(object); }
    int32_t NeedsKeyFrame() override { return 1; }

    // The number of FX in the list.
    static int32_t Count();

    FX* next = nullptr;
    inline static FX* listHead = nullptr;
    inline static FX* current = nullptr;
};
