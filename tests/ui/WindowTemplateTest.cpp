/*
 * Compiles window templates from source text into a resource sandbox and checks what
 * OSIWindowTemplate makes of them, with no window involved: controls are built with a null owner.
 * Load reads the header alone, while CreateControls reads the header again and then turns the
 * records into a chain of controls. Probe controls stand in for real ones and count themselves, so
 * every test also ends with a check that none was leaked. A null chain can mean either an empty
 * template or a failure, and only the valid flag tells them apart.
 */
#include <gtest/gtest.h>

#include "platform/types/OSIStringList.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIWindowTemplate.h"

namespace {

// Each pair is vertical first, so position 60 70 means v 60, h 70. The two titles are for
// languages 0 and 1.
const char* kHeader = "name \"Test\"\n"
                      "title \"Colours\" \"Farben\"\n"
                      "position 60 70\nsize 200 300\nminsize 150 250\nmaxsize 400 500\n"
                      "flags 0x1C480\n";

class WindowTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProbeKinds();
        ProbesAlive() = 0;
    }
    void TearDown() override {
        // The chain must go before the count is checked. Deleting its head has to delete the
        // controls after it and their groups too, or probes would remain. The language is a global
        // and is put back for the next test.
        chain_.reset();
        UnregisterProbeKinds();
        gOSILanguage = 0;
        EXPECT_EQ(ProbesAlive(), 0);
    }
    // Builds template n; the chain is kept in chain_ and deleted with the test.
    OSIControl* Build(int n, OSIWindowTemplate& t) {
        // The new chain is built before reset deletes the old one, so in a second Build both exist
        // for a moment.
        chain_.reset(OSIWindowTemplate::CreateControls(nullptr, uint16_t(n), t));
        return chain_.get();
    }
    void Put(int n, const std::string& controls) { PutTemplate(box_, n, kHeader + controls); }

    ResourceSandbox box_;
    std::unique_ptr<OSIControl> chain_;
};

// Source text of one control record. The title is inserted as written, quotes included, so a
// caller can give one language, several or none. The second parameter is fixed at 7, and the rect
// is top 1, left 2, bottom 3, right 4.
std::string Control(const char* kind, int id, int p1 = 0, const char* title = "\"t\"", int p3 = 0) {
    return std::string("control \"") + kind + "\" id " + std::to_string(id) +
           " flags 0x30 rect 1 2 3 4 title " + title + " params " + std::to_string(p1) + " 7 " +
           std::to_string(p3) + "\n";
}

TEST_F(WindowTemplateTest, HeaderIsReadInOrderAndInTheCurrentLanguage) {
    Put(10, "");
    OSIWindowTemplate t;
    ASSERT_EQ(OSIWindowTemplate::Load(10, t), 0);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.title.Std(), "Colours");
    EXPECT_EQ(t.position.v, 60);
    EXPECT_EQ(t.position.h, 70);
    EXPECT_EQ(t.size.v, 200);
    EXPECT_EQ(t.size.h, 300);
    EXPECT_EQ(t.minSize.h, 250);
    EXPECT_EQ(t.maxSize.v, 400);
    EXPECT_EQ(t.flags, 0x1C480u);
    gOSILanguage = 1;
    OSIWindowTemplate second;
    ASSERT_EQ(OSIWindowTemplate::Load(10, second), 0);
    EXPECT_EQ(second.title.Std(), "Farben");

    // One language entry while the second language is current: the title stays empty.
    PutTemplate(box_, 11, "title \"Only\"\n");
    OSIWindowTemplate one;
    ASSERT_EQ(OSIWindowTemplate::Load(11, one), 0);
    EXPECT_TRUE(one.title.IsEmpty());
}

// A template object starts out valid with default sizes; a failed load has to clear the flag.
TEST_F(WindowTemplateTest, DefaultsAndMissingTemplate) {
    OSIWindowTemplate t;
    EXPECT_EQ(t.size.h, 100);
    EXPECT_EQ(t.minSize.v, 100);
    EXPECT_EQ(t.position.h, 40);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(OSIWindowTemplate::Load(77, t), 1);
    EXPECT_FALSE(t.valid);
    OSIWindowTemplate c;
    EXPECT_EQ(Build(77, c), nullptr);
    EXPECT_FALSE(c.valid);
}

TEST_F(WindowTemplateTest, EndFirstGivesNoControlsAndStaysValid) {
    Put(12, "");
    OSIWindowTemplate t;
    EXPECT_EQ(Build(12, t), nullptr);
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.size.h, 300); // the header is read again
}

TEST_F(WindowTemplateTest, RecordsReachTheConstructorAndRunsOfOneIdGroup) {
    // Neighbouring records with the same id form a group: the first enters the chain and the other
    // two are handed to its AddToGroup. The two records with id 3 are parted by id 4, so they stay
    // separate.
    Put(13, Control("PRBR", 5, 0, "\"a\"", 99) + Control("PRBR", 5, 1) + Control("PRBR", 5, 2) +
                Control("PROB", 6) + Control("PRBT", 3) + Control("PRBT", 4) + Control("PRBT", 3));
    OSIWindowTemplate t;
    OSIControl* head = Build(13, t);
    ASSERT_TRUE(t.valid);
    ProbeControl* first = Probe(head);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetId(), 5);
    EXPECT_EQ(first->p3, 99); // the third parameter comes first, as the fifth argument
    EXPECT_EQ(first->p1, 0);
    EXPECT_EQ(first->p2, 7);
    EXPECT_EQ(first->GetTitle().Std(), "a");
    EXPECT_EQ(first->GetFlags(), 0x30);
    EXPECT_EQ(first->Rect().top, 1);
    EXPECT_EQ(first->Rect().right, 4);
    ASSERT_EQ(first->group.size(), 2u);
    EXPECT_EQ(Probe(first->group[1])->p1, 2);
    EXPECT_EQ(first->group[0]->GetId(), 5);
    // The id 6 record comes right after the group, then 3, 4, 3 each in the chain.
    std::vector<int32_t> ids;
    for (OSIControl* c = head; c; c = c->GetNext())
        ids.push_back(c->GetId());
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 6, 3, 4, 3}));
}

// Even with id -1 the first record must start the chain, since there is no earlier control to
// join; the second then joins it as a group member.
TEST_F(WindowTemplateTest, FirstRecordWithIdMinusOneIsAppended) {
    Put(14, Control("PROB", -1) + Control("PROB", -1));
    OSIWindowTemplate t;
    OSIControl* head = Build(14, t);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetNext(), nullptr);
    EXPECT_EQ(Probe(head)->group.size(), 1u);
}

TEST_F(WindowTemplateTest, TitleWithoutTheCurrentLanguageTakesLanguageZerosNeverThePrevious) {
    gOSILanguage = 1;
    // Language 1 is current. Record 1 has only language 0 and gives "x", record 2 gives "b",
    // record 3 falls back to its own "c" and not the "b" before it, and record 4 has no title and
    // stays empty. A window title, by contrast, has no such fallback.
    Put(15, Control("PROB", 1, 0, "\"x\"") + Control("PROB", 2, 0, "\"a\" \"b\"") +
                Control("PROB", 3, 0, "\"c\"") + Control("PROB", 4, 0, ""));
    OSIWindowTemplate t;
    OSIControl* head = Build(15, t);
    ASSERT_TRUE(head);
    std::vector<std::string> titles;
    for (OSIControl* c = head; c; c = c->GetNext())
        titles.push_back(c->GetTitle().Std());
    EXPECT_EQ(titles, std::vector<std::string>({"x", "b", "c", ""}));
    gOSILanguage = 0;
    Put(16, Control("PROB", 1, 0, "\"a\" \"b\"") + Control("PROB", 2, 0, ""));
    head = Build(16, t);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetTitle().Std(), "a");
    EXPECT_TRUE(head->GetNext()->GetTitle().IsEmpty());
}

TEST_F(WindowTemplateTest, TabPagesComeFromTheirOwnTemplates) {
    PutTemplate(box_, 21, "title \"Page one\"\n" + Control("PRBT", 40));
    PutTemplate(box_, 22, "title \"Empty page\"\n");
    // The third parameter names the page's template. Page 22 has no controls, which must not count
    // as a failure.
    Put(20, Control("TABB", 8, 0, "\"\"", 21) + Control("TABB", 8, 1, "\"\"", 22));
    OSIWindowTemplate t;
    OSIControl* tab = Build(20, t);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->GetNext(), nullptr); // the second tab belongs to the first
    OSIString label;
    tab->GetValue(4, 2, &label);
    EXPECT_EQ(label.Std(), "Page one");
    // The page control is found by id and sits at its place plus the page origin (2, 18).
    const int32_t id = 40;
    OSIControl* page = tab->FindById(&id);
    ASSERT_TRUE(Probe(page));
    // The control's own top 1, the tab's top 1 and 18 make 20; across, 2, 2 and 2 make 6.
    EXPECT_EQ(page->Rect().top, 1 + 1 + 18);
    EXPECT_EQ(page->Rect().left, 2 + 2 + 2);
}

TEST_F(WindowTemplateTest, FailuresBuildNothing) {
    // Two good records come first, so each failure happens with probes already built, and these
    // must be deleted again.
    const std::string good = Control("PROB", 1) + Control("PRBT", 2);
    struct Case {
        const char* what;
        std::string controls;
    } cases[] = {
        {"unknown kind", good + Control("ZZZZ", 3)},
        {"constructor throws", good + Control("FAIL", 3)},
        {"missing page", good + Control("TABB", 3, 0, "\"\"", 55)},
        {"page naming itself", good + Control("TABB", 3, 0, "\"\"", 30)},
        {"page out of range", good + Control("TABB", 3, 0, "\"\"", 10000)},
    };
    // Every case is written as template 30, which is what makes the page numbered 30 refer to
    // itself. An exception from a constructor must end in a null chain and not reach the caller.
    for (const Case& c : cases) {
        Put(30, c.controls);
        OSIWindowTemplate t;
        EXPECT_EQ(Build(30, t), nullptr) << c.what;
        EXPECT_FALSE(t.valid) << c.what;
        EXPECT_EQ(ProbesAlive(), 0) << c.what;
    }
}

TEST_F(WindowTemplateTest, EveryTruncationFailsCleanly) {
    const rescomp::Bytes full = rescomp::CompileWind(
        std::string(kHeader) + Control("PRBR", 5, 0, "\"one\" \"two\"") + Control("PRBR", 5, 1));
    // Cuts at every length, from an empty file to one byte short. A cut just after a complete
    // record fails too, so running out of data is never taken for the end of the list.
    for (size_t n = 0; n < full.size(); ++n) {
        box_.PutProgramResource("WIND", 31, rescomp::Bytes(full.begin(), full.begin() + long(n)));
        OSIWindowTemplate t;
        EXPECT_EQ(Build(31, t), nullptr) << n;
        EXPECT_FALSE(t.valid) << n;
        EXPECT_EQ(ProbesAlive(), 0) << n;
    }
    // The uncut bytes do build, which shows that the cuts caused the failures.
    box_.PutProgramResource("WIND", 31, full);
    OSIWindowTemplate t;
    EXPECT_NE(Build(31, t), nullptr);
}

TEST_F(WindowTemplateTest, LengthsBeyondTheEndAndOversizedFilesAreRefused) {
    const rescomp::Bytes bad[] = {
        {200, 'a', 'b'}, // name longer than the file
        {0, 1, 9, 'a'},  // title entry longer than the file
        {0, 255},        // 255 languages, none there
    };
    for (const auto& b : bad) {
        box_.PutProgramResource("WIND", 32, b);
        OSIWindowTemplate t;
        EXPECT_EQ(OSIWindowTemplate::Load(32, t), 1);
    }
    rescomp::Bytes huge = rescomp::CompileWind(kHeader);
    // A well-formed header stretched to one byte over the limit.
    huge.resize(size_t(kOSITemplateMaxBytes) + 1);
    box_.PutProgramResource("WIND", 33, huge);
    OSIWindowTemplate t;
    EXPECT_EQ(OSIWindowTemplate::Load(33, t), 1);
}

TEST_F(WindowTemplateTest, SetValueAndNotifySetsBothValues) {
    Put(34, Control("PROB", 1));
    OSIWindowTemplate t;
    OSIControl* head = Build(34, t);
    ASSERT_TRUE(head);
    // With a null owner the call must skip the drawing, as the probe's Draw uses its owner without
    // a check.
    OSIControlSetValueAndNotify(head, 3, 12); // no owner: values only
    EXPECT_EQ(Probe(head)->value, 3);
    EXPECT_EQ(Probe(head)->second, 12);
}

} // namespace
