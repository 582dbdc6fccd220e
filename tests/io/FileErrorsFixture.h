// Files that fail to open, import, save or export, on the real start-up chain: the hand-over a
// second start makes, the message line's text, the folder's files with their bytes, and nodes
// that are not regular files to point links at.
#pragma once
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/fixtures/OutsideTools.h"
#include "tests/io/CommandsFixture.h"

class FileErrorsTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        if (HasFatalFailure()) return;
        SetAppFileServices(&real);
    }
    // The event a second start or the command line makes.
    void HandOver(const std::string& path) {
        OSIEvent e;
        e.what = kOSIOpenDocument;
        ASSERT_EQ(e.path.SetPath(path), 0);
        OnOpenDocumentEvent(e);
    }
    std::string Message() { return desk->GetMessage().Std(); }
    static std::vector<uint8_t> RandomBytes(size_t n) {
        std::mt19937 random(41);
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        return bytes;
    }
    // Everything in the folder, with its bytes.
    std::map<std::string, std::vector<uint8_t>> Folder() {
        std::map<std::string, std::vector<uint8_t>> all;
        for (const auto& e : std::filesystem::directory_iterator(dir.SystemFolder()))
            if (e.is_regular_file()) {
                const std::string name = e.path().filename().string();
                all[name] = dir.Read(ProgramPath(name));
            }
        return all;
    }

    ProgramFileServices real;
};

// What a node is, as `stat` tells it: type, inode, device numbers and size. The paths here are
// the program's text.
inline std::string NodeInfo(const std::string& path) {
    return RunProgram({"stat", "-c", "%F %i %t:%T %s", SystemPath(path)});
}

// A FIFO, and as root a private character device (the one /dev/full is), made in the folder.
inline std::vector<std::string> MakeNodes(const TempDir& dir) {
    std::vector<std::string> nodes = {dir.File("fifo")};
    int status = -1;
    RunProgram({"mkfifo", SystemPath(nodes[0])}, &status);
    EXPECT_EQ(status, 0);
    if (RunProgram({"id", "-u"}) == "0\n") {
        nodes.push_back(dir.File("full"));
        RunProgram({"mknod", SystemPath(nodes.back()), "c", "1", "7"}, &status);
        EXPECT_EQ(status, 0);
    }
    return nodes;
}
