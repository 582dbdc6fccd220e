// The layout editor on the every-control template: its picture saved for a look, and every
// template of the program surviving the editor's save with all of its controls.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/resedit/LayoutEditorFixture.h"

namespace {

TEST_F(LayoutEditorTest, EveryKindDrawnWithTheSelectionInRed) {
    auto* r = static_cast<OSIResWIND*>(OSIResource::Find("WIND"_4cc, 9000));
    ASSERT_NE(r, nullptr);
    Open(r);
    // The group frame, the slider and the colour swatch selected.
    Click(150, 110);
    Click(150, 184, {VK_SHIFT});
    Click(175, 240, {VK_SHIFT});
    ASSERT_EQ(Selected(r).size(), 3u);
    for (const OSIResControl* c : Selected(r))
        EXPECT_TRUE(c->type == "GRUP"_4cc || c->type == "SLID"_4cc || c->type == "COLR"_4cc);
    Drain();
    auto at = [&](int h, int v) {
        const OSIPoint o = editor->GetContentOrigin();
        return ScreenAt(o.h + h, o.v + v);
    };
    EXPECT_EQ(at(150, 6), 0xFF0000u);   // the group's top edge
    EXPECT_EQ(at(150, 174), 0xFF0000u); // the slider's
    EXPECT_EQ(at(300, 6), 0x000000u);   // the list's, not selected
    EXPECT_EQ(at(416, 96), 0xAAAAAAu);  // grid lines crossing in the empty corner
    EXPECT_EQ(at(413, 93), 0xA0A0A0u);  // the background between them
    // The id tag of the default button: white digits on black.
    const OSIRect dbut = Controls(r).back()->rect;
    ASSERT_EQ(Controls(r).back()->type, "DBUT"_4cc);
    EXPECT_EQ(at(dbut.right - 1, dbut.bottom - 1), 0x000000u);
    std::filesystem::create_directories(BuildDir() + "/screenshots");
    ASSERT_TRUE(HostSaveScreenPng(BuildDir() + "/screenshots/layout-editor.png"));
}

// Equal ids in a row build one group at run time (radio buttons, picture radio buttons, tabs):
// after the editor's sort by id and first value, no other control may meet one of its id.
TEST_F(LayoutEditorTest, EveryTemplateKeepsItsControlsThroughTheEditorsSave) {
    int templates = 0;
    for (OSIResource* res = OSIResource::First("WIND"_4cc); res; res = res->Next("WIND"_4cc)) {
        auto* r = static_cast<OSIResWIND*>(res);
        r->description->SortControls();
        const OSIResControl* opener = nullptr;
        for (const OSIResControl* c = r->description->controls; c; c = c->next) {
            if (opener && c->id == opener->id) {
                const bool grouped = opener->type == "RADB"_4cc || opener->type == "PRAD"_4cc ||
                                     opener->type == "TABB"_4cc;
                EXPECT_TRUE(grouped && c->type == opener->type)
                    << "WIND " << r->id << ": id " << c->id;
            } else {
                opener = c;
            }
        }
        ++templates;
    }
    EXPECT_GT(templates, 50);

    // One saved by the editor and opened at run time: its labels and OK button all there.
    auto* r = static_cast<OSIResWIND*>(OSIResource::Find("WIND"_4cc, 2101));
    ASSERT_NE(r, nullptr);
    r->dirty = 1;
    ASSERT_EQ(r->Save(), 0);
    auto* w = new OSIWindow(2101, 0);
    for (int32_t id : {-3, -2, -1, 1, 2, 3})
        EXPECT_NE(w->GetControl(id), nullptr) << id;
    ASSERT_NE(w->GetControl(0), nullptr);
    EXPECT_EQ(w->GetControl(0)->GetKind(), "DBUT"_4cc);
    delete w;
}

} // namespace
