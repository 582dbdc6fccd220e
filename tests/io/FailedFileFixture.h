// The fixture of the tests of files that fail and of the commands that then succeed: the
// Import and Export commands, the image window's Save button and the document, the box and
// the image they work on, and every way a write fails: a folder that takes no file, links to
// nodes that are not regular files, a full disk.
#pragma once
#include <csignal>
#include <filesystem>
#include <functional>

#include "io/export/ExportCommand.h"
#include "io/images/ImageCommands.h"
#include "io/import/Import3D.h"
#include "platform/types/OSICreate.h"
#include "tests/io/ExportSceneFixture.h"
#include "tests/io/FileErrorsFixture.h"
#include "tests/io/PlugInDialogs.h"

// Until the end of the scope, writes of this process past `bytes` of a file fail as on a full
// disk: the process's own file-size limit, set from outside through prlimit, with its signal
// ignored so that the write fails instead of ending the process.
class DiskFullAfter {
public:
    explicit DiskFullAfter(uint64_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        Limit(std::to_string(bytes));
    }
    ~DiskFullAfter() {
        Limit("unlimited");
        std::signal(SIGXFSZ, previous_);
    }

private:
    static void Limit(const std::string& soft) {
        int status = -1;
        RunProgram({"prlimit", "--pid", std::filesystem::read_symlink("/proc/self").string(),
                    "--fsize=" + soft + ":"},
                   &status);
        EXPECT_EQ(status, 0) << "prlimit (util-linux) is needed";
    }
    void (*previous_)(int);
};

// A folder that takes no new file, not even from root.
inline const std::string kUnwritable = "/proc/unwritable";

class FailedFileTest : public FileErrorsTest {
protected:
    static std::vector<std::string> Names(uint32_t kind) {
        std::vector<std::string> out;
        for (PlugInRecord* r = PlugInsOfKind(kind); r; r = r->queryNext)
            out.push_back(r->name.Std());
        return out;
    }
    // The extension the save dialog gives a name for the handler of that display name.
    static std::string Extension(uint32_t kind, const std::string& name) {
        for (PlugInRecord* r = PlugInsOfKind(kind); r; r = r->queryNext)
            if (r->name.Std() == name) {
                OSIString extension;
                r->GetDefaultExtension(&extension);
                return extension.Std();
            }
        ADD_FAILURE() << "no handler " << name;
        return {};
    }
    // The Export command's last step on the box alone: the save dialog answered with the path
    // (without extension) and the exporter.
    void Export(const std::string& exporter, const std::string& typed) {
        ScriptedFileDialogs dialogs;
        dialogs.path = typed;
        dialogs.choice = exporter;
        EXPECT_EQ(CallExporter(ExportSceneTest::ExportOf({box})), 0);
        EXPECT_EQ(dialogs.asked, 1);
    }
    // The image window's Save button, answered the same way.
    void SaveImage(const std::string& exporter, const std::string& typed) {
        ScriptedFileDialogs dialogs;
        dialogs.path = typed;
        dialogs.choice = exporter;
        OSIEvent e;
        e.message = OSIDisplayImage::kSaveButton;
        window->ControlChanged(e);
        EXPECT_EQ(dialogs.asked, 1);
    }
    void Import(const std::string& path) {
        ScriptedFileDialogs dialogs;
        dialogs.path = path;
        EXPECT_EQ(real.ImportFileWithDialog(), 0);
    }
    // A document with a box, and an image window of 64 x 48 not yet saved.
    void SceneAndImage() {
        NewDocumentAt("scene.cmf");
        box = ExportSceneTest::MakeBox("Box");
        std::unique_ptr<OSIImage> image(OSIImage::Create(64, 48));
        ASSERT_NE(image, nullptr);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                image->GetPixels()[y * image->Stride() + x] =
                    0xFF000000u | uint32_t(x * 4 << 8 | y);
        window = OSICreate<DisplayImage>(std::move(image), true);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        delete window;
        FileErrorsTest::TearDown();
    }
    // The message drawn on the screen shows whole: its black text comes no nearer than 4
    // pixels to the columns where the bottom strip, drawn without it, shows the grey of the
    // bar's bottom labels or of the document's name.
    void ExpectMessageClear(const std::string& shot) {
        const OSIString message = desk->GetMessage();
        const auto strip = [&](uint32_t colour) {
            Paint();
            const HostPixels& screen = HostScreen();
            std::vector<bool> columns(size_t(screen.width), false);
            for (int y = screen.height - 20; y < screen.height; ++y)
                for (int x = 0; x < screen.width; ++x)
                    if ((screen.At(x, y) & 0xFFFFFF) == colour) columns[size_t(x)] = true;
            return columns;
        };
        desk->SetMessage(OSIString());
        const std::vector<bool> grey = strip(0x505050);
        desk->SetMessage(message);
        const std::vector<bool> black = strip(0);
        ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/" + shot + ".png"));
        const int left = int(std::find(black.begin(), black.end(), true) - black.begin());
        const int right = int(black.rend() - std::find(black.rbegin(), black.rend(), true)) - 1;
        ASSERT_LT(left, right) << "no message drawn";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, int(black.size()) - 1);
        for (int x = std::max(0, left - 4); x <= std::min(int(grey.size()) - 1, right + 4); ++x)
            EXPECT_FALSE(grey[size_t(x)]) << "the message runs into a label or the name at " << x;
    }
    static std::vector<Object*> RootObjects() {
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            out.push_back(o);
        return out;
    }
    static int32_t RootCount() { return int32_t(RootObjects().size()); }

    // Every way a write of `kind`'s handler `name` fails, through `write` (a path without
    // extension): a folder that takes no file, a link to each node that is not a regular file,
    // a full disk over an old file. Each beeps once and says "<verb> failed: " and why.
    void ExpectEveryFailedWriteSaid(uint32_t kind, const std::string& name, const std::string& verb,
                                    const std::function<void(const std::string&)>& write) {
        SCOPED_TRACE(name);
        const std::string extension = Extension(kind, name);
        const auto attempt = [&](const std::string& typed, const std::string& says) {
            const int beeps = HostBeepCount();
            write(typed);
            ExpectMessageNames(verb + " failed: ", typed + extension, says);
            EXPECT_EQ(HostBeepCount(), beeps + 1);
        };
        attempt(kUnwritable, " could not be written.");
        EXPECT_FALSE(std::filesystem::exists(kUnwritable + extension));
        for (const std::string& node : nodes) {
            SCOPED_TRACE(node);
            const std::string link = dir.File("linked");
            std::filesystem::create_symlink(SystemPath(node), SystemPath(link + extension));
            const std::string before = NodeInfo(node);
            const auto files = Folder();
            attempt(link, " is not a regular file, so it was left as it was.");
            EXPECT_EQ(NodeInfo(node), before);
            EXPECT_EQ(Folder(), files);
            std::filesystem::remove(SystemPath(link + extension));
        }
        dir.Write("kept" + extension, std::vector<uint8_t>(300, 'k'));
        const auto files = Folder();
        {
            DiskFullAfter full(64);
            attempt(dir.File("kept"), " could not be written.");
        }
        EXPECT_EQ(Folder(), files) << "the old file kept, no temporary left";
        std::filesystem::remove(dir.SystemFile("kept" + extension));
    }

    Mesh* box = nullptr;
    DisplayImage* window = nullptr;
    std::vector<std::string> nodes = MakeNodes(dir);
};
