// The image window's Save: the save dialog over the image exporters, and the export's status
// handed back (a cancel 1, a failed exporter its own status), which decides whether the image
// still counts as unsaved.
#include <cstring>

#include "io/images/ImageCommands.h"
#include "io/plugins/PlugInHost.h"
#include "platform/types/OSICreate.h"
#include "platform/windows/OSIFileDialog.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/io/CommandsFixture.h"

namespace {

class ScriptedSaveDialog : public OSIFileDialogUI {
public:
    ScriptedSaveDialog() { OSISetFileDialogUI(this); }
    ~ScriptedSaveDialog() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request& r, std::string* path, int32_t* index) override {
        labels.clear();
        for (const char* f = r.filter; *f; f += std::strlen(f) + 1) {
            labels.push_back(f);
            f += std::strlen(f) + 1; // the patterns
        }
        *path = answer;
        *index = choice;
        return !answer.empty();
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> labels;
    std::string answer;
    int32_t choice = 1;
};

TEST_F(CommandsTest, SavingAnImageWindowAnswersTheExportsStatus) {
    // An exporter that fails with a status of its own, after the built-ins.
    PlugInRecord* failing = PlugInRecord::Create([](int32_t selector, int32_t, void* block) {
        if (selector == kPISelectorType) PlugInParamSetType(block, kPIKindImageExport);
        if (selector == kPISelectorName) PlugInParamSetName(block, "Failing");
        if (selector == kPISelectorFileTypes) PlugInParamSetFileTypes(block, ".BAD");
        return selector == kPISelectorExport2D ? 259 : 0;
    });
    QueryPlugIn(failing);
    std::unique_ptr<OSIImage> image(OSIImage::Create(16, 8));
    auto* w = OSICreate<DisplayImage>(std::move(image), true);
    ASSERT_NE(w, nullptr);
    ScriptedSaveDialog ui;
    EXPECT_EQ(w->SaveImage(), kOSIErrOpen); // cancelled
    // The built-ins first, the program folder's exporter libraries, then the one queried last.
    ASSERT_GE(ui.labels.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(ui.labels.begin(), ui.labels.begin() + 3),
              (std::vector<std::string>{"QuickTime Picture", "Compuserve GIF",
                                        "Compuserve GIF Transparent"}));
    EXPECT_EQ(ui.labels.back(), "Failing");
    ui.answer = dir.File("shot");
    ui.choice = int32_t(ui.labels.size());
    EXPECT_EQ(w->SaveImage(), 259);
    ui.choice = 2;
    EXPECT_EQ(w->SaveImage(), 0);
    int status = -1;
    EXPECT_NE(RunProgram({"gifsicle", "--info", dir.SystemFile("shot.GIF")}, &status)
                  .find("logical screen 16x8"),
              std::string::npos);
    EXPECT_EQ(status, 0);
    delete w;
}

} // namespace
