// The program's icon (icon 200): a 32 x 32 colour picture of a clay sphere inside a modelling
// ring, drawn by code so the program file carries it without data.
#pragma once
#include <cstdint>

constexpr int kOSIAppIconSize = 32;

// 32 x 32 words 0xAARRGGBB, rows top to bottom.
void OSIAppIconPixels(uint32_t argb[kOSIAppIconSize * kOSIAppIconSize]);
// Hands the icon to the host for the desk's OS window.
void OSISetAppIcon();
