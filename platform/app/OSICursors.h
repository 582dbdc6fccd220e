// The program's eight cursors, handed to the host at start-up, and switching between them.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

// Cursor numbers (resources 100 + number).
enum : int16_t {
    kOSICursorArrow = 0,
    kOSICursorGrow,
    kOSICursorCross,
    kOSICursorCrossPoint,
    kOSICursorHorizontal,
    kOSICursorHand,
    kOSICursorZoomIn,
    kOSICursorZoomOut,
};

// 0, or 257 when a cursor cannot be made.
[[nodiscard]] OSIErr OSILoadCursors();
void OSIFreeCursors();
// Shows cursor 0-7; nothing when it is already the one shown.
void OSISetCursor(int16_t index);
// The cursor last set by OSISetCursor, -1 before the first.
int16_t OSICurrentCursor();
// The cursor's pixels as 32 x 32 words 0xAARRGGBB (transparent, black or white).
void OSICursorPixels(int16_t index, uint32_t argb[32 * 32]);
