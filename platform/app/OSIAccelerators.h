// Keyboard shortcuts: one table built at start-up, applied to every key press of the program,
// turning a key with modifiers into a command number (0-2 platform commands, others menu
// commands).
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

// Virtual-key codes the table stores (letters and digits are their upper-case characters).
constexpr uint16_t kOSIKeyReturn = 0x0D;
constexpr uint16_t kOSIKeyUp = 0x26;
constexpr uint16_t kOSIKeyDown = 0x28;
constexpr uint16_t kOSIKeyEscape = 0x1B;
constexpr uint16_t kOSIKeyPageUp = 0x21;
constexpr uint16_t kOSIKeyPageDown = 0x22;

// Table entry flags.
constexpr uint8_t kOSIAccelVirtKey = 0x01;
constexpr uint8_t kOSIAccelShift = 0x04;
constexpr uint8_t kOSIAccelControl = 0x08;
constexpr uint8_t kOSIAccelAlt = 0x10;

constexpr int kOSIMaxAccelerators = 64;

struct OSIAccel {
    uint8_t fVirt;
    uint16_t key;
    uint16_t cmd;
};

[[nodiscard]] OSIErr OSIInitAccelerators();
// Key 0 builds the table; otherwise appends an entry. Returns false when the table is full
// or already built (the entry is not added).
bool OSIAddCommandKey(uint16_t modifiers, uint16_t key, uint16_t command);
void RegisterCommandKeys();
// Built table: null before it is built.
const OSIAccel* OSIGetAccelerators(int* count);
void OSIFreeAccelerators();
// Looks up a key press (virtual-key code and event modifier bits) in the built table.
bool OSITranslateAccelerator(uint16_t virtualKey, uint16_t modifiers, uint16_t* command);

struct HostMsg;
// The pump offers every message here before dispatching it, whichever window has the focus:
// a key press that is a shortcut becomes a command message to the desk and is taken.
bool OSITranslateAcceleratorMessage(HostMsg& message);
// Runs a shortcut's command: 0 Enter and 1 Tab for the front window, 2 closes the front
// window, anything else is a menu command for the main loop unless a modal window is in front.
void OSIHandleAccelerator(uint16_t command);
