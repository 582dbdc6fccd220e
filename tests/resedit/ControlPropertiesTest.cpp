// The control-properties dialog: what it shows of a control record, what its OK writes back,
// and the area of the layout editor each OK repaints.
#include <gtest/gtest.h>

#include "resedit/OSIResFields.h"
#include "tests/resedit/LayoutEditorFixture.h"

namespace {

// Runs the dialog on a single record without going through the editor's selection. A test must
// call Open first, because Dialog hands the fixture's editor to the new window.
class ControlPropertiesTest : public LayoutEditorTest {
protected:
    OSIEditControl* Dialog(OSIResControl* c) {
        auto* d = OSIEditControl::Create(editor, c);
        EXPECT_NE(d, nullptr);
        Drain();
        return d;
    }
    // Reports a change of the dialog's control 0, which acts as its OK, then drains the queue so
    // the write-back and the closing are done on return. Treat the dialog pointer as dead
    // afterwards; a further look at the record needs a new Dialog.
    void Confirm(OSIEditControl* d) {
        OSINotifyControlChanged(d, d->GetControl(0));
        Drain();
    }
};

TEST_F(ControlPropertiesTest, ResizeChoicesFromTheFlagsAndBack) {
    struct Case {
        int32_t flags;
        int32_t horizontal, vertical; // choices shown
        int32_t after;                // flags after an unchanged OK
    };
    // Bits 0-1 hold the horizontal choice and bits 2-3 the vertical one: 2 shows as choice 1, 3 as
    // choice 2, and both 0 and 1 as choice 0. An OK writes choice 0 back as 0, so a pair of 1 is
    // lost: 0x25 has 1 in both pairs and comes back as 0x20.
    const Case cases[] = {
        {0x10, 0, 0, 0x10}, {0x11, 0, 0, 0x10}, {0x12, 1, 0, 0x12}, {0x13, 2, 0, 0x13},
        {0x14, 0, 0, 0x10}, {0x18, 0, 1, 0x18}, {0x1C, 0, 2, 0x1C}, {0x3F, 2, 2, 0x3F},
        {0x25, 0, 0, 0x20}, {0x0B, 2, 1, 0x0B},
    };
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26}});
    Open(r);
    OSIResControl* c = r->description->controls;
    for (const Case& k : cases) {
        c->flags = k.flags;
        OSIEditControl* d = Dialog(c);
        EXPECT_EQ(OSIResGetFieldInt(d, 11), k.horizontal) << std::hex << k.flags;
        EXPECT_EQ(OSIResGetFieldInt(d, 12), k.vertical) << std::hex << k.flags;
        // Field 7 mirrors bit 0x10 alone. Bit 0x20 has no field checked here, yet must survive the
        // OK.
        EXPECT_EQ(OSIResGetFieldInt(d, 7), (k.flags & 0x10) ? 1 : 0);
        Confirm(d);
        EXPECT_EQ(c->flags, k.after) << std::hex << k.flags;
    }
    // Choices written: 1 the far edge follows, 2 moves, 0 neither.
    c->flags = 0x3F;
    OSIEditControl* d = Dialog(c);
    OSIResSetFieldInt(d, 11, 1);
    OSIResSetFieldInt(d, 12, 0);
    OSIResSetFieldInt(d, 7, 0);
    Confirm(d);
    // From 0x3F: horizontal choice 1 stores 2, vertical choice 0 clears bits 2-3, field 7 clears
    // 0x10, and 0x20 stays, giving 0x22.
    EXPECT_EQ(c->flags, 0x22);
}

TEST_F(ControlPropertiesTest, LabelsOfTheKind) {
    struct Case {
        const char* kind;
        const char* labels[4]; // 98, 94, 93, 92
    };
    const Case cases[] = {
        {"USER", {"", "", "", ""}},
        {"BUTT", {"Name", "", "", ""}},
        {"RADB", {"Name", "Value ( 0/1 )", "Sub ID", ""}},
        {"HSCR", {"", "Value", "Visible", "Total"}},
        {"????", {"", "", "", ""}},
    };
    OSIResWIND* r = MakeTemplate({});
    Open(r);
    for (const Case& k : cases) {
        OSIResControl* c = Add(r, {k.kind, 10, 10, 50, 50});
        OSIEditControl* d = Dialog(c);
        const int32_t ids[4] = {98, 94, 93, 92};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(OSIResGetFieldText(d, ids[i]), OSIString(k.labels[i])) << k.kind << i;
        // Dropped without an OK, since only the labels are read; the next kind then gets its own
        // dialog.
        delete d;
    }
}

TEST_F(ControlPropertiesTest, EachFieldWritesItsOwnPartOfTheRecord) {
    // The languages come before the template, because Add syncs each control's languages as it
    // creates it.
    SetLanguages({"English", "Deutsch", "Dansk"});
    OSIResSetCurrentLanguage(1);
    OSIResWIND* r = MakeTemplate({{"NEDI", 20, 30, 84, 46, 5}});
    Open(r);
    OSIResControl* c = r->description->controls;
    c->text.GetString(0)->text = "one";
    c->text.GetString(1)->text = "eins";
    c->text.GetString(2)->text = "en";
    // Negative or too large for 16 bits, so a field that lost the sign or the upper bits on the
    // way through the dialog would show up below.
    c->p1 = -1500;
    c->p2 = 250000;
    c->p3 = 16000000;
    c->flags = 0x30;
    struct Case {
        const char* what;
        // 3 is left, 4 top, 5 width and 6 height.
        int32_t field;
        int32_t value;
        // In the order top, left, bottom, right, unlike the left, top, right, bottom of the
        // template's specs.
        OSIRect rect; // expected
    };
    // The cases build on one another, each starting from the rectangle the last one left: width
    // 100 moves the right edge to 20 + 100 = 120, then left 200 carries it to 300.
    const Case cases[] = {
        {"width alone keeps the left edge", 5, 100, OSIRect{30, 20, 46, 120}},
        {"height alone keeps the top edge", 6, 40, OSIRect{30, 20, 70, 120}},
        {"position alone keeps the size", 3, 200, OSIRect{30, 200, 70, 300}},
        {"top alone keeps the size", 4, -10, OSIRect{-10, 200, 30, 300}},
        {"far right, the width kept", 3, 32000, OSIRect{-10, 32000, 30, 32100}},
    };
    for (const Case& k : cases) {
        OSIEditControl* d = Dialog(c);
        OSIResSetFieldInt(d, k.field, k.value);
        Confirm(d);
        EXPECT_EQ(c->rect, k.rect) << k.what;
    }
    // Left 32000 with width 32000 (and likewise down): the far edges stop at 32767.
    OSIEditControl* d = Dialog(c);
    for (int32_t field : {3, 4, 5, 6})
        OSIResSetFieldInt(d, field, 32000);
    Confirm(d);
    EXPECT_EQ(c->rect, (OSIRect{32000, 32000, 32767, 32767}));

    // Everything else came back as it was; the text of the current language only changes.
    EXPECT_EQ(c->id, 5);
    EXPECT_EQ(c->p1, -1500);
    EXPECT_EQ(c->p2, 250000);
    EXPECT_EQ(c->p3, 16000000);
    EXPECT_EQ(c->flags, 0x30);
    d = Dialog(c);
    EXPECT_EQ(OSIResGetFieldText(d, 2), OSIString("eins"));
    OSIResSetFieldText(d, 2, OSIString("zwei"));
    OSIResSetFieldInt(d, 1, 77);
    // Fields 9, 10 and 8 belong to p1, p2 and p3 in that order. This value is one past the lower
    // limit and is stored as -32000000.
    OSIResSetFieldInt(d, 9, -32000001);
    OSIResSetFieldInt(d, 10, 12);
    OSIResSetFieldInt(d, 8, 3);
    Confirm(d);
    EXPECT_EQ(c->text.GetString(0)->text, OSIString("one"));
    EXPECT_EQ(c->text.GetString(1)->text, OSIString("zwei"));
    EXPECT_EQ(c->text.GetString(2)->text, OSIString("en"));
    EXPECT_EQ(c->id, 77);
    EXPECT_EQ(c->p1, -32000000);
    EXPECT_EQ(c->p2, 12);
    EXPECT_EQ(c->p3, 3);
    // A label's negative id survives an unchanged OK.
    c->id = -4;
    Confirm(Dialog(c));
    EXPECT_EQ(c->id, -4);
    // Closed by its close box: nothing written.
    d = Dialog(c);
    OSIResSetFieldInt(d, 1, 99);
    OSIEvent close;
    d->CloseRequest(close);
    Drain();
    EXPECT_EQ(c->id, -4);
}

TEST_F(ControlPropertiesTest, EachOkRepaintsOnlyItsControlsOldAndNewArea) {
    OSIResWIND* r = MakeTemplate({{"BUTT", 10, 10, 74, 26, 1},
                                  {"BUTT", 200, 10, 264, 26, 2},
                                  {"BUTT", 10, 200, 74, 216, 3}});
    Open(r);
    const auto c = Controls(r);
    // Each click lands inside one button, Shift adds to the selection, and Return then opens one
    // dialog per selected control.
    Click(20, 15);
    Click(210, 15, {VK_SHIFT});
    Click(20, 205, {VK_SHIFT});
    Key(VK_RETURN);
    auto dialogs = Windows<OSIEditControl>();
    ASSERT_EQ(dialogs.size(), 3u);
    // Every dialog at the same place.
    EXPECT_EQ(dialogs[0]->GetContentOrigin(), dialogs[1]->GetContentOrigin());
    EXPECT_EQ(dialogs[1]->GetContentOrigin(), dialogs[2]->GetContentOrigin());
    // Matched by record, because Windows lists front to back, which need not be the template's
    // order.
    OSIEditControl* second = nullptr;
    for (auto* d : dialogs)
        if (d->Control() == c[1]) second = d;
    ASSERT_NE(second, nullptr);
    OSIResSetFieldInt(second, 4, 40);
    HostRect dirty{};
    // Nothing may be pending yet, or older damage would be counted in the rectangle read after the
    // OK.
    ASSERT_FALSE(HostGetUpdateRect(editor->GetHandle(), &dirty));
    // Not Confirm, which would drain the queue before the pending area could be read.
    OSINotifyControlChanged(second, second->GetControl(0));
    ASSERT_TRUE(HostGetUpdateRect(editor->GetHandle(), &dirty));
    // The union of (200, 10, 264, 26) and (200, 40, 264, 56).
    EXPECT_EQ(dirty.left, 200);
    EXPECT_EQ(dirty.top, 10);
    EXPECT_EQ(dirty.right, 264);
    EXPECT_EQ(dirty.bottom, 56);
    Drain();
    // Only the confirmed dialog has closed; the other two stay open with their records unwritten.
    EXPECT_EQ(Windows<OSIEditControl>().size(), 2u);
    EXPECT_EQ(c[0]->rect, (OSIRect{10, 10, 26, 74}));
}

} // namespace
