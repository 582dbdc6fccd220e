// The window procedure of the program's window class: host messages in, calls of the
// program windows' operations out.
#pragma once
#include "platform/host/Host.h"

intptr_t OSIWindowProc(HostWindow* handle, uint32_t message, uintptr_t wParam, intptr_t lParam);
