/*
 * Checks the list of counted strings that holds one text per language, both as a value and in its
 * file form of a count byte followed by length-prefixed strings. Further tests cover how a list is
 * fitted to the number of languages, how nodes and lists are chained and copied, and the global
 * language list with its file and current index. Results are read back through Texts or compared
 * as raw bytes, and many cases depend on SetLanguages having been called first.
 */
#include "tests/resedit/ResEditTestSupport.h"

namespace {
std::vector<std::string> Texts(const OSIResStringList& l) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < l.Count(); ++i)
        out.push_back(l.GetString(i)->text.Std());
    return out;
}

// Adds to whatever the list already holds; NewString puts each text at the end, so the order of
// texts is kept.
void Fill(OSIResStringList& l, const std::vector<std::string>& texts) {
    for (const auto& t : texts)
        l.NewString()->text = t.c_str();
}

using ResStringList = ResEditTest;
} // namespace

TEST_F(ResStringList, WritesCountAndCountedStrings) {
    OSIResStringList l;
    Fill(l, {"Yes", "Ja"});
    EXPECT_EQ(Written([&](OSIFile& f) { return l.Write(f); }),
              (ByteVec{0x02, 0x03, 0x59, 0x65, 0x73, 0x02, 0x4A, 0x61}));
}

TEST_F(ResStringList, ReadsAndStopsAtTheEnd) {
    dir.Write("zero", {0});
    // Promises three strings: "a" is complete, the second claims two bytes but has one, and the
    // third is absent.
    dir.Write("cut", {3, 1, 'a', 2, 'b'});
    OSIFile f;
    ASSERT_EQ(f.SetPath(dir.File("zero")), 0);
    ASSERT_EQ(f.Open(0), 0);
    OSIResStringList empty;
    EXPECT_EQ(empty.Read(f), 0);
    EXPECT_EQ(empty.Count(), 0);
    (void)f.Close();
    ASSERT_EQ(f.SetPath(dir.File("cut")), 0);
    ASSERT_EQ(f.Open(0), 0);
    OSIResStringList cut;
    EXPECT_EQ(cut.Read(f), kOSIErrEOF);
    // The string that was cut off still counts as a node, so a failed read leaves two entries
    // rather than none or three.
    EXPECT_EQ(cut.Count(), 2);
    (void)f.Close();
}

TEST_F(ResStringList, LanguageOperations) {
    struct Case {
        int languages;
        std::vector<std::string> before, after;
    };
    // A short list is filled up with copies of its first text, a long one loses its tail, 0
    // languages empties it, and an empty list gets empty texts because there is nothing to copy.
    const Case cases[] = {
        {3, {"A"}, {"A", "A", "A"}},
        {3, {"A", "B", "C", "D", "E"}, {"A", "B", "C"}},
        {0, {"A", "B"}, {}},
        {2, {}, {"", ""}},
    };
    for (const Case& c : cases) {
        // The number of names is what matters to SyncLanguages here, so they can all be the same.
        SetLanguages(std::vector<std::string>(size_t(c.languages), "L"));
        OSIResStringList l;
        Fill(l, c.before);
        l.SyncLanguages();
        EXPECT_EQ(Texts(l), c.after) << c.languages;
    }
    OSIResStringList ok;
    Fill(ok, {"OK"});
    EXPECT_TRUE(ok.AddLanguage());
    EXPECT_EQ(Texts(ok), (std::vector<std::string>{"OK", "OK"}));
    OSIResStringList none;
    EXPECT_TRUE(none.AddLanguage());
    EXPECT_EQ(Texts(none), (std::vector<std::string>{""}));

    OSIResStringList three;
    Fill(three, {"a", "b", "c"});
    // An index outside the list is ignored, so neither call changes the three texts.
    three.RemoveLanguage(5);
    three.RemoveLanguage(-1);
    EXPECT_EQ(Texts(three), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(three.GetString(3), nullptr);
    three.RemoveLanguage(1);
    EXPECT_EQ(Texts(three), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ResStringList, ChainsAndCopies) {
    OSIStringNode* n = OSIStringNode::Create();
    // Append returns the head of the chain, which for an empty chain is the appended node itself.
    // Callers must store the result.
    EXPECT_EQ(OSIStringNode::Append(nullptr, n), n);
    delete n;

    OSIResStringList a, b, c;
    EXPECT_EQ(OSIResStringList::Append(nullptr, &c), &c);
    EXPECT_EQ(OSIResStringList::Append(&a, &b), &a);
    EXPECT_EQ(OSIResStringList::Append(&a, &c), &a);
    // The last Append walked past b to the end of the chain instead of replacing the link from a
    // to b.
    EXPECT_EQ(b.next, &c);

    OSIResStringList src, dst;
    Fill(src, {"x", "y"});
    Fill(dst, {"w"});
    // CopyFrom adds to the existing texts and does not replace them: "w" stays in front.
    dst.CopyFrom(&src);
    EXPECT_EQ(Texts(dst), (std::vector<std::string>{"w", "x", "y"}));
    // Copying a list onto itself doubles it from 3 to 6. A copy that simply ran until the end of
    // the source would never finish, since the source grows with each step.
    dst.CopyFrom(&dst);
    EXPECT_EQ(dst.Count(), 6);
}

TEST_F(ResStringList, LanguageListFileAndLimits) {
    SetLanguages({"English", "Deutsch"});
    ASSERT_EQ(OSIResSaveLanguageList(), 0);
    ByteVec expected{2};
    for (const char* s : {"English", "Deutsch"}) {
        const ByteVec c = Counted(s);
        expected.insert(expected.end(), c.begin(), c.end());
    }
    EXPECT_EQ(FileBytes("Resources"), expected);
    // One count byte plus two names of 1 + 7 bytes each gives 17.
    EXPECT_EQ(expected.size(), 17u);
    SetLanguages({"English"});
    ASSERT_EQ(OSIResSaveLanguageList(), 0);
    // 1 + 8 bytes: the shorter list replaces the old file completely, with nothing left of the 17
    // bytes.
    EXPECT_EQ(FileBytes("Resources").size(), 9u);

    // Loading gives back the list.
    SetLanguages({});
    // The list in memory was emptied first, so the name found afterwards can come from the file
    // alone.
    ASSERT_EQ(OSIResLoadLanguageList(), 0);
    EXPECT_EQ(OSIResGetLanguageCount(), 1);
    EXPECT_EQ(OSIResGetLanguageName(0).Std(), "English");

    // The current language stays within the list.
    SetLanguages({"a", "b", "c"});
    OSIResSetCurrentLanguage(2);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 2);
    // An index outside the list selects 0; it is not limited to the last valid index, 2.
    OSIResSetCurrentLanguage(7);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    OSIResSetCurrentLanguage(-1);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    OSIResSetCurrentLanguage(2);
    // Removes the language that is current. The index would then point past the two left, so it
    // returns to 0 without another call to set it.
    OSIResLanguageList.RemoveLanguage(2);
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    SetLanguages({});
    EXPECT_EQ(OSIResGetCurrentLanguage(), 0);
    // With no current entry to rename, the call does nothing and does not create a language.
    OSIResSetCurrentLanguageName("ignored");
    EXPECT_EQ(OSIResGetLanguageCount(), 0);

    // A 256th language is refused: one byte carries the count.
    SetLanguages(std::vector<std::string>(255, "L"));
    EXPECT_FALSE(OSIResLanguageList.AddLanguage());
    EXPECT_EQ(OSIResGetLanguageCount(), 255);
}
