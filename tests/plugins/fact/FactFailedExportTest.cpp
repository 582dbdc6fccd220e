// A FACT export that fails part-way, by the host's arrays or by a disk that fills up, leaves
// the old file byte for byte and no temporary file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/fixtures/OutsideTools.h"
#include "tests/fixtures/PlugInTestHost.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A scene whose file is about 250 KB: four buffers of the file layer.
void BigScene(PlugInTestHost* host) {
    for (int k = 0; k < 2; ++k) {
        TestObject o;
        o.name = "Big " + std::to_string(k);
        o.parent = k - 1;
        for (int i = 0; i < 4000; ++i)
            o.positions.push_back({float(i), float(k), float(i % 13)});
        for (int i = 0; i + 2 < 4000; ++i)
            o.triangles.push_back({i, i + 1, i + 2});
        host->objects.push_back(o);
    }
}

int32_t ExportTo(PlugInTestHost* host, const std::string& path) {
    const PIFile file = PlugInFile(path);
    PIExport3DParams block{PlugInTestHost::Callback, const_cast<PIFile*>(&file), host->First()};
    return ProgramPlugIn("tolvane")(kPISelectorExport3D, int32_t(sizeof block), &block);
}

// The names in a folder given in the program's text.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SystemPath(folder)))
        names.push_back(e.path().filename().string());
    return names;
}

const std::vector<uint8_t> kOld(3000, 0x4F);

TEST(FactFailedExportTest, AHostArrayFailingAnywhereKeepsTheOldFile) {
    TempDir dir;
    dir.Write("scene.fac", kOld);
    PlugInTestHost host;
    BigScene(&host);
    ASSERT_EQ(ExportTo(&host, dir.File("whole.fac")), 0);
    const int requests = host.elementRequests;
    ASSERT_EQ(requests, 8) << "four arrays per group without a texture";
    fs::remove(dir.SystemFile("whole.fac"));
    for (int n = 1; n <= requests; n += 3) {
        host.elementRequests = 0;
        host.failElementAt = n;
        EXPECT_EQ(ExportTo(&host, dir.File("scene.fac")), 1) << "array " << n;
        EXPECT_EQ(dir.Read("scene.fac"), kOld) << "array " << n;
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"scene.fac"}) << "array " << n;
        EXPECT_EQ(host.Outstanding(), 0u) << "array " << n << ": every array went back";
    }
}

// The child of the disk test: an export under a file-size limit that the parent set.
TEST(FactFailedExportTest, DISABLED_ExportUnderAFileSizeLimit) {
    const char* target = std::getenv("QV_FACT_TARGET");
    ASSERT_NE(target, nullptr);
    // Writes past the limit fail with an error instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    PlugInTestHost host;
    BigScene(&host);
    EXPECT_EQ(ExportTo(&host, target), 1);
}

// The disk fills up at the first byte, or while the n-th buffer is written out.
class FactFullDiskTest : public ::testing::TestWithParam<int> {};

TEST_P(FactFullDiskTest, TheOldFileStaysWhole) {
    TempDir dir;
    dir.Write("scene.fac", kOld);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    int status = -1;
    RunProgram({"env", "QV_FACT_TARGET=" + dir.File("scene.fac"), "prlimit",
                "--fsize=" + std::to_string(GetParam()), self, "--gtest_also_run_disabled_tests",
                "--gtest_filter=FactFailedExportTest.DISABLED_*"},
               &status, ErrorOutput::kDropped);
    EXPECT_EQ(status, 0) << "the export did not fail under the limit";
    EXPECT_EQ(dir.Read("scene.fac"), kOld);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"scene.fac"});
}

INSTANTIATE_TEST_SUITE_P(Limits, FactFullDiskTest, ::testing::Values(0, 65536 + 100, 200000));

} // namespace
