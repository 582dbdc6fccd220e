// The wax conversion tool: a press opens the conversion window for the earliest selected
// object, or, with nothing selected, for the object under the pointer, when it is a mesh or a
// BioSphere. The selection after the press is the one before it.
#pragma once
#include "tools/create/CT.h"

class CTNewWaxConvert : public CT {
public:
    CTNewWaxConvert();
    int32_t MouseDown(ToolContext* context) override;
    // Opens a further window for a mesh or BioSphere; nothing for anything else or null.
    static void OpenConvertWindow(Object* object);
};
