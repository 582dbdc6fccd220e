// The text dialog on the headless back end, built from the program's template 100: defaults,
// the flatten presets both ways, the settings handed to the tool, OK and Cancel, and the preview
// of "O" with and without fill holes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/TextOutlineFont.h"
#include "platform/events/OSIEvent.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlsInstall.h"

namespace {

// Drives a live text dialog by writing control values and handing it hand-made change events, then
// checks its getters, the record its callback leaves in Tool and the pixels it draws. The fixture
// puts the template read by Source in place before it constructs the dialog. Tests drain events
// before they look at a closed window or a redrawn preview.
std::string Source(const std::string& path) {
    std::ifstream in(SourceDir() + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts with values the OK test does not expect, so a callback that never ran cannot look like a
// correct one: visible is true where false is expected, and bevel is -1 where 2 is.
struct Tool {
    int calls = 0;
    bool visibleWhenCalled = true;
    uint32_t style = 0;
    double bevel = -1, angle = -1;
};

// Copies the settings out while the dialog still exists, since the tests may not touch it once it
// has closed.
void Called(FontManDialog* dialog, void* tool) {
    Tool* t = static_cast<Tool*>(tool);
    ++t->calls;
    t->visibleWhenCalled = dialog->IsVisible();
    t->style = dialog->GetStyleFlags();
    t->bevel = dialog->GetBevelSize();
    t->angle = dialog->GetFlattenAngle();
}

class FontManDialogTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        PutTemplate(box_, 100, Source("resources/WIND/100.txt"));
        dialog = new FontManDialog(Called, &tool);
        Drain();
    }
    void TearDown() override {
        // The OK and Cancel tests end with the dialog already gone, and deleting it again would be
        // a double free. Membership in the window list tells whether the fixture still has to free
        // it.
        if (OSIWindow::IsInList(dialog)) delete dialog;
        InterfaceTest::TearDown();
    }

    OSIControl* Control(int32_t id) { return dialog->GetControl(id); }
    float Float(int32_t id) {
        // If the control writes nothing, the -1 is returned and fails the comparison in the test.
        float v = -1;
        Control(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &v);
        return v;
    }
    int32_t Int(int32_t id) {
        int32_t v = -1;
        Control(id)->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        return v;
    }
    // A value entered into a control, reported to the dialog as the control reports it.
    void Enter(int32_t id, float value) {
        Control(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        Changed(id);
    }
    void EnterInt(int32_t id, int32_t value) {
        Control(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
        Changed(id);
    }
    // Calls the dialog's handler directly with the control's id as the message, so its effects can
    // be checked on return. Buttons such as kOK go the same way, without a value being set first.
    void Changed(int32_t id) {
        OSIEvent e;
        e.message = id;
        e.control = Control(id);
        e.window = dialog;
        dialog->ControlChanged(e);
    }
    // Black pixels of the preview box on the screen.
    int PreviewInk() {
        OSIRect r = Control(FontManDialog::kPreview)->Rect();
        OSIPoint corner;
        corner.Set(r.left, r.top);
        // The box's corner is moved from window to screen coordinates, because ScreenAt reads the
        // screen.
        dialog->LocalToGlobal(corner);
        // Only pixels that are exactly 0 count; grey ones add nothing.
        int ink = 0;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x)
                ink += ScreenAt(corner.h + x, corner.v + y) == 0;
        return ink;
    }

    Tool tool;
    FontManDialog* dialog = nullptr;
};

TEST_F(FontManDialogTest, DefaultsAndGetters) {
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetBevelKind(), 2);
    EXPECT_DOUBLE_EQ(dialog->GetBevelSize(), 2.0);
    EXPECT_DOUBLE_EQ(dialog->GetDepth(), 50.0);
    EXPECT_EQ(Int(FontManDialog::kFlattenPreset), 2);
    EXPECT_DOUBLE_EQ(dialog->GetFlattenTolerance(), 2.5);
    // The dialog converts degrees with 3.14159, and the expected value must use the same constant:
    // M_PI would differ by about one part in a million, far more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(dialog->GetFlattenAngle(), 2.5 * 3.14159 / 180.0);
    EXPECT_EQ(dialog->GetFontName(), TextOutlineFont::FamilyAt(0));
    int32_t items = 0;
    Control(FontManDialog::kFamily)
        ->GetValue(OSIControl::kTagMaximum, OSIControl::kFormatInt, &items);
    EXPECT_EQ(items, TextOutlineFont::CountFamilies());
    float face[3], bevel[3], side[3];
    dialog->GetFaceColor(face);
    dialog->GetBevelColor(bevel);
    dialog->GetSideColor(side);
    EXPECT_EQ(std::vector<float>(face, face + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(std::vector<float>(bevel, bevel + 3), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(std::vector<float>(side, side + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(dialog->GetStyleFlags(), 0u);
    EnterInt(FontManDialog::kBold, 1);
    EnterInt(FontManDialog::kItalic, 1);
    // Bold contributes 2 and italic 4, which makes 6 together.
    EXPECT_EQ(dialog->GetStyleFlags(), 6u);
    // A bevel below 0.1 is none; 0.1 itself stays.
    Enter(FontManDialog::kBevelSize, 0.05f);
    EXPECT_EQ(dialog->GetBevelSize(), 0.0);
    Enter(FontManDialog::kBevelSize, 0.1f);
    // The control was given the float 0.1f, about 1.5e-9 away from the double 0.1, so exact
    // equality would fail.
    EXPECT_NEAR(dialog->GetBevelSize(), 0.1, 1e-7);
    Enter(FontManDialog::kFlattenAngle, 180.0f);
    EXPECT_DOUBLE_EQ(dialog->GetFlattenAngle(), 3.14159);
}

TEST_F(FontManDialogTest, CreateOpensADialogOfItsOwn) {
    Tool other;
    EXPECT_EQ(FontManDialog::Create(Called, &other), 0);
    Drain();
    // The new dialog is expected to be the front window; the cast gives null if a window of
    // another type is there.
    auto* made = dynamic_cast<FontManDialog*>(OSIWindow::GetFront(false));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, dialog);
    EXPECT_TRUE(made->IsVisible());
    OSIEvent e;
    e.message = FontManDialog::kOK;
    made->ControlChanged(e);
    EXPECT_EQ(other.calls, 1);
    Drain();
    // By now made may dangle, so only its address is used.
    EXPECT_EQ(OSIWindow::IsInList(made), nullptr);
}

TEST_F(FontManDialogTest, FlattenPresets) {
    Enter(FontManDialog::kFlattenAngle, 2.5f);
    Enter(FontManDialog::kFlattenTolerance, 2.5f);
    EXPECT_EQ(Int(FontManDialog::kFlattenPreset), 2);
    Enter(FontManDialog::kFlattenAngle, 3.0f);
    // An angle of 3 with a tolerance of 2.5 matches no preset, so the selector moves to 5, one
    // past the last preset, 4.
    EXPECT_EQ(Int(FontManDialog::kFlattenPreset), 5);
    EnterInt(FontManDialog::kFlattenPreset, 0);
    // Choosing a preset works the other way round and fills in both fields.
    EXPECT_EQ(Float(FontManDialog::kFlattenAngle), 10.0f);
    EXPECT_EQ(Float(FontManDialog::kFlattenTolerance), 10.0f);
    EnterInt(FontManDialog::kFlattenPreset, 4);
    EXPECT_EQ(Float(FontManDialog::kFlattenAngle), 0.5f);
    // Past the last preset nothing changes.
    EnterInt(FontManDialog::kFlattenPreset, 5);
    EXPECT_EQ(Float(FontManDialog::kFlattenAngle), 0.5f);
}

TEST_F(FontManDialogTest, OkCallsTheToolThenCloses) {
    EnterInt(FontManDialog::kBold, 1);
    Changed(FontManDialog::kOK);
    EXPECT_EQ(tool.calls, 1);
    // The window is hidden before the callback runs but destroyed only afterwards, which is why
    // Called can still read the settings.
    EXPECT_FALSE(tool.visibleWhenCalled);
    EXPECT_EQ(tool.style, 2u);
    EXPECT_DOUBLE_EQ(tool.bevel, 2.0);
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(dialog), nullptr);
}

TEST_F(FontManDialogTest, CancelOnlyCloses) {
    Changed(FontManDialog::kCancel);
    Drain();
    // Checked after draining, so that a callback arriving late would be counted too.
    EXPECT_EQ(tool.calls, 0);
    EXPECT_EQ(OSIWindow::IsInList(dialog), nullptr);
}

TEST_F(FontManDialogTest, PreviewOfOWithAndWithoutHoles) {
    TextOutlineFont::BuildFamilyList();
    int32_t family = -1;
    for (int32_t i = 0; i < TextOutlineFont::CountFamilies(); ++i) {
        if (TextOutlineFont::FamilyName(i) == OSIString("DejaVu Sans")) family = i;
    }
    // Stops here when the font is not installed, before -1 could be entered as a family.
    ASSERT_GE(family, 0);
    EnterInt(FontManDialog::kFamily, family);
    OSIString text("O");
    Control(FontManDialog::kText)
        ->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    // Setting the title is followed by an explicit change report, as Enter does for numbers; the
    // preview is counted only after the drain.
    Changed(FontManDialog::kText);
    Drain();
    const int both = PreviewInk();
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/text-dialog-o.png"));
    EnterInt(FontManDialog::kFillHoles, 1);
    Drain();
    const int outer = PreviewInk();
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/text-dialog-o-filled.png"));
    // The outline of "O" at 0.8 of 50 pixels: over a hundred pixels of ink for both contours;
    // the hole's contour is the shorter one.
    EXPECT_GT(both, 100);
    // Filling holes drops the inner contour, the shorter of the two, so more than half of the ink
    // must remain while at least 31 pixels go. With both at 120, outer has to lie between 61 and
    // 89.
    EXPECT_GT(outer, both / 2);
    EXPECT_LT(outer, both - 30);
    // An empty text draws nothing; a family past the list's end leaves the box empty as well.
    text = OSIString("");
    Control(FontManDialog::kText)
        ->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
    Changed(FontManDialog::kText);
    Drain();
    EXPECT_EQ(PreviewInk(), 0);
}

} // namespace
