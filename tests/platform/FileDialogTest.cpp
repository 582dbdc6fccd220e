// The file dialogs' platform half with a scripted dialog: filter bytes, the records accepting an
// opened file, the saved name with its type's extension, and the replace question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/windows/OSIFileDialog.h"
#include "tests/fixtures/TempDir.h"

namespace {

// Answers the dialogs as a script says and remembers what it was asked.
class ScriptedDialogs : public OSIFileDialogUI {
public:
    // The installed dialog is one shared pointer, so the object must outlive the dialog calls of
    // its test; the destructor clears it for the next one.
    ScriptedDialogs() { OSISetFileDialogUI(this); }
    ~ScriptedDialogs() override { OSISetFileDialogUI(nullptr); }
    // The request is recorded before the answer is decided, so a cancelled run can be inspected
    // too. On cancel, path and index are left as the caller set them.
    bool Run(const Request& r, std::string* path, int32_t* index) override {
        ++runs;
        saving = r.saving;
        proposed = r.proposed;
        title = r.title;
        // The filter holds zero bytes between its texts, so it is copied by length; a plain string
        // assignment would stop after the first text.
        filter.assign(r.filter, r.filter + FilterLength(r.filter));
        if (!confirm) return false;
        *path = answer;
        *index = filterIndex;
        return true;
    }
    bool AskYesNo(const std::string& q, const std::string& t) override {
        question = q;
        questionTitle = t;
        return yes;
    }
    // Steps over one zero-terminated text at a time until it meets an empty one, and counts the
    // closing zero as well. For "Scene" and "*.cmf;" n goes 0, 6, 13, and the result is 14.
    static size_t FilterLength(const char* f) {
        size_t n = 0;
        while (f[n] != 0)
            n += std::string(f + n).size() + 1;
        return n + 1;
    }

    bool confirm = true;
    std::string answer;
    // Counts from 1: with two records, 1 and 2 choose a type, while 0 and 3 are refused.
    int32_t filterIndex = 1;
    bool yes = true;
    int runs = 0;
    bool saving = false;
    std::string proposed, title, question, questionTitle;
    std::string filter;
};

// Builds the expected filter: a zero after each text and one more at the end, the same layout that
// FilterLength measures.
std::string Bytes(std::initializer_list<const char*> texts) {
    std::string s;
    for (const char* t : texts) {
        s += t;
        s.push_back('\0');
    }
    s.push_back('\0');
    return s;
}

// Chains the records in the order given.
PlugInRecord* Chain(std::vector<PlugInRecord*> records) {
    // The links live in the records themselves, so each call overwrites those left by an earlier
    // one. Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < records.size(); ++i)
        records[i]->queryNext = records[i + 1];
    if (!records.empty()) records.back()->queryNext = nullptr;
    return records.empty() ? nullptr : records[0];
}

TEST(FileDialogTest, FilterBytesForOneTwoAndThreeRecords) {
    // Only the words that start with a dot become patterns: "OBJ .obj" gives "*.obj;" alone, while
    // ".CMF .cmf" gives both spellings in the order written.
    PlugInRecord cmf("Scene", ".CMF .cmf"), obj("Wavefront OBJ", "OBJ .obj"),
        png("PNG image", "PNGf .png .PNG");
    struct Case {
        std::vector<PlugInRecord*> records;
        bool all;
        std::string expected;
    };
    // With the flag set, an "All Types" entry comes first and joins the patterns of all records in
    // chain order.
    const Case cases[] = {
        {{&cmf}, false, Bytes({"Scene", "*.CMF;*.cmf;"})},
        {{&cmf}, true, Bytes({"All Types", "*.CMF;*.cmf;", "Scene", "*.CMF;*.cmf;"})},
        {{&cmf, &obj}, false, Bytes({"Scene", "*.CMF;*.cmf;", "Wavefront OBJ", "*.obj;"})},
        {{&cmf, &obj},
         true,
         Bytes({"All Types", "*.CMF;*.cmf;*.obj;", "Scene", "*.CMF;*.cmf;", "Wavefront OBJ",
                "*.obj;"})},
        {{&obj, &png, &cmf},
         false,
         Bytes({"Wavefront OBJ", "*.obj;", "PNG image", "*.png;*.PNG;", "Scene", "*.CMF;*.cmf;"})},
        {{&obj, &png, &cmf},
         true,
         Bytes({"All Types", "*.obj;*.png;*.PNG;*.CMF;*.cmf;", "Wavefront OBJ", "*.obj;",
                "PNG image", "*.png;*.PNG;", "Scene", "*.CMF;*.cmf;"})},
    };
    for (const Case& c : cases) {
        // The chain is built anew for each case, because the cases share the same three records.
        EXPECT_EQ(OSIBuildFileFilter(Chain(c.records), c.all), c.expected)
            << c.records.size() << c.all;
    }
}

TEST(FileDialogTest, RecordsOfTheRegistry) {
    PlugInRecord r("Scene", "CMF2 .cmf .CMX");
    OSIString ext;
    r.GetDefaultExtension(&ext);
    // The first word with a dot is the default, not the type word before it or the later .CMX.
    EXPECT_EQ(ext, OSIString(".cmf"));
    PlugInRecord none("Text", "TEXT");
    none.GetDefaultExtension(&ext);
    EXPECT_EQ(ext, OSIString(".txt"));
    // Case is ignored both ways: .CMF matches the record's .cmf, and .cmx its .CMX.
    EXPECT_TRUE(r.MatchesFileName(OSIString("/a/b/SCENE.CMF")));
    EXPECT_TRUE(r.MatchesFileName(OSIString("x.cmx")));
    // The whole ending has to match, dot included, so a shorter ending, a bare "cmf" and an inner
    // ".cmf" all fail.
    EXPECT_FALSE(r.MatchesFileName(OSIString("x.cm")));
    EXPECT_FALSE(r.MatchesFileName(OSIString("cmf")));
    EXPECT_FALSE(r.MatchesFileName(OSIString("x.cmf.bak")));
}

TEST(FileDialogTest, OpenChainsTheAcceptingRecordsInReverse) {
    ScriptedDialogs ui;
    TempDir dir;
    // For chair.obj the first record does not match and the other two do, the last one by ignoring
    // case.
    PlugInRecord a("Scene", ".cmf"), b("Wavefront", ".obj"), c("Any OBJ", ".OBJ .x");
    ui.answer = dir.File("chair.obj");
    OSIFile f;
    PlugInRecord* out = &a;
    const OSIString title("Import");
    ASSERT_EQ(f.OpenDialog(Chain({&a, &b, &c}), &out, &title), 0);
    EXPECT_EQ(f.PathStd(), dir.File("chair.obj"));
    EXPECT_EQ(ui.title, "Import");
    EXPECT_FALSE(ui.saving);
    // Nine letters and their zero make the 10 bytes compared.
    EXPECT_EQ(ui.filter.substr(0, 10), std::string("All Types") + '\0');
    // The result is relinked through queryNext as c, then b; the record that does not match is
    // left out.
    ASSERT_EQ(out, &c);
    EXPECT_EQ(c.queryNext, &b);
    EXPECT_EQ(b.queryNext, nullptr);

    // Cancelled: 1, and the path stays.
    ui.confirm = false;
    // The previous call changed the links, so the records are chained again.
    EXPECT_EQ(f.OpenDialog(Chain({&a, &b, &c}), &out, nullptr), kOSIErrOpen);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(f.PathStd(), dir.File("chair.obj"));
    // Without dialogs installed, every dialog is cancelled.
    OSISetFileDialogUI(nullptr);
    EXPECT_EQ(f.OpenDialog(Chain({&a}), &out, nullptr), kOSIErrOpen);
    // The call made with no dialog installed did not reach the script: only the first two count.
    EXPECT_EQ(ui.runs, 2);
}

TEST(FileDialogTest, SaveReplacesTheExtensionAndAsksBeforeReplacing) {
    ScriptedDialogs ui;
    TempDir dir;
    PlugInRecord cmf("Scene", "CMF2 .cmf"), obj("OBJ", ".obj .OBJ");
    const std::string folder = dir.Path();
    struct Case {
        std::string chosen;
        int32_t entry;
        OSIErr status;
        std::string saved; // empty: the path stays as it was
    };
    const std::string longName(260, 'n');
    // A dot in a folder name, as in v1.2, does not count as the start of an extension. Entry 1
    // appends .cmf and entry 2 .obj, the default extension of the chosen record.
    const Case cases[] = {
        // The extension after the last dot of the name is replaced; earlier dots stay.
        {folder + "/scene.old.txt", 1, 0, folder + "/scene.old.cmf"},
        {folder + "/scene", 1, 0, folder + "/scene.cmf"},
        {folder + "/v1.2/scene", 2, 0, folder + "/v1.2/scene.obj"},
        {folder + "/scene.cmf", 2, 0, folder + "/scene.obj"},
        // No name, only an extension, a folder, a name over 255 bytes, a type past the list.
        {folder + "/", 1, kOSIErrOpen, ""},
        {folder + "/.cmf", 1, kOSIErrOpen, ""},
        {folder, 1, kOSIErrOpen, ""},
        {folder + "/" + longName, 1, kOSIErrOpen, ""},
        {folder + "/scene", 3, kOSIErrOpen, ""},
        {folder + "/scene", 0, kOSIErrOpen, ""},
    };
    for (const Case& c : cases) {
        // A fresh file with a known path for each case, so a refused save can be told from one
        // that changed the path.
        OSIFile f;
        ASSERT_EQ(f.SetPath(folder + "/start.cmf"), 0);
        ui.answer = c.chosen;
        ui.filterIndex = c.entry;
        PlugInRecord* chosen = nullptr;
        EXPECT_EQ(f.SaveDialog(Chain({&cmf, &obj}), &chosen), c.status) << c.chosen;
        EXPECT_EQ(ui.proposed, folder + "/start.cmf");
        EXPECT_TRUE(ui.saving);
        if (c.status == 0) {
            EXPECT_EQ(f.PathStd(), c.saved) << c.chosen;
            EXPECT_EQ(chosen, c.entry == 1 ? &cmf : &obj);
        } else {
            EXPECT_EQ(f.PathStd(), folder + "/start.cmf") << c.chosen;
        }
    }
    // A save filter has no "All Types" entry, so entry n is simply record n of the chain.
    EXPECT_EQ(ui.filter, Bytes({"Scene", "*.cmf;", "OBJ", "*.obj;*.OBJ;"}));

    // An existing file: the question, and No keeps the old path.
    dir.Write("taken.cmf", {1, 2, 3});
    OSIFile f;
    ASSERT_EQ(f.SetPath(folder + "/start.cmf"), 0);
    // The chosen taken.txt does not exist; the question concerns taken.cmf, the name after the
    // extension has been replaced.
    ui.answer = folder + "/taken.txt";
    ui.filterIndex = 1;
    ui.yes = false;
    PlugInRecord* chosen = nullptr;
    EXPECT_EQ(f.SaveDialog(Chain({&cmf, &obj}), &chosen), kOSIErrOpen);
    EXPECT_EQ(ui.question, folder + "/taken.cmf already exists.\nDo you want to replace it?");
    EXPECT_EQ(ui.questionTitle, "Save As");
    EXPECT_EQ(f.PathStd(), folder + "/start.cmf");
    ui.yes = true;
    // Cleared so that the check below proves the question was asked a second time.
    ui.question.clear();
    EXPECT_EQ(f.SaveDialog(Chain({&cmf, &obj}), &chosen), 0);
    EXPECT_EQ(f.PathStd(), folder + "/taken.cmf");
    EXPECT_FALSE(ui.question.empty());
    // A new name asks nothing.
    ui.question.clear();
    ui.answer = folder + "/fresh";
    EXPECT_EQ(f.SaveDialog(Chain({&cmf, &obj}), &chosen), 0);
    EXPECT_TRUE(ui.question.empty());
}

} // namespace
