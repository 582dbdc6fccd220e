// File names between the system's bytes and the program's text: what each name shows in the
// program's font, that every byte string comes back exactly, and that files named so are made,
// listed, found and renamed by their own bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/host/kernel/HostFile.h"
#include "platform/host/kernel/HostFileNames.h"
#include "platform/host/kernel/HostFolders.h"
#include "tests/fixtures/ShownText.h"
#include "tests/fixtures/TempDir.h"

namespace {

struct Name {
    const char* what;
    std::string system; // the bytes on the disk
    std::string shown;  // Windows-1252 text as the program's font draws it
};

const Name kNames[] = {
    {"plain ASCII", "scene 1.cmf", "scene 1.cmf"},
    {"accented", "mod\xC3\xA8le.CMF", "mod\xE8le.CMF"},
    {"folders", "Donn\xC3\xA9" "es/\xC3\xA9t\xC3\xA9/tri \xC3\xBC.obj",
     "Donn\xE9" "es/\xE9t\xE9/tri \xFC.obj"},
    {"Windows-1252 above Latin-1", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xA0",
     "\x80 \x93q\x94 \x8A"},
    {"no Windows-1252 byte", "\xE5\x90\x8D\xE5\x89\x8D.obj", "??.obj"},
    {"beside a question mark", "?\xF0\x9F\x98\x80?.obj", "???.obj"},
    {"not UTF-8", "caf\xE9 \xFF\xFE.obj", "caf? ??.obj"},
    {"overlong and surrogate", "\xC0\xAF\xED\xA0\x80", "?????"},
    {"control character U+0085", "a\xC2\x85" "b", "a?b"},
};

bool ExistsAsIs(const std::string& systemPath) {
    struct stat st {};
    return ::lstat(systemPath.c_str(), &st) == 0;
}

} // namespace

TEST(FileNamesTest, EachNameShowsItsTextAndComesBackByteForByte) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const std::string text = HostProgramName(n.system);
        EXPECT_EQ(ShownText(text), n.shown);
        EXPECT_EQ(HostSystemName(text), n.system);
        // Text the program can show is its own form; only the rest carries hidden bytes.
        if (n.shown.find('?') == std::string::npos) {
            EXPECT_EQ(text, n.shown);
        }
        // Separators stay where they were: no hidden byte is ASCII.
        EXPECT_EQ(std::count(text.begin(), text.end(), '/'),
                  std::count(n.system.begin(), n.system.end(), '/'));
        EXPECT_EQ(std::count(text.begin(), text.end(), '.'),
                  std::count(n.system.begin(), n.system.end(), '.'));
    }
}

TEST(FileNamesTest, EveryByteStringComesBackAndEveryTypedTextGoesOutAndBack) {
    // Every string of one and two bytes, then random ones from the bytes that matter most:
    // the stand-in, the hidden digits, UTF-8 lead and trail bytes, ASCII.
    std::vector<std::string> strings;
    for (int a = 1; a < 256; ++a) {
        strings.push_back(std::string(1, char(a)));
        for (int b = 1; b < 256; ++b)
            strings.push_back(std::string{char(a), char(b)});
    }
    const std::string alphabet = "?a/.\x81\x8D\x8F\x90\x9D\x80\xBF\xC2\xC3\xE5\xED\xF0\xF4\xF5\xFF";
    std::mt19937 random(7);
    for (int i = 0; i < 50000; ++i) {
        std::string s(1 + random() % 12, ' ');
        for (char& c : s)
            c = alphabet[random() % alphabet.size()];
        strings.push_back(s);
    }
    for (const std::string& s : strings)
        ASSERT_EQ(HostSystemName(HostProgramName(s)), s) << ::testing::PrintToString(s);
    // Text typed in the program (no undefined byte) goes to UTF-8 and comes back as typed.
    for (int i = 0; i < 30000; ++i) {
        std::string s(1 + random() % 8, ' ');
        for (char& c : s) {
            do c = char(1 + random() % 255);
            while (c == '\x81' || c == '\x8D' || c == '\x8F' || c == '\x90' || c == '\x9D');
            if (random() % 3 == 0) c = '?';
        }
        ASSERT_EQ(HostProgramName(HostSystemName(s)), s) << ::testing::PrintToString(s);
    }
}

TEST(FileNamesTest, FilesAreMadeListedFoundAndRenamedByTheirOwnBytes) {
    TempDir dir;
    const std::string root = dir.Path();
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const std::string name = HostProgramName(n.system);
        const size_t slash = n.system.rfind('/');
        if (slash != std::string::npos) {
            ASSERT_TRUE(HostMakeFolders(root + "/" + HostProgramName(n.system.substr(0, slash))));
        }
        ASSERT_TRUE(HostFileCreate(root + "/" + name));
        EXPECT_TRUE(ExistsAsIs(dir.SystemFolder() + "/" + n.system));
        EXPECT_TRUE(HostIsRegularFile(root + "/" + name));
        EXPECT_EQ(HostPathKind(root + "/" + name), 1);
        // Listed under the name that finds it again.
        const std::string folder = name.substr(0, name.rfind('/') + 1);
        std::vector<HostFolderEntry> entries;
        ASSERT_TRUE(HostListFolder(root + "/" + folder, &entries));
        bool listed = false;
        for (const HostFolderEntry& e : entries)
            listed = listed || folder + e.name == name;
        EXPECT_TRUE(listed);
        // A save's rename lands on the same bytes, and the old name goes.
        HostTempFile temp;
        ASSERT_TRUE(HostMakeTempFile(root + "/" + name + ".XXXXXX", &temp));
        EXPECT_TRUE(ExistsAsIs(HostSystemName(temp.path)));
        EXPECT_EQ(HostSaveTarget(root + "/" + name), root + "/" + name);
        ASSERT_TRUE(HostCommitRename(temp.path, root + "/" + name, false));
        HostReleaseTempFile(&temp);
        EXPECT_TRUE(ExistsAsIs(dir.SystemFolder() + "/" + n.system));
        ASSERT_TRUE(HostFileRemove(root + "/" + name));
        EXPECT_FALSE(ExistsAsIs(dir.SystemFolder() + "/" + n.system));
    }
}

TEST(FileNamesTest, TheTemporaryFolderIsFoundByItsTextWhateverTMPDIRHolds) {
    TempDir dir;
    const std::string root = dir.Path();
    EXPECT_EQ(HostPathKind(root), 2);
    const size_t slash = root.rfind('/');
    std::vector<HostFolderEntry> entries;
    ASSERT_TRUE(HostListFolder(root.substr(0, slash), &entries));
    bool listed = false;
    for (const HostFolderEntry& e : entries)
        listed = listed || e.name == root.substr(slash + 1);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(HostMakeFolders(root + "/a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.SystemFolder() + "/a/b"));
    EXPECT_EQ(root, HostProgramName(dir.SystemFolder()));
}
