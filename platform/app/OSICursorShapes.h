// The program's eight cursors, drawn for it: 32 x 32 monochrome shapes with their hot spots.
#pragma once
#include <cstdint>

struct OSICursorShape {
    int resource;  // 100 + index
    int hotX, hotY;
    // 32 rows of 32 characters: '.' transparent, '#' black, 'o' white.
    const char* rows[32];
};

constexpr int kOSICursorCount = 8;
const OSICursorShape& OSIGetCursorShape(int index);  // index 0-7
