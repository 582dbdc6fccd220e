// The start-up document and action, the about box, and the built-in file types of the registry.
#include <filesystem>

#include "app/commands/AboutWindow.h"
#include "app/prefs/Preferences.h"
#include "io/plugins/BuiltInFileTypes.h"
#include "palettes/brush/BrushPalette.h"
#include "platform/draw/OSINoise.h"
#include "tests/io/CommandsFixture.h"

namespace {
class StartupTest : public CommandsTest {
protected:
    // Runs the start-up with the document of the last session and the start-up action; what
    // it did.
    std::string Start(const std::string& last, int32_t action, const std::string& handed = "") {
        (void)CloseDocument();
        log.clear();
        const int beeps = HostBeepCount();
        gPreferences.PROJ = OSIFileSpec();
        if (!last.empty()) {
            EXPECT_EQ(gPreferences.PROJ.SetPath(last), 0);
        }
        gPreferences.ONST = action;
        OSIFileSpec handedFile;
        if (!handed.empty()) {
            EXPECT_EQ(handedFile.SetPath(handed), 0);
        }
        OpenStartupDocument(handedFile);
        std::string all;
        for (const std::string& s : log)
            all += (all.empty() ? "" : ", ") + s;
        if (Project::Instance())
            all += (all.empty() ? "open " : ", open ") +
                   RecordingServices::Name(Project::Instance()->documentFile);
        if (HostBeepCount() != beeps) all += all.empty() ? "beep" : ", beep";
        return all;
    }
};
} // namespace

TEST_F(StartupTest, LastDocumentElseTheStartUpAction) {
    NewDocumentAt("last.cmf");
    const std::string last = dir.File("last.cmf"), gone = dir.File("gone.cmf");
    struct Row {
        std::string last;
        int32_t action;
        std::string does;
    };
    const Row rows[] = {
        {last, 0, "open last.cmf"},
        {last, 2, "open last.cmf"}, // a document read suppresses even the open dialog
        {"", 0, ""},
        {"", 1, "save dialog, beep"}, // the cancelled dialog is reported
        {"", 2, "open dialog, beep"},
        {"", 7, ""},
        {gone, 0, "beep"}, // not read: reported, then the action
        {gone, 2, "open dialog, beep"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Start(r.last, r.action), r.does) << r.last << " " << r.action;
    // The action's new document, named in its dialog.
    shell.path = dir.File("fresh.cmf");
    desk->SetMessage(OSIString("old"));
    EXPECT_EQ(Start(gone, 1), "save dialog, open fresh.cmf, beep");
    // The line says why the last document did not open; the new one's success keeps it.
    EXPECT_EQ(desk->GetMessage().Std(), "gone.cmf could not be opened: there is no such file.");
    gPreferences.PROJ = OSIFileSpec();
}

// A document named on the command line is opened as the document in place of the last
// session's, with neither the start-up action nor the open-or-import question; the
// open-document event that hands it over afterwards opens nothing more. Other files handed
// over leave the start-up as it was and come with their event.
TEST_F(StartupTest, ADocumentHandedOverAtStartUpIsTheDocument) {
    RegisterPlugIn(new PlugInRecord(kPlugIn3DImport, "Wavefront OBJ", ".OBJ"));
    NewDocumentAt("last.cmf");
    (void)CloseDocument();
    NewDocumentAt("named.cmf");
    const std::string last = dir.File("last.cmf"), named = dir.File("named.cmf"),
                      gone = dir.File("gone.cmf");
    OSIEvent e;
    e.what = kOSIOpenDocument;
    struct Row {
        std::string handed;
        int32_t action;
        std::string does, event;
        const char* message; // the message line afterwards; null: not looked at
    };
    const char* notRead = "gone.cmf could not be opened: there is no such file.";
    const Row rows[] = {
        {named, 1, "open named.cmf", "", nullptr},
        {named, 2, "open named.cmf", "", nullptr},
        // Not read: said, then the start-up action; its event asks nothing either.
        {gone, 0, "beep", "", notRead},
        {gone, 1, "save dialog, beep", "", ""}, // the cancelled dialog clears the line
        {dir.File("picture.png"), 1, "open last.cmf", "image picture.png", nullptr},
        {dir.File("model.obj"), 0, "open last.cmf", "import model.obj", nullptr},
    };
    for (const Row& r : rows) {
        desk->SetMessage(OSIString("old"));
        EXPECT_EQ(Start(last, r.action, r.handed), r.does) << r.handed << " " << r.action;
        if (r.message) {
            EXPECT_EQ(desk->GetMessage().Std(), r.message) << r.handed << " " << r.action;
        }
        log.clear();
        ASSERT_EQ(e.path.SetPath(r.handed), 0);
        OnOpenDocumentEvent(e);
        std::string all;
        for (const std::string& l : log)
            all += (all.empty() ? "" : ", ") + l;
        EXPECT_EQ(all, r.event) << r.handed;
        // Only the start-up's own event is passed over: the same file handed over later asks.
        if (r.does != "open named.cmf") continue;
        (void)CloseDocument();
        log.clear();
        OnOpenDocumentEvent(e);
        EXPECT_EQ(log, std::vector<std::string>{"choice named.cmf"});
    }
    gPreferences.PROJ = OSIFileSpec();
}

// A notice the start-up gave before its document (a damaged brush set, read when the palettes
// are made) stays through the document read in place of the last session's, or the last
// session's: neither is a command of the user's, and the line fits it to the room the document's
// bar leaves. The user's first command clears it.
TEST_F(StartupTest, ANoticeOfTheStartUpStaysThroughItsDocument) {
    ASSERT_EQ(OSIInitNoise(), 0); // the brushes' thumbnails
    NewDocumentAt("last.cmf");
    (void)CloseDocument();
    NewDocumentAt("named.cmf");
    OSIFileSpec set;
    ASSERT_EQ(set.SetToUserResource("PREF"_4cc, 129), 0);
    std::filesystem::create_directories(std::filesystem::path(SystemPath(set.PathStd())).parent_path());
    std::filesystem::copy_file(
        SourceDir() + "/tests/fixtures/brushsets/brushset-3-good-brushes-last-record-cut.RES",
        SystemPath(set.PathStd()), std::filesystem::copy_options::overwrite_existing);
    const std::string last = dir.File("last.cmf"), named = dir.File("named.cmf");
    const struct {
        const char* what;
        std::string last, handed, does;
    } rows[] = {
        {"a document on the command line", last, named, "open named.cmf"},
        {"the last session's document", last, "", "open last.cmf"},
        {"no document", "", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        BrushPalette::DiscardBrushes();
        desk->SetMessage(OSIString());
        BrushPalette::LoadBrushes();
        const std::string notice = desk->GetMessage().Std();
        const size_t name = notice.rfind("/R0129.RES is damaged: the brushes read are used");
        ASSERT_NE(name, std::string::npos) << notice;
        // The same notice, fitted to the bar beside it.
        const std::string says = notice.substr(name + 10);
        EXPECT_EQ(Start(r.last, 0, r.handed), r.does);
        ExpectMessageNames("", set.PathStd(), says);
        // The event that hands the document over at start-up is passed over: the line stays.
        if (!r.handed.empty()) {
            OSIEvent e;
            e.what = kOSIOpenDocument;
            ASSERT_EQ(e.path.SetPath(r.handed), 0);
            OnOpenDocumentEvent(e);
            ExpectMessageNames("", set.PathStd(), says);
        }
    }
    // The user's first command that succeeds, a save of the open document, clears it.
    ASSERT_EQ(Start(last, 0), "open last.cmf");
    ASSERT_NE(desk->GetMessage().Std(), "");
    EXPECT_EQ(SaveDocumentAndReport(), 0);
    EXPECT_EQ(desk->GetMessage().Std(), "");
    BrushPalette::DiscardBrushes();
    gPreferences.PROJ = OSIFileSpec();
}

TEST_F(CommandsTest, AboutBoxClosesWithItsButtonAndKeepsTypedLetters) {
    AboutWindow* about = AboutWindow::Create();
    ASSERT_NE(about, nullptr);
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(false), about);
    EXPECT_EQ(about->GetTitle().Std(), "About Quelvaris Pro");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/tests/about_box.png"));
    OSIEvent e;
    for (int32_t key :
         {int32_t('Q'), int32_t('v'), int32_t(' '), int32_t('7'), 0x1B, int32_t('P')}) {
        e.message = key;
        about->KeyDown(e);
    }
    EXPECT_STREQ(about->KeyBuffer(), "p vq"); // newest first, folded to lower case
    // Controls other than 0 leave it open; 0 closes it.
    e.message = 12;
    about->ControlChanged(e);
    Drain();
    EXPECT_TRUE(OSIWindow::IsInList(about));
    ClickInTurn({{"About Quelvaris Pro", 0}});
    for (int i = 0; i < 20 && OSIWindow::IsInList(about); ++i)
        Pump(1);
    Drain();
    EXPECT_FALSE(OSIWindow::IsInList(about));
}

TEST_F(CommandsTest, BuiltInFileTypesInRegistrationOrder) {
    // The built-in types; the plug-in libraries of the program folder come on top of them.
    int count = 0;
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext)
        count += r->fromLibrary ? 0 : 1;
    EXPECT_EQ(count, 22);
    EXPECT_EQ(PlugInsOfKind(0), nullptr);
    std::vector<std::string> exporters;
    for (PlugInRecord* r = PlugInsOfKind(kPlugInImageExport); r; r = r->queryNext)
        if (!r->fromLibrary) exporters.push_back(r->name.Std());
    EXPECT_EQ(exporters, (std::vector<std::string>{"QuickTime Picture", "Compuserve GIF",
                                                   "Compuserve GIF Transparent"}));
    // A new query replaces the chain; the movie open type's default extension skips its code.
    PlugInRecord* movie = PlugInsOfKind(kPlugInMovieOpen);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->queryNext, nullptr);
    OSIString ext;
    movie->GetDefaultExtension(&ext);
    EXPECT_EQ(ext.Std(), ".MOV");
    PlugInsOfKind(kPlugInImageImport)->GetDefaultExtension(&ext);
    EXPECT_EQ(ext.Std(), ".PIC");
    // A record registered later comes last.
    RegisterPlugIn(new PlugInRecord(kPlugInImageExport, "Later", ".TIF"));
    PlugInRecord* r = PlugInsOfKind(kPlugInImageExport);
    while (r->queryNext)
        r = r->queryNext;
    EXPECT_EQ(r->name.Std(), "Later");
}
