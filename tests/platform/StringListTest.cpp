/*
 * Checks a list of short strings, each with an integer value, that lives in one growing buffer,
 * and the STRN resources that fill it. Plain list tests append items and read them back, also as
 * menu entries whose first character is a mark. Resource tests compile text to STRN bytes or build
 * the bytes by hand, store them in a sandbox and load them by number. The loaded text depends on
 * the global gOSILanguage, which the fixture puts back to 0 after each test. Damaged or oversized
 * resources must end in a short or empty list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResStrn.h"
#include "platform/types/OSIStringList.h"
#include "tests/fixtures/PeakHeap.h"
#include "tests/fixtures/TempDir.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Resets the language in a destructor, so that a failed ASSERT, which leaves the test body early,
// cannot pass language 1 on to later tests.
struct LanguageGuard {
    ~LanguageGuard() { gOSILanguage = 0; }
};

struct MenuParse {
    std::string label, suffix;
    int state;
};

// The outputs start with values that parsing does not produce, so a caller can tell an item that
// set them from an index that has no item.
MenuParse Parse(const OSIStringList& list, int index) {
    OSIString label("unset"), suffix("unset");
    int state = -1;
    list.GetMenuItem(index, &label, &suffix, &state);
    return {label.Std(), suffix.Std(), state};
}
} // namespace

TEST(StringList, GrowsIn1024ByteSteps) {
    OSIStringList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Used(), 0);
    EXPECT_EQ(list.Capacity(), 1024);
    // Such an item takes 260 bytes, five more than its text. Three take 780 and fit in 1024; the
    // fourth brings the total to 1040 and forces the next step.
    const OSIString big(std::string(255, 'q').c_str());
    for (int i = 0; i < 3; ++i)
        list.Append(big);
    EXPECT_EQ(list.Capacity(), 1024);
    list.Append(big);
    EXPECT_EQ(list.Capacity(), 2048);
    EXPECT_EQ(list.Used(), 1040);
    EXPECT_EQ(list.GetItem(3), big);
    EXPECT_EQ(list.GetItemValue(3), 0);
    EXPECT_TRUE(list.GetItem(4).IsEmpty());
    EXPECT_TRUE(list.GetItem(-1).IsEmpty());
}

TEST(StringList, ValuesAreKeptPerItem) {
    OSIStringList list;
    list.Append("a");
    list.Append("bb");
    list.SetItemValue(1, -2);
    // Four different bytes, written after the value of the other item, reveal a wrong byte order
    // or a write that runs into the neighbouring item.
    list.SetItemValue(0, 0x01020304);
    list.SetItemValue(2, 5); // out of range: nothing
    EXPECT_EQ(list.GetItemValue(0), 0x01020304);
    EXPECT_EQ(list.GetItemValue(1), -2);
    EXPECT_EQ(list.GetItemValue(2), 0);
    EXPECT_EQ(list.GetItem(1).Std(), "bb");
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 1024);
}

TEST(StringList, MenuItemParsingTable) {
    OSIStringList list;
    const char* items[] = {"1Open#O", "0Save#", "---", "1A#B#C", "0Plain", "1", ""};
    for (const char* s : items)
        list.Append(s);
    // A leading '1' gives state 2, other items give 1, and a separator gives 0. The label ends
    // before the last '#', not the first, so "1A#B#C" splits into "A#B" and "C".
    struct Want {
        std::string label, suffix;
        int state;
    } want[] = {
        {"Open", "O", 2}, {"Save", "", 1}, {"", "", 0},
        {"A#B", "C", 2},  {"Plai", "", 1}, // no '#': the last character is not part of the label
        {"", "", 2},                       // length 1: no negative label length
        {"", "", 1},
    };
    for (int i = 0; i < 7; ++i) {
        const MenuParse p = Parse(list, i);
        EXPECT_EQ(p.label, want[i].label) << items[i];
        EXPECT_EQ(p.suffix, want[i].suffix) << items[i];
        EXPECT_EQ(p.state, want[i].state) << items[i];
    }
    const MenuParse none = Parse(list, 7); // no item: outputs untouched
    EXPECT_EQ(none.label, "unset");
    EXPECT_EQ(none.state, -1);
}

TEST(StringList, ChoicesSkipSeparators) {
    OSIStringList list;
    list.Append("0x#");
    list.Append("---");
    list.Append("0y#");
    OSIString label, suffix;
    int state = 0;
    // Choice numbers count only the items that are not separators, so choice 1 is item 2 here.
    list.GetChoiceItem(1, &label, &suffix, &state);
    EXPECT_EQ(label.Std(), "y");
    list.SetChoiceMark(1, true);
    EXPECT_EQ(list.GetItem(2).Std(), "1y#");
    list.SetChoiceMark(2, true); // no such choice
    EXPECT_EQ(list.GetItem(1).Std(), "---");
    // Marking replaces the first character of an item, so the separator must be passed over or it
    // would turn into "1--".
    list.SetAllMarks(true);
    EXPECT_EQ(list.GetItem(0).Std(), "1x#");
    list.SetAllMarks(false);
    EXPECT_EQ(list.GetItem(0).Std(), "0x#");
    EXPECT_EQ(list.GetItem(2).Std(), "0y#");
    EXPECT_EQ(list.GetItem(1).Std(), "---");
}

class StrnResource : public ::testing::Test {
protected:
    // Compiles the source text to STRN bytes and stores them under the given number, where the
    // list and GetIndString look them up.
    void Put(int number, const std::string& source) {
        box.PutProgramResource("STRN", number, rescomp::CompileStrn(source));
    }
    ResourceSandbox box;
    LanguageGuard guard;
};

TEST_F(StrnResource, TwoLanguagesLoadTheSelectedOne) {
    Put(300,
        "name \"Greetings\"\n"
        "entry \"Hello\" \"Bonjour\"\n"
        "entry \"Yes\" \"Oui\"\n"
        "entry\n"                  // no text at all: repeats the previous entry
        "entry \"Only English\"\n" // nothing for language 1: repeats the previous entry there
        "entry \"Café\" \"Thé\"\n");
    OSIStringList en(300);
    ASSERT_EQ(en.Count(), 5);
    EXPECT_EQ(en.GetItem(0).Std(), "Hello");
    EXPECT_EQ(en.GetItem(2).Std(), "Yes");
    EXPECT_EQ(en.GetItem(3).Std(), "Only English");
    EXPECT_EQ(en.GetItem(4).Std(), "Caf\xE9"); // Windows-1252 bytes

    // The language has to be set before the list is built, because the choice is made while
    // loading. Items 2 and 3 both become "Oui": one entry has no text at all, the other has none
    // in language 1.
    gOSILanguage = 1;
    OSIStringList fr(300);
    ASSERT_EQ(fr.Count(), 5);
    EXPECT_EQ(fr.GetItem(0).Std(), "Bonjour");
    EXPECT_EQ(fr.GetItem(2).Std(), "Oui");
    EXPECT_EQ(fr.GetItem(3).Std(), "Oui");
    EXPECT_EQ(fr.GetItem(4).Std(), "Th\xE9");

    OSIString s;
    s.GetIndString(300, 1);
    EXPECT_EQ(s.Std(), "Oui");
}

TEST_F(StrnResource, GetIndStringBounds) {
    Put(301, "name \"x\"\nentry \"a\"\nentry \"b\"\n");
    // The old text shows that an index out of range or an absent resource clears the string
    // instead of leaving it alone.
    OSIString s("old");
    s.GetIndString(301, 1);
    EXPECT_EQ(s.Std(), "b");
    s.GetIndString(301, 2); // index equal to the count
    EXPECT_TRUE(s.IsEmpty());
    s.SetCString("old");
    s.GetIndString(301, -1);
    EXPECT_TRUE(s.IsEmpty());
    s.SetCString("old");
    s.GetIndString(999, 0); // no such resource
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(StrnResource, EmptyAndTruncatedFiles) {
    Put(302, "name \"none\"\n");
    EXPECT_EQ(OSIStringList(302).Count(), 0);

    Bytes bytes = rescomp::CompileStrn("name \"t\"\nentry \"first\"\nentry \"second\"\n");
    // Three of the six letters of "second" are lost, so its stored length reaches past the end of
    // the data.
    bytes.resize(bytes.size() - 3); // cut inside the second entry
    box.PutProgramResource("STRN", 303, bytes);
    OSIStringList cut(303);
    ASSERT_EQ(cut.Count(), 1);
    EXPECT_EQ(cut.GetItem(0).Std(), "first");
    OSIString s;
    // Index 1 is below the declared count of two, so this is not the out-of-range case that gives
    // an empty string; the last entry read whole remains.
    s.GetIndString(303, 1); // the damaged entry is not delivered
    EXPECT_EQ(s.Std(), "first");

    // A count far larger than the file is refused before any entry is read; so is a name
    // longer than the file.
    box.PutProgramResource("STRN", 304, Bytes{0, 0x7F, 0xFF, 0xFF, 0xFF, 1, 1, 'z'});
    // The bytes hold an empty name, the big-endian count 0x7FFFFFFF and a single one-letter entry.
    OSIStringList huge(304);
    EXPECT_EQ(huge.Count(), 0);
    box.PutProgramResource("STRN", 305, Bytes{200, 'a'});
    EXPECT_EQ(OSIStringList(305).Count(), 0);
    // Create hands over a list that the caller must delete, and does so even when the resource
    // does not exist.
    EXPECT_EQ(std::unique_ptr<OSIStringList>(OSIStringList::Create(999))->Count(), 0);
}

TEST_F(StrnResource, UserFolderComesFirst) {
    Put(306, "name \"p\"\nentry \"program\"\n");
    OSIStringList fromProgram(306);
    EXPECT_EQ(fromProgram.GetItem(0).Std(), "program");
    box.Dir().Write("user/Resources/STRN/R0306.RES",
                    rescomp::CompileStrn("name \"u\"\nentry \"user\"\n"));
    // A new load of the same number finds the file written in between, so the earlier program copy
    // does not stick.
    OSIStringList fromUser(306);
    EXPECT_EQ(fromUser.GetItem(0).Std(), "user");
}

// A STRN of one long text and then entries without any language: each file byte would repeat
// the 255-character text. `count` entries are declared, `present` are in the file.
Bytes RepeatingStrn(int32_t count, int32_t present) {
    // An empty name, the big-endian count, one entry with one text of 255 characters, then a zero
    // byte for each further entry. present must be at least 1, or the size of the last insert
    // wraps to a huge number.
    Bytes b{0, uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)};
    b.insert(b.end(), {1, 255});
    b.insert(b.end(), 255, 'r');
    b.insert(b.end(), size_t(present - 1), 0);
    return b;
}

// A small file can unfold enormously: 4000 entries take 4261 bytes on disk but 4000 * 260 =
// 1,040,000 in the list. A refused load must leave the list empty, not partly filled. With 3000
// declared and 2000 present, only 2256 bytes follow the count, too few even at one byte per entry.
TEST_F(StrnResource, RepeatedEmptyEntriesAreCappedWithAStatus) {
    struct Case {
        const char* what;
        int32_t count, present;
        OSIErr status;
        int16_t items;
    } cases[] = {
        {"fits the byte cap", 4000, 4000, 0, 4000},
        {"past the byte cap", 30000, 30000, 1, 0},
        {"past the item cap", 60000, 60000, 1, 0},
        {"count past the bytes", 3000, 2000, 1, 0},
        {"negative count", -1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        box.PutProgramResource("STRN", 310, RepeatingStrn(c.count, c.present));
        // Created after the resource is written and before the list, so that the peak concerns the
        // load and not the test data.
        PeakHeap heap;
        OSIStringList list;
        EXPECT_EQ(list.LoadFromResource(310), c.status) << c.what;
        EXPECT_EQ(list.Count(), c.items) << c.what;
        EXPECT_LE(list.Used(), kOSIStringListMaxBytes) << c.what;
        if (c.items) {
            EXPECT_EQ(list.GetItem(c.items - 1).Length(), 255) << c.what;
        }
        if (PeakHeap::Available()) {
            EXPECT_LT(heap.PeakBytes(), 3 * kOSIStringListMaxBytes) << c.what;
        }
    }
}

TEST(StringList, GrowsByDoublingUpToTheCaps) {
    OSIStringList list;
    const OSIString big(std::string(255, 'g').c_str());
    int32_t added = 0;
    // 260 is the cost of one 255-character item, so the loop stops just before an append that
    // would pass the byte cap.
    while (list.Used() + 260 <= kOSIStringListMaxBytes) {
        list.Append(big);
        ++added;
        const int32_t c = list.Capacity();
        EXPECT_EQ(c & (c - 1), 0) << added; // a power of two
    }
    EXPECT_EQ(list.Count(), added);
    list.Append(big); // past the byte cap: dropped
    EXPECT_EQ(list.Count(), added);
    EXPECT_EQ(list.Capacity(), kOSIStringListMaxBytes);
    list.RemoveAll();
    // Empty strings cost only the five extra bytes each, which lets the item cap be reached before
    // the byte cap. The five appends beyond it must be dropped.
    for (int32_t i = 0; i < kOSIStringListMaxItems + 5; ++i)
        list.Append("");
    EXPECT_EQ(list.Count(), kOSIStringListMaxItems);
}
