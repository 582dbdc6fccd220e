// The plug-in registry with its libraries: the PlugIn folder's walk, the start-up queries
// through the entries, the kind queries, the extension tokens, and the filter and choice of
// the save dialog over many exporters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/plugins/BuiltInFileTypes.h"
#include "io/plugins/PlugInHost.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "platform/windows/OSIFileDialog.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

std::string TestPlugIn(const std::string& name) {
    return std::string(QV_TEST_PLUGIN_DIR) + "/" + name + ".so";
}

namespace {

// The registry built by the start-up set-up over a PlugIn folder of the test's own.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(dir_.Path());
        fs::create_directories(PlugIns());
    }
    void TearDown() override {
        UnloadPlugIns();
        OSISetProgramFolder(saved_);
    }
    // The folder as the system names it: the files made in it, and what the standard error says.
    std::string PlugIns() const { return dir_.SystemFile("PlugIn"); }
    void Copy(const std::string& plugIn, const std::string& as) const {
        fs::create_directories(fs::path(PlugIns() + "/" + as).parent_path());
        fs::copy_file(TestPlugIn(plugIn), PlugIns() + "/" + as);
    }
    // "name|kind|list|library" of every record in registration order.
    static std::vector<std::string> Table() {
        std::vector<std::string> rows;
        for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext) {
            char kind[16];
            std::snprintf(kind, sizeof kind, "%X", r->kind);
            rows.push_back(r->name.Std() + "|" + kind + "|" + r->extensions.Std() + "|" +
                           (r->fromLibrary ? "lib" : "built-in"));
        }
        return rows;
    }

    // The PlugIn folder scanned with `bytes` as the library `name` beside the exporter copied
    // in as b_exporter.so: the exporter loads, and the library is named once on stderr as
    // damaged (`named`) or nothing is said.
    void ScanBesideTheExporter(const std::string& name, const std::vector<char>& bytes,
                               bool named) {
        const std::string path = PlugIns() + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        testing::internal::CaptureStderr();
        ASSERT_EQ(InitPlugInRegistry(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::vector<std::string> rows = Table();
        ASSERT_EQ(rows.size(), 23u);
        EXPECT_EQ(rows[22], "Test Image Exporter|4|.TXI|lib");
        if (named) {
            const size_t first = said.find(path);
            EXPECT_NE(first, std::string::npos) << said;
            EXPECT_EQ(said.find(path, first + 1), std::string::npos) << said;
            EXPECT_NE(said.find("damaged"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        UnloadPlugIns();
    }

    TempDir dir_;
    std::string saved_;
};

TEST_F(RegistryTest, TheFolderGivesOneRecordPerPlugInInNameOrder) {
    std::ofstream(PlugIns() + "/readme.txt") << "not a library";
    std::ofstream(PlugIns() + "/empty.so");
    Copy("no_entry", "no_entry.so");
    {
        std::ifstream in(TestPlugIn("exporter"), std::ios::binary);
        std::vector<char> head(1000);
        in.read(head.data(), std::streamsize(head.size()));
        std::ofstream(PlugIns() + "/truncated.so", std::ios::binary).write(head.data(), 1000);
    }
    fs::create_directory_symlink(PlugIns(), PlugIns() + "/loop");
    Copy("importer", "sub/b_importer.so");
    Copy("exporter", "sub/a_exporter.so");

    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(InitPlugInRegistry(), 0);
        const std::vector<std::string> rows = Table();
        ASSERT_EQ(rows.size(), 24u);
        EXPECT_EQ(rows[22], "Test Image Exporter|4|.TXI|lib");
        EXPECT_EQ(rows[23], "Test Image Importer|8|QVTX .QVT|lib");
        for (size_t i = 0; i < 22; ++i)
            EXPECT_NE(rows[i].find("|built-in"), std::string::npos) << rows[i];
        if (run == 0) first = rows;
        EXPECT_EQ(rows, first);
        UnloadPlugIns();
        EXPECT_EQ(PlugInsOfKind(0xFFFFFFFF), nullptr);
    }
}

TEST_F(RegistryTest, TwoLinksToTheFolderItselfEndTheScanAtOnce) {
    Copy("exporter", "a.so");
    fs::create_directory_symlink(PlugIns(), PlugIns() + "/again");
    fs::create_directory_symlink(PlugIns(), PlugIns() + "/more");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(InitPlugInRegistry(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Table().size(), 23u);
}

TEST_F(RegistryTest, KindQueries) {
    Copy("silent", "silent.so");
    Copy("exporter", "z_exporter.so");
    ASSERT_EQ(InitPlugInRegistry(), 0);
    // A handler that writes no answer leaves kind 0 and empty texts.
    const std::vector<std::string> rows = Table();
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[22], "|0||lib");
    EXPECT_EQ(PlugInsOfKind(0), nullptr);
    // -1 takes the record of kind 0 too.
    int all = 0;
    bool sawKindZero = false;
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext, ++all)
        sawKindZero = sawKindZero || r->kind == 0;
    EXPECT_EQ(all, 24);
    EXPECT_TRUE(sawKindZero);
    // The image exporters in registration order, the library last.
    std::vector<std::string> exporters;
    PlugInRecord* chain = PlugInsOfKind(kPlugInImageExport);
    for (PlugInRecord* r = chain; r; r = r->queryNext)
        exporters.push_back(r->name.Std());
    EXPECT_EQ(exporters, (std::vector<std::string>{"QuickTime Picture", "Compuserve GIF",
                                                   "Compuserve GIF Transparent",
                                                   "Test Image Exporter"}));
    // A second query replaces the first chain.
    PlugInRecord* importers = PlugInsOfKind(kPlugInImageImport);
    ASSERT_NE(importers, nullptr);
    EXPECT_EQ(importers->name.Std(), "QuickTime Picture");
    EXPECT_EQ(importers->queryNext, nullptr);
    EXPECT_EQ(chain->queryNext, nullptr); // the picture exporter no longer leads anywhere
}

// The answers of the 22 built-ins come from their entries; the landed table test checks them
// row by row. A name-only row ignores work selectors.
TEST_F(RegistryTest, NameOnlyRowsIgnoreWork) {
    ASSERT_EQ(InitPlugInRegistry(), 0);
    int row = 0;
    for (PlugInRecord* r = PlugInsOfKind(0xFFFFFFFF); r; r = r->queryNext, ++row) {
        const bool nameOnly = (row >= 2 && row <= 8) || (row >= 11 && row <= 17);
        if (!nameOnly) continue;
        PIExport3DParams block{};
        std::vector<uint8_t> before(sizeof block, 0xA5);
        std::memcpy(&block, before.data(), sizeof block);
        EXPECT_EQ(r->entry(kPISelectorExport3D, int32_t(sizeof block), &block), 0) << row;
        EXPECT_EQ(std::memcmp(&block, before.data(), sizeof block), 0) << row;
    }
    // The CMF readers fail for now, so the next importer is asked.
    PlugInRecord* cmf = PlugInsOfKind(kPlugIn3DImport);
    ASSERT_NE(cmf, nullptr);
    PIImport3DParams block{};
    EXPECT_EQ(cmf->entry(kPISelectorImport3D, int32_t(sizeof block), &block), 1);
}

// Little-endian fields of an ELF64 file's headers.
uint64_t Field(const std::vector<char>& b, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}
void SetField(std::vector<char>& b, size_t at, uint64_t v, int width = 8) {
    for (int i = 0; i < width; ++i)
        b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// Copies of a built plug-in with one header field changed. Segments that no longer lie within
// the loadable segments would make the loader fault (an oversized RELRO range is
// write-protected over whatever is mapped after the library); a segment larger than memory or
// code for another machine the loader turns away. Each is refused and named once on stderr,
// and a sound plug-in beside it still loads.
TEST_F(RegistryTest, ADamagedLibraryOrOneTheLoaderTurnsAwayIsNamedOnce) {
    constexpr uint32_t kLoad = 1, kDynamic = 2, kRelro = 0x6474E552, kHeader = 0xFFFFFFFF;
    constexpr uint32_t kWritable = 2;
    constexpr size_t kFlags = 4, kVaddr = 16, kMemsz = 40, kMachine = 0x12;
    struct Case {
        const char* what;
        uint32_t type;  // of the program header changed; kHeader: the file's own header
        uint32_t flags; // that program header has these
        size_t field;
        uint64_t value; // 0: the end of the loaded memory, one page on
        int width;
    };
    const Case cases[] = {
        {"a RELRO range of 0x7fffffffffff bytes", kRelro, 0, kMemsz, 0x7FFFFFFFFFFF, 8},
        {"a RELRO range past the loaded memory", kRelro, 0, kVaddr, 0, 8},
        {"a dynamic section past the loaded memory", kDynamic, 0, kVaddr, 0, 8},
        {"a dynamic section of 0x7fffffffffff bytes", kDynamic, 0, kMemsz, 0x7FFFFFFFFFFF, 8},
        {"a writable LOAD segment of 0x7fffffffffff bytes", kLoad, kWritable, kMemsz,
         0x7FFFFFFFFFFF, 8},
        {"code for another machine (AArch64)", kHeader, 0, kMachine, 183, 2},
    };
    std::ifstream in(TestPlugIn("importer"), std::ios::binary);
    const std::vector<char> built((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    ASSERT_GT(built.size(), 64u);
    const size_t phoff = size_t(Field(built, 0x20, 8));
    const size_t phentsize = size_t(Field(built, 0x36, 2)), phnum = size_t(Field(built, 0x38, 2));
    ASSERT_EQ(phentsize, 56u);
    uint64_t loadedEnd = 0;
    for (size_t i = 0; i < phnum; ++i) {
        const size_t at = phoff + i * phentsize;
        if (Field(built, at, 4) == kLoad)
            loadedEnd = std::max(loadedEnd, Field(built, at + kVaddr, 8) +
                                                Field(built, at + kMemsz, 8));
    }
    ASSERT_GT(loadedEnd, 0u);
    Copy("exporter", "b_exporter.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> damaged = built;
        const uint64_t value = c.value ? c.value : loadedEnd + 4096;
        bool found = c.type == kHeader;
        if (found) SetField(damaged, c.field, value, c.width);
        for (size_t i = 0; i < phnum && !found; ++i) {
            const size_t at = phoff + i * phentsize;
            if (Field(damaged, at, 4) != c.type ||
                (Field(damaged, at + kFlags, 4) & c.flags) != c.flags)
                continue;
            SetField(damaged, at + c.field, value, c.width);
            found = true;
        }
        ASSERT_TRUE(found) << "the built plug-in has no such segment";
        ScanBesideTheExporter("a_damaged.so", damaged, true);
    }
    // The plug-in as built loads, and nothing is said of it.
    fs::remove(PlugIns() + "/a_damaged.so");
    Copy("importer", "a_importer.so");
    testing::internal::CaptureStderr();
    ASSERT_EQ(InitPlugInRegistry(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Table().size(), 24u);
}

// A tiny ELF file of the class (32 or 64 bits), byte order, type and machine given, with a
// loadable segment and, for a program, an interpreter; written field by field.
std::vector<char> ElfFile(bool wide, bool big, uint16_t type, uint16_t machine, bool interp) {
    std::vector<char> b(wide ? 64 : 52);
    const auto put = [&](size_t at, uint64_t v, int width) {
        if (b.size() < at + size_t(width)) b.resize(at + size_t(width));
        for (int i = 0; i < width; ++i)
            b[at + size_t(big ? width - 1 - i : i)] = char(uint8_t(v >> (8 * i)));
    };
    const size_t table = b.size(), entry = wide ? 56 : 32;
    const char ident[] = {0x7F, 'E', 'L', 'F', char(wide ? 2 : 1), char(big ? 2 : 1), 1};
    std::copy(std::begin(ident), std::end(ident), b.begin());
    put(16, type, 2);
    put(18, machine, 2);
    put(20, 1, 4); // e_version
    put(wide ? 32 : 28, table, wide ? 8 : 4);
    put(wide ? 52 : 40, b.size(), 2);
    put(wide ? 54 : 42, entry, 2);
    put(wide ? 56 : 44, interp ? 2 : 1, 2);
    const size_t end = table + entry * (interp ? 2 : 1) + 64;
    put(table, 1, 4); // PT_LOAD of the whole file at 0, read and execute
    put(table + (wide ? 4 : 24), 5, 4);
    put(table + (wide ? 32 : 16), end, wide ? 8 : 4);
    put(table + (wide ? 40 : 20), end, wide ? 8 : 4);
    if (interp) put(table + entry, 3, 4); // PT_INTERP
    b.resize(end);
    return b;
}

// A shared object built for another machine (32-bit, or of the other byte order) is turned
// away before the loader and named once on stderr, like a damaged one; a program of another
// machine, or an executable that is no shared object, is passed over in silence. A sound
// plug-in beside each still loads.
TEST_F(RegistryTest, ALibraryForAnotherMachineIsNamedOnce) {
    constexpr uint16_t kExecutable = 2, kShared = 3;
    constexpr uint16_t kI386 = 3, kArm = 40, kPowerPC = 20, kS390 = 22;
    const struct {
        const char* what;
        std::vector<char> file;
        bool named;
    } cases[] = {
        {"a 32-bit x86 library", ElfFile(false, false, kShared, kI386, false), true},
        {"a 32-bit ARM library", ElfFile(false, false, kShared, kArm, false), true},
        {"a 32-bit big-endian library", ElfFile(false, true, kShared, kPowerPC, false), true},
        {"a 64-bit big-endian library", ElfFile(true, true, kShared, kS390, false), true},
        {"a 32-bit library cut short in its headers",
         [] {
             std::vector<char> f = ElfFile(false, false, kShared, kI386, false);
             f.resize(60);
             return f;
         }(),
         true},
        {"a 32-bit program built position-independent",
         ElfFile(false, false, kShared, kI386, true), false},
        {"a 32-bit executable", ElfFile(false, false, kExecutable, kI386, false), false},
        {"a 64-bit big-endian program", ElfFile(true, true, kShared, kS390, true), false},
    };
    Copy("exporter", "b_exporter.so");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanBesideTheExporter("a_foreign.so", c.file, c.named);
    }
}

// Files that are no plug-in library are passed over without a word: text, an empty file, a
// library without the entry, and a program (position-independent, so a shared object to the
// check, which the loader turns away).
TEST_F(RegistryTest, FilesThatAreNoPlugInLibraryAreSkippedSilently) {
    const std::string program = BuildDir() + "/Quelvaris/varnholt";
    std::vector<char> header(64);
    ASSERT_TRUE(std::ifstream(program, std::ios::binary)
                    .read(header.data(), std::streamsize(header.size())))
        << program;
    ASSERT_EQ(Field(header, 0x10, 2), 3u) << "the program is built position-independent";
    fs::copy_file(program, PlugIns() + "/program.so");
    std::ofstream(PlugIns() + "/readme.txt") << "not a library";
    std::ofstream(PlugIns() + "/empty.so");
    Copy("no_entry", "no_entry.so");
    testing::internal::CaptureStderr();
    ASSERT_EQ(InitPlugInRegistry(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Table().size(), 22u) << "the built-ins alone";
}

TEST(PlugInRecordTest, TokensDefaultsAndMatching) {
    struct Row {
        const char* list;
        const char* defaultExtension;
        const char* name;
        bool matches;
    };
    const Row rows[] = {
        {"GIFf .GIF", ".GIF", "anim.gif", true},
        {"GIFf .GIF", ".GIF", "GIFf", false}, // type codes are not extensions
        {"MooV .MOV", ".MOV", "take.MoV", true},
        {"", ".txt", "a.txt", false},
        {"TEXT", ".txt", "a.txt", false},
        {"A  .B", ".B", "x.b", true},  // two spaces: an empty token between, then ".B"
        {"  ", ".txt", "x", false},    // only empty tokens
        {"PICT .PIC .PCT TIFF .TIFF .TIF", ".PIC", "a.b.tif", true},
        {"CMF .CMF", ".CMF", "scene.cmf", true},
        {"CMF .CMF", ".CMF", "SCENE.CMF", true},
        {".\xC9T\xC9", ".\xC9T\xC9", "x.\xC9T\xC9", true},  // an accented letter matches itself
        {".\xC9T\xC9", ".\xC9T\xC9", "x.\xE9t\xE9", false}, // but not its other case
        {".LONG .LONGER", ".LONG", "ong", false},           // shorter than every token
        {".LONG", ".LONG", ".LONG", true},
    };
    for (const Row& r : rows) {
        PlugInRecord record("T", r.list);
        OSIString ext;
        record.GetDefaultExtension(&ext);
        EXPECT_EQ(ext.Std(), r.defaultExtension) << r.list;
        EXPECT_EQ(record.MatchesFileName(OSIString(r.name)), r.matches) << r.list << " " << r.name;
    }
    // The tokens themselves, positions from 1.
    PlugInRecord record("T", "A  .BC");
    std::vector<std::pair<int, int>> tokens;
    int start = 0, length = 0;
    while (record.NextExtensionToken(&start, &length))
        tokens.emplace_back(start, length);
    EXPECT_EQ(tokens, (std::vector<std::pair<int, int>>{{1, 1}, {3, 0}, {4, 3}}));
}

// A chain of exporters whose lists fill far more than the old 2048-byte filter: every pair is
// there, and choosing entry n saves through record n.
class ScriptedSave : public OSIFileDialogUI {
public:
    ScriptedSave() { OSISetFileDialogUI(this); }
    ~ScriptedSave() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request& r, std::string* path, int32_t* index) override {
        filter.clear();
        for (const char* f = r.filter; *f; f += std::strlen(f) + 1)
            filter.push_back(f);
        *path = answer;
        *index = choice;
        return true;
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> filter;
    std::string answer;
    int32_t choice = 1;
};

TEST(PlugInRecordTest, ManyLongExporterListsAllReachTheSaveDialog) {
    std::vector<std::unique_ptr<PlugInRecord>> records;
    for (int i = 0; i < 40; ++i) {
        std::string list = ".E" + std::to_string(i);
        while (list.size() + 5 <= 250)
            list += " .X" + std::to_string(list.size() % 10) + "Y";
        const std::string name = "Exporter " + std::to_string(i);
        records.push_back(std::make_unique<PlugInRecord>(kPlugInImageExport, name.c_str(),
                                                         list.c_str()));
        if (i) records[i - 1]->queryNext = records[i].get();
    }
    ScriptedSave ui;
    TempDir dir;
    ui.answer = dir.File("picture");
    for (int n = 1; n <= 40; ++n) {
        ui.choice = n;
        OSIFile file;
        PlugInRecord* chosen = nullptr;
        ASSERT_EQ(file.SaveDialog(records[0].get(), &chosen), 0) << n;
        ASSERT_EQ(ui.filter.size(), 80u);
        EXPECT_EQ(ui.filter[size_t(2 * (n - 1))], "Exporter " + std::to_string(n - 1));
        EXPECT_EQ(chosen, records[size_t(n - 1)].get()) << n;
        EXPECT_EQ(file.PathStd(), dir.File("picture.E" + std::to_string(n - 1)));
    }
}

} // namespace
