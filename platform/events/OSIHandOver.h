// What a second start of the program hands to this one (its document path and a raise
// request) arrives on a listener thread; it is queued here and carried out on the
// user-interface thread, where the path reaches the desk as the WM_COPYDATA hand-over.
#pragma once
#include <string>

// Any thread: queues the hand-over and wakes the desk.
void OSIQueueHandOver(bool raise, const std::string& path);
// User-interface thread (the desk's window procedure): carries out what is queued.
void OSIRunHandOvers();

// The desk's private message that wakes it for queued hand-overs.
constexpr uint32_t kOSIHandOverMessage = 0x8001;
