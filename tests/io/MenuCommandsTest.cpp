// The menu-command and pending-command dispatchers by application mode: what each number does
// with no document, with one open and while a render runs, what is reported, and the pending
// command taken exactly once by the main loop.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/commands/AboutWindow.h"
#include "app/prefs/PreferencesWindow.h"
#include "tests/fixtures/OutsideTools.h"
#include "tests/io/CommandsFixture.h"

namespace {
class DispatchTest : public CommandsTest {
protected:
    // The document state of a mode: none, one open and changed, or one open while a render runs.
    void EnterMode(int32_t mode) {
        (void)CloseDocument();
        if (mode > 0) {
            NewDocumentAt("doc.cmf");
            Modify();
        }
        if (mode == 2) desk->SetBarMode(2);
        Drain();
        log.clear();
        desk->SetMessage(OSIString());
        beeps = HostBeepCount();
    }
    // What a run did, in one text: the services and dialogs called, then a quit posted, the
    // document closed or saved, beeps and the message line.
    std::string Observe(int32_t mode, const std::function<void()>& run) {
        EnterMode(mode);
        run();
        const bool quit = DrainSawQuit();
        std::vector<std::string> seen = log;
        if (quit) seen.push_back("quit");
        if (mode > 0 && !Project::Instance()) seen.push_back("closed");
        if (mode > 0 && Project::Instance() && !Modified()) seen.push_back("saved");
        if (HostBeepCount() != beeps) seen.push_back("beep");
        const std::string message = desk->GetMessage().Std();
        if (!message.empty()) seen.push_back("says " + message);
        if (OSIWindow* about = AboutShown()) {
            seen.push_back("about");
            delete about;
        }
        if (OSIWindow* prefs = PreferencesShown()) {
            seen.push_back("preferences");
            delete prefs;
        }
        std::string all;
        for (const std::string& s : seen)
            all += (all.empty() ? "" : ", ") + s;
        return all;
    }
    static OSIWindow* AboutShown() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (dynamic_cast<AboutWindow*>(w)) return w;
        return nullptr;
    }
    static OSIWindow* PreferencesShown() {
        for (OSIWindow* w = OSIWindow::GetFront(false); w; w = w->GetNextBehind(false))
            if (dynamic_cast<PreferencesWindow*>(w)) return w;
        return nullptr;
    }

    int beeps = 0;
};

const std::string kPrefs = "preferences";
} // namespace

TEST_F(DispatchTest, MenuCommandsByMode) {
    struct Row {
        int32_t command;
        std::string noDocument, document;
    };
    const Row rows[] = {
        {10, "quit", "quit"},
        {11, "", "import dialog"},
        {12, "image or movie dialog", "image or movie dialog"},
        {13, kPrefs, kPrefs},
        {14, "", "export"},
        {17, "", "ask save, closed"},
        {18, "save dialog", ""}, // the cancelled dialog is not reported
        {19, "open dialog", ""},
        {20, "", "saved"},
        // Undo, redo, select all, the tabs and the previous and next object act on the
        // workspace only: the document is neither closed nor saved.
        {15, "", ""},
        {16, "", ""},
        {21, "", ""},
        {30, "", ""},
        {41, "", ""},
        {45, "", ""},
        {46, "", ""},
        // Numbers no row lists.
        {0, "", ""},
        {9, "", ""},
        {22, "", ""},
        {29, "", ""},
        {42, "", ""},
        {44, "", ""},
        {47, "", ""},
        {1000, "", ""},
        {-1, "", ""},
    };
    for (const Row& r : rows) {
        OSIEvent e;
        const auto run = [&] { DispatchMenuCommand(e, r.command); };
        EXPECT_EQ(Observe(0, run), r.noDocument) << "command " << r.command << ", no document";
        EXPECT_EQ(Observe(1, run), r.document) << "command " << r.command << ", document open";
        // While a render runs every command is ignored, the quit request included.
        EXPECT_EQ(Observe(2, run), "") << "command " << r.command << ", rendering";
    }
}

TEST_F(DispatchTest, NewAndOpenFromTheShortcutsAndTheMenuDiffer) {
    OSIEvent e;
    // Shortcut: a new document named in the save dialog; it opens the document bar.
    EnterMode(0);
    shell.path = dir.File("made.cmf");
    DispatchMenuCommand(e, kCmdNew);
    ASSERT_NE(Project::Instance(), nullptr);
    EXPECT_EQ(desk->BarMode(), 1);
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), dir.File("made.cmf"));
    shell.path.clear();
    // With a document open, New and Open do nothing.
    log.clear();
    DispatchMenuCommand(e, kCmdNew);
    DispatchMenuCommand(e, kCmdOpen);
    EXPECT_TRUE(log.empty());
    // The menu's New and Open report a cancelled dialog: a beep.
    const auto pending = [&](int32_t command) {
        return [&, command] {
            desk->pendingCommand = command;
            frame.DispatchPendingCommand(e);
        };
    };
    EXPECT_EQ(Observe(0, pending(1001)), "save dialog, beep");
    EXPECT_EQ(Observe(0, pending(1002)), "open dialog, beep");
    // The menu's Open reads the chosen document.
    EnterMode(0);
    shell.path = dir.File("made.cmf");
    pending(1002)();
    ASSERT_NE(Project::Instance(), nullptr);
    EXPECT_EQ(desk->BarMode(), 1);
    EXPECT_FALSE(Modified());
}

TEST_F(DispatchTest, PendingCommands) {
    // A fake opener of web addresses that writes down what it was given.
    const std::string bin = dir.SystemFile("bin"), opened = dir.SystemFile("opened.txt");
    ASSERT_TRUE(std::filesystem::create_directories(bin));
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> " << ShellWord(opened) << "\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin + ":" + path).c_str(), 1);

    struct Row {
        int32_t command;
        int32_t mode;
        std::string does;
    };
    const Row rows[] = {
        {0, 1, "about"},
        {1000, 0, "about"},
        {1, 1, "saved"},
        {2, 1, "save dialog"}, // save as, cancelled: nothing reported, nothing changed
        {3, 1, "ask save, closed"},
        {4, 1, "import dialog"},
        {5, 1, "export"},
        {6, 1, ""},
        {7, 1, ""},
        {8, 1, kPrefs},
        {1003, 0, kPrefs},
        {9, 1, "image or movie dialog"},
        {1004, 0, "image or movie dialog"},
        {10, 1, "quit"},
        {1005, 0, "quit"},
        {3000, 0, ""},
        {3100, 1, ""},
        {3001, 0, ""},
        {3101, 1, ""},
        {11, 1, ""},
        {999, 0, ""},
        {1006, 0, ""},
        {3102, 0, ""},
    };
    for (const Row& r : rows) {
        OSIEvent e;
        const std::string seen = Observe(r.mode, [&] {
            desk->pendingCommand = r.command;
            frame.DispatchPendingCommand(e);
        });
        EXPECT_EQ(seen, r.does) << "pending command " << r.command;
        EXPECT_EQ(desk->pendingCommand, -1) << "pending command " << r.command;
    }
    setenv("PATH", path.c_str(), 1);
    // The four web-site commands opened the product's and the maker's site, two each.
    std::string sites;
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(opened);
        std::stringstream s;
        s << in.rdbuf();
        sites = s.str();
        if (std::count(sites.begin(), sites.end(), '\n') == 4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> lines;
    std::istringstream in(sites);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << sites;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[2], lines[3]);
    EXPECT_NE(lines[0], lines[2]);
}

// The main loop runs a pending command after the event that set it, once.
TEST_F(DispatchTest, MainLoopRunsThePendingCommandOnceAfterTheEvent) {
    EnterMode(0);
    desk->pendingCommand = 1001; // New from the menu
    OSIPostQuit();               // the loop's next event, after which the command runs
    services.answer = true;
    OSIRunMainLoop(frame);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"ask save", "save dialog"}));
    EXPECT_EQ(desk->pendingCommand, -1);
}
