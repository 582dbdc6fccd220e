/*
 * Keeps the program's shortcut table and carries a key press from the message pump to its command.
 * OSIInitAccelerators empties the table and adds the platform's own keys, then RegisterCommandKeys
 * adds the menu keys and closes it; until it is closed, lookups find nothing. A matching key-down
 * message is sent to the desk as WM_COMMAND, and OSIHandleAccelerator acts on a command number by
 * calling the front window or posting an event.
 */
#include "platform/app/OSIAccelerators.h"

#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIWindow.h"

namespace {
OSIAccel gEntries[kOSIMaxAccelerators];
int gCount = 0;
bool gBuilt = false;

// The virtual-key flag is set for stored entries and for lookups alike, so the two can be compared
// whole: Ctrl+Shift gives 0x01 | 0x04 | 0x08 = 0x0D.
uint8_t FlagsOf(uint16_t modifiers) {
    uint8_t f = kOSIAccelVirtKey;
    if (modifiers & kOSIShiftKey) f |= kOSIAccelShift;
    if (modifiers & kOSIControlKey) f |= kOSIAccelControl;
    if (modifiers & kOSIAltKey) f |= kOSIAccelAlt;
    return f;
}

uint16_t KeyOf(uint16_t key) {
    if (key >= 'a' && key <= 'z') return uint16_t(key - 'a' + 'A');
    if (key == 30) return kOSIKeyUp;
    if (key == 31) return kOSIKeyDown;
    return key;
}
} // namespace

[[nodiscard]] OSIErr OSIInitAccelerators() {
    gCount = 0;
    gBuilt = false;
    // Return without modifiers is command 0 and Ctrl+W is command 2; they must go in before
    // RegisterCommandKeys closes the table.
    OSIAddCommandKey(0, 13, 0);
    OSIAddCommandKey(kOSIControlKey, 'w', 2);
    return kOSINoErr;
}

bool OSIAddCommandKey(uint16_t modifiers, uint16_t key, uint16_t command) {
    if (key == 0) {
        gBuilt = true;
        return true;
    }
    if (gBuilt || gCount >= kOSIMaxAccelerators) return false;
    gEntries[gCount++] = {FlagsOf(modifiers), KeyOf(key), command};
    return true;
}

void RegisterCommandKeys() {
    struct Key {
        uint16_t modifiers, key, command;
    };
    // Ctrl+Z and Ctrl+Shift+Z can stand side by side because the lookup compares modifiers
    // exactly. These 26 entries and the two from OSIInitAccelerators take 28 of the 64 places.
    static const Key keys[] = {
        {kOSIControlKey, 'q', 10},
        {kOSIControlKey, 'i', 11},
        {kOSIControlKey, 'd', 12},
        {kOSIControlKey, 'p', 13},
        {kOSIControlKey, 'e', 14},
        {kOSIControlKey, 'z', 15},
        {kOSIControlKey | kOSIShiftKey, 'z', 16},
        {kOSIControlKey, 'c', 17},
        {kOSIControlKey, 'n', 18},
        {kOSIControlKey, 'o', 19},
        {kOSIControlKey, 's', 20},
        {kOSIControlKey, 'a', 21},
        {kOSIControlKey, '1', 30},
        {kOSIControlKey, '2', 31},
        {kOSIControlKey, '3', 32},
        {kOSIControlKey, '4', 33},
        {kOSIControlKey, '5', 34},
        {kOSIControlKey, '6', 35},
        {kOSIControlKey, '7', 36},
        {kOSIControlKey, '8', 37},
        {kOSIControlKey, '9', 38},
        {kOSIControlKey, '0', 39},
        {kOSIControlKey, 'r', 40},
        {kOSIControlKey, 't', 41},
        {kOSIControlKey, 30, 45},
        {kOSIControlKey, 31, 46},
    };
    for (const Key& k : keys)
        OSIAddCommandKey(k.modifiers, k.key, k.command);
    OSIAddCommandKey(0, 0, 0);
}

const OSIAccel* OSIGetAccelerators(int* count) {
    if (count) *count = gBuilt ? gCount : 0;
    return gBuilt ? gEntries : nullptr;
}

void OSIFreeAccelerators() {
    gBuilt = false;
    gCount = 0;
}

bool OSITranslateAccelerator(uint16_t virtualKey, uint16_t modifiers, uint16_t* command) {
    if (!gBuilt) return false;
    const uint8_t flags = FlagsOf(modifiers);
    const uint16_t key = KeyOf(virtualKey);
    for (int i = 0; i < gCount; ++i) {
        // Extra modifiers spoil a match, so Ctrl+Shift+W does not find Ctrl+W; with duplicate
        // entries the first added wins.
        if (gEntries[i].key == key && gEntries[i].fVirt == flags) {
            *command = gEntries[i].cmd;
            return true;
        }
    }
    return false;
}

bool OSITranslateAcceleratorMessage(HostMsg& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    HostWindow* desk = OSIWindow::DeskHandleForPosting();
    // The modifiers held when this key was pressed, not those held now.
    uint16_t modifiers = 0;
    if (HostGetKeyState(VK_CONTROL) & 0x8000) modifiers |= kOSIControlKey;
    if (HostGetKeyState(VK_SHIFT) & 0x8000) modifiers |= kOSIShiftKey;
    if (HostGetKeyState(VK_MENU) & 0x8000) modifiers |= kOSIAltKey;
    // An edit field's clipboard and select-all keys are its own, whatever the shortcuts say.
    const uint16_t key = uint16_t(msg.wParam);
    if (modifiers == kOSIControlKey && HostGetClassName(msg.window) == kHostEditClass &&
        (key == 'A' || key == 'C' || key == 'V' || key == 'X'))
        return false;
    uint16_t command = 0;
    if (!desk || !OSITranslateAccelerator(uint16_t(msg.wParam), modifiers, &command)) return false;
    // The high word 1 marks a WM_COMMAND that comes from an accelerator; command 15 travels as
    // 0x1000F.
    HostSendMessage(desk, WM_COMMAND, (uintptr_t(1) << 16) | command, 0);
    return true;
}

void OSIHandleAccelerator(uint16_t command) {
    OSIWindow* front = OSIWindow::GetFront(true);
    if (!front) return;
    if (command == 0 || command == 1) {
        // The key press arrived as a bare command number, so the handlers get an empty event.
        OSIEvent e;
        e.SetNull();
        front->BeginDraw();
        if (command == 0)
            front->EnterKey(e);
        else
            front->TabKey(e);
        front->EndDraw();
        return;
    }
    // Handled before the modal test below, so Ctrl+W is posted even with a modal window in front.
    if (command == 2) {
        OSIPostEvent(kOSIPostCloseFront, nullptr, 0);
        return;
    }
    // Menu shortcuts wait while a modal window is in front.
    if (front->GetRoot()->GetFlags() & OSIWindow::kModal) return;
    OSIPostEvent(kOSIPostMenuCommand, nullptr, command);
}
