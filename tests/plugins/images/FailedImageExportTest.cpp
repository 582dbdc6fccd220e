// An image export that fails part-way, at the first write or at the n-th write of the file
// layer's buffer or at its last byte (a file-size limit in a child process), leaves the old file
// byte for byte and no temporary file behind, in every format.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/fixtures/OutsideTools.h"
#include "tests/plugins/images/ImageFiles.h"

using namespace imagetest;
namespace fs = std::filesystem;

namespace {

const char* const kExporters[] = {"brantel", "nivrel", "pashko", "oblent",
                                  "vantuk",  "quadle", "frimsy", "tessock"};

// Noise: about 300 KB in the formats without compression, several buffers in every format.
HostImage Noise() {
    return Image(300, 256, RandomPixels(300 * 256, 9));
}

// The child: one export under the file-size limit the parent set; it must fail.
TEST(FailedImageExportTest, DISABLED_ExportUnderAFileSizeLimit) {
    const char* target = std::getenv("QV_IMAGE_TARGET");
    const char* plugIn = std::getenv("QV_IMAGE_PLUGIN");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(plugIn, nullptr);
    // Writes past the limit fail with an error instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(Export(plugIn, target, Noise()), 1);
}

TEST(FailedImageExportTest, TheOldFileStaysWhole) {
    const std::vector<uint8_t> old(3000, 0x4F);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const char* plugIn : kExporters) {
        TempDir dir;
        ASSERT_EQ(Export(plugIn, dir.File("whole.out"), Noise()), 0) << plugIn;
        const int size = int(dir.Read("whole.out").size());
        fs::remove(dir.SystemFile("whole.out"));
        // Nothing at all, a write of a buffer in the middle, the last byte.
        for (int limit : {0, size / 2, size - 1}) {
            SCOPED_TRACE(std::string(plugIn) + " limit " + std::to_string(limit));
            dir.Write("kept.out", old);
            int status = -1;
            RunProgram({"env", "QV_IMAGE_TARGET=" + dir.File("kept.out"),
                        "QV_IMAGE_PLUGIN=" + std::string(plugIn), "prlimit",
                        "--fsize=" + std::to_string(limit), self,
                        "--gtest_also_run_disabled_tests",
                        "--gtest_filter=FailedImageExportTest.DISABLED_*"},
                       &status, ErrorOutput::kDropped);
            EXPECT_EQ(status, 0) << "the export did not fail";
            EXPECT_EQ(dir.Read("kept.out"), old);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.SystemFolder()), fs::directory_iterator{}),
                      1)
                << "a temporary file was left";
        }
    }
}

} // namespace
