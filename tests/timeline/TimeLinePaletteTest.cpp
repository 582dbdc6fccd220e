// The time-line palette on the headless screen: the toggle predicates by type code, the scene
// evaluated once per object (parent first, under the global mutex, past failures), the redraws
// after a time change, which objects have rows, the time-to-x rule, key markers and the
// current-time line, scrolled and narrow rows, Backspace, and far times kept off the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/events/OSIThread.h"
#include "tests/convert/ConvertTestSupport.h"
#include "tests/timeline/TimeLineTestSupport.h"

namespace {

using tltest::EvalProbe;
using tltest::TimeLineTest;

// The probe takes its type code from the table, so the predicates are tested on the code alone.
// WRLD allows neither toggle, the camera codes allow visibility but not rendering, and the last
// four codes allow both.
TEST(TimeLineTrackTypes, TogglesByTypeCode) {
    struct Case {
        OSIType code;
        bool shown, rendered;
    };
    for (const Case c : {Case{"WRLD"_4cc, false, false}, Case{"CAM "_4cc, true, false},
                         Case{"CAMF"_4cc, true, false}, Case{"CAMR"_4cc, true, false},
                         Case{"CAMT"_4cc, true, false}, Case{"CAMI"_4cc, true, false},
                         Case{"MESH"_4cc, true, true}, Case{"LIGS"_4cc, true, true},
                         Case{"VSMO"_4cc, true, true}, Case{"PRBE"_4cc, true, true}}) {
        EvalProbe o(c.code, "o");
        EXPECT_EQ(TimeLinePalette::CanToggleVisibility(&o), c.shown) << o.GetType();
        EXPECT_EQ(TimeLinePalette::CanToggleRendering(&o), c.rendered) << o.GetType();
    }
}

TEST(TimeLineTrackTypes, IconOffsetsAndRowCounts) {
    struct Case {
        OSIType code;
        int32_t offset;
    };
    for (const Case c :
         {Case{"WRLD"_4cc, 20}, Case{"CAMI"_4cc, 40}, Case{"LIGP"_4cc, 60}, Case{"LIGR"_4cc, 80},
          Case{"LIGS"_4cc, 100}, Case{"TIN "_4cc, 120}, Case{"BSPH"_4cc, 140},
          Case{"WAX "_4cc, 160}, Case{"VSMO"_4cc, 180}, Case{"PRBE"_4cc, 0}}) {
        EvalProbe o(c.code, "o");
        EXPECT_EQ(TimeLinePalette::TrackIconOffset(&o), c.offset) << o.GetType();
        // Clearing the flag on the same object must bring the offset to 0 whatever its code, so
        // the flag is tested before the type.
        o.flags &= ~kObjectHasTrack;
        EXPECT_EQ(TimeLinePalette::TrackIconOffset(&o), 0) << o.GetType();
    }
    EXPECT_EQ(TimeLinePalette::TrackIconOffset(nullptr), 0);
    // a (track, expanded) { b (no track, expanded) { c (track) }, d (track, expanded) { e } }
    EvalProbe a("LIGP"_4cc, "a"), b("PRBE"_4cc, "b"), c("LIGP"_4cc, "c"), d("LIGP"_4cc, "d"),
        e("LIGP"_4cc, "e");
    a.AddChild(&b);
    // b is built like the others except for its code, so that alone leaves it without a row. Its
    // child c has a track code but stays uncounted, although b is expanded.
    b.AddChild(&c);
    a.AddChild(&d);
    d.AddChild(&e);
    a.flags |= kObjectTrackExpanded;
    b.flags |= kObjectTrackExpanded;
    d.flags |= kObjectTrackExpanded;
    EXPECT_EQ(TimeLinePalette::CountTrackRows(&a), 3); // a, d, e: b and c add nothing
    // Collapsing d hides e but keeps d's own row: 3 - 1 = 2.
    d.flags &= ~kObjectTrackExpanded;
    EXPECT_EQ(TimeLinePalette::CountTrackRows(&a), 2);
    // A root without a track cuts off its whole subtree, although d still has its track.
    a.flags &= ~kObjectHasTrack;
    EXPECT_EQ(TimeLinePalette::CountTrackRows(&a), 0);
    // The probes are locals, so the tree is taken apart before they leave scope. The checks above
    // are EXPECTs, which carry on after a failure, so these lines are still reached.
    d.Unlink();
    e.Unlink();
    c.Unlink();
    b.Unlink();
}

class TimeLinePaletteTest : public TimeLineTest {};

TEST_F(TimeLinePaletteTest, EachObjectEvaluatedOnceParentFirstPastFailures) {
    std::vector<std::string> log;
    auto* parent = new EvalProbe("PRBE"_4cc, "parent", &log);
    auto* child = new EvalProbe("PRBE"_4cc, "child", &log);
    auto* other = new EvalProbe("PRBE"_4cc, "other", &log);
    parent->AddToScene();
    other->AddToScene();
    parent->AddChild(child);
    // The parent's error must not keep the walk from its child. The two statuses differ and
    // neither is kOSINoErr.
    parent->status = 257;
    child->status = 1;
    project->currentTime = 3.5f;
    TimeLinePalette::EvaluateSceneAtCurrentTime();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "parent"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "child"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "other"), 1);
    // Only parent before child is required. Where "other" falls in the log is left open.
    EXPECT_LT(std::find(log.begin(), log.end(), "parent"),
              std::find(log.begin(), log.end(), "child"));
    for (EvalProbe* p : {parent, child, other}) {
        // The probe starts with time -1 and mask 0, so these values can only come from the
        // evaluation. 3.5 is exact in binary, so plain equality is enough.
        EXPECT_EQ(p->seenTime, 3.5f);
        EXPECT_EQ(p->seenMask, uint32_t(kKeyPartsAll));
    }
}

// A render thread holds the global mutex while it evaluates: the time line waits for it.
TEST_F(TimeLinePaletteTest, EvaluationWaitsForTheGlobalMutex) {
    auto* probe = new EvalProbe("PRBE"_4cc, "probe");
    probe->AddToScene();
    std::atomic<bool> locked{false}, released{false};
    bool releasedWhenEvaluated = false;
    probe->onEvaluate = [&] { releasedWhenEvaluated = released.load(); };
    std::thread render([&] {
        OSILockGlobalMutex();
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Set before the unlock, so an evaluation that waited for the mutex must see true. One
        // that ignored the mutex would most likely run during the 150 ms sleep and see false.
        released = true;
        OSIUnlockGlobalMutex();
    });
    // Wait until the other thread really holds the mutex. Otherwise the evaluation could take it
    // first and record false even with correct locking.
    while (!locked)
        std::this_thread::yield();
    TimeLinePalette::EvaluateSceneAtCurrentTime();
    // The thread uses locals by reference, and destroying a std::thread that was not joined ends
    // the program.
    render.join();
    EXPECT_TRUE(releasedWhenEvaluated);
}

TEST_F(TimeLinePaletteTest, QuickRedrawsFollowThePreference) {
    camtest::Log log;
    new camtest::ProbeObject("probe", log);
    OpenSecondView();
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    for (int32_t uocw : {1, 0}) {
        // The fixture saved this preference in SetUp and puts it back in TearDown, so the test may
        // leave it changed.
        gPreferences.UOCW = uocw;
        Mouse(kOSIMouseDown, palette->labelWidth + 200, 5);
        // Drop what the press logged, so that perMove counts the drag step alone.
        log.clear();
        Mouse(kOSIMouseDragged, palette->labelWidth + 220, 5);
        const size_t perMove = log.size();
        log.clear();
        Mouse(kOSIMouseUp, palette->labelWidth + 220, 5);
        const size_t atRelease = log.size();
        EXPECT_GE(atRelease, 2u) << uocw; // every view, in full
        // With UOCW at 1 a drag step logs one entry. With 0 it logs as many as the release does.
        EXPECT_EQ(perMove, uocw ? 1u : atRelease) << uocw;
    }
}

TEST_F(TimeLinePaletteTest, NoTracksNoRows) {
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat())
        o->flags &= ~kObjectHasTrack;
    Redraw();
    EXPECT_EQ(palette->trackScroll, 0);
    const OSIRect area = Item(TimeLinePalette::kTrackArea);
    // A step of 7 is half a row's 14 pixels, so a row drawn by mistake would be sampled at two
    // heights.
    for (int v = area.top; v < area.bottom; v += 7)
        for (int h = area.left; h < area.right; h += 13)
            ASSERT_EQ(At(h, v), Grey(160)) << h << "," << v;
}

TEST_F(TimeLinePaletteTest, TimeToXAndBack) {
    project->timeLineZoom = 20;
    project->timeLineScroll = 0;
    const int x0 = palette->TimeToX(0);
    EXPECT_EQ(x0, palette->labelWidth + 6);
    // At zoom 20, -0.01 s is -0.2 pixel and 0.049 s is 0.98 pixel. Both truncate to 0, whereas
    // rounding down would put the first one column to the left.
    EXPECT_EQ(palette->TimeToX(-0.01f), x0);
    EXPECT_EQ(palette->TimeToX(0.049f), x0);
    project->timeLineScroll = -37;
    for (float t : {0.0f, 0.3f, -0.3f, 1.26f, 7.777f, -12.34f}) {
        const float back = palette->XToTime(palette->TimeToX(t));
        // The scroll cancels out, but the part of a pixel is lost: 1.26 s is 25.2 pixels, kept as
        // 25, and comes back as 1.25 s. -12.34 s is -246.8, kept as -246, and comes back as -12.3
        // s.
        EXPECT_FLOAT_EQ(back, std::trunc(t * 20.0f) / 20.0f) << t;
    }
}

TEST_F(TimeLinePaletteTest, KeyAtTheCurrentTimeAndTheLine) {
    project->timeLineZoom = 20;
    project->timeLineScroll = 0;
    ASSERT_EQ(sphere->SetKeyFrameAt(1.0f, kKeyPartsAll), kOSINoErr);
    ASSERT_EQ(sphere->SetKeyFrameAt(3.0f, kKeyPartsAll), kOSINoErr);
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    struct Case {
        float now;
        bool covered;
    };
    // At zoom 20, 3.04 s is 60.8 pixels, cut to 60, the column of the key at 3 s. That marker
    // covers the line although the times differ. 2 s is 20 pixels from either key, so its line
    // stays whole.
    for (const Case c : {Case{1.0f, true}, Case{2.0f, false}, Case{3.04f, true}}) {
        project->currentTime = c.now;
        Redraw();
        const int now = palette->TimeToX(c.now);
        for (float key : {1.0f, 3.0f}) {
            const int x = palette->TimeToX(key);
            // The picture is chosen by equal times, not equal columns: at 3.04 s the key at 3 s
            // keeps the ordinary one at 180.
            const int source = key == c.now ? 160 : 180;
            for (int dy = 1; dy < 12; ++dy)
                for (int dx = -2; dx < 3; ++dx)
                    if (x + dx != now) {
                        ASSERT_EQ(At(x + dx, top + dy), Icon(source + 2 + dx, 15 + dy - 1))
                            << c.now << " " << key << " " << dx << "," << dy;
                    }
        }
        // The line: whole when no marker straddles it, else its top pixel and bottom two.
        EXPECT_EQ(At(now, top), 0u);
        EXPECT_EQ(At(now, top + 12), 0u);
        EXPECT_EQ(At(now, top + 13), 0u);
        int black = 0;
        for (int dy = 1; dy < 12; ++dy)
            black += At(now, top + dy) == 0 ? 1 : 0;
        // An uncovered line is black in all 11 rows between, so a smaller count means a marker was
        // drawn over it.
        EXPECT_EQ(black < 11, c.covered) << c.now;
    }
}

TEST_F(TimeLinePaletteTest, ScrolledRowsAndNarrowLabels) {
    for (int k = 0; k < 12; ++k) {
        Mesh* m = convtest::MakeBox({0, 0, 0}, {1, 1, 1});
        ASSERT_NE(m, nullptr);
        m->name = OSIString(("box" + std::to_string(10 + k)).c_str());
    }
    Redraw();
    const OSIRect area = Item(TimeLinePalette::kTrackArea);
    const int rows = TimeLinePalette::CountTrackRows(Object::RootList());
    // The rows must overflow the area, or there would be nothing to scroll.
    ASSERT_GT(rows * 14, area.bottom - area.top);
    // Scroll by 20: the first visible row is cut 6 pixels into its second row.
    int32_t value = 20;
    OSIControl* bar = palette->GetControl(TimeLinePalette::kScrollBar);
    bar->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    palette->UpdateScrollBar();
    // Read the scroll back instead of assuming 20, so the checks below hold for whatever the bar
    // accepted.
    const int32_t scroll = palette->trackScroll;
    ASSERT_GT(scroll, 0);
    Redraw();
    // Row k starts at area.top + 14k - scroll, hidden rows included.
    OSIRect row;
    int32_t indent;
    OSIPoint p;
    p.Set(palette->labelWidth + 20, area.top);
    Object* first = palette->FindTrackAt(p, &row, &indent);
    ASSERT_NE(first, nullptr);
    // With a scroll of 20, row 1 starts at 14 - 20 = -6 from the area's top, and -6 + 20 = 14
    // divides evenly.
    EXPECT_EQ((row.top - area.top + scroll) % 14, 0);
    EXPECT_LE(row.top, area.top);
    // Nothing drawn above the area: the ruler keeps its bottom line.
    EXPECT_EQ(At(palette->labelWidth + 300, area.top - 1), Grey(160));
    EXPECT_EQ(At(30, area.top - 1), Grey(160));
    // A label column under 48 clips the icons: the time area starts at its edge + 4.
    palette->labelWidth = 30;
    // A wide range and a far current time are meant to keep the range's ends and the line away
    // from the sampled pixels.
    project->startTime = -1000;
    project->endTime = 1000;
    project->currentTime = -500;
    Redraw();
    const int mid = area.top + 7 + 14; // inside the second visible row
    // The time area now starts at 34, so columns 40 and 46 must show its grey, though both lie
    // under 48, where icons could reach with a wider column.
    EXPECT_EQ(At(40, mid), Grey(190));
    EXPECT_EQ(At(46, mid), Grey(190));
}

TEST_F(TimeLinePaletteTest, BackspaceWithoutSelectionRedrawsTheViews) {
    camtest::Log log;
    new camtest::ProbeObject("probe", log);
    OpenSecondView();
    // The loop takes the head of the list each time, so it ends only because Deselect removes that
    // object.
    while (Object* o = Object::SelectionList())
        o->Deselect(nullptr);
    OSIEvent e;
    // 8 is the ASCII code of Backspace.
    e.message = 8;
    log.clear();
    palette->KeyDown(e);
    EXPECT_GE(log.size(), 2u);
    // Another key does nothing.
    log.clear();
    e.message = 'a';
    palette->KeyDown(e);
    EXPECT_TRUE(log.empty());
}

// Far times stand outside the window: they never wrap into it through 16-bit edges.
TEST_F(TimeLinePaletteTest, FarTimesStayOffTheWindow) {
    project->timeLineZoom = 20;
    project->timeLineScroll = 0;
    project->startTime = -1e7f;
    project->endTime = 1e7f;
    const int top = RowTop(sphere);
    ASSERT_GE(top, 0);
    const OSIRect area = Item(TimeLinePalette::kTrackArea);
    // 3294.5 s at zoom 20 is 65890 pixels: 500 once cut to 16 bits.
    for (float far : {1e6f, 3294.5f, -3294.5f, 1e30f, -1e30f}) {
        project->currentTime = far;
        ObjectKF* key = nullptr;
        ASSERT_EQ(sphere->NewKeyFrame(&key), kOSINoErr);
        key->time = far;
        Redraw();
        // 3294.5 s gives 65890 - 65536 = 354 after a 16-bit cut, and the label column and 6 pixels
        // are added to that. 1e30 s is beyond any int, so the conversion must be limited too.
        const int x = palette->TimeToX(far);
        EXPECT_TRUE(x < 0 || x >= palette->GetSize().h) << far;
        for (int h = palette->labelWidth + 4; h < area.right; ++h) {
            ASSERT_NE(At(h, 5), Grey(255)) << far << " " << h; // the time box
            ASSERT_NE(At(h, top + 6), 0u) << far << " " << h;  // the current-time line
        }
        // Remove the key so that the next far time is tested without this one.
        sphere->DeleteKeyFrame(key);
    }
}

} // namespace

namespace {

TEST_F(TimeLinePaletteTest, CursorShapes) {
    const int w = palette->labelWidth;
    const OSIRect area = Item(TimeLinePalette::kTrackArea);
    struct Case {
        int h, v;
        int16_t modifiers;
        int16_t cursor;
    };
    // Columns w to w + 3 are the divider and give 4 even with Space held. Beyond them Space gives
    // 5 and wins over Control, Control alone gives 6, and Control with Shift gives 7. The label
    // side and the area's right and bottom edges, which are exclusive, give 0.
    for (const Case c :
         {Case{w, 5, 0, 4}, Case{w + 3, 40, kOSISpaceKey, 4}, Case{w + 4, 40, 0, 0},
          Case{w + 50, 5, kOSISpaceKey, 5}, Case{w + 50, 40, kOSISpaceKey | kOSIControlKey, 5},
          Case{w + 50, 40, kOSIControlKey, 6}, Case{w + 50, 5, kOSIControlKey | kOSIShiftKey, 7},
          Case{w - 1, 40, kOSIControlKey, 0}, Case{area.right, 40, kOSISpaceKey, 0},
          Case{w + 50, area.bottom, kOSISpaceKey, 0}}) {
        OSIEvent e;
        e.where.Set(c.h, c.v);
        e.modifiers = c.modifiers;
        EXPECT_EQ(palette->GetCursor(e), c.cursor) << c.h << "," << c.v << " " << c.modifiers;
    }
}

} // namespace
