// The editor against rescomp: the compiled resources/ load into the store, save unchanged, and
// decompile back to their sources.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "buildtools/rescomp/ResCompiler.h"
#include "buildtools/rescomp/ResStrn.h"
#include "buildtools/rescomp/ResWind.h"
#include "tests/resedit/ResEditTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Source text without comment and blank lines: what the decompiler gives back.
std::string Canonical(const std::string& text) {
    // Each kept line gets its own newline, so the result ends in one even if the source did not.
    std::string out;
    for (const auto& [n, line] : rescomp::SourceLines(text))
        out += line + "\n";
    return out;
}

// (id, first value) of a control line.
std::pair<long, long> ControlKey(const std::string& line) {
    // Reads word by word and takes the number after "id" and the first one after "params": a line
    // with "id 3" and "params 10 20 30" gives (3, 10). A field that is absent counts as 0.
    std::istringstream in(line);
    std::string word;
    long id = 0, p1 = 0;
    while (in >> word) {
        if (word == "id") in >> id;
        if (word == "params") in >> p1;
    }
    return {id, p1};
}

// The template text with its control lines in (id, first value) order, stable.
std::string SortedControls(const std::string& text) {
    // Lines that do not start with "control " keep their order and go first, with the sorted
    // control lines after them.
    std::vector<std::string> head, controls;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        (line.rfind("control ", 0) == 0 ? controls : head).push_back(line);
    // Controls with the same id and first value must stay in source order, or the text would
    // differ from what the editor saves.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto& a, const auto& b) { return ControlKey(a) < ControlKey(b); });
    std::string out;
    for (const auto& l : head)
        out += l + "\n";
    for (const auto& l : controls)
        out += l + "\n";
    return out;
}

std::string Source(const std::string& type, int32_t id) {
    return rescomp::ReadWholeFile(SourceDir() + "/resources/" + type + "/" + std::to_string(id) +
                                  ".txt");
}

class ResRoundTrip : public ResEditTest {
protected:
    void SetUp() override {
        ResEditTest::SetUp();
        // Compiles the source tree's resources into the temporary folder, so the tests can
        // overwrite and damage the results while the sources stay untouched.
        ASSERT_GT(rescomp::BuildAll(SourceDir() + "/resources", dir.SystemFolder()), 0);
    }
    std::string Decompiled(OSIType type, int32_t id) const {
        // Any type other than WIND is treated as STRN, so callers must keep pictures out.
        return rescomp::DecompileFile(type == "WIND"_4cc ? "WIND" : "STRN",
                                      SystemPath(OSIResource::FilePath(type, id)));
    }
};
} // namespace

TEST_F(ResRoundTrip, LoadsEverythingAndSavesItBack) {
    std::vector<std::string> failed;
    ASSERT_TRUE(OSIResource::LoadFolder(&failed)) << (failed.empty() ? "" : failed[0]);
    EXPECT_EQ(OSIResGetLanguageCount(), 1);
    EXPECT_EQ(OSIResGetLanguageName(0).Std(), "English");
    int sources = 0;
    for (const char* type : {"WIND", "STRN", "PICT"})
        for (const auto& e : fs::directory_iterator(SourceDir() + "/resources/" + type)) {
            // The file name without its extension is the id: "100.txt" gives 100.
            const int32_t id = std::stoi(e.path().stem().string());
            const OSIType t = std::string(type) == "WIND"   ? "WIND"_4cc
                              : std::string(type) == "STRN" ? "STRN"_4cc
                                                            : "PICT"_4cc;
            OSIResource* r = OSIResource::Find(t, id);
            ASSERT_NE(r, nullptr) << type << id;
            if (t == "PICT"_4cc) {
                // A picture's name in the store is its whole file name, extension included.
                EXPECT_EQ(r->name.text.Std(), e.path().filename().string());
                EXPECT_NE(static_cast<OSIResPICT*>(r)->image, nullptr) << id;
            }
            ++sources;
        }
    // Type 0 stands for all types. Equal counts show that the store holds nothing beyond the
    // resources found above.
    EXPECT_EQ(OSIResource::Count(0), sources);

    // Everything is marked changed so that SaveAll writes it; otherwise the comparisons below
    // would read the files rescomp built.
    for (OSIResource* r = OSIResource::First(0); r; r = r->Next(0))
        r->dirty = 1;
    ASSERT_TRUE(OSIResource::SaveAll());
    std::vector<int32_t> reordered;
    for (OSIResource* r = OSIResource::First(0); r; r = r->Next(0)) {
        // Pictures have no text form here; the index check at the end covers their names.
        if (r->type == "PICT"_4cc) continue;
        const std::string text = Decompiled(r->type, r->id);
        // Each file is what rescomp makes of its text.
        const rescomp::Bytes bytes =
            dir.Read(OSIResource::FilePath(r->type, r->id).substr(dir.Path().size() + 1));
        if (r->type == "STRN"_4cc) {
            // A string list must come back as its own source text, and compiling that text must
            // give the saved bytes.
            EXPECT_EQ(text, Canonical(Source("STRN", r->id))) << r->id;
            EXPECT_EQ(rescomp::CompileStrn(text), bytes) << r->id;
        } else {
            // The source as rescomp prints it (hexadecimal case and the like).
            const std::string source =
                rescomp::DecompileWind(rescomp::CompileWind(Source("WIND", r->id)));
            // The two texts may differ in the case of digits, so only their lengths are compared.
            // This still catches a line lost on the way through the compiler.
            EXPECT_EQ(Canonical(Source("WIND", r->id)).size(), source.size()) << r->id;
            // The editor saves controls in (id, first value) order, so the source is sorted the
            // same way before comparing.
            EXPECT_EQ(text, SortedControls(source)) << r->id;
            EXPECT_EQ(rescomp::CompileWind(text), bytes) << r->id;
            // A changed order is only reported in the printed list; it does not fail the test.
            if (text != source) reordered.push_back(r->id);
        }
    }
    std::string list;
    for (int32_t id : reordered)
        list += " " + std::to_string(id);
    std::printf("templates whose control order the editor changes:%s\n", list.c_str());
    // The index and the language list come out as rescomp built them.
    EXPECT_EQ(rescomp::DecompileFile("LANG", dir.SystemFile("Resources")), "English\n");
    // The expected index is built from the store, one line for each picture in store order.
    EXPECT_EQ(rescomp::DecompileFile("INFO", SystemPath(OSIResource::IndexFilePath())), [&] {
        std::string s;
        for (OSIResource* r = OSIResource::First("PICT"_4cc); r; r = r->Next("PICT"_4cc))
            s += "picture " + std::to_string(r->id) + " \"" + r->name.text.Std() + "\"\n";
        return s;
    }());
}

TEST_F(ResRoundTrip, AnEditDecompilesToExactlyThatChange) {
    ASSERT_TRUE(OSIResource::LoadFolder());
    auto* w = static_cast<OSIResWIND*>(OSIResource::Find("WIND"_4cc, 100));
    ASSERT_NE(w, nullptr);
    const std::string before =
        SortedControls(rescomp::DecompileWind(rescomp::CompileWind(Source("WIND", 100))));
    // Move the first control (after sorting) by 5 down and 7 right; retitle.
    w->description->SortControls();
    OSIResControl* c = w->description->controls;
    ASSERT_NE(c, nullptr);
    const OSIRect old = c->rect;
    // The sides are top, left, bottom, right. Opposite sides move by the same amount, so the size
    // stays the same.
    c->rect = OSIRect{int16_t(old.top + 5), int16_t(old.left + 7), int16_t(old.bottom + 5),
                      int16_t(old.right + 7)};
    // The old title is copied before it is overwritten, because the expected text is found by it
    // further down.
    const std::string oldTitle = w->description->title.GetString(0)->text.Std();
    w->description->title.GetString(0)->text = "Edited title";
    w->dirty = 1;
    ASSERT_TRUE(OSIResource::SaveAll());

    auto rectText = [](const OSIRect& r) {
        // The closing space keeps a last number of 4 from matching the start of 45.
        return "rect " + std::to_string(r.top) + " " + std::to_string(r.left) + " " +
               std::to_string(r.bottom) + " " + std::to_string(r.right) + " ";
    };
    std::string expected = before;
    const size_t firstControl = expected.find("control ");
    // The search starts at the first control line, so an equal rectangle in the lines before it is
    // not replaced by mistake.
    const size_t at = expected.find(rectText(old), firstControl);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, rectText(old).size(), rectText(c->rect));
    const std::string titleLine = "title \"" + oldTitle + "\"\n";
    const size_t t = expected.find(titleLine);
    ASSERT_NE(t, std::string::npos);
    expected.replace(t, titleLine.size(), "title \"Edited title\"\n");
    // The whole text is compared, so any difference besides the rectangle and the title fails.
    EXPECT_EQ(Decompiled("WIND"_4cc, 100), expected);
}

TEST_F(ResRoundTrip, ADamagedTemplateIsNamedAndLeftAlone) {
    // The highest-numbered template: no new template may take its id.
    int32_t last = 0;
    // Directory entries come in no fixed order, so the highest id has to be searched for.
    for (const auto& e : fs::directory_iterator(SourceDir() + "/resources/WIND"))
        last = std::max(last, int32_t(std::stoi(e.path().stem().string())));
    const std::string path = OSIResource::FilePath("WIND"_4cc, last);
    const std::string relative = path.substr(dir.Path().size() + 1);
    ByteVec damaged = dir.Read(relative);
    // Cutting six bytes makes the file end before the template is complete.
    damaged.resize(damaged.size() - 6);
    dir.Write(relative, damaged);
    std::vector<std::string> failed;
    EXPECT_FALSE(OSIResource::LoadFolder(&failed));
    EXPECT_EQ(failed, std::vector<std::string>{path});
    EXPECT_EQ(OSIResource::Find("WIND"_4cc, last), nullptr);
    EXPECT_NE(OSIResource::Find("WIND"_4cc, 100), nullptr);
    // The damaged template is not in the store, yet its id stays taken. If the highest file is
    // 120, the next free id is 121, not 120, so a new template cannot be saved over it.
    EXPECT_EQ(OSIResource::NextFreeID("WIND"_4cc), last + 1);
    for (OSIResource* r = OSIResource::First(0); r; r = r->Next(0))
        r->dirty = 1;
    OSIResource* fresh = OSIResWIND::Create();
    fresh->id = OSIResource::NextFreeID("WIND"_4cc);
    fresh->dirty = 1;
    // Saving succeeds although one file could not be loaded; that file is left out, and the next
    // check finds its bytes unchanged.
    ASSERT_TRUE(OSIResource::SaveAll());
    EXPECT_EQ(dir.Read(relative), damaged);
}
