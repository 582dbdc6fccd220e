// Window lists, construction rules, families, z-order, activation and lookups.
#include <gtest/gtest.h>

#include "platform/events/OSIPostEvent.h"
#include "tests/platform/support/DeskFixture.h"

namespace {

// Checks how windows are listed, stacked, activated, looked up and destroyed on the headless host.
// Apart from the first test, which starts the host by hand to see the state before a desk exists,
// each test begins with the fixture's desk as the rearmost window. MakeWindow then puts each new
// visible window in front of the earlier ones, so the order of creation is the stacking order the
// tests rely on. The static lookups of OSIWindow read one list shared by all windows, and
// RecordingWindow logs its calls so that activation can be checked.
class WindowListTest : public DeskTest {};

TEST(WindowNoDesk, NonDeskWindowBeforeTheDeskThrowsAndIsInNoList) {
    ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless));
    ASSERT_EQ(OSIRegisterWindowClass(), 0);
    // The constructor reports failure by throwing an int. The lookups after it show that the
    // half-built window left no entry behind in the list.
    EXPECT_THROW(OSIWindow(0, 0), int);
    EXPECT_EQ(OSIWindow::FindByFlags(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(OSIWindow::GetFront(false), nullptr);
    EXPECT_EQ(OSIWindow::FindAt(OSIPoint()), nullptr);
    OSIUnregisterWindowClass();
    HostShutdown();
}

TEST_F(WindowListTest, TemplatesOtherThanZeroCannotBuildYet) {
    EXPECT_THROW(OSIWindow(5, 0), int);
    // The desk is still the first window found, so the failed construction has not stayed in the
    // list.
    EXPECT_EQ(OSIWindow::FindByFlags(0xFFFFFFFFu), desk);
}

TEST_F(WindowListTest, OnlyTheDesk) {
    EXPECT_EQ(OSIWindow::GetFront(false), desk);
    EXPECT_EQ(desk->GetNextBehind(false), nullptr);
    EXPECT_EQ(OSIWindow::FindByFlags(OSIWindow::kDesk), desk);
    EXPECT_EQ(OSIWindow::FindByFlags(0x100000), nullptr);
    OSIPoint p;
    p.Set(500, 500);
    EXPECT_EQ(OSIWindow::FindAt(p), desk);
}

TEST_F(WindowListTest, WalkVisitsVisibleWindowsFrontToBackThenTheDesk) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    // Never shown, so the walk from b goes straight to a although this window was made between
    // them.
    RecordingWindow* hidden = new RecordingWindow(0);
    RecordingWindow* b = MakeWindow(150, 150, 100, 100, 0, 0x00FF00);
    EXPECT_EQ(OSIWindow::FindByFlags(0xFFFFFFFFu), b); // newest first
    EXPECT_EQ(OSIWindow::GetFront(false), b);
    EXPECT_EQ(b->GetNextBehind(false), a);
    EXPECT_EQ(a->GetNextBehind(false), desk);
    EXPECT_EQ(desk->GetNextBehind(false), nullptr);
    // Raising a hidden window does not show it, so the front window is still b.
    hidden->BringToFront();
    EXPECT_EQ(OSIWindow::GetFront(false), b);
    OSIPoint overlap;
    // a covers 100 to 199 and b 150 to 249 in both directions, so (170, 170) lies in both and the
    // lookup has to choose by stacking order.
    overlap.Set(170, 170);
    EXPECT_EQ(OSIWindow::FindAt(overlap), b);
    b->Show(false);
    EXPECT_EQ(OSIWindow::FindAt(overlap), a);
}

TEST_F(WindowListTest, ZOrderChangesOnlyThroughTheWindowList) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    RecordingWindow* b = MakeWindow(150, 150, 100, 100, 0, 0x00FF00);
    ASSERT_EQ(OSIWindow::GetFront(false), b);
    // A restacking asked of the host directly is stripped by the window procedure.
    HostSetWindowPos(a->GetHandle(), kHostTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(OSIWindow::GetFront(false), b);
    a->BringToFront();
    EXPECT_EQ(OSIWindow::GetFront(false), a);
    a->PlaceBehind(b);
    EXPECT_EQ(OSIWindow::GetFront(false), b);
    // The permission to restack must not outlast the call that needed it, or a later request made
    // directly to the host would get through.
    EXPECT_FALSE(a->GetFlags() & OSIWindow::kZOrderAllowed);
}

TEST_F(WindowListTest, ActivationFollowsTheFrontWindow) {
    RecordingWindow* a = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    RecordingWindow* b = MakeWindow(150, 150, 100, 100, 0, 0x00FF00);
    EXPECT_EQ(HostGetFocus(), b->GetHandle());
    a->calls.clear();
    b->calls.clear();
    // The argument is the window that was in front before. As b still is, neither window may be
    // told anything.
    OSIWindow::UpdateActivation(b); // still in front: nothing
    EXPECT_TRUE(a->calls.empty());
    EXPECT_TRUE(b->calls.empty());
    a->Select();
    EXPECT_EQ(b->Names(), std::vector<std::string>({"Deactivate"}));
    EXPECT_EQ(a->Names(), std::vector<std::string>({"Activate"}));
    EXPECT_EQ(HostGetFocus(), a->GetHandle());
    a->calls.clear();
    a->Select(); // already in front
    EXPECT_TRUE(a->calls.empty());
    // Sending the front window back changes the front just as Select does, so a is deactivated
    // without a separate call.
    a->SendBehind(b);
    EXPECT_EQ(OSIWindow::GetFront(false), b);
    EXPECT_EQ(a->Names(), std::vector<std::string>({"Deactivate"}));
    b->calls.clear();
    delete a; // a deleted previous front counts as none
    a = nullptr;
    // The new window takes the front from b. Activate being its last entry after b is deleted
    // shows that removing a window further back does not deactivate it.
    RecordingWindow* c = MakeWindow(300, 300, 50, 50, 0, 0x0000FF);
    delete b;
    EXPECT_EQ(c->Names().back(), "Activate");
}

TEST_F(WindowListTest, KeyTargetWindowsAreTransparentToLookups) {
    RecordingWindow* under = MakeWindow(100, 100, 200, 200, 3, 0xFF0000);
    // Naming another window as its key target is what makes this one transparent: GetFront(true)
    // and FindAt pass over it, while GetFront(false) still reports it.
    struct Tip : RecordingWindow {
        explicit Tip(OSIWindow* behind) : RecordingWindow(3), behind_(behind) {}
        OSIWindow* GetKeyTarget() override { return behind_; }
        OSIWindow* behind_;
    };
    auto* tip = new Tip(under);
    OSIPoint size;
    size.Set(50, 20);
    tip->SetSize(size);
    OSIPoint at;
    at.Set(150, 150);
    tip->MoveTo(at);
    tip->Show(true);
    EXPECT_EQ(OSIWindow::GetFront(false), tip);
    EXPECT_EQ(OSIWindow::GetFront(true), under);
    // The tip covers 150 to 199 across and 150 to 169 down, so this point is inside it and yet the
    // window below is found.
    at.Set(160, 160);
    EXPECT_EQ(OSIWindow::FindAt(at), under);
}

TEST_F(WindowListTest, ShowReachesChildrenOnlyOnAChange) {
    RecordingWindow* parent = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    auto* child = new RecordingWindow(0);
    auto* grandchild = new RecordingWindow(0);
    parent->AddChild(child);
    child->AddChild(grandchild);
    // Adding a child to a visible parent does not show it, and this call changes nothing for the
    // parent. Only the hide and show below is a real change, which then passes down through both
    // levels.
    parent->Show(true); // already shown: children not visited
    EXPECT_FALSE(child->IsVisible());
    parent->Show(false);
    parent->Show(true);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(grandchild->IsVisible());
    EXPECT_EQ(grandchild->GetRoot(), parent);
    auto* shownAtOnce = new RecordingWindow(OSIWindow::kShowWhenBuilt);
    EXPECT_TRUE(shownAtOnce->IsVisible());
}

TEST_F(WindowListTest, DeletingAParentDeletesItsChildren) {
    RecordingWindow* parent = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    auto* child = new RecordingWindow(0);
    auto* other = new RecordingWindow(0);
    parent->AddChild(child);
    parent->AddChild(other);
    // A child deleted on its own must leave its parent's chain, or deleting the parent later would
    // delete it a second time.
    delete other;
    EXPECT_EQ(parent->GetFirstChild(), child);
    EXPECT_EQ(OSIWindow::IsInList(parent), parent);
    // Fetched now because the child object no longer exists once its parent is deleted.
    HostWindow* childHandle = child->GetHandle();
    delete parent;
    EXPECT_EQ(OSIWindow::IsInList(child), nullptr);
    EXPECT_FALSE(HostIsWindow(childHandle));
}

TEST_F(WindowListTest, UnlinkedWindowIsStillFoundByHandleAndEndsAModalLoop) {
    RecordingWindow* w = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    w->UnlinkFromList();
    EXPECT_EQ(OSIWindow::IsInList(w), nullptr);
    EXPECT_EQ(OSIWindow::FromHWND(w->GetHandle()), w);
    // The loop runs only while its window is listed, so an unlinked one ends it without waiting
    // for an event.
    gOSIEvent.RunModal(w); // returns at once
    delete w;
}

TEST_F(WindowListTest, TitleChangesOnlyWhenDifferent) {
    RecordingWindow* w = MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    w->SetTitle("Render");
    EXPECT_EQ(w->GetTitle(), OSIString("Render"));
    std::string longText(300, 'x');
    // Sets the text through the host and not through SetTitle, to show that GetTitle itself cuts
    // 300 characters down to 254.
    HostSetWindowText(w->GetHandle(), longText);
    EXPECT_EQ(w->GetTitle().Length(), 254);
}

TEST_F(WindowListTest, ShutdownDeletesEveryListedWindow) {
    MakeWindow(100, 100, 100, 100, 0, 0xFF0000);
    MakeWindow(200, 100, 100, 100, 0, 0xFF0000);
    // Nobody else keeps the two windows made above; unregistering the class deletes whatever is
    // listed, the desk included.
    OSIUnregisterWindowClass();
    EXPECT_EQ(OSIWindow::FindByFlags(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(HostGetDesk(), nullptr);
    EXPECT_EQ(OSIRegisterWindowClass(), 0); // for the fixture's own shutdown
}

} // namespace
