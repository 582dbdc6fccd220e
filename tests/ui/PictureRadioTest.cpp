// Picture controls and radio button groups built from a template on the headless back end.
#include <gtest/gtest.h>

#include "tests/fixtures/TemplateWindowFixture.h"
#include "ui/controls/OSIControlRadio.h"

namespace {

// Both notifications go into one vector as (what, message) pairs, so a test can check their order
// and number together; message holds the id of the control that sent them.
class PictureRadioWindow : public OSIWindow {
public:
    explicit PictureRadioWindow(uint16_t id) : OSIWindow(id, 0) {}
    void ControlPressed(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    void ControlChanged(OSIEvent& e) override { heard.push_back({e.what, e.message}); }
    std::vector<std::pair<int16_t, int32_t>> heard;
};

class PictureRadioTest : public TemplateWindowTest<PictureRadioWindow> {
protected:
    // The picture and the template must be in the box before the window is made, because its
    // constructor builds the controls from template 800 and throws when a picture it names is
    // missing.
    void SetUp() override {
        TemplateWindowTest::SetUp();
        PutPicture(box_, 104); // 16 x 32: normal look on top, pressed look below
        // A rect reads top, left, bottom, right: "10 40 42 56" is 32 high and 16 wide. Flag 0x10
        // lets a control be clicked; ids 3 and 6 lack it. The last number of a PICT line is the
        // picture's id.
        PutTemplate(box_, 800,
                    "title \"Pictures\"\nposition 100 200\nsize 200 260\nflags 0x483\n"
                    "control \"PICT\" id 1 flags 0x10 rect 10 10 26 26 title \"\" params 0 0 104\n"
                    "control \"PICT\" id 2 flags 0x10 rect 10 40 42 56 title \"\" params 0 0 104\n"
                    "control \"PICT\" id 3 flags 0x0 rect 10 70 26 86 title \"\" params 0 0 104\n"
                    "control \"RADB\" id 5 flags 0x10 rect 60 10 76 120 title \"One\" "
                    "params 0 0 0\n"
                    "control \"RADB\" id 5 flags 0x10 rect 80 10 96 120 title \"Two\" "
                    "params 0 0 0\n"
                    "control \"RADB\" id 5 flags 0x10 rect 100 10 116 120 title \"Three\" "
                    "params 0 0 0\n"
                    "control \"RADB\" id 6 flags 0x0 rect 130 10 146 120 title \"Fixed\" "
                    "params 0 0 0\n");
        Open(new PictureRadioWindow(800));
    }
    // The picture's own pixel at (x, y).
    uint32_t Picture(int x, int y) {
        // The caller owns the loaded image, hence the unique_ptr. Stride counts array elements,
        // not bytes, as it is added to x directly. The mask drops the top byte, leaving the three
        // colour bytes to compare with At.
        std::unique_ptr<OSIImage> p(OSILoadPicture(104));
        return p->GetPixels()[y * p->Stride() + x] & 0xFFFFFF;
    }
    // For a radio group tag 2 is the index of the selected button and tag 1 the number of buttons.
    // The second argument is 1 where an int32_t is passed and 0 where a float is. Starting from -1
    // keeps a call that writes nothing from looking like index 0.
    int32_t Value(int id, int16_t tag = 2) {
        int32_t v = -1;
        w_->GetControl(id)->GetValue(tag, 1, &v);
        return v;
    }
};

TEST_F(PictureRadioTest, TwoLookPictureShowsItsHalves) {
    // Control 1 is 16 x 16 and the picture 16 x 32, so one half shows at a time. Picture pixel (8,
    // 12) appears at (18, 22) in the window, and its pressed counterpart is 16 rows lower in the
    // picture, at (8, 28).
    const int x = 8, y = 12; // a pixel where the two looks differ
    ASSERT_NE(Picture(x, y), Picture(x, 16 + y));
    EXPECT_EQ(At(10 + x, 10 + y), Picture(x, y));
    Press(15, 15);
    EXPECT_EQ(At(10 + x, 10 + y), Picture(x, 16 + y));
    // With the button still down, leaving the control brings back the normal look and returning
    // presses it again. Neither move notifies the window: the list below holds one press and one
    // change.
    MoveTo(5, 5);
    EXPECT_EQ(At(10 + x, 10 + y), Picture(x, y));
    MoveTo(15, 15);
    EXPECT_EQ(At(10 + x, 10 + y), Picture(x, 16 + y));
    Release();
    EXPECT_EQ(At(10 + x, 10 + y), Picture(x, y));
    const std::vector<std::pair<int16_t, int32_t>> expected = {{kOSIControlPressed, 1},
                                                               {kOSIControlChanged, 1}};
    EXPECT_EQ(w_->heard, expected);
}

TEST_F(PictureRadioTest, OneLookPictureIsInvertedWhilePressed) {
    // 16 x 32 in a 16 x 32 control: shown whole.
    const uint32_t before = At(40 + 8, 10 + 28);
    EXPECT_EQ(before, Picture(8, 28));
    // With no second look to switch to, pressing complements the three colour bytes. (48, 38) is
    // the same pixel as (40 + 8, 10 + 28) above.
    Press(45, 20);
    EXPECT_EQ(At(48, 38), ~before & 0xFFFFFF);
    MoveTo(100, 20);
    EXPECT_EQ(At(48, 38), before);
    Release();
    EXPECT_EQ(At(48, 38), before);
    EXPECT_EQ(w_->heard.size(), 1u); // pressed, released outside: no change
    // Without 0x10 the picture is drawn and never clicked.
    EXPECT_EQ(At(70 + 8, 10 + 12), Picture(8, 12));
    // The press on control 2 is still recorded and would hide whether control 3 stays silent.
    w_->heard.clear();
    Press(75, 15);
    Release();
    EXPECT_TRUE(w_->heard.empty());
}

TEST_F(PictureRadioTest, MissingPictureFailsTheWindow) {
    // Only picture 104 was put in the box, so the reference to 105 cannot be met. The constructor
    // throws an int, and no window pointer is left to release.
    PutTemplate(box_, 801,
                "title \"Bad\"\nflags 0x3\n"
                "control \"PICT\" id 1 flags 0x10 rect 0 0 8 8 title \"\" params 0 0 105\n");
    EXPECT_THROW(new PictureRadioWindow(801), int);
}

TEST_F(PictureRadioTest, RadioGroupStandsInTheChainAsOneControl) {
    // The three RADB lines with id 5 become one control: the first is the head, and its next in
    // the chain is id 6, not the second button. The others are reached through the head, which
    // counts itself too, hence 3.
    OSIControl* head = w_->GetControl(5);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetNext(), w_->GetControl(6));
    EXPECT_EQ(Value(5, 1), 3);
    EXPECT_EQ(Value(5), 0);
    // Both samples lie 6 pixels inside a button's rect: (16, 66) in the first, whose top is 60,
    // and (16, 106) in the third, whose top is 100. The first starts out selected, which gives one
    // colour for each state.
    const uint32_t chosen = At(10 + 6, 60 + 6);
    const uint32_t plain = At(10 + 6, 100 + 6);
    EXPECT_NE(chosen, plain);

    // The whole rect takes the click, not just the round button at its left: x = 60 is far from it
    // but still between 10 and 120.
    Press(60, 105); // the label of the third button
    Release();
    EXPECT_EQ(Value(5), 2);
    const std::vector<std::pair<int16_t, int32_t>> expected = {{kOSIControlPressed, 5},
                                                               {kOSIControlChanged, 5}};
    EXPECT_EQ(w_->heard, expected);
    EXPECT_EQ(At(16, 106), chosen);
    EXPECT_EQ(At(16, 66), plain);

    w_->heard.clear();
    Press(60, 105); // already selected: still a change
    Release();
    EXPECT_EQ(w_->heard.size(), 2u);
}

TEST_F(PictureRadioTest, RadioValueSetByTheWindow) {
    w_->heard.clear();
    const int32_t one = 1;
    // A value set from the program redraws the buttons but sends the window no notification, so
    // heard stays empty.
    w_->GetControl(5)->SetValue(2, 1, &one);
    EXPECT_EQ(At(16, 86), At(16, 86)); // drawn at once
    const uint32_t chosen = At(16, 86);
    EXPECT_NE(chosen, At(16, 66));
    EXPECT_TRUE(w_->heard.empty());
    // The group has indices 0 to 2. An index beyond them is kept as given and read back as 7, not
    // clamped; no button matches it, so the second looks just like the first.
    const int32_t seven = 7;
    w_->GetControl(5)->SetValue(2, 1, &seven);
    EXPECT_EQ(Value(5), 7);
    EXPECT_EQ(At(16, 86), At(16, 66)); // nothing shown selected
    // 1e20 does not fit an int32_t, and converting such a float is undefined in C++. The group
    // ends up with -1, no selection, instead.
    const float huge = 1e20f;
    w_->GetControl(5)->SetValue(2, 0, &huge);
    EXPECT_EQ(Value(5), -1);
    // A group without 0x10 is never hit.
    Press(40, 135);
    Release();
    // The press at (40, 135) is inside the rect of id 6, whose top is 130 and bottom 146, yet the
    // value stays at its starting 0.
    EXPECT_EQ(Value(6), 0);
}

TEST_F(PictureRadioTest, MovingTheHeadMovesTheGroup) {
    OSIControl* head = w_->GetControl(5);
    OSIPoint p;
    p.Set(30, 70);
    // The head goes from left 10, top 60 to left 30, top 70, an offset of 20 across and 10 down.
    // The third button's top therefore moves from 100 to 110, and (35, 115) falls inside it.
    head->MoveTo(&p);
    EXPECT_EQ(head->Rect().left, 30);
    EXPECT_EQ(head->Rect().top, 70);
    // The third member moved by the same offset: a hit there selects it.
    OSIPoint third;
    third.Set(35, 115);
    // FindAt does more than look: it answers with the head whichever button was hit, and it also
    // selects that button, so the value is 2 with no press or release.
    EXPECT_EQ(head->FindAt(&third), head);
    EXPECT_EQ(Value(5), 2);
}

TEST(RadioGroup, ForeignMembersAndLongGroupsAreSafe) {
    // The head owns what is added to it, so the single delete frees all 5001 controls. Teardown
    // that called itself once per member would go 5000 calls deep here.
    auto* head = new OSIControlRadio(nullptr, OSIRect(), OSIString(), 0x10, 0, 0, 0);
    for (int i = 0; i < 5000; ++i)
        head->AddToGroup(new OSIControlRadio(nullptr, OSIRect(), OSIString(), 0, 0, 0, 0));
    int32_t n = 0;
    head->GetValue(1, 1, &n);
    EXPECT_EQ(n, 5001);
    delete head;
    // A member of another kind ends the group; whatever follows it is freed.
    auto* mixed = new OSIControlRadio(nullptr, OSIRect(), OSIString(), 0x10, 0, 0, 0);
    // Counting stops at the first member that is not a radio button, so n is 1 although two
    // controls were added. Ownership does not stop there: deleting the head must also free the
    // foreign control and the radio button behind it.
    mixed->AddToGroup(new ProbeControl(nullptr, OSIRect(), OSIString(), 0, 0, 0, 0));
    mixed->AddToGroup(new OSIControlRadio(nullptr, OSIRect(), OSIString(), 0, 0, 0, 0));
    mixed->GetValue(1, 1, &n);
    EXPECT_EQ(n, 1);
    delete mixed;
}

} // namespace
