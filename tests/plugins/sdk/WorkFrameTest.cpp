// The exporter and importer frames: an export goes through a temporary file beside the target,
// so a failure at any point leaves the old file as it was and nothing else behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "plugins/sdk/PIEntry.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What a test export writes: `bytes` bytes, then success or failure.
struct Job {
    int32_t bytes;
    bool fail;
};

// The frame hands back the block given to PIRunExporter, here a Job. The bytes run through a to z
// and start again, and the first write error ends the job with that error. With fail set, the
// failure comes after the bytes are written, so the frame has a partly or fully written output to
// discard.
int32_t WriteJob(PIFileRef* f, void* block) {
    const Job* job = static_cast<const Job*>(block);
    for (int32_t i = 0; i < job->bytes; ++i)
        if (int32_t err = PISaveCharMac(f, 'a' + i % 26)) return err;
    return job->fail ? 1 : 0;
}

// The names in a folder given in the program's text.
std::vector<std::string> Names(const std::string& folder) {
    // A directory iterator gives names in no fixed order, so a test that expects more than one
    // name must sort them first.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SystemPath(folder)))
        names.push_back(e.path().filename().string());
    return names;
}

TEST(WorkFrameTest, AFailedExportLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::vector<uint8_t> old(100000, 'o');
    dir.Write("scene.fac", old);
    const PIFile file = PlugInFile(dir.File("scene.fac"));
    // The sizes run from a job that fails without writing a byte to one that writes twice the
    // length of the old file. None of them may show in the target, and the folder must list the
    // target alone, so the temporary file has to be gone too.
    for (const int32_t bytes : {0, 10, 65536, 200000}) {
        Job job{bytes, true};
        EXPECT_EQ(PIRunExporter(&file, 0, &job, WriteJob), 1) << bytes;
        EXPECT_EQ(dir.Read("scene.fac"), old) << "after " << bytes << " bytes";
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"scene.fac"}) << bytes;
    }
    // Five bytes replace 100000. The exact comparison below would fail if a tail of the old file
    // remained after them.
    Job job{5, false};
    ASSERT_EQ(PIRunExporter(&file, 0, &job, WriteJob), 0);
    EXPECT_EQ(dir.Read("scene.fac"), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}))
        << "a shorter export ends the file where it ended";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"scene.fac"});
}

TEST(WorkFrameTest, AnExportThroughALinkReplacesTheLinkedFile) {
    TempDir dir;
    dir.Write("real/scene.fac", {'o', 'l', 'd'});
    fs::create_symlink(dir.SystemFile("real/scene.fac"), dir.SystemFile("link.fac"));
    const PIFile file = PlugInFile(dir.File("link.fac"));
    Job job{2, false};
    ASSERT_EQ(PIRunExporter(&file, 0, &job, WriteJob), 0);
    // Replacing the name link.fac itself would turn the link into a plain file and leave the old
    // bytes in real/. The new bytes must arrive behind the link, and no temporary may stay in the
    // folder of the real file.
    EXPECT_TRUE(fs::is_symlink(dir.SystemFile("link.fac")));
    EXPECT_EQ(dir.Read("real/scene.fac"), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(Names(dir.File("real")), std::vector<std::string>{"scene.fac"});
}

TEST(WorkFrameTest, ExportsToWhatIsNoFileOrNoFolderFail) {
    TempDir dir;
    fs::create_directory(dir.SystemFile("folder.fac"));
    Job job{2, false};
    // The first target is an existing folder, the second lies in a folder that does not exist. The
    // job itself would succeed, so the 1 comes from the frame. Afterwards folder.fac is still a
    // folder, and the listing shows that missing/ was not created on the way.
    for (const std::string& target : {dir.File("folder.fac"), dir.File("missing/x.fac")}) {
        const PIFile file = PlugInFile(target);
        EXPECT_EQ(PIRunExporter(&file, 0, &job, WriteJob), 1) << target;
    }
    EXPECT_TRUE(fs::is_directory(dir.SystemFile("folder.fac")));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder.fac"});
}

// The block must have room for three bytes. A shorter file makes the load fail, and that status is
// passed on.
int32_t ReadThree(PIFileRef* f, void* block) {
    return PILoadBytes(f, block, 3);
}

TEST(WorkFrameTest, ImportsReadTheFileOrFail) {
    TempDir dir;
    dir.Write("in", {'x', 'y', 'z'});
    char got[3] = {};
    PIFile file = PlugInFile(dir.File("in"));
    EXPECT_EQ(PIRunImporter(&file, got, ReadThree), 0);
    EXPECT_EQ(std::string(got, 3), "xyz");
    dir.Write("in", {'x'});
    EXPECT_EQ(PIRunImporter(&file, got, ReadThree), 1) << "the reader met the end";
    file = PlugInFile(dir.File("missing"));
    EXPECT_EQ(PIRunImporter(&file, got, ReadThree), 1);
    // A failed import must not create the file it was asked to read.
    EXPECT_FALSE(fs::exists(dir.SystemFile("missing")));
}

// A reader's failure that says why reaches the host as it was given; any other becomes 1.
TEST(WorkFrameTest, AnImportFailureThatSaysWhyPassesThrough) {
    TempDir dir;
    dir.Write("in", {'x'});
    const PIFile file = PlugInFile(dir.File("in"));
    // The reader returns the number behind its block, so each status goes through the frame as if
    // a real reader had failed with it. The three named codes come back unchanged, while 2 and 259
    // come back as 1.
    for (const int32_t status : {kPIErrContentRefused, kPIErrMemory, kPIErrTooLarge, 2, 259}) {
        int32_t given = status;
        EXPECT_EQ(
            PIRunImporter(&file, &given,
                          [](PIFileRef*, void* block) { return *static_cast<int32_t*>(block); }),
            status == 2 || status == 259 ? 1 : status)
            << status;
    }
}

// Two files of one export: `bytes` bytes into each, the companion's in capitals.
int32_t WritePairJob(PIFileRef* f, PIFileRef* companion, void* block) {
    const Job* job = static_cast<const Job*>(block);
    // The two files grow in step, so a failure at any point finds both of them started.
    for (int32_t i = 0; i < job->bytes; ++i) {
        if (int32_t err = PISaveCharMac(f, 'a' + i % 26)) return err;
        if (int32_t err = PISaveCharMac(companion, 'A' + i % 26)) return err;
    }
    return job->fail ? 1 : 0;
}

TEST(WorkFrameTest, APairOfFilesIsReplacedOnlyWhole) {
    TempDir dir;
    // The two old files differ in length and in letter, so files that were swapped or only half
    // restored would not compare equal.
    const std::vector<uint8_t> old(100000, 'o'), oldCompanion(70000, 'c');
    dir.Write("scene.obj", old);
    dir.Write("scene.MTL", oldCompanion);
    const PIFile file = PlugInFile(dir.File("scene.obj"));
    const PIFile companion = PlugInFile(dir.File("scene.MTL"));
    // In sorted order, as the listing is below: a capital M comes before a small o.
    const std::vector<std::string> both{"scene.MTL", "scene.obj"};
    for (const int32_t bytes : {0, 10, 65536, 200000}) {
        Job job{bytes, true};
        EXPECT_EQ(PIRunExporterPair(&file, &companion, 0, &job, WritePairJob), 1) << bytes;
        EXPECT_EQ(dir.Read("scene.obj"), old) << "after " << bytes << " bytes";
        EXPECT_EQ(dir.Read("scene.MTL"), oldCompanion) << "after " << bytes << " bytes";
        std::vector<std::string> names = Names(dir.Path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, both) << bytes;
    }
    // A companion that cannot be written fails the export before anything is replaced.
    fs::create_directory(dir.SystemFile("folder.MTL"));
    const PIFile folder = PlugInFile(dir.File("folder.MTL"));
    // This job does not fail by itself, so the 1 comes from the companion, whose target is a
    // folder. The main file could have been written, yet it must still hold its old bytes.
    Job job{3, false};
    EXPECT_EQ(PIRunExporterPair(&file, &folder, 0, &job, WritePairJob), 1);
    EXPECT_EQ(dir.Read("scene.obj"), old);
    ASSERT_EQ(PIRunExporterPair(&file, &companion, 0, &job, WritePairJob), 0);
    EXPECT_EQ(dir.Read("scene.obj"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(dir.Read("scene.MTL"), (std::vector<uint8_t>{'A', 'B', 'C'}));
    std::vector<std::string> names = Names(dir.Path());
    std::sort(names.begin(), names.end());
    // folder.MTL is the folder made for the failing case above. Apart from it, only the two
    // exported files may be there.
    EXPECT_EQ(names, (std::vector<std::string>{"folder.MTL", "scene.MTL", "scene.obj"}));
}

} // namespace
