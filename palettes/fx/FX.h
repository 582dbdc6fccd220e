// FX: the base of the whole-mesh FX tools, as far as the FX list goes. Each FX pushes itself at
// the head of one global list when it is made, so the tool set, making them in reverse
// alphabetical order, leaves the list alphabetical. The FX list palette shows the list and
// picks the current FX, the one the FX proxy tool passes its work on to.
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

    // The number of FX in the list.
    static int32_t Count();

    FX* next = nullptr;
    inline static FX* listHead = nullptr;
    inline static FX* current = nullptr;
};
