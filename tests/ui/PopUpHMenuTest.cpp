// Hierarchical pop-up menu: the arrow column, sub-menus opened and closed by the pointer, the
// chosen list at any depth, and the numbers that stand for sub-lists.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/events/OSIClock.h"
#include "platform/types/OSIStringList.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "ui/popups/OSIPopUpHMenu.h"

namespace {

// Top left corner of the root menu on the screen. Inside a menu there is a border of 2, then 14
// per row and 8 per separator, so root's rows start at T + 2 (Frame), T + 16 (Select) and T + 38
// (Command).
constexpr int L = 100, T = 100;

std::unique_ptr<OSIStringList> List(std::vector<const char*> items) {
    auto list = std::make_unique<OSIStringList>();
    for (const char* s : items)
        list->Append(OSIString(s));
    return list;
}

class PopUpHMenuTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // Choices are numbered without the separator: Frame is 0, Select 1 and Command 2.
        root = List({"0Frame#", "0Select#", "---", "0Command#"});
        sub = List({"0Alpha#", "0Beta#"});
        empty = std::make_unique<OSIStringList>();
        // An item's value carries the number that stands for its sub-list. Frame gets a list with
        // two items and Select one with none, which must behave differently.
        root->SetItemValue(0, OSIPopUpHMenu::SubListId(sub.get()));
        root->SetItemValue(1, OSIPopUpHMenu::SubListId(empty.get()));
    }
    // The hook goes first, since it refers to this fixture and often to locals of the finished
    // test. The lists are then forgotten while they still exist; otherwise their numbers would
    // lead to freed memory once the fixture is destroyed.
    void TearDown() override {
        HostSetPumpHook(nullptr);
        OSIPopUpHMenu::ForgetSubList(sub.get());
        OSIPopUpHMenu::ForgetSubList(empty.get());
        InterfaceTest::TearDown();
    }
    // The hook runs one step per poll, and step_ is raised after the step, so inside a step it is
    // that step's own index. When the steps run out it stays idle for 400 polls, then presses and
    // releases in turn so that a menu still waiting comes to an end.
    void Script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        step_ = 0;
        HostSetPumpHook([this] {
            if (step_ < steps_.size())
                steps_[step_]();
            else if (step_ > steps_.size() + 400)
                HostInputButton(VK_LBUTTON, step_ % 2 == 0);
            ++step_;
        });
    }
    // Counts all children of the desk, not just menus, so results mean something only against a
    // count taken earlier in the same test.
    int Windows() {
        int n = 0;
        for (HostWindow* w = HostGetTopChild(desk->GetHandle()); w; w = HostGetNextSibling(w))
            ++n;
        return n;
    }
    // The width depends on the label text, so it is measured on a real menu. That menu is
    // destroyed on return and does not disturb a later window count.
    int RootWidth() {
        OSIPoint at;
        at.Set(L, T);
        OSIPopUpHMenu m(at, root.get(), nullptr);
        return m.GetSize().h;
    }
    std::unique_ptr<OSIStringList> root, sub, empty;
    std::vector<std::function<void()>> steps_;
    size_t step_ = 0;
};

TEST_F(PopUpHMenuTest, ArrowColumnOnlyWithSubMenus) {
    OSIPoint at;
    at.Set(L, T);
    OSIPopUpHMenu withArrows(at, root.get(), nullptr);
    // Items that stand for sub-lists add a column of 16; the plain list below has none and gets 0.
    EXPECT_EQ(withArrows.ArrowWidth(), 16);
    EXPECT_EQ(withArrows.MarkWidth(), 12);
    EXPECT_EQ(withArrows.SuffixWidth(), 0);
    auto plain = List({"0Window Info...#", "---", "0Button#"});
    OSIPopUpHMenu without(at, plain.get(), nullptr);
    EXPECT_EQ(without.ArrowWidth(), 0);
    // Two rows of 14, a separator of 8 and the borders, 4 in all: 40.
    EXPECT_EQ(without.GetSize().v, 40);
}

TEST_F(PopUpHMenuTest, SubMenuOpensBesideItsRowAndItsItemIsChosenInItsList) {
    const int w = RootWidth();
    const int before = Windows();
    // The sub-menu overlaps the right edge of its parent by 5 and starts level with the top of
    // Frame's row.
    const int subLeft = L + w - 5, subTop = T + 2;
    int open = 0;
    // The button goes down outside the menu before Run is called, so tracking starts with it held,
    // as after a press that opens a menu.
    HostInputMouseMove(L - 10, T - 10);
    HostInputButton(VK_LBUTTON, true);
    // Each move is followed by another poll before anything depends on it: the windows are counted
    // one step after Frame is reached. The second target is the border of 2, Alpha's 14 and 5
    // more, which is inside Beta.
    Script({[] {}, [] { HostInputMouseMove(L + 20, T + 6); }, [&] { open = Windows(); },
            [&] { HostInputMouseMove(subLeft + 20, subTop + 2 + 14 + 5); }, [] {},
            [] { HostInputButton(VK_LBUTTON, false); }});
    OSIPoint at;
    at.Set(L, T);
    const OSIStringList* chosen = nullptr;
    EXPECT_EQ(OSIPopUpHMenu::Run(at, root.get(), &chosen), 1);
    // Index 1 is Select in root and Beta in sub, so the number alone does not tell what was
    // chosen; the list must be read with it.
    EXPECT_EQ(chosen, sub.get());
    EXPECT_EQ(open, before + 2);
    EXPECT_EQ(Windows(), before);
}

TEST_F(PopUpHMenuTest, AnotherRowOfTheParentClosesTheSubMenu) {
    int open = 0, after = 0;
    HostInputMouseMove(L - 10, T - 10);
    HostInputButton(VK_LBUTTON, true);
    // The second move adds the border of 2, two rows of 28, the separator of 8 and 5 more, which
    // is inside Command. After it the sub-menu is gone while the root menu stays, hence one window
    // fewer.
    Script({[] { HostInputMouseMove(L + 20, T + 6); }, [&] { open = Windows(); },
            [] { HostInputMouseMove(L + 20, T + 2 + 28 + 8 + 5); }, [&] { after = Windows(); },
            [] { HostInputButton(VK_LBUTTON, false); }});
    OSIPoint at;
    at.Set(L, T);
    const OSIStringList* chosen = nullptr;
    EXPECT_EQ(OSIPopUpHMenu::Run(at, root.get(), &chosen), 2);
    EXPECT_EQ(chosen, root.get());
    EXPECT_EQ(after, open - 1);
}

TEST_F(PopUpHMenuTest, EmptySubListOpensNothingAndIsChosenAsItsOwnItem) {
    int open = 0;
    const int before = Windows();
    HostInputMouseMove(L - 10, T - 10);
    HostInputButton(VK_LBUTTON, true);
    // T + 2 + 14 + 5 is inside Select. Its sub-list is empty, so only the root menu's window is
    // added and the row can be chosen like a plain one.
    Script({[] { HostInputMouseMove(L + 20, T + 2 + 14 + 5); }, [&] { open = Windows(); },
            [] { HostInputButton(VK_LBUTTON, false); }});
    OSIPoint at;
    at.Set(L, T);
    const OSIStringList* chosen = nullptr;
    EXPECT_EQ(OSIPopUpHMenu::Run(at, root.get(), &chosen), 1);
    EXPECT_EQ(chosen, root.get());
    EXPECT_EQ(open, before + 1);
}

TEST_F(PopUpHMenuTest, LongPressReleasedOnTheOpeningRowChoosesNothing) {
    HostInputMouseMove(L - 10, T - 10);
    HostInputButton(VK_LBUTTON, true);
    const float start = OSIGetSeconds();
    // This script goes by time, not by steps: the release comes only after 0.6 seconds, long
    // enough not to count as a quick click, which would leave the menu waiting for another. The
    // toggling after 1000 polls only prevents a hang, and the last check shows it was not needed.
    HostSetPumpHook([&] {
        if (step_++ == 0) HostInputMouseMove(L + 20, T + 6);
        if (OSIGetSeconds() - start > 0.6f) HostInputButton(VK_LBUTTON, false);
        if (step_ > 1000) HostInputButton(VK_LBUTTON, step_ % 2 == 0);
    });
    OSIPoint at;
    at.Set(L, T);
    // Starting from a real list shows that Run itself writes the null when nothing is chosen.
    const OSIStringList* chosen = root.get();
    EXPECT_EQ(OSIPopUpHMenu::Run(at, root.get(), &chosen), -1);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_LT(step_, 1000u);
}

TEST_F(PopUpHMenuTest, MissingOrEmptyRootBuildsNothing) {
    const int before = Windows();
    OSIPoint at;
    at.Set(L, T);
    const OSIStringList* chosen = root.get();
    EXPECT_EQ(OSIPopUpHMenu::Run(at, nullptr, &chosen), -1);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(OSIPopUpHMenu::Run(at, empty.get(), &chosen), -1);
    EXPECT_EQ(Windows(), before);
}

TEST_F(PopUpHMenuTest, SubListNumbersAreStableAndForgettable) {
    auto other = List({"0X#"});
    const int32_t a = OSIPopUpHMenu::SubListId(sub.get());
    // Zero is kept for "no sub-list", which is also what a null list gives, so a real list must
    // not get it.
    EXPECT_NE(a, 0);
    EXPECT_EQ(OSIPopUpHMenu::SubListId(sub.get()), a);
    const int32_t b = OSIPopUpHMenu::SubListId(other.get());
    EXPECT_NE(b, a);
    EXPECT_EQ(OSIPopUpHMenu::SubList(b), other.get());
    EXPECT_EQ(OSIPopUpHMenu::SubListId(nullptr), 0);
    for (int32_t stray : {0, -1, 0x7FFFFFFF})
        EXPECT_EQ(OSIPopUpHMenu::SubList(stray), nullptr);
    // This list is local to the test and TearDown does not know it, so it has to be forgotten
    // here, before it is freed.
    OSIPopUpHMenu::ForgetSubList(other.get());
    EXPECT_EQ(OSIPopUpHMenu::SubList(b), nullptr);
}

} // namespace
