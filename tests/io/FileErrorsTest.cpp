// Files that cannot be opened or saved: every failed open says on the message line which file
// and why, whichever way it was handed over; a failed save says that saving failed and where,
// and the next good save clears the line; a save through a link to something that is not a
// regular file is refused and leaves it as it was.
#include "app/desk/ErrorReport.h"
#include "geometry/mesh/Mesh.h"
#include "tests/io/FileErrorsFixture.h"

namespace {
namespace fs = std::filesystem;

// A 1 x 1 GIF whose screen says 65535 x 65535.
std::vector<uint8_t> HugeScreenGif() {
    return {'G', 'I',  'F',  '8',  '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0,
            0,   0xFF, 0xFF, 0xFF, 0,   0,   0,    0x2C, 0,    0,    0,    0,
            1,   0,    1,    0,    0,   2,   2,    0x44, 1,    0,    0x3B};
}
} // namespace

// Damaged documents, pictures and movies handed over (command line, second start): nothing
// opens, the program goes on, nothing on disk changes, and the line names the file and why.
TEST_F(FileErrorsTest, EveryFailedOpenNamesTheFile) {
    // A real document, cut in half.
    NewDocumentAt("whole.cmf");
    (void)CloseDocument();
    auto whole = dir.Read("whole.cmf");
    whole.resize(whole.size() / 2);
    dir.Write("half.cmf", whole);
    dir.Write("bad.cmf", RandomBytes(100));
    dir.Write("bad.png", RandomBytes(100));
    dir.Write("bad.mov", RandomBytes(100));
    dir.Write("bad.gif", RandomBytes(100));
    dir.Write("huge.gif", HugeScreenGif());
    struct Row {
        const char* name;
        bool document; // asks open or import first
        std::string says;
    };
    const Row rows[] = {
        {"bad.cmf", true, "bad.cmf could not be opened: it is damaged or not a document file."},
        {"half.cmf", true, "half.cmf could not be opened: it is damaged or not a document file."},
        {"gone.cmf", true, "gone.cmf could not be opened: there is no such file."},
        {"bad.png", false, "bad.png could not be opened: it is damaged or not a picture file."},
        {"bad.mov", false, "bad.mov could not be opened: it is damaged or not a movie file."},
        {"bad.gif", false, "bad.gif could not be opened: it is damaged or not a movie file."},
        {"huge.gif", false, "huge.gif could not be opened: it is too large, or memory ran out."},
    };
    const auto before = Folder();
    for (const Row& r : rows) {
        desk->SetMessage(OSIString());
        const int beeps = HostBeepCount();
        // Without a document the choice is Open (0) or New and Import (1).
        if (r.document) ClickInTurn({{"Open Document", 0, 0}});
        HandOver(dir.File(r.name));
        Drain();
        EXPECT_EQ(Message(), r.says) << r.name;
        EXPECT_GT(HostBeepCount(), beeps) << r.name;
        EXPECT_EQ(Project::Instance(), nullptr) << r.name;
        EXPECT_EQ(desk->BarMode(), 0) << r.name;
        EXPECT_EQ(OSIWindow::GetFront(false), desk) << r.name; // no window left open
    }
    EXPECT_EQ(Folder(), before);
}

// The open dialog (menu and shortcut) and the start-up document name the file they could not
// read; a cancelled dialog from the menu still only beeps and clears the line.
TEST_F(FileErrorsTest, OpenDialogAndStartUpDocumentNameTheFile) {
    dir.Write("bad.cmf", RandomBytes(100));
    shell.path = dir.File("bad.cmf");
    OSIEvent e;
    DispatchMenuCommand(e, kCmdOpen);
    EXPECT_EQ(Message(), "bad.cmf could not be opened: it is damaged or not a document file.");
    desk->SetMessage(OSIString());
    desk->pendingCommand = 1002;
    DispatchPendingCommand(e);
    EXPECT_EQ(Message(), "bad.cmf could not be opened: it is damaged or not a document file.");
    shell.path.clear();
    const int beeps = HostBeepCount();
    desk->pendingCommand = 1002;
    DispatchPendingCommand(e);
    EXPECT_EQ(HostBeepCount(), beeps + 1);
    EXPECT_EQ(Message(), "");
    // The document of the last session, damaged since.
    ASSERT_EQ(gPreferences.PROJ.SetPath(dir.File("bad.cmf")), 0);
    OpenStartupDocument();
    gPreferences.PROJ = OSIFileSpec();
    EXPECT_EQ(Message(), "bad.cmf could not be opened: it is damaged or not a document file.");
    EXPECT_EQ(Project::Instance(), nullptr);
}

// A failed save says so and where; the next save that succeeds clears the line.
TEST_F(FileErrorsTest, FailedSaveSaysWhereAndTheNextGoodSaveClearsIt) {
    NewDocumentAt("doc.cmf");
    const std::string doc = dir.File("doc.cmf");
    OSIEvent e;
    Modify();
    OSIReplaceFile::SetTestStreamPath("/dev/full");
    DispatchMenuCommand(e, kCmdSave);
    OSIReplaceFile::SetTestStreamPath("");
    ExpectMessageNames("Saving failed: ", doc, " could not be written.");
    EXPECT_TRUE(Modified());
    DispatchMenuCommand(e, kCmdSave);
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Modified());
    // Save As to a place that cannot be written names that place.
    const std::string nowhere = dir.File("no-such-folder/copy.cmf");
    shell.path = nowhere;
    desk->pendingCommand = 2;
    DispatchPendingCommand(e);
    shell.path.clear();
    ExpectMessageNames("Saving failed: ", nowhere, " could not be written.");
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), doc);
    shell.path = dir.File("copy.cmf");
    desk->pendingCommand = 2;
    DispatchPendingCommand(e);
    shell.path.clear();
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Project::Instance()->documentFile.GetPath().Std(), dir.File("copy.cmf"));
}

// A save whose records pass what a document file holds (made small for the test) is refused
// before a byte goes out, as more than a document can store, apart from a write that failed:
// one record larger than the file, and records that each fit but not together. The old file
// stays byte for byte and the document stays changed; a file of exactly the limit is written.
TEST_F(FileErrorsTest, ASaveOfMoreThanADocumentHoldsSaysSo) {
    NewDocumentAt("doc.cmf");
    Mesh* big = Mesh::Create(20000, 0);
    ASSERT_NE(big, nullptr);
    float x = 0;
    for (MeshVertex* v = big->vertices; v; v = v->next, x += 1)
        v->position = {x, 0, 0};
    big->Update();
    OSIEvent e;
    Modify();
    DispatchMenuCommand(e, kCmdSave);
    ASSERT_EQ(Message(), "");
    const auto files = Folder();
    const int32_t whole = int32_t(dir.Read("doc.cmf").size());
    int32_t record = 0;
    ASSERT_EQ(big->Write(nullptr, &record, 0xFFFFFFFF), 0);
    ASSERT_LT(record + 1024, whole) << "the other records take more than a kilobyte";
    const struct {
        const char* what;
        int32_t limit;
    } rows[] = {
        {"a record larger than the file holds", record - 1},
        {"records that fit alone, not together", whole - 1},
    };
    const std::string says = "Saving failed: the objects hold more than a document can store, so ";
    const std::string keeps = "doc.cmf was left as it was.";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        desk->SetMessage(OSIString());
        Modify();
        const int beeps = HostBeepCount();
        OSIFile::MaxLengthForTesting(r.limit);
        DispatchMenuCommand(e, kCmdSave);
        OSIFile::MaxLengthForTesting(0);
        const std::string message = Message();
        EXPECT_EQ(message.substr(0, says.size()), says) << message;
        EXPECT_TRUE(message.size() > keeps.size() &&
                    message.compare(message.size() - keeps.size(), keeps.size(), keeps) == 0)
            << message;
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_TRUE(Modified());
        EXPECT_TRUE(Folder() == files) << "the old file stays, no temporary is left";
    }
    OSIFile::MaxLengthForTesting(whole);
    DispatchMenuCommand(e, kCmdSave);
    OSIFile::MaxLengthForTesting(0);
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(Folder() == files);
}

// The document replaced by a link to a FIFO (and, as root, to a private character device):
// the save is refused and said, the node is left as it was, the document stays changed.
TEST_F(FileErrorsTest, SaveThroughALinkToANodeIsRefusedAndSaid) {
    NewDocumentAt("doc.cmf");
    const std::string doc = dir.File("doc.cmf");
    OSIEvent e;
    ASSERT_TRUE(fs::remove(SystemPath(doc)));
    for (const std::string& node : MakeNodes(dir)) {
        SCOPED_TRACE(node);
        const std::string before = NodeInfo(node);
        ASSERT_FALSE(before.empty());
        fs::create_symlink(SystemPath(node), SystemPath(doc));
        Modify();
        const int beeps = HostBeepCount();
        DispatchMenuCommand(e, kCmdSave);
        EXPECT_EQ(HostBeepCount(), beeps + 1) << node;
        ExpectMessageNames("Saving failed: ", doc, " is not a regular file, so it was left as it was.");
        EXPECT_EQ(NodeInfo(node), before) << node;
        EXPECT_TRUE(Modified()) << node;
        ASSERT_TRUE(fs::remove(SystemPath(doc)));
    }
    // A link to a regular file saves into that file, and the line is cleared.
    fs::create_symlink("kept.cmf", SystemPath(doc));
    DispatchMenuCommand(e, kCmdSave);
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(fs::is_symlink(SystemPath(doc)));
    ASSERT_TRUE(fs::is_regular_file(dir.SystemFile("kept.cmf")));
    EXPECT_GT(dir.Read("kept.cmf").size(), 16u);
}
