// A mesh's material in a document: the default scene's mesh gets a material tree, is saved,
// read back and saved again to the same bytes.
#include <filesystem>

#include "buildtools/rescomp/ResPict.h"
#include "geometry/mesh/Mesh.h"
#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/BandElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/TextureElement.h"
#include "materials/image/Image.h"
#include "platform/image/OSIImage.h"
#include "materials/elements/TileElements.h"
#include "materials/shader/Shader.h"
#include "scene/camera/Camera.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/Undo.h"
#include "scene/light/Light.h"
#include "scene/world/World.h"
#include "tests/materials/MaterialTestSupport.h"

namespace mattest {
namespace {

// Drives the document commands from end to end without a dialog: Shell answers both file questions
// with its path, so a test chooses the file by setting that field. SetUp registers the object
// types, points the program and user folders at test data and installs the shell. Each test then
// makes a document, changes the shader of the mesh that FindMesh returns, saves, closes and reads
// it back. Closing empties the scene, so mesh and shader pointers must be fetched again after each
// read.
class Shell : public DocumentShell {
public:
    [[nodiscard]] OSIErr AskSaveDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    [[nodiscard]] OSIErr AskOpenDocument(OSIFileSpec* chosen) override {
        return chosen->SetPath(path);
    }
    void DocumentOpened() override {}
    void DocumentClosed() override {}
    void ReportError(OSIErr) override {}
    uint32_t NewSceneObjects() override { return kNewSceneDefault; }
    std::string path;
};

class MaterialDocumentTest : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        Mesh::RegisterType();
        Shader::RegisterType();
        Camera::RegisterTypes();
        Light::RegisterTypes();
        Project::RegisterType();
        World::RegisterType();
        Image::RegisterType();
        // The program folder outlives a single test, so the old value is kept for TearDown to put
        // back.
        saved_ = OSIProgramFolder();
        OSISetProgramFolder(BuildDir() + "/Quelvaris"); // the stock mesh data
        OSISetUserResourceFolder(dir.File("user"));
        shell.path = dir.File("material.cmf");
        SetDocumentShell(&shell);
    }
    void TearDown() override {
        // These are EXPECTs, not ASSERTs, so that a failing step still lets the later ones restore
        // the folders and clear the scene for the next test.
        EXPECT_EQ(UndoCancel(), 0);
        // The shell is a member of this fixture and dies with it, so the global pointer to it has
        // to be cleared here.
        SetDocumentShell(nullptr);
        EXPECT_EQ(CloseDocument(), 0);
        OSISetProgramFolder(saved_);
        OSISetUserResourceFolder("");
        Object::DeleteScene();
    }
    // Looks at root objects only, not their children, and returns the first mesh. The null result
    // for a scene without one is also used to show that closing removed the mesh.
    static Mesh* FindMesh() {
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (o->GetType() == "MESH"_4cc) return static_cast<Mesh*>(o);
        return nullptr;
    }
    // Writes the object by itself, so that two materials can be compared byte for byte without the
    // rest of the document.
    Bytes Records(Object* s) {
        return Capture([&](OSIFile* f) { return s->Write(f, nullptr, 0); });
    }

    Shell shell;

private:
    std::string saved_;
};

TEST_F(MaterialDocumentTest, MaterialTreeRoundTripsThroughADocument) {
    ASSERT_EQ(NewDocument(), 0);
    Mesh* mesh = FindMesh();
    ASSERT_NE(mesh, nullptr);
    auto* s = dynamic_cast<Shader*>(mesh->GetShader());
    ASSERT_NE(s, nullptr);
    SEMixer* mixer = SEMixer::Create();
    SEBricks* bricks = SEBricks::Create();
    bricks->scaleU = 3.5f;
    // Slots 2 and 0 are filled, out of order, and slot 1 stays as Create left it, so the round
    // trip covers replaced and untouched sub-elements alike.
    mixer->SetSub(2, bricks);
    mixer->SetSub(0, SEWood::Create());
    s->SetChannel(0, mixer);
    s->SetChannel(4, SEValue::CreateValue(0.25f));
    // Taken from memory before the save. The material read back is compared with this, so a loss
    // in the first save cannot hide behind two equal files.
    const Bytes material = Records(s);
    // The channels were set directly, with no undo step recorded around them, so the document is
    // marked as modified by hand.
    Project::Instance()->documentModified = 1;
    ASSERT_EQ(SaveDocument(), 0);
    const Bytes file = dir.Read("material.cmf");
    EXPECT_EQ(CloseDocument(), 0);
    EXPECT_EQ(FindMesh(), nullptr);

    OSIFileSpec spec;
    EXPECT_EQ(spec.SetPath(shell.path), 0);
    ASSERT_EQ(ReadDocument(spec), 0);
    mesh = FindMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetShader(), nullptr);
    EXPECT_EQ(Records(mesh->GetShader()), material);
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        o->AdoptLoadedIds();
    Project::Instance()->documentModified = 1;
    ASSERT_EQ(SaveDocument(), 0);
    EXPECT_EQ(dir.Read("material.cmf"), file);
}

TEST_F(MaterialDocumentTest, TexturesTravelWithADocumentSavedElsewhere) {
    namespace fs = std::filesystem;
    ASSERT_EQ(NewDocument(), 0);
    rescomp::Picture p{3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0x80FFFFFF, 0}};
    const rescomp::Bytes png = rescomp::WritePng(p);
    dir.Write("x.png", Bytes(png.begin(), png.end()));
    auto* s = dynamic_cast<Shader*>(FindMesh()->GetShader());
    SETexture* t = SETexture::Create();
    t->fileName = "../../x.png"; // as a damaged document might hold it
    // The name is passed by pointer because the call changes it: "../../x.png" comes back as plain
    // "x.png", and the image is still found.
    ASSERT_EQ(Image::SetFromPath(&t->image, &t->fileName), kOSINoErr);
    EXPECT_EQ(t->fileName.Std(), "x.png");
    ASSERT_TRUE(t->image);
    s->SetChannel(0, t);
    const std::string other = dir.File("other");
    fs::create_directories(SystemPath(other));
    // The shell gives this path as the chosen file, so the document lands in the new folder and
    // the texture has to be copied there with it.
    shell.path = other + "/copy.cmf";
    ASSERT_EQ(SaveDocumentAs(), 0);
    EXPECT_EQ(dir.Read("other/x.png"), dir.Read("x.png"));
    EXPECT_EQ(CloseDocument(), 0);

    // Read from the other folder, the texture finds its copy there.
    fs::remove(dir.SystemFile("x.png"));
    OSIFileSpec spec;
    ASSERT_EQ(spec.SetPath(shell.path), 0);
    ASSERT_EQ(ReadDocument(spec), 0);
    // GetChannel returns the address of the slot, hence the dereference. The dynamic cast gives
    // null if the channel came back as another kind of element, which the next check catches.
    auto* back =
        dynamic_cast<SETexture*>(*static_cast<Shader*>(FindMesh()->GetShader())->GetChannel(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fileName.Std(), "x.png");
    ASSERT_TRUE(back->image);
    // The preview is 64 wide although the picture is only 3, so this checks that a preview was
    // made, not the picture's own size.
    EXPECT_EQ(back->image->Preview()->Width(), 64);
}

} // namespace
} // namespace mattest
