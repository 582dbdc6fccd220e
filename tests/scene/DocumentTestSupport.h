// Fixture of the document, World and journal tests: the real Project and World under their
// codes, cameras and lights, a sandbox for the undo levels, a test double of the application
// frame (dialogs, workspace notices, errors, the default-scene preference) and a stand-in
// stock mesh with keys and a child.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/document/UndoServices.h"
#include "scene/world/World.h"
#include "tests/scene/CameraLightSupport.h"

namespace scenetest {

// Equal byte arrays; otherwise the first differing offset is reported.
inline ::testing::AssertionResult SameBytes(const Bytes& a, const Bytes& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << " of " << a.size() << " / " << b.size();
    }
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " / " << b.size();
    return ::testing::AssertionSuccess();
}

class TestShell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        if (answer.empty()) return kOSIErrOpen;
        return chosen->SetPath(answer);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return AskSaveDocument(chosen);
    }
    void DocumentOpened() override { ++opened; }
    void DocumentClosed() override { ++closed; }
    void ReportError(OSIErr status) override { errors.push_back(status); }
    uint32_t NewSceneObjects() override { return newp; }

    std::string answer; // empty: the dialog is cancelled
    uint32_t newp = kNewSceneDefault;
    int opened = 0, closed = 0;
    std::vector<OSIErr> errors;
};

// The stock mesh stand-in: a mesh-coded test object scaled by the size, with a child.
inline Object* MakeStockMesh(int32_t, const OSIVector3& size) {
    auto* mesh = new (std::nothrow) TestObject("MESH"_4cc, "Sphere");
    if (!mesh) return nullptr;
    mesh->value = size.x;
    auto* child = new (std::nothrow) TestObject("MESH"_4cc, "Part");
    if (!child) return mesh;
    child->Unlink();
    mesh->AddChild(child);
    return mesh;
}

class DocumentTest : public CameraLightTest {
protected:
    DocumentTest() {
        savedProject_ = Object::RegisterType("PROJ"_4cc, nullptr);
        savedWorld_ = Object::RegisterType("WRLD"_4cc, nullptr);
        Project::RegisterType();
        World::RegisterType();
        SetDocumentShell(&shell);
        SetStockMeshMaker(MakeStockMesh);
    }
    ~DocumentTest() override {
        SetDocumentShell(nullptr);
        SetStockMeshMaker(nullptr);
        RegisterUndoWorkspaceJudge(nullptr);
        OSIReplaceFile::SetTestStreamPath("");
        Object::RegisterType("PROJ"_4cc, savedProject_);
        Object::RegisterType("WRLD"_4cc, savedWorld_);
    }
    void TearDown() override {
        EXPECT_EQ(UndoCancel(), 0);
        CameraLightTest::TearDown();
        EXPECT_EQ(Project::Instance(), nullptr);
        EXPECT_EQ(World::Instance(), nullptr);
    }

    std::string DocPath(const std::string& name = "scene.cmf") const {
        return sandbox.Dir().File(name);
    }
    OSIFileSpec Spec(const std::string& path) const {
        OSIFileSpec s;
        EXPECT_EQ(s.SetPath(path), 0);
        return s;
    }
    // The bytes of a file named in the program's text.
    Bytes FileBytes(const std::string& path) const {
        Bytes b;
        std::FILE* f = std::fopen(SystemPath(path).c_str(), "rb");
        if (!f) return b;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            b.push_back(uint8_t(c));
        std::fclose(f);
        return b;
    }
    void PutFile(const std::string& path, const Bytes& bytes) const {
        std::FILE* f = std::fopen(SystemPath(path).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Names of the files in the sandbox folder (not its subfolders).
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(sandbox.Dir().SystemFolder()))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        return names;
    }
    int CountRoots() const {
        int n = 0;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            ++n;
        return n;
    }
    // A new document with the default scene at the path, saved once.
    void MakeDocument(const std::string& path) {
        shell.answer = path;
        ASSERT_EQ(NewDocument(), 0);
    }
    // The whole scene as document bytes, written to a scratch file.
    Bytes SceneBytes() {
        return WriteWith([](OSIFile* f) { return WriteDocumentBody(f); });
    }

    ResourceSandbox sandbox;
    TestShell shell;

private:
    Object::Maker savedProject_, savedWorld_;
};

} // namespace scenetest
