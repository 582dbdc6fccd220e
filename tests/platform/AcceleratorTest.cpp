/*
 * Checks the keyboard shortcut table and the cursor pictures. The table passes through stages:
 * initialising it, adding entries, an all-zero entry that closes it, lookups, then freeing.
 * Lookups fail until it is closed, and additions fail afterwards. One test takes the program's own
 * table through a guard, another walks the stages by hand, and the cursor tests need no set-up.
 */
#include <gtest/gtest.h>

#include "platform/app/OSIAccelerators.h"
#include "platform/app/OSICursorShapes.h"
#include "platform/events/OSIEvent.h"

namespace {
struct TableGuard {
    TableGuard() {
        EXPECT_EQ(OSIInitAccelerators(), 0);
        RegisterCommandKeys();
    }
    // Runs even when an ASSERT leaves the test early, so the table does not outlive its test.
    ~TableGuard() { OSIFreeAccelerators(); }
};
} // namespace

TEST(Accelerators, ProgramShortcutsTranslate) {
    TableGuard table;
    int count = 0;
    ASSERT_NE(OSIGetAccelerators(&count), nullptr);
    EXPECT_EQ(count, 28);
    struct Case {
        uint16_t key, modifiers;
        // Zero cannot mark a miss, because plain Return gives command 0.
        int command; // -1: not a shortcut
    } cases[] = {
        {'Z', kOSIControlKey, 15},
        {'z', kOSIControlKey, 15}, // letters are stored upper-case
        {'Z', kOSIControlKey | kOSIShiftKey, 16},
        {'Z', 0, -1},
        {'Z', kOSIControlKey | kOSIAltKey, -1},
        {kOSIKeyReturn, 0, 0},
        {kOSIKeyReturn, kOSIShiftKey, -1},
        {'W', kOSIControlKey, 2},
        {'1', kOSIControlKey, 30},
        {'0', kOSIControlKey, 39},
        {'T', kOSIControlKey, 41},
        {kOSIKeyUp, kOSIControlKey, 45},
        {kOSIKeyDown, kOSIControlKey, 46},
        {'Q', kOSIControlKey | kOSISpaceKey, 10}, // the space-bar bit is not a modifier here
    };
    for (const Case& c : cases) {
        uint16_t command = 0xFFFF;
        const bool found = OSITranslateAccelerator(c.key, c.modifiers, &command);
        EXPECT_EQ(found, c.command >= 0) << c.key << " " << c.modifiers;
        if (c.command >= 0) {
            EXPECT_EQ(command, c.command) << c.key;
        }
    }
}

TEST(Accelerators, TableIsBoundedAndTranslatesOnlyOnceBuilt) {
    EXPECT_EQ(OSIInitAccelerators(), 0);
    uint16_t command;
    EXPECT_FALSE(OSITranslateAccelerator(kOSIKeyReturn, 0, &command)); // not built yet
    // Starts at 2 because initialising already used two entries, so the loop adds 62. Keys repeat
    // after 26 steps (2 and 28 both give Alt+C), and such duplicates are still accepted.
    int added = 2;
    while (OSIAddCommandKey(kOSIAltKey, uint16_t('A' + added % 26), uint16_t(100 + added)))
        ++added;
    EXPECT_EQ(added, kOSIMaxAccelerators); // the 65th entry is refused
    OSIAddCommandKey(0, 0, 0);
    EXPECT_FALSE(OSIAddCommandKey(kOSIControlKey, 'x', 99)); // built: fixed from now on
    EXPECT_TRUE(OSITranslateAccelerator(kOSIKeyReturn, 0, &command));
    EXPECT_EQ(command, 0);
    OSIFreeAccelerators();
    EXPECT_EQ(OSIGetAccelerators(nullptr), nullptr);
}

TEST(Cursors, ShapesHaveTheirHotSpotsOnThePicture) {
    for (int i = 0; i < kOSICursorCount; ++i) {
        const OSICursorShape& s = OSIGetCursorShape(i);
        EXPECT_EQ(s.resource, 100 + i);
        ASSERT_GE(s.hotX, 0);
        // Checked first because hotX indexes the row below.
        ASSERT_LT(s.hotX, 32);
        EXPECT_NE(s.rows[s.hotY][s.hotX], '.') << i;
        for (const char* row : s.rows)
            EXPECT_EQ(std::string(row).find_first_not_of(".#o"), std::string::npos);
    }
    // Pairs are x, y; only {7, 6} would expose swapped axes.
    const int hot[8][2] = {{1, 1}, {1, 1}, {5, 5}, {5, 5}, {7, 6}, {7, 7}, {4, 4}, {4, 4}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(OSIGetCursorShape(i).hotX, hot[i][0]);
        EXPECT_EQ(OSIGetCursorShape(i).hotY, hot[i][1]);
    }
}
