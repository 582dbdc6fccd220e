// Saving over a file: links are followed and stay links, temporaries that killed saves left are
// removed by the next save, and a path that is not a regular file gives a status at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/io/OSIReplaceFile.h"
#include "tests/fixtures/TempDir.h"

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

OSIErr Save(const std::string& path, const std::string& content) {
    OSIFileSpec spec;
    if (OSIErr err = spec.SetPath(path)) return err;
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(spec)) return err;
    if (OSIErr err = out.Stream().Write(content.data(), int32_t(content.size()))) return err;
    return out.Commit();
}

// The helpers take paths in the program's text, as its calls do; the system calls take their
// bytes.
bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(SystemPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(SystemPath(folder)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, SavingOverALinkReplacesTheFileItNames) {
    TempDir dir;
    std::filesystem::create_directories(dir.SystemFile("real"));
    std::filesystem::create_directories(dir.SystemFile("docs"));
    dir.Write("real/scene.cmf", Text("old"));
    struct Case {
        const char* link;
        const char* names;
        const char* target;
    } cases[] = {
        {"docs/relative.cmf", "../real/scene.cmf", "real/scene.cmf"},
        {"docs/absolute.cmf", nullptr, "real/scene.cmf"},
        {"docs/chain.cmf", "relative.cmf", "real/scene.cmf"},
        {"docs/dangling.cmf", "../real/new.cmf", "real/new.cmf"},
    };
    for (const Case& c : cases) {
        const std::string names = c.names ? c.names : dir.SystemFile("real/scene.cmf");
        ASSERT_EQ(::symlink(names.c_str(), dir.SystemFile(c.link).c_str()), 0) << c.link;
        const std::string content = std::string("saved through ") + c.link;
        ASSERT_EQ(Save(dir.File(c.link), content), 0) << c.link;
        EXPECT_TRUE(IsLink(dir.File(c.link))) << c.link;
        EXPECT_EQ(std::filesystem::read_symlink(dir.SystemFile(c.link)).string(), names) << c.link;
        EXPECT_EQ(dir.Read(c.target), Text(content)) << c.link;
    }
    // Nothing but the links in their folder, nothing but the files in theirs.
    EXPECT_EQ(Names(dir.File("docs")), (std::vector<std::string>{"absolute.cmf", "chain.cmf",
                                                                 "dangling.cmf", "relative.cmf"}));
    EXPECT_EQ(Names(dir.File("real")), (std::vector<std::string>{"new.cmf", "scene.cmf"}));

    // A loop of links is refused and changes nothing.
    ASSERT_EQ(::symlink("loop-b", dir.SystemFile("docs/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", dir.SystemFile("docs/loop-b").c_str()), 0);
    EXPECT_EQ(Save(dir.File("docs/loop-a"), "x"), kOSIErrOpen);
}

TEST(ReplaceFile, TemporariesOfKilledSavesGoWithTheNextSave) {
    TempDir dir;
    const std::string doc = dir.File("scene.cmf");
    ASSERT_EQ(Save(doc, "first"), 0);
    // A save killed half-way: the child dies without any clean-up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OSIFileSpec spec;
        OSIReplaceFile* out = new OSIReplaceFile;
        if (spec.SetPath(doc) || out->Begin(spec) || out->Stream().Write("half", 4) ||
            out->Stream().Flush())
            ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> names = Names(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    const std::string stale = names[1];
    EXPECT_EQ(stale.rfind("scene.cmf.tmp-", 0), 0u) << stale;
    // Files that only look alike stay: another document's, and a longer name.
    dir.Write("other.cmf.tmp-AbC123", Text("other"));
    dir.Write("scene.cmf.tmp-AbC1234", Text("longer"));

    // A save in progress holds its temporary: a second save of the same file leaves it.
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetPath(doc), 0);
    OSIReplaceFile live;
    ASSERT_EQ(live.Begin(spec), 0);
    ASSERT_EQ(Save(doc, "second"), 0);
    EXPECT_EQ(dir.Read("scene.cmf"), Text("second"));
    names = Names(dir.Path());
    EXPECT_EQ(std::count(names.begin(), names.end(), stale), 0) << stale;
    EXPECT_EQ(names.size(), 4u); // the document, the live save's temporary and the look-alikes
    EXPECT_EQ(std::count(names.begin(), names.end(), "other.cmf.tmp-AbC123"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "scene.cmf.tmp-AbC1234"), 1);
    ASSERT_EQ(live.Stream().Write("third", 5), 0);
    ASSERT_EQ(live.Commit(), 0);
    EXPECT_EQ(dir.Read("scene.cmf"), Text("third"));
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

TEST(ReplaceFile, SavedFileKeepsThePermissionsOfTheOldOne) {
    TempDir dir;
    const std::string doc = dir.File("scene.cmf");
    ASSERT_EQ(Save(doc, "first"), 0);
    ASSERT_EQ(::chmod(SystemPath(doc).c_str(), 0640), 0);
    ASSERT_EQ(Save(doc, "second"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(SystemPath(doc).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A FIFO, a folder or a device opens as nothing: status 1 at once, never a reader that waits.
TEST(ReplaceFile, PathsThatAreNotRegularFilesGiveAStatusAtOnce) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.cmf");
    ASSERT_EQ(::mkfifo(SystemPath(fifo).c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.Path(), std::string("/dev/zero")}) {
        for (int mode : {0, 1, 3}) {
            auto opened = std::async(std::launch::async, [&] {
                OSIFile f;
                if (f.SetPath(path)) return OSIErr(-1);
                return f.Open(mode);
            });
            if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                // Let a blocked open of the FIFO go before failing.
                FILE* unblock = std::fopen(SystemPath(fifo).c_str(), "r+");
                if (unblock) std::fclose(unblock);
                FAIL() << path << " blocked in mode " << mode;
            }
            EXPECT_EQ(opened.get(), kOSIErrOpen) << path << " mode " << mode;
        }
        OSIFile probe;
        ASSERT_EQ(probe.SetPath(path), 0);
        EXPECT_FALSE(probe.Exists()) << path;
    }
    struct stat st {};
    ASSERT_EQ(::stat(SystemPath(fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A save whose target (or what its links name) is a FIFO, a device or a folder is refused
// with its own status before anything is written, and the node stays what it was: never a
// regular file renamed over it. Saving through a link to a regular file still writes that file.
TEST(ReplaceFile, NodesThatAreNotRegularFilesAreNeverReplaced) {
    TempDir dir;
    std::vector<std::string> nodes = {dir.File("pipe"), dir.File("folder")};
    ASSERT_EQ(::mkfifo(SystemPath(nodes[0]).c_str(), 0600), 0);
    std::filesystem::create_directory(SystemPath(nodes[1]));
    // Only root can make a device node: a private one, the same device as /dev/full.
    if (::geteuid() == 0) {
        nodes.push_back(dir.File("full"));
        ASSERT_EQ(::mknod(SystemPath(nodes.back()).c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    }
    ASSERT_EQ(Save(dir.File("plain"), "old"), 0);
    ASSERT_EQ(::symlink("plain", dir.SystemFile("to-plain").c_str()), 0);
    for (const std::string& node : nodes) {
        struct stat before {};
        ASSERT_EQ(::lstat(SystemPath(node).c_str(), &before), 0);
        const std::string link = node + ".CMF", twice = node + "-again.CMF";
        ASSERT_EQ(::symlink(SystemPath(node).c_str(), SystemPath(link).c_str()), 0);
        ASSERT_EQ(::symlink(SystemPath(link).c_str(), SystemPath(twice).c_str()), 0);
        for (const std::string& path : {node, link, twice}) {
            EXPECT_EQ(Save(path, "document"), kOSIErrNotAFile) << path;
            struct stat after {};
            ASSERT_EQ(::lstat(SystemPath(node).c_str(), &after), 0) << path;
            EXPECT_EQ(after.st_mode, before.st_mode) << path;
            EXPECT_EQ(after.st_ino, before.st_ino) << path;
            EXPECT_EQ(after.st_rdev, before.st_rdev) << path;
        }
        EXPECT_TRUE(IsLink(link)) << link;
    }
    // A node put in the target's place while the save is being written is not replaced either.
    const std::string late = dir.File("late.CMF");
    ASSERT_EQ(Save(late, "old"), 0);
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetPath(late), 0);
    OSIReplaceFile out;
    ASSERT_EQ(out.Begin(spec), 0);
    ASSERT_EQ(out.Stream().Write("new", 3), 0);
    ASSERT_EQ(::unlink(SystemPath(late).c_str()), 0);
    ASSERT_EQ(::mkfifo(SystemPath(late).c_str(), 0600), 0);
    EXPECT_EQ(out.Commit(), kOSIErrNotAFile);
    struct stat st {};
    ASSERT_EQ(::lstat(SystemPath(late).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // No temporary is left anywhere; the link to a regular file still saves into that file.
    for (const std::string& name : Names(dir.Path()))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    ASSERT_EQ(Save(dir.File("to-plain"), "new"), 0);
    EXPECT_EQ(dir.Read("plain"), Text("new"));
    EXPECT_TRUE(IsLink(dir.File("to-plain")));
}

} // namespace
