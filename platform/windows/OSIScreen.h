// Screen size and centring a rectangle on the screen.
#pragma once
#include "platform/types/OSIPoint.h"

// v = screen height, h = screen width.
OSIPoint OSIGetScreenSize();
void OSICenterRectOnScreen(OSIRect& rect);
