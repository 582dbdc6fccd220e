// Texture tests' document: a Project whose document file lies in a temporary folder, pictures
// written there as PNG files by the test's own encoder, and the open dialog answered by script.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResPict.h"
#include "buildtools/rescomp/ResStrn.h"
#include "materials/elements/TextureElement.h"
#include "materials/image/Image.h"
#include "platform/host/Host.h"
#include "platform/windows/OSIFileDialog.h"
#include "scene/document/Project.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {

// Answers every open dialog with the next scripted path ("" cancels), and keeps the titles.
class ScriptedOpenDialog : public OSIFileDialogUI {
public:
    ScriptedOpenDialog() { OSISetFileDialogUI(this); }
    ~ScriptedOpenDialog() override { OSISetFileDialogUI(nullptr); }
    bool Run(const Request& request, std::string* path, int32_t* filterIndex) override {
        titles.push_back(request.title);
        const std::string answer = answers.empty() ? "" : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        *path = answer;
        *filterIndex = 1;
        return !answer.empty();
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> answers;
    std::vector<std::string> titles;
};

class TextureTest : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless)); // counts the beeps
        box.PutProgramResource("STRN", 121, rescomp::CompileStrn(StrnSource(121)));
        Image::RegisterType();
        std::filesystem::create_directories(SystemPath(Folder("doc")));
        project = Project::Get();
        ASSERT_TRUE(project);
        ASSERT_EQ(project->documentFile.SetPath(Folder("doc") + "/scene.cmf"), 0);
    }
    void TearDown() override {
        Object::DeleteScene();
        HostShutdown();
    }
    std::string Folder(const std::string& name) { return dir.File(name); }
    // A picture of w x h pixels 0xAARRGGBB from `pixel(x, y)`, as a PNG file at the path.
    template <class F> static void WritePicture(const std::string& path, int w, int h, F pixel) {
        rescomp::Picture p{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.pixels.push_back(pixel(x, y));
        const rescomp::Bytes png = rescomp::WritePng(p);
        WriteBytes(path, Bytes(png.begin(), png.end()));
    }
    static void WriteBytes(const std::string& path, const Bytes& bytes) {
        FILE* f = fopen(SystemPath(path).c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    static Bytes ReadBytes(const std::string& path) {
        Bytes b;
        FILE* f = fopen(SystemPath(path).c_str(), "rb");
        if (!f) return b;
        int c;
        while ((c = fgetc(f)) != EOF)
            b.push_back(uint8_t(c));
        fclose(f);
        return b;
    }
    // The 2 x 2 corner picture: red top-left, green top-right, blue bottom-left, white
    // bottom-right, in the document's folder.
    void WriteCorners(const std::string& name) {
        WritePicture(Folder("doc") + "/" + name, 2, 2, [](int x, int y) {
            static const uint32_t c[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
            return c[y][x];
        });
    }
    // A texture element of a picture in the document's folder, read from its chunk.
    std::unique_ptr<SETexture> TextureOf(const std::string& name) {
        Bytes chunk = Words({2, 312, 0x10001, 4, 0x3F800000, 0x10004, 4, 0x3F800000, 0x10005, 4,
                             0x3F800000, 0x10003, 4, 3, 0x10002, 256});
        Bytes field(256, 0);
        field[0] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), field.begin() + 1);
        chunk.insert(chunk.end(), field.begin(), field.end());
        std::unique_ptr<ShaderElement> e = ReadElement(chunk);
        return std::unique_ptr<SETexture>(static_cast<SETexture*>(e.release()));
    }
    static int ImagesInScene() {
        int n = 0;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            n += o->GetType() == "IMAG"_4cc;
        return n;
    }

    static std::string StrnSource(int n) {
        const Bytes b = ReadBytes(SourceDir() + "/resources/STRN/" + std::to_string(n) + ".txt");
        return std::string(b.begin(), b.end());
    }

    ResourceSandbox box; // the missing-file dialog's title
    Project* project = nullptr;
    ScriptedOpenDialog dialog;
};

} // namespace mattest
