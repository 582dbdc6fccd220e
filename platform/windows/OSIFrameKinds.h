// The frame kinds (window flags & 7): what each kind's frame adds around the content, the
// title height MoveTo keeps clear of the screen's top, the close box and the title strip.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

struct OSIFrameKind {
    int16_t barHeight = 0; // title bar above the content
    int16_t border = 0;    // border on every side
    int16_t moveTitle = 0; // title height of MoveTo's top rule
    bool closeBox = false; // whether the kind can show a close box
    OSIRect closeRect;     // the close box, relative to the content origin
    int32_t cellWidth = 0; // one cell of the kind's title strip; 0 without a strip
};

// Kinds 3 to 7 (and anything else) have no frame.
const OSIFrameKind& OSIGetFrameKind(int kind);
