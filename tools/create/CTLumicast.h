// The renderer button: a press in a camera view opens the render settings window for the
// camera the view looks through; without a renderer it beeps and says so on the desk's message
// line. Drags and the release do nothing.
#pragma once
#include "tools/create/CT.h"

class CTLumicast : public CT {
public:
    CTLumicast();
    int32_t MouseDown(ToolContext* context) override;
};
