// WorkSpaceWindow and its view on the headless desk: built over its record, the view over item
// 1000 and in front of its frame, moves and resizes followed into the record, the close box,
// the view coordinates, and clicks over the view reaching the frame.
#include <memory>
#include <vector>

#include "app/views/WorkSpaceWindow.h"
#include "app/workspace/WorkSpace.h"
#include "platform/draw/OSIContext.h"
#include "tests/app/ViewsTestSupport.h"

namespace {

// Records what reaches the window.
class ProbeWindow : public WorkSpaceWindow {
public:
    explicit ProbeWindow(uint16_t templateId, WorkSpaceWindowParams* record)
        : WorkSpaceWindow(templateId, record) {}
    void MouseEvent(OSIEvent& e) override {
        ++mouse;
        lastWhat = e.what;
    }
    void Draw(OSIContext* context, int32_t flags) override {
        ++draws;
        lastFlags = flags;
        lastContext = context;
        // A frame of one colour, so the screen shows where the view is.
        if (context->BeginFrame(0.0f, 0.0f, 1.0f) == 0) context->EndFrame();
    }
    using WorkSpaceWindow::Draw;
    int mouse = 0, draws = 0, lastWhat = -1;
    int32_t lastFlags = 0;
    OSIContext* lastContext = nullptr;
};

class WorkSpaceWindowTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        NewDocument();
        record->rect.Set(100, 80, 500, 480);
        window = new ProbeWindow(3000, record);
        record->window = window; // the record owns it and deletes it
        Drain();
    }

    ProbeWindow* window = nullptr;
};

TEST_F(WorkSpaceWindowTest, BuiltOverItsRecordWithTheViewOverItem1000) {
    const OSIPoint origin = window->GetContentOrigin();
    EXPECT_EQ(origin.h, 100);
    EXPECT_EQ(origin.v, 80);
    EXPECT_EQ(window->GetSize().h, 400);
    EXPECT_EQ(window->GetSize().v, 400);
    WorkSpaceContextWindow* view = window->GetView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(window->GetContext(), nullptr);
    EXPECT_EQ(window->GetContext()->GetName().Std(), "SoftDraw");
    // Item 1000 of template 3000 lies below the 20-pixel menu strip.
    EXPECT_EQ(view->GetContentOrigin().h, 100);
    EXPECT_EQ(view->GetContentOrigin().v, 100);
    EXPECT_EQ(view->GetSize().h, 400);
    EXPECT_EQ(view->GetSize().v, 380);
    EXPECT_EQ(window->GetViewSize().x, 400.0f);
    EXPECT_EQ(window->GetViewSize().y, 380.0f);
    EXPECT_TRUE(view->IsVisible());
    // The view is no window of the program's list, and its keys go to the frame.
    EXPECT_EQ(OSIWindow::IsInList(view), nullptr);
    EXPECT_EQ(view->GetKeyTarget(), window);
    // The paint drew the scene through the view's context with a full redraw.
    EXPECT_GE(window->draws, 1);
    EXPECT_EQ(window->lastFlags, 1);
    EXPECT_EQ(window->lastContext, window->GetContext());
    EXPECT_EQ(HostScreen().At(300, 300) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(WorkSpaceWindowTest, MovesAndResizesFollowIntoTheRecord) {
    Project* p = Project::Instance();
    p->documentModified = 0;
    OSIPoint to;
    to.Set(160, 120);
    window->MoveTo(to);
    EXPECT_EQ(record->rect, [] {
        OSIRect r;
        r.Set(160, 120, 560, 520);
        return r;
    }());
    EXPECT_EQ(p->documentModified, 1);
    EXPECT_EQ(window->GetView()->GetContentOrigin().v, 140);
    EXPECT_EQ(window->GetView()->GetContentOrigin().h, 160);
    // Back where it was... and a move that ends where it began marks nothing.
    p->documentModified = 0;
    window->MoveTo(to);
    EXPECT_EQ(p->documentModified, 0);

    OSIPoint size;
    size.Set(300, 250);
    window->SetSize(size);
    EXPECT_EQ(record->rect.left, 160);
    EXPECT_EQ(record->rect.top, 120);
    EXPECT_EQ(record->rect.right, 460);
    EXPECT_EQ(record->rect.bottom, 370);
    EXPECT_EQ(p->documentModified, 1);
    // The view area grows and shrinks with the window, and the view with it.
    EXPECT_EQ(window->GetView()->GetSize().h, 300);
    EXPECT_EQ(window->GetView()->GetSize().v, 230);
}

TEST_F(WorkSpaceWindowTest, SelectKeepsTheViewDirectlyInFrontOfItsFrame) {
    auto* other = new ProbeWindow(3002, ModelWindowParams::Create());
    other->GetParams()->window = other;
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(false), other->GetView());
    window->Select();
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(false), window->GetView());
    EXPECT_EQ(window->GetView()->GetNextBehind(false), window);
    EXPECT_EQ(OSIWindow::GetFront(true), window);
    // Covered by the other window, a point of the view area is not in the view.
    other->Select();
    Drain();
    OSIPoint p;
    p.Set(200, 200); // content of `window`, under `other`
    EXPECT_FALSE(window->IsInView(p));
    window->Select();
    EXPECT_TRUE(window->IsInView(p));
    p.Set(200, 10); // the menu strip
    EXPECT_FALSE(window->IsInView(p));
}

TEST_F(WorkSpaceWindowTest, ViewCoordinatesAndCursor) {
    OSIPoint p;
    p.Set(0, 20);
    const OSIVector2 topLeft = window->ToViewPoint(p);
    EXPECT_EQ(topLeft.x, 0.0f);
    EXPECT_EQ(topLeft.y, 0.0f);
    const OSIVector2 u0 = window->NormalizeViewPoint(topLeft);
    EXPECT_EQ(u0.x, 0.0f);
    EXPECT_EQ(u0.y, 1.0f);
    const OSIVector2 u1 = window->NormalizeViewPoint({400, 380});
    EXPECT_EQ(u1.x, 1.0f);
    EXPECT_EQ(u1.y, 0.0f);
    const OSIVector2 out = window->NormalizeViewPoint({-30, 500});
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    OSIEvent e;
    e.where.Set(50, 50);
    EXPECT_EQ(window->GetCursor(e), 2);
    e.where.Set(50, 5);
    EXPECT_EQ(window->GetCursor(e), 0);
}

TEST_F(WorkSpaceWindowTest, ClicksOverTheViewReachTheFrame) {
    HostInputMouseMove(300, 300);
    HostInputButton(VK_LBUTTON, true);
    Drain();
    HostInputButton(VK_LBUTTON, false);
    Drain();
    EXPECT_GE(window->mouse, 2);
    EXPECT_EQ(window->lastWhat, kOSIMouseUp);
}

TEST_F(WorkSpaceWindowTest, DrawNowAndInvalidate) {
    window->draws = 0;
    window->DrawNow(2);
    EXPECT_EQ(window->draws, 1);
    EXPECT_EQ(window->lastFlags, 2);
    window->Invalidate();
    Drain();
    EXPECT_EQ(window->draws, 2);
    EXPECT_EQ(window->lastFlags, 1);
}

TEST_F(WorkSpaceWindowTest, BrushCircleInvertedTwiceLeavesTheView) {
    WorkSpaceContextWindow* view = window->GetView();
    auto snapshot = [&] {
        std::vector<uint32_t> all;
        view->BeginDraw();
        const HostDC* dc = view->GetDC();
        for (int v = 0; v < 380; ++v)
            for (int h = 0; h < 400; ++h)
                all.push_back(dc->pixels->At(dc->originX + h, dc->originY + v) & 0xFFFFFF);
        view->EndDraw();
        return all;
    };
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    const std::vector<uint32_t> before = snapshot();
    // View 400 x 380: centre (200, 190), radius 190 x 40 x 0.005 = 38 pixels, so an outline of
    // about 2 pi 38 = 239 pixels, its leftmost column at 162.
    window->InvertBrushCircle(40.0f);
    const std::vector<uint32_t> once = snapshot();
    const int changed = differing(before, once);
    EXPECT_GT(changed, 180);
    EXPECT_LT(changed, 320);
    EXPECT_NE(once[190 * 400 + 162], before[190 * 400 + 162]);
    EXPECT_EQ(once[190 * 400 + 200], before[190 * 400 + 200]);
    window->InvertBrushCircle(40.0f);
    EXPECT_EQ(differing(before, snapshot()), 0);
}

// Backspace in a workspace window is the current workspace's delete key; other keys do nothing.
TEST_F(WorkSpaceWindowTest, BackspaceRunsTheCurrentWorkSpacesDeleteKey) {
    struct CountingWorkSpace : WorkSpace {
        void DeleteKey() override { ++deletes; }
        int deletes = 0;
    } current;
    WorkSpace::SetCurrent(&current);
    OSIEvent e;
    e.message = 8;
    window->KeyDown(e);
    e.message = 'a';
    window->KeyDown(e);
    EXPECT_EQ(current.deletes, 1);
    WorkSpace::SetCurrent(nullptr);
    e.message = 8;
    window->KeyDown(e); // no workspace: nothing
}

// The close box takes the record out of the layout at once; the window goes at the next pass of
// the loop, and its record with it, after it.
TEST_F(WorkSpaceWindowTest, CloseBoxRemovesTheRecordAfterTheWindow) {
    const int before = CountModelParams();
    Project::Instance()->documentModified = 0;
    OSIEvent e;
    window->CloseRequest(e);
    EXPECT_EQ(CountModelParams(), before - 1);
    EXPECT_EQ(record->window, nullptr);
    EXPECT_EQ(Project::Instance()->documentModified, 1);
    // Until its deletion the window still finds its record (ASan would catch a freed one).
    EXPECT_EQ(window->GetParams(), record);
    EXPECT_EQ(record->rect.left, 100);
    window->Moved(nullptr);
    // Deleting every listed record (a new document) leaves this one to its window.
    DeleteAllWindowParams();
    Drain();
    EXPECT_EQ(OSIWindow::GetFront(true), gAppDesk);
}

} // namespace
