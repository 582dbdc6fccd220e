// The post-event ring: capacity, refused posts, duplicates, purging and posting threads.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "platform/events/OSIClock.h"
#include "platform/events/OSIPostEvent.h"
#include "tests/platform/support/DeskFixture.h"

namespace {

// Posts entries and takes them out again with GetNext or Drain, checking both ends: the pointer or
// null that a post returns, and the event or window call that comes out. A post needs a free ring
// entry and a place in the host's message queue, and separate tests exhaust the one and the other.
// Posts may come from other threads, while the test's own thread does the pumping.
class PostRingTest : public DeskTest {};

// Plain TEST, since DeskTest would bring up the desk whose absence is tested.
TEST(PostRingNoDesk, PostingBeforeTheDeskExistsReturnsNull) {
    ASSERT_TRUE(HostStartup(HostBackendKind::kHeadless));
    EXPECT_EQ(OSIPostQuit(), nullptr);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
    HostShutdown();
}

TEST_F(PostRingTest, HoldsAtMost127Entries) {
    for (int i = 0; i < 127; ++i)
        ASSERT_NE(OSIPostEvent(kOSIPostMenuCommand, nullptr, i), nullptr);
    EXPECT_EQ(OSIPostEvent(kOSIPostMenuCommand, nullptr, 127), nullptr);
    EXPECT_EQ(OSIPostQueuedCount(), 127);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIMenuCommand);
    EXPECT_EQ(gOSIEvent.message, 0);
    EXPECT_NE(OSIPostEvent(kOSIPostMenuCommand, nullptr, 127), nullptr);
    // Taking entry 0 made room for 127, so 1 to 127 must now come out in posting order, with none
    // lost at the refusal.
    for (int i = 1; i <= 127; ++i) {
        gOSIEvent.GetNext();
        ASSERT_EQ(gOSIEvent.what, kOSIMenuCommand);
        ASSERT_EQ(gOSIEvent.message, i);
    }
    EXPECT_EQ(OSIPostQueuedCount(), 0);
}

TEST_F(PostRingTest, WithoutAnIdleWakeThePumpWaitsForTheNextPost) {
    HostSetIdleWake(0); // as the main loop runs
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        OSIPostEvent(kOSIPostMenuCommand, nullptr, 7);
    });
    // Cleared so that a menu command left in gOSIEvent cannot end the loop before its first pass.
    gOSIEvent.what = kOSINullEvent;
    // Pending repaints come first; a timed wake would then give null events until the
    // passes run out.
    for (int pass = 0; pass < 20 && gOSIEvent.what != kOSIMenuCommand; ++pass)
        gOSIEvent.GetNext();
    poster.join();
    HostSetIdleWake(2);
    EXPECT_EQ(gOSIEvent.what, kOSIMenuCommand);
    EXPECT_EQ(gOSIEvent.message, 7);
}

TEST_F(PostRingTest, RefusedPostReturnsNullAndLeavesItsSlot) {
    OSIPostEntry* first = OSIPostEvent(kOSIPostMenuCommand, nullptr, 1);
    ASSERT_NE(first, nullptr);
    OSIPostEntry* slot = first + 1; // where the next post goes
    const OSIPostEntry before = *slot;
    int filled = 0;
    // The first entry's own message already takes one place in the host queue, so the fillers stop
    // one short of the limit.
    while (HostPostMessage(desk->GetHandle(), WM_NULL, 0, 0))
        ++filled;
    ASSERT_EQ(filled, kHostQueueLimit - 1);
    EXPECT_EQ(OSIPostEvent(kOSIPostMenuCommand, nullptr, 2), nullptr);
    EXPECT_EQ(slot->code, before.code);
    EXPECT_EQ(slot->value, before.value);
    EXPECT_EQ(OSIPostQueuedCount(), 1);
    gOSIEvent.GetNext(); // handles the first entry
    EXPECT_EQ(gOSIEvent.message, 1);
    // GetNext freed one host place, so this post goes through and reuses the slot the refused one
    // left.
    EXPECT_EQ(OSIPostEvent(kOSIPostMenuCommand, nullptr, 3), slot);
    bool seen = false;
    // The WM_NULL fillers are ahead of entry 3 in the queue, so it may take nearly a full queue of
    // passes to reach it.
    for (int i = 0; i < kHostQueueLimit + 10 && !seen; ++i) {
        gOSIEvent.GetNext();
        seen = gOSIEvent.what == kOSIMenuCommand;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(gOSIEvent.message, 3);
}

TEST_F(PostRingTest, DuplicateNotificationsGiveOneNotify) {
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 0, 0x00FF0000);
    Drain();
    w->calls.clear();
    EXPECT_NE(OSIPostNotification(w, 5), nullptr);
    EXPECT_EQ(OSIPostNotification(w, 5), nullptr);
    EXPECT_NE(OSIPostNotification(w, 6), nullptr);
    Drain();
    ASSERT_EQ(w->Names(), std::vector<std::string>({"Notify", "Notify"}));
    EXPECT_EQ(w->calls[0].message, 5);
    EXPECT_EQ(w->calls[1].message, 6);
    EXPECT_EQ(w->calls[0].what, kOSINotifyEvent);
    EXPECT_EQ(OSIPostNotification(nullptr, 5), nullptr);
}

TEST_F(PostRingTest, CloseEntryForADeletedWindowDoesNothing) {
    RecordingWindow* a = MakeWindow(100, 100, 50, 50, 0, 0x00FF0000);
    RecordingWindow* b = MakeWindow(200, 100, 50, 50, 0, 0x0000FF00);
    OSIPostCloseWindow(a);
    OSIPostNotification(a, 1);
    // Both entries still name the window when it goes, so handling them must drop them without
    // touching it.
    delete a;
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(b), b);
    EXPECT_EQ(OSIPostQueuedCount(), 0);
}

TEST_F(PostRingTest, OpenDocumentEntryKeepsItsPath) {
    OSIFileSpec path;
    ASSERT_EQ(path.SetPath(std::string("/home/x/first.cmf")), 0);
    ASSERT_NE(OSIPostOpenDocument(path), nullptr);
    ASSERT_EQ(path.SetPath(std::string("/home/x/other.cmf")), 0);
    gOSIEvent.GetNext();
    EXPECT_EQ(gOSIEvent.what, kOSIOpenDocument);
    EXPECT_EQ(gOSIEvent.path.PathStd(), "/home/x/first.cmf");
}

TEST_F(PostRingTest, CloseFrontNeedsACloseBox) {
    RecordingWindow* plain = MakeWindow(100, 100, 50, 50, 0, 0x00FF0000);
    ASSERT_NE(OSIPostEvent(kOSIPostCloseFront, nullptr, 0), nullptr);
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(plain), plain);
    RecordingWindow* closable = MakeWindow(100, 100, 50, 50, OSIWindow::kCloseBox, 0x00FF00);
    ASSERT_NE(OSIPostEvent(kOSIPostCloseFront, nullptr, 0), nullptr);
    Drain();
    EXPECT_EQ(OSIWindow::IsInList(closable), nullptr);
}

TEST_F(PostRingTest, MinimizeEntryMinimisesTheDesk) {
    ASSERT_NE(OSIPostMinimize(), nullptr);
    Drain();
    EXPECT_TRUE(HostIsIconic(desk->GetHandle()));
}

TEST_F(PostRingTest, EightPostingThreadsLoseAndDuplicateNothing) {
    RecordingWindow* w = MakeWindow(100, 100, 50, 50, 0, 0x00FF0000);
    Drain();
    w->calls.clear();
    constexpr int kThreads = 8, kEach = 200;
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t, w, &done] {
            // Numbers are unique, as thread 3's post 17 is 3017, so a null here means no room
            // rather than a duplicate, and the poster tries again.
            for (int i = 0; i < kEach; ++i)
                while (!OSIPostNotification(w, t * 1000 + i))
                    std::this_thread::yield();
            ++done;
        });
    const float start = OSIGetSeconds();
    // The 1600 posts far exceed the ring's 127 entries, so pumping must go on while the threads
    // post. Reading done first matters: once it is 8, every post is already in, and an empty ring
    // then means finished.
    while ((done < kThreads || OSIPostQueuedCount() > 0) && OSIGetSeconds() - start < 30)
        gOSIEvent.GetNext();
    for (auto& p : posters)
        p.join();
    std::map<int, int> count;
    std::vector<int> last(kThreads, -1);
    bool ordered = true;
    for (const Call& c : w->calls) {
        ++count[c.message];
        // Undoes t * 1000 + i, which works while kEach is at most 1000. Each thread's posts must
        // arrive as 0, 1, 2 and so on, following the -1 that last starts with.
        const int t = c.message / 1000, i = c.message % 1000;
        ordered = ordered && i == last[t] + 1;
        last[t] = i;
    }
    EXPECT_EQ(w->calls.size(), size_t(kThreads * kEach));
    EXPECT_EQ(count.size(), size_t(kThreads * kEach));
    EXPECT_TRUE(ordered);
}

} // namespace
