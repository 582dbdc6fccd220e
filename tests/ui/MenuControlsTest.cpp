// The menu button (MENU) and the arrow pop-up (ARPU): what they hand the pop-up menu, what
// they keep of its answer, their value protocol, and one real menu chosen by the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResStrn.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/ui/support/ControlFixture.h"
#include "ui/controls/OSIControlMenu.h"
#include "ui/controls/OSIControlsInstall.h"
#include "ui/controls/OSIPopUpServices.h"
#include "ui/popups/OSIPopUpsInstall.h"

namespace {

// Records what a control asks of the menu and answers with a chosen number.
class FakeMenus : public OSIPopUpServices {
public:
    int32_t RunMenu(OSIPoint& corner, const OSIStringList* items, int32_t minimumWidth) override {
        calls.push_back({corner, minimumWidth, {}});
        for (int i = 0; items && i < items->Count(); ++i)
            calls.back().items.push_back(items->GetItem(i).Std());
        return answer;
    }
    void RunColorMixer(OSIControlColor*, OSIPoint) override {}
    OSIWindow* CreatePictureMenu(OSIControlRadioPicture*) override { return nullptr; }
    int32_t PictureMenuCell(OSIWindow*) override { return 0; }
    OSIWindow* CreatePictureWindow(OSIPoint, OSIControlRadioPicture*, OSIControlRadioPicture*,
                                   int32_t) override {
        return nullptr;
    }
    struct Call {
        OSIPoint corner;
        int32_t minimumWidth;
        std::vector<std::string> items;
    };
    std::vector<Call> calls;
    int32_t answer = -1;
};

class MenuWindow : public OSIWindow {
public:
    explicit MenuWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message, 0}); }
    void ControlChanged(OSIEvent& e) override {
        int32_t v = -99;
        e.control->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        heard.push_back({e.what, e.message, v});
    }
    struct Heard {
        int16_t what;
        int32_t id;
        int32_t value;
    };
    std::vector<Heard> heard;
};

// Content at (200, 100): a menu button over STRN 300 and two arrow pop-ups, the first over
// STRN 300, the second with no list.
const char* kMenuTemplate =
    "title \"Menus\"\nposition 100 200\nsize 120 240\nflags 0x483\n"
    "control \"MENU\" id 1 flags 0x10 rect 10 10 30 130 title \"\" params 0 0 300\n"
    "control \"ARPU\" id 2 flags 0x10 rect 40 10 56 90 title \"Options\" params 0 0 300\n"
    "control \"ARPU\" id 3 flags 0x10 rect 70 10 86 90 title \"Empty\" params 0 0 0\n";

const char* kItems = "name \"Colours\"\nentry \"0Red#\"\nentry \"---\"\nentry \"0Green#\"\n"
                     "entry \"0Blue#Ctrl+B\"\n";

class MenuControlsTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        OSIInstallControls();
        OSISetPopUpServices(&menus);
        box_.PutProgramResource("STRN", 300, rescomp::CompileStrn(kItems));
        PutTemplate(box_, 620, kMenuTemplate);
        w = new MenuWindow(620);
        Drain();
    }
    void TearDown() override {
        OSISetPopUpServices(nullptr);
        HostSetPumpHook(nullptr);
        InterfaceTest::TearDown();
    }
    void Click(int h, int v) {
        HostInputMouseMove(200 + h, 100 + v);
        HostInputButton(VK_LBUTTON, true);
        HostInputButton(VK_LBUTTON, false);
        Drain();
    }
    OSIControlMenu* Menu() { return dynamic_cast<OSIControlMenu*>(w->GetControl(1)); }
    OSIControlArrowPopUp* Arrow(int id) {
        return dynamic_cast<OSIControlArrowPopUp*>(w->GetControl(id));
    }
    int32_t Value(OSIControl* c, int16_t tag = OSIControl::kTagValue) {
        int32_t v = -99;
        c->GetValue(tag, OSIControl::kFormatInt, &v);
        return v;
    }

    FakeMenus menus;
    MenuWindow* w = nullptr;
};

TEST_F(MenuControlsTest, TheMenuButtonOpensBelowItselfWithOnlyTheCurrentChoiceMarked) {
    Menu()->SetItemMark(0, true);
    Menu()->SetItemMark(2, true);
    const int32_t one = 1;
    Menu()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &one);
    menus.answer = 2;
    Click(20, 20);
    ASSERT_EQ(menus.calls.size(), 1u);
    EXPECT_EQ(menus.calls[0].corner.h, 200 + 11);
    EXPECT_EQ(menus.calls[0].corner.v, 100 + 30);
    EXPECT_EQ(menus.calls[0].minimumWidth, 118);
    EXPECT_EQ(menus.calls[0].items,
              std::vector<std::string>({"0Red#", "---", "1Green#", "0Blue#Ctrl+B"}));
    ASSERT_EQ(w->heard.size(), 2u);
    EXPECT_EQ(w->heard[1].what, kOSIControlChanged);
    EXPECT_EQ(w->heard[1].value, 2);
    // Choosing the current choice again is still a change; no choice keeps it and is none.
    Click(20, 20);
    EXPECT_EQ(w->heard.size(), 4u);
    menus.answer = -1;
    Click(20, 20);
    EXPECT_EQ(w->heard.size(), 5u); // pressed only
    EXPECT_EQ(Value(Menu()), 2);
    EXPECT_EQ(Value(Menu(), OSIControl::kTagMaximum), 4);
    EXPECT_EQ(Value(Menu(), OSIControl::kTagMinimum), 0);
}

TEST_F(MenuControlsTest, TheMenuButtonShowsTheCurrentLabelAndTakesItemsAtRunTime) {
    const int32_t one = 1;
    Menu()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &one);
    OSIUpdateWindow(w);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/menu-controls.png"));
    // "Green" is drawn in black from h = left + 4 on the face, and nothing else left of the
    // divider is that dark.
    int ink = 0;
    for (int x = 214; x < 308; ++x)
        for (int y = 112; y < 128; ++y)
            ink += (ScreenAt(x, y) & 0xFF) < 0x40;
    EXPECT_GT(ink, 20);
    const int32_t none = 7;
    Menu()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &none);
    OSIUpdateWindow(w);
    int blank = 0;
    for (int x = 214; x < 308; ++x)
        for (int y = 112; y < 128; ++y)
            blank += (ScreenAt(x, y) & 0xFF) < 0x40;
    EXPECT_EQ(blank, 0); // a choice that names no item shows no label
    Menu()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &one);
    // The arrow tile sits right of the divider.
    EXPECT_EQ(ScreenAt(200 + 130 - 20, 100 + 15), 0x646464u);
    EXPECT_EQ(ScreenAt(200 + 130 - 19, 100 + 15), 0xFFFFFFu);

    // Emptied, the current choice stays; one item appended is then the label.
    Menu()->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    EXPECT_EQ(Value(Menu(), OSIControl::kTagMaximum), 0);
    EXPECT_EQ(Value(Menu()), 1);
    const OSIString item("0Only#");
    Menu()->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &item);
    const int32_t zero = 0;
    Menu()->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &zero);
    OSIString label, suffix;
    int state = 0;
    Menu()->Items().GetChoiceItem(0, &label, &suffix, &state);
    EXPECT_EQ(label.Std(), "Only");
    EXPECT_TRUE(std::none_of(w->heard.begin(), w->heard.end(),
                             [](const auto& h) { return h.what == kOSIControlChanged; }));
}

TEST_F(MenuControlsTest, TheArrowPopUpKeepsThePositionOverAllItems) {
    EXPECT_EQ(Arrow(2)->GetKind(), "MENU"_4cc);
    menus.answer = 1; // the second choice, after the separator: position 2
    Click(20, 45);
    ASSERT_EQ(menus.calls.size(), 1u);
    EXPECT_EQ(menus.calls[0].corner.h, 200 + 10);
    EXPECT_EQ(menus.calls[0].corner.v, 100 + 56);
    EXPECT_EQ(menus.calls[0].minimumWidth, 0);
    ASSERT_EQ(w->heard.size(), 2u);
    EXPECT_EQ(w->heard[1].id, 2);
    EXPECT_EQ(w->heard[1].value, 2);
    // Marks count choices: choice 1 is the same item.
    Arrow(2)->SetItemMark(1, true);
    EXPECT_EQ(Arrow(2)->Items().GetItem(2).Std(), "1Green#");
    // Dismissed: -1, and still a change.
    menus.answer = -1;
    Click(20, 45);
    ASSERT_EQ(w->heard.size(), 4u);
    EXPECT_EQ(w->heard[3].value, -1);
    // The title is not the arrow pop-up's value.
    OSIString out("kept");
    Arrow(2)->GetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &out);
    EXPECT_EQ(out.Std(), "kept");
    for (int32_t v : {65537, -1}) {
        Arrow(2)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
        EXPECT_EQ(Value(Arrow(2)), int16_t(v));
    }
}

TEST_F(MenuControlsTest, ARealMenuChosenWithTheMouse) {
    OSIInstallPopUps();
    // The empty arrow pop-up: the menu cannot open, -1 and a change.
    Click(20, 75);
    ASSERT_EQ(w->heard.size(), 2u);
    EXPECT_EQ(w->heard[1].value, -1);
    // Items appended at run time, the second ticked; pressing opens the menu, releasing on its
    // second row chooses it.
    Arrow(3)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, nullptr);
    const OSIString first("0First#"), second("1Second#");
    Arrow(3)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &first);
    Arrow(3)->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &second);
    int polls = 0;
    HostSetPumpHook([&] {
        ++polls;
        if (polls == 3) HostInputMouseMove(200 + 30, 100 + 86 + 2 + 14 + 7);
        if (polls == 6) HostInputButton(VK_LBUTTON, false);
        if (polls > 400) HostInputButton(VK_LBUTTON, polls % 2 == 0);
    });
    HostInputMouseMove(200 + 20, 100 + 75);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    HostSetPumpHook(nullptr);
    ASSERT_EQ(w->heard.size(), 4u);
    EXPECT_EQ(w->heard[3].value, 1);
}

} // namespace
