// Tab control in a template-built window: pages from their own templates, page changes by
// click and drag, focus, hit testing and drawing.
#include <gtest/gtest.h>

#include "tests/fixtures/TemplateWindowFixture.h"

namespace {

constexpr int L = 10, T = 10, R = 250, B = 150;

class TabWindow : public OSIWindow {
public:
    TabWindow() : OSIWindow(900, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void ControlChanged(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void MouseEvent(OSIEvent& e) override {
        if (e.what == kOSIMouseDown) heard.push_back({e.what, -1});
    }
    std::vector<std::pair<int16_t, int32_t>> heard;
};

class TabControlTest : public TemplateWindowTest<TabWindow> {
protected:
    void SetUp() override {
        TemplateWindowTest::SetUp();
        PutTemplate(box_, 901,
                    "title \"First\"\n"
                    "control \"CHKB\" id 20 flags 0x30 rect 10 10 22 100 title \"Check\" "
                    "params 0 0 0\n");
        PutTemplate(box_, 902,
                    "title \"Second page\"\n"
                    "control \"BUTT\" id 30 flags 0x30 rect 10 10 30 90 title \"Go\" "
                    "params 0 0 0\n");
        PutTemplate(box_, 900,
                    "title \"Tabs\"\nposition 100 200\nsize 200 300\nflags 0x483\n"
                    "control \"BUTT\" id 1 flags 0x30 rect 160 10 180 60 title \"A\" "
                    "params 0 0 0\n"
                    "control \"TABB\" id 10 flags 0x10 rect 10 10 150 250 title \"\" "
                    "params 0 0 901\n"
                    "control \"TABB\" id 10 flags 0x10 rect 10 10 150 250 title \"\" "
                    "params 1 0 902\n"
                    "control \"BUTT\" id 2 flags 0x30 rect 160 70 180 120 title \"B\" "
                    "params 0 0 0\n");
        Open(new TabWindow);
    }
    int LabelWidth(const char* text) {
        w_->BeginDraw();
        const int width = w_->StringWidth(OSIString(text), 0);
        w_->EndDraw();
        return width;
    }
    // The middle of the n-th tab's hit area.
    int TabH(int n) {
        const int first = LabelWidth("First") + 24;
        return n == 0 ? L + 8 + first / 2 : L + 8 + first + (LabelWidth("Second page") + 24) / 2;
    }
    int32_t Page() {
        int32_t v = -1;
        w_->GetControl(10)->GetValue(2, 1, &v);
        return v;
    }
};

TEST_F(TabControlTest, FirstPageIsCurrentAndHiddenPagesAreFoundById) {
    EXPECT_EQ(Page(), 0);
    OSIString label;
    w_->GetControl(10)->GetValue(4, 2, &label);
    EXPECT_EQ(label.Std(), "First");
    ASSERT_TRUE(w_->GetControl(30));
    EXPECT_EQ(w_->GetControl(30)->Rect().left, L + 2 + 10);
    EXPECT_EQ(w_->GetControl(30)->Rect().top, T + 18 + 10);
    const int32_t two = 1;
    w_->GetControl(10)->SetValue(2, 1, &two);
    EXPECT_EQ(Page(), 0);
    // The page area is grey, framed on the right; the hidden page's button is not drawn.
    EXPECT_EQ(At(L + 100, T + 100), 0xA0A0A0u);
    EXPECT_EQ(At(R - 2, T + 60), 0x646464u);
    EXPECT_EQ(At(L + 2 + 40, T + 18 + 29), 0xA0A0A0u); // its bottom outline
}

TEST_F(TabControlTest, TabKeyCyclesThroughTheCurrentPageOnly) {
    OSIEvent e;
    EXPECT_EQ(w_->GetFocusedControl(), w_->GetControl(1));
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i) {
        w_->TabKey(e);
        order.push_back(w_->GetFocusedControl()->GetId());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{20, 2, 1, 20}));
}

TEST_F(TabControlTest, ClickAndDragChangePages) {
    Press(TabH(1), T + 5);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(w_->GetFocusedControl(), w_->GetControl(30));
    MoveTo(TabH(0), T + 5);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(w_->GetFocusedControl(), w_->GetControl(20));
    MoveTo(R - 20, T + 5); // right of the last tab: nothing
    Release();
    EXPECT_EQ(Page(), 0);
    const std::vector<std::pair<int16_t, int32_t>> expected = {
        {kOSIControlPressed, 10}, {kOSIControlChanged, 10}, {kOSIControlChanged, 10}};
    EXPECT_EQ(w_->heard, expected);

    // A press on the current tab reports nothing more than the press.
    w_->heard.clear();
    Press(TabH(0), T + 5);
    Release();
    EXPECT_EQ(w_->heard.size(), 1u);
}

TEST_F(TabControlTest, PageControlsTakeClicksOnTheirPageOnly) {
    // The check box of the first page, at (L+2+10, T+18+10).
    w_->heard.clear();
    Press(L + 2 + 30, T + 18 + 14);
    Release();
    int32_t v = -1;
    w_->GetControl(20)->GetValue(2, 1, &v);
    EXPECT_EQ(v, 1);
    ASSERT_FALSE(w_->heard.empty());
    EXPECT_EQ(w_->heard.back().second, 20);
    // Where the hidden page's button lies, the click goes to the window itself.
    w_->heard.clear();
    Press(L + 2 + 10 + 70, T + 18 + 10 + 15);
    Release();
    ASSERT_EQ(w_->heard.size(), 1u);
    EXPECT_EQ(w_->heard[0].second, -1);
}

} // namespace
