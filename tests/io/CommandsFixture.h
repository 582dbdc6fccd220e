// The application's commands on the real start-up chain on the headless screen: the desk, the
// subsystems, the built-in file types and the controls, with the file dialogs scripted (a
// chosen path or a cancel) and, where a test wants them, the documents-and-plug-ins services
// recorded instead of carried out.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "app/commands/AppCommands.h"
#include "app/commands/AppDocumentShell.h"
#include "io/services/ProgramFileServices.h"
#include "platform/app/OSIAccelerators.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/PlugInRecord.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "tests/app/AppFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

// The real shell with its file dialogs answered by the test: the next path to choose, or a
// cancel when it is empty. Every dialog asked is logged.
class ScriptedShell : public AppDocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        log->push_back("save dialog");
        return Answer(chosen);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        log->push_back("open dialog");
        return Answer(chosen);
    }
    void ReportError(OSIErr status) override {
        if (status) log->push_back("report " + std::to_string(status));
        AppDocumentShell::ReportError(status);
    }
    OSIErr Answer(OSIFileSpec* chosen) {
        if (path.empty()) return kOSIErrOpen;
        return chosen->SetPath(path);
    }

    std::vector<std::string>* log = nullptr;
    std::string path;
};

// The services, logged; the real ones carry out what a test lets through.
class RecordingServices : public ProgramFileServices {
public:
    bool AskSaveChanges() override {
        log->push_back("ask save");
        return real ? ProgramFileServices::AskSaveChanges() : answer;
    }
    [[nodiscard]] OSIErr OpenDocumentWithChoice(const OSIFileSpec& file) override {
        log->push_back("choice " + Name(file));
        return kOSINoErr;
    }
    [[nodiscard]] OSIErr ImportWithPlugIns(const OSIFileSpec& file) override {
        log->push_back("import " + Name(file));
        return importStatus;
    }
    [[nodiscard]] OSIErr ImportFileWithDialog() override {
        log->push_back("import dialog");
        return kOSINoErr;
    }
    [[nodiscard]] OSIErr Export3DCommand(OSIEvent&) override {
        log->push_back("export");
        return kOSINoErr;
    }
    [[nodiscard]] OSIErr OpenImageOrMovieCommand() override {
        log->push_back("image or movie dialog");
        return kOSIErrOpen;
    }
    void OpenImageWindow(const OSIFileSpec& file) override {
        log->push_back("image " + Name(file));
    }
    void OpenMovieWindow(const OSIFileSpec& file) override {
        log->push_back("movie " + Name(file));
    }
    static std::string Name(const OSIFileSpec& file) {
        OSIString name;
        file.GetName(&name);
        return name.Std();
    }

    std::vector<std::string>* log = nullptr;
    bool real = false;  // AskSaveChanges asks for real
    bool answer = true; // otherwise its answer
    OSIErr importStatus = kOSINoErr;
};

class CommandsTest : public AppDeskTest {
protected:
    void SetUp() override {
        AppDeskTest::SetUp();
        if (HasFatalFailure()) return;
        OSIInstallControls();
        RegisterCommandKeys(); // the shortcuts, and Return for the front window's default button
        services.log = &log;
        SetAppFileServices(&services);
        ASSERT_EQ(frame.StartSubsystems(), 0); // the object types, the tools, the file types
        shell.log = &log;
        SetDocumentShell(&shell);
    }
    void TearDown() override {
        OSIReplaceFile::SetTestStreamPath("");
        stopPoster_ = true;
        if (poster_.joinable()) poster_.join();
        Drain(); // the last notifications, while their window lives
        delete driver_;
        driver_ = nullptr;
        (void)CloseDocument();
        AppDeskTest::TearDown();
        UnloadPlugIns();
        SetAppFileServices(nullptr);
    }

    // A new document in the temporary folder, saved and unchanged.
    void NewDocumentAt(const std::string& name) {
        shell.path = dir.File(name);
        ASSERT_EQ(NewDocument(), 0);
        shell.path.clear();
        log.clear();
        ASSERT_EQ(desk->BarMode(), 1);
    }
    void Modify() { Project::Instance()->documentModified = 1; }
    bool Modified() { return Project::Instance() && Project::Instance()->documentModified; }

    void Pump(int passes) {
        for (int i = 0; i < passes; ++i)
            gOSIEvent.GetNext();
    }
    // Passes until nothing is queued any more (input, posts, paints).
    void Drain() { (void)DrainSawQuit(); }
    // Every queued message handled; true when one of them was a quit request.
    bool DrainSawQuit() {
        bool quit = false;
        HostMsg m;
        for (int i = 0; i < 1000 && HostPeekMessage(&m, false); ++i) {
            gOSIEvent.GetNext();
            quit = quit || gOSIEvent.what == kOSIQuitEvent;
        }
        return quit;
    }

    // A click the modal loops to come make, in turn: in the dialog of the title, on the control
    // of the id, or on its close box for -1; a menu control 100 is first set to the choice
    // (when not negative). A hidden window, notified every 10 ms through the post ring by a
    // thread of the test, watches for each dialog from inside the modal loops.
    struct Click {
        std::string title;
        int32_t id;
        int32_t choice = -1;
    };
    class ClickDriver : public OSIWindow {
    public:
        ClickDriver() : OSIWindow(0, OSIWindow::kNoShadow) {}
        void Notify(OSIEvent&) override {
            if (step >= clicks.size()) return;
            const Click& c = clicks[step];
            OSIWindow* front = OSIWindow::GetFront(false);
            if (!front || front->GetTitle().Std() != c.title) return;
            if (c.choice >= 0) {
                front->BeginDraw();
                front->GetControl(100)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt,
                                                 &c.choice);
                front->EndDraw();
            }
            const OSIPoint p = c.id >= 0 ? ControlPoint(front, c.id) : CloseBoxPoint(front);
            HostInputMouseMove(p.h, p.v);
            HostInputButton(VK_LBUTTON, true);
            HostInputButton(VK_LBUTTON, false);
            ++step;
        }
        std::vector<Click> clicks;
        size_t step = 0;
    };
    void ClickInTurn(std::vector<Click> clicks) {
        if (!driver_) driver_ = new ClickDriver;
        driver_->clicks = std::move(clicks);
        driver_->step = 0;
        if (poster_.joinable()) return;
        poster_ = std::thread([this] {
            while (!stopPoster_) {
                OSIPostNotification(driver_, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    size_t ClicksMade() const { return driver_ ? driver_->step : 0; }
    static OSIPoint ControlPoint(OSIWindow* w, int32_t id) {
        const OSIRect r = w->GetControl(id)->Rect();
        OSIPoint p;
        p.Set(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
        w->LocalToGlobal(p);
        return p;
    }
    // The first point of the frame whose part is the close box.
    static OSIPoint CloseBoxPoint(OSIWindow* w) {
        const OSIRect f = w->GetFrameRect();
        for (int v = f.top; v < f.bottom; ++v)
            for (int h = f.left; h < f.right; ++h) {
                OSIPoint p;
                p.Set(int16_t(h), int16_t(v));
                if (w->FindPart(p) == OSIWindow::kPartCloseBox) {
                    p.Set(int16_t(h + 2), int16_t(v + 2));
                    return p;
                }
            }
        ADD_FAILURE() << "no close box";
        return OSIPoint();
    }

    std::vector<std::string> log;
    ScriptedShell shell;
    RecordingServices services;
    ClickDriver* driver_ = nullptr;
    std::thread poster_;
    std::atomic<bool> stopPoster_{false};
};
