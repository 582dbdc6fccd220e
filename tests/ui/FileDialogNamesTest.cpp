// The open and save dialogs over files whose names the system writes in UTF-8: each name is
// listed as its text (a stand-in for what Windows-1252 cannot show), opens by a double click
// and, when it can be typed, by its typed full path; a typed save name reaches the disk as
// UTF-8.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixtures/ShownText.h"
#include "tests/ui/support/FileDialogFixture.h"

namespace {

struct Named {
    const char* what;
    std::string system; // below the test's folder, as the disk has it
    std::string shown;  // the last element as the list shows it
    bool typed;         // every character has a Windows-1252 byte
};

const Named kNamed[] = {
    {"plain ASCII", "plain.cmf", "plain.cmf", true},
    {"accented", "mod\xC3\xA8le.cmf", "mod\xE8le.cmf", true},
    {"accented folders", "Donn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9/tri \xC3\xBC.cmf", "tri \xFC.cmf",
     true},
    {"no Windows-1252 byte", "\xE5\x90\x8D\xE5\x89\x8D.cmf", "??.cmf", false},
    {"not UTF-8", "caf\xE9.cmf", "caf?.cmf", false},
};

class FileDialogNamesTest : public FileDialogTest {
protected:
    // The file made on the disk, with its folders; its folder in the program's text.
    std::string Make(const Named& n) {
        const std::filesystem::path file = tree_.SystemFolder() + "/names/" + n.system;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        return ProgramPath(file.parent_path().string());
    }
    int32_t RowOf(const std::string& shown) {
        const std::vector<std::string> rows = Shown();
        for (size_t i = 0; i < rows.size(); ++i)
            if (ShownText(rows[i]) == shown) return int32_t(i);
        return -1;
    }
};

} // namespace

TEST_F(FileDialogNamesTest, EachNameIsListedAsItsTextAndOpensByClickOrTypedPath) {
    for (const Named& n : kNamed) {
        SCOPED_TRACE(n.what);
        const std::string folder = Make(n);
        const std::string whole = tree_.SystemFolder() + "/names/" + n.system;
        // Listed, the folder above too, and chosen by a double click.
        last_ = folder;
        OpenDialog(false);
        const int32_t row = RowOf(n.shown);
        ASSERT_GE(row, 0) << ::testing::PrintToString(Shown());
        Click(RowPoint(row));
        EXPECT_EQ(ShownText(Name()), n.shown); // the name field shows it too
        Click(RowPoint(row));
        ASSERT_TRUE(answer_.confirmed);
        EXPECT_EQ(SystemPath(answer_.path), whole);
        if (!Closed()) delete w_;
        w_ = nullptr;
        answer_ = {};
        if (!n.typed) continue;
        // Its whole path typed (as UTF-8, from the home folder) and Return.
        last_.clear();
        OpenDialog(false);
        Type(whole);
        Key(VK_RETURN);
        ASSERT_TRUE(answer_.confirmed);
        EXPECT_EQ(SystemPath(answer_.path), whole);
        if (!Closed()) delete w_;
        w_ = nullptr;
        answer_ = {};
    }
    // The accented folders are listed as their text.
    last_ = root_ + "/names";
    OpenDialog(false);
    EXPECT_GE(RowOf("Donn\xE9" "es/"), 0) << ::testing::PrintToString(Shown());
}

TEST_F(FileDialogNamesTest, ATypedSaveNameReachesTheDiskAsUTF8) {
    last_ = root_;
    OpenDialog(true);
    Type("mod\xC3\xA8le \xE2\x82\xAC.cmf");
    Key(VK_RETURN);
    ASSERT_TRUE(answer_.confirmed);
    EXPECT_EQ(answer_.path, root_ + "/mod\xE8le \x80.cmf");
    EXPECT_EQ(SystemPath(answer_.path), tree_.SystemFolder() + "/mod\xC3\xA8le \xE2\x82\xAC.cmf");
}
