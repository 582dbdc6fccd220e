/*
 * Checks the exact file layout of string lists, controls and window templates, and how their
 * contents follow the number of languages. Expected bytes are put together with Long, Cat and
 * Counted, then compared with what Write produces; ReadFrom goes the other way and feeds prepared
 * bytes to a reader through a file. SetLanguages has to come before a read, because reading fits
 * the texts to the current languages. Writing a template also sorts its controls, so the chain can
 * have a new order afterwards.
 */
#include "tests/resedit/ResEditTestSupport.h"

namespace {
using ResWindStrn = ResEditTest;

// Big-endian, highest byte first: 0x480 becomes 00 00 04 80. Negative values come out in two's
// complement, so -9 becomes FF FF FF F7.
ByteVec Long(int32_t v) {
    return {uint8_t(uint32_t(v) >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// A part given as {2} is a vector holding the one byte 2, not two zero bytes, because braces
// select the initializer-list constructor.
ByteVec Cat(std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const ByteVec& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Reads bytes with the given reader from a file holding them.
OSIErr ReadFrom(TempDir& dir, const ByteVec& bytes, const std::function<OSIErr(OSIFile&)>& read) {
    dir.Write("in.bin", bytes);
    OSIFile f;
    // EXPECT is used since the ASSERT macros return without a value and so do not compile in a
    // function that returns an error code.
    EXPECT_EQ(f.SetPath(dir.File("in.bin")), 0);
    EXPECT_EQ(f.Open(0), 0);
    const OSIErr err = read(f);
    (void)f.Close();
    return err;
}

OSIResControl* Control(OSIResWINDData& d, int32_t id, int32_t p1) {
    OSIResControl* c = OSIResControl::Create("BUTT"_4cc);
    c->id = id;
    c->p1 = p1;
    // Append returns the head, which must be stored for the first control, when d.controls is
    // still null. Controls stay in the order they were added until the template is written.
    d.controls = OSIResControl::Append(d.controls, c);
    return c;
}
} // namespace

TEST_F(ResWindStrn, StringListLayout) {
    OSIResSTRN* s = OSIResSTRN::Create();
    // A new string list is its counted name and a 32-bit count of 0. Each string added later
    // follows as its own count byte and counted texts.
    EXPECT_EQ(Written([&](OSIFile& f) { return s->Write(f); }), Cat({Counted("NoName"), Long(0)}));
    OSIResStringList* l = s->AddString();
    l->NewString()->text = "Open";
    l->NewString()->text = "Ouvrir";
    EXPECT_EQ(Written([&](OSIFile& f) { return s->Write(f); }),
              Cat({Counted("NoName"), Long(1), {2}, Counted("Open"), Counted("Ouvrir")}));
}

TEST_F(ResWindStrn, StringListEditsAndLanguages) {
    SetLanguages({"a", "b", "c"});
    OSIResSTRN* s = OSIResSTRN::Create();
    for (const char* t : {"zero", "one", "two"})
        s->AddString()->NewString()->text = t;
    // Each string has one text so far; with three languages it becomes three copies, such as
    // "one", "one", "one".
    s->SyncLanguages();
    // With three strings, 3 and -1 are both out of range and leave the count alone.
    s->RemoveString(3);
    s->RemoveString(-1);
    EXPECT_EQ(s->count, 3);
    s->RemoveString(0);
    EXPECT_EQ(s->count, 2);
    EXPECT_EQ(s->GetString(0)->GetString(2)->text.Std(), "one");
    EXPECT_EQ(s->GetString(2), nullptr);
    // Marks the middle text so that the removal of language 1 can be told from the removal of
    // another one: "one", "eins", "one" must become "one", "one".
    s->GetString(0)->GetString(1)->text = "eins";
    s->RemoveLanguage(1);
    EXPECT_EQ(s->GetString(0)->Count(), 2);
    EXPECT_EQ(s->GetString(0)->GetString(1)->text.Std(), "one");
    s->AddLanguage();
    EXPECT_EQ(s->GetString(1)->GetString(2)->text.Std(), "two");
}

TEST_F(ResWindStrn, FailedStringListReadKeepsCountAndChainEqual) {
    SetLanguages({"a"});
    // Announces five strings but holds one complete one, "x", and a second whose text claims four
    // bytes and has one.
    const ByteVec cut = Cat({Counted("n"), Long(5), {1}, Counted("x"), {1, 4, 'a'}});
    OSIResSTRN* s = OSIResSTRN::Create();
    EXPECT_EQ(ReadFrom(dir, cut, [&](OSIFile& f) { return s->Read(f); }), kOSIErrEOF);
    int32_t chain = 0;
    for (OSIResStringList* l = s->strings; l; l = l->next)
        ++chain;
    EXPECT_EQ(s->count, chain);
    // The count follows the strings actually built, including the one that was cut off, and not
    // the 5 in the file. Code that loops up to count therefore stays within the chain.
    EXPECT_EQ(s->count, 2);
}

TEST_F(ResWindStrn, ButtonRecordBytes) {
    OSIResControl* c = OSIResControl::Create("BUTT"_4cc);
    c->text.NewString()->text = "OK";
    c->text.NewString()->text = "Ja";
    c->id = 5;
    c->flags = 0x10;
    c->rect = OSIRect{10, 20, 26, 84};
    c->p1 = 1;
    c->p2 = 2;
    c->p3 = 3;
    // Type, id and flags take 4 bytes each and the rectangle four 16-bit values, 20 bytes so far.
    // The texts take 1 + 3 + 3 and p1 to p3 take 12, which makes 39.
    const ByteVec expected{0x42, 0x55, 0x54, 0x54, 0,    0, 0,    5, 0, 0,    0,    0x10, 0,
                           0x0A, 0,    0x14, 0,    0x1A, 0, 0x54, 2, 2, 0x4F, 0x4B, 2,    0x4A,
                           0x61, 0,    0,    0,    1,    0, 0,    0, 2, 0,    0,    0,    3};
    EXPECT_EQ(Written([&](OSIFile& f) { return c->Write(f); }), expected);
    EXPECT_EQ(expected.size(), 39u);
    // This control was never appended to a template, so the test has to free it itself.
    delete c;
}

TEST_F(ResWindStrn, TemplateKeepsUnknownRecordsAndReadsTitlesToTheLanguages) {
    // A record of a type the reader does not know, with three texts of different lengths, one of
    // them empty, so that a wrongly skipped byte would show up in the comparison.
    const ByteVec record = Cat({Long(0x41424344),
                                Long(9),
                                Long(3),
                                {0, 1, 0, 2, 0, 3, 0, 4},
                                {3},
                                Counted("x"),
                                Counted("yy"),
                                Counted(""),
                                Long(7),
                                Long(8),
                                Long(-9)});
    const ByteVec header = Cat({{3},
                                Counted("T0"),
                                Counted("T1"),
                                Counted("T2"),
                                {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8},
                                Long(0x480)});
    // The closing value stands where the type of another record would be. It is also written when
    // a template has no controls.
    const ByteVec file = Cat({header, record, Long(0x454E4420)});
    struct Case {
        int languages;
        std::vector<std::string> title;
    };
    // The file has three titles. Two languages drop the last one, four add a copy of the first,
    // "T0", and three keep them as they are.
    for (const Case& c :
         {Case{2, {"T0", "T1"}}, Case{4, {"T0", "T1", "T2", "T0"}}, Case{3, {"T0", "T1", "T2"}}}) {
        SetLanguages(std::vector<std::string>(size_t(c.languages), "L"));
        OSIResWINDData d;
        ASSERT_EQ(ReadFrom(dir, file, [&](OSIFile& f) { return d.Read(f); }), 0);
        std::vector<std::string> title;
        for (int i = 0; i < d.title.Count(); ++i)
            title.push_back(d.title.GetString(i)->text.Std());
        EXPECT_EQ(title, c.title);
        ASSERT_NE(d.controls, nullptr);
        EXPECT_EQ(d.controls->type, 0x41424344u);
        // The texts of a control are fitted to the languages in the same way as the title, even
        // for an unknown type.
        EXPECT_EQ(d.controls->text.Count(), c.languages);
        if (c.languages == 3) {
            // With as many languages as the file has, the record writes back unchanged.
            EXPECT_EQ(Written([&](OSIFile& f) { return d.Write(f); }), file);
            // The fixed part is 4 + 4 + 4 for type, id and flags, 8 for the rectangle, 1 for the
            // text count and 12 for the last three values, 33 in all. The texts add 2, 3 and 1.
            EXPECT_EQ(record.size(), 33u + 2 + 3 + 1);
        }
    }
    // No languages: the title is written with count 0.
    SetLanguages({});
    OSIResWINDData d;
    ASSERT_EQ(ReadFrom(dir, file, [&](OSIFile& f) { return d.Read(f); }), 0);
    EXPECT_EQ(Written([&](OSIFile& f) { return d.Write(f); })[0], 0);
}

TEST_F(ResWindStrn, ControlsSortByIdThenFirstValue) {
    OSIResWINDData d;
    Control(d, 5, 1);
    Control(d, 2, 9);
    Control(d, 5, 0);
    Control(d, 2, 3);
    Control(d, -1, 50);
    // Write sorts d.controls itself and not a copy, which is why the loop below already sees the
    // new order.
    const ByteVec first = Written([&](OSIFile& f) { return d.Write(f); });
    std::vector<std::pair<int32_t, int32_t>> order;
    for (OSIResControl* c = d.controls; c; c = c->next)
        order.emplace_back(c->id, c->p1);
    EXPECT_EQ(order,
              (std::vector<std::pair<int32_t, int32_t>>{{-1, 50}, {2, 3}, {2, 9}, {5, 0}, {5, 1}}));
    // A second write of the sorted chain must give the same bytes.
    EXPECT_EQ(Written([&](OSIFile& f) { return d.Write(f); }), first);
    // The control with id 2 and first value 9. Once it is gone, the one with id 5 and value 0
    // moves up to third place, and deleting null changes nothing.
    OSIResControl* third = d.controls->next->next;
    d.DeleteControl(third);
    d.DeleteControl(nullptr);
    EXPECT_EQ(d.controls->next->next->p1, 0);
}

TEST_F(ResWindStrn, EmptyTemplateAndNewWindowFile) {
    OSIResWIND* w = OSIResWIND::Create();
    EXPECT_EQ(w->id, 0);
    EXPECT_EQ(w->type, "WIND"_4cc);
    const ByteVec bytes = Written([&](OSIFile& f) { return w->Write(f); });
    // After the name come a title count of 0 and eight 16-bit values: 100, 100, 200, 200, 100,
    // 100, 300, 300, where the bytes 1, 44 stand for 256 + 44. With no controls, the closing value
    // follows the 32-bit flags directly.
    EXPECT_EQ(bytes, Cat({Counted("NoName"),
                          {0, 0, 100, 0, 100, 0, 200, 0, 200, 0, 100, 0, 100, 1, 44, 1, 44},
                          Long(0x1C08),
                          Long(0x454E4420)}));
}
