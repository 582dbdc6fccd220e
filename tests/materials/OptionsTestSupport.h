// The options-window tests' desk: the element windows' templates and menus from the program's
// resources, the reference picture, a recording material-editing host and an edited mesh.
#pragma once
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "buildtools/rescomp/ResStrn.h"
#include "geometry/mesh/Mesh.h"
#include "materials/options/ShaderEditHost.h"
#include "materials/options/ShaderElementWindow.h"
#include "materials/shader/Shader.h"
#include "platform/draw/OSINoise.h"
#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlsInstall.h"

namespace mattest {

// Prepares what an options window needs to open in a test, then works its controls as a user
// would. SetUp fills box_ with templates, strings and a picture, mostly compiled from text that
// SourceText reads, and installs the RecordingHost that the windows ask for their object. Enter
// and EnterInt set a control and go through Changed, which calls the window directly instead of
// queueing an event. TearDown deletes the windows first, while the scene and host still exist.
inline std::string SourceText(const std::string& path) {
    std::ifstream in(SourceDir() + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns neither pointer: the fixture keeps the picture and the scene holds the mesh. The mask keeps
// just the last value passed, while redraws counts each call.
class RecordingHost : public ShaderEditHost {
public:
    Object* EditedObject() override { return edited; }
    const OSIImage* ReferenceImage() override { return reference; }
    void SetChannelRefreshMask(int32_t m) override { mask = m; }
    void DrawWorkspaceWindows() override { ++redraws; }

    Object* edited = nullptr;
    const OSIImage* reference = nullptr;
    int32_t mask = 0;
    int redraws = 0;
};

class OptionsTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        ASSERT_EQ(OSIInitNoise(), kOSINoErr);
        for (int n : {2000, 2001, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011})
            PutTemplate(box_, n, SourceText("resources/WIND/" + std::to_string(n) + ".txt"));
        for (int n : {121, 2000, 2001, 2002})
            box_.PutProgramResource(
                "STRN", n,
                rescomp::CompileStrn(SourceText("resources/STRN/" + std::to_string(n) + ".txt")));
        PutPicture(box_, 102);
        // Picture 102 has to be in box_ before this load. The fixture owns the result and the host
        // only borrows it.
        reference_.reset(OSILoadPicture(102));
        ASSERT_TRUE(reference_);
        host.reference = reference_.get();
        SetShaderEditHost(&host);
        Shader::RegisterType();
        Mesh::RegisterType();
        ASSERT_EQ(UndoReset(), kOSINoErr);
    }
    void TearDown() override {
        // The list is asked for its first window afresh on each pass, because deleting a parent
        // can take nested windows with it and a saved next pointer could dangle.
        while (ShaderElementWindow* w = ShaderElementWindow::FirstOpen())
            delete w;
        Object::DeleteScene();
        (void)UndoCancel();
        // The host is a member of this fixture, so the global pointer to it must not outlast the
        // test.
        SetShaderEditHost(nullptr);
        InterfaceTest::TearDown();
    }

    // A mesh in the scene whose material the host edits.
    Shader* EditedMaterial() {
        // A second call adds another mesh and moves the host to it, while the earlier one stays in
        // the scene. The returned shader belongs to the mesh and goes when the mesh is deleted.
        Mesh* mesh = Mesh::Create(0, 0);
        host.edited = mesh;
        return static_cast<Shader*>(mesh->GetShader());
    }
    // The newest options window.
    static ShaderElementWindow* Newest() { return ShaderElementWindow::FirstOpen(); }
    // Nested windows count too: a top-level window with two nested ones, one of which has opened
    // another, gives 4.
    static int OpenCount() {
        int n = 0;
        for (ShaderElementWindow* w = ShaderElementWindow::FirstOpen(); w; w = w->NextOpen())
            ++n;
        return n;
    }

    static float Float(OSIWindow* w, int32_t id) {
        // Preset so that a control which writes no value yields -1 instead of an undefined number.
        float v = -1;
        w->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    static int32_t Int(OSIWindow* w, int32_t id) {
        int32_t v = -1;
        w->GetControl(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // A value entered into a control and reported to its window as the control reports it.
    static void Enter(OSIWindow* w, int32_t id, float value) {
        // Setting the control does not by itself reach the element; the Changed call makes the
        // window carry the value over. Entering 250 into control 10 of a noise, for instance,
        // leaves its scale at 2.5.
        w->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        Changed(w, id);
    }
    static void EnterInt(OSIWindow* w, int32_t id, int32_t value) {
        w->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        Changed(w, id);
    }
    // Tests also pass id 0 to close a window. That closing is only posted, so the window stays
    // open until the events are drained.
    static void Changed(OSIWindow* w, int32_t id) {
        OSIEvent e;
        e.message = id;
        e.control = w->GetControl(id);
        e.window = w;
        w->ControlChanged(e);
    }
    // A pixel of a window's own content at (h, v), whatever covers it on the screen.
    static uint32_t ContentPixel(OSIWindow* w, int h, int v) {
        w->BeginDraw();
        const HostDC* dc = w->GetDC();
        // The origin turns window coordinates into those of the shared pixels, and the mask drops
        // the top byte so that only the 24 colour bits are compared. The value is copied out
        // before EndDraw ends the access.
        const uint32_t p = dc->pixels->At(dc->originX + h, dc->originY + v) & 0xFFFFFF;
        w->EndDraw();
        return p;
    }
    // The preview pixel (x, y) of control 1.
    static uint32_t PreviewAt(OSIWindow* w, int x, int y) {
        // The control's corner is added to the point: with a preview at left 10, top 20, pixel (3,
        // 4) is read at (13, 24) of the window.
        const OSIRect r = w->GetControl(kOptPreview)->Rect();
        return ContentPixel(w, r.left + x, r.top + y);
    }

    RecordingHost host;
    std::unique_ptr<OSIImage> reference_;
};

} // namespace mattest
