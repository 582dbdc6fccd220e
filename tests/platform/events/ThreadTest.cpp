// Worker threads: counted cooperative suspend and resume, termination, the global mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/events/OSIThread.h"

namespace {

using namespace std::chrono_literals;

// Runs workers whose routines report through an object shared with the test: running and entered
// show how far a routine got, counter shows whether it still moves. Tests start one with
// OSIThread::Create, usually wait with WaitFor until it is known to be running, then suspend, wake
// or delete it and look at the fields again. Stopping is cooperative, taking effect at safe points
// inside the OSI lock, yield and sleep calls, and deleting the record ends and joins the thread.
struct Worker {
    std::atomic<int> counter{0};
    std::atomic<bool> running{false};
    std::atomic<bool> entered{false};
};

// Counts under the global mutex forever; ends only when terminated.
uint32_t CountingRoutine(void* p) {
    auto* w = static_cast<Worker*>(p);
    // Termination must unwind this stack for running to fall back to false, since the loop itself
    // never returns.
    struct Alive {
        Worker* w;
        ~Alive() { w->running = false; }
    } alive{w};
    w->running = true;
    for (;;) {
        OSILockGlobalMutex();
        ++w->counter;
        OSIUnlockGlobalMutex();
        std::this_thread::sleep_for(1ms);
    }
}

uint32_t LockOnceRoutine(void* p) {
    auto* w = static_cast<Worker*>(p);
    w->running = true;
    OSILockGlobalMutex();
    // Set only with the lock held, so it stays false if the thread is ended while still waiting.
    w->entered = true;
    OSIUnlockGlobalMutex();
    w->running = false;
    return 0;
}

// Sleeps a long time over and over, counting the sleeps that ended.
uint32_t SleepingRoutine(void* p) {
    auto* w = static_cast<Worker*>(p);
    w->running = true;
    for (;;) {
        OSIThreadSleep(60.0);
        // WaitFor gives up after 5 s, long before a 60 s sleep runs out, so a count seen by a test
        // comes from a wake.
        ++w->counter;
    }
}

// Polls about every millisecond and gives up after 5 s with false, so a stuck worker fails its
// test instead of hanging it.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ThreadTest : public ::testing::Test {
protected:
    void TearDown() override { OSIKillAllThreads(); }
};

TEST_F(ThreadTest, SuspendTwiceResumeOnceKeepsTheWorkerStopped) {
    Worker w;
    OSIThread* t = OSIThread::Create(CountingRoutine, &w, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w.counter > 3; }));
    EXPECT_FALSE(t->Flags() & OSIThread::kWasSuspended);
    t->Suspend();
    t->Suspend();
    EXPECT_EQ(t->Depth(), -2);
    EXPECT_TRUE(t->Flags() & OSIThread::kWasSuspended);
    // Read as soon as Suspend returns, so the check below also requires that no count lands after
    // that.
    const int stopped = w.counter;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(w.counter, stopped);
    t->Resume();
    // Each Suspend takes one from the depth and each Resume gives one back, here 0 to -2 to -1 to
    // 0, and the worker runs only at 0.
    EXPECT_EQ(t->Depth(), -1);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(w.counter, stopped);
    t->Resume();
    EXPECT_EQ(t->Depth(), 0);
    EXPECT_TRUE(WaitFor([&] { return w.counter > stopped + 3; }));
}

TEST_F(ThreadTest, ResumeWithoutSuspendDoesNothing) {
    Worker w;
    OSIThread* t = OSIThread::Create(CountingRoutine, &w, 2);
    ASSERT_NE(t, nullptr);
    t->Resume();
    EXPECT_EQ(t->Depth(), 0);
    OSISuspendAllThreads();
    OSIResumeAllThreads();
    // One resume more than the suspends, which must leave the depth at 0 and not at 1, where a
    // later suspend would only bring it back to 0.
    OSIResumeAllThreads();
    EXPECT_EQ(t->Depth(), 0);
    const int now = w.counter;
    EXPECT_TRUE(WaitFor([&] { return w.counter > now + 3; }));
}

TEST_F(ThreadTest, TerminateEndsAWorkerWaitingOnTheMutex) {
    Worker w;
    // Held before the worker exists, so LockOnceRoutine is certain to block, and kept until after
    // the delete, which must end the wait without the lock being granted.
    OSILockGlobalMutex();
    OSIThread* t = OSIThread::Create(LockOnceRoutine, &w, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w.running.load(); }));
    std::this_thread::sleep_for(10ms); // let it block on the mutex
    delete t;
    EXPECT_FALSE(w.entered);
    EXPECT_EQ(OSIThread::First(), nullptr);
    OSIUnlockGlobalMutex();
}

TEST_F(ThreadTest, DeletingARunningRecordStopsItsThread) {
    Worker w;
    OSIThread* t = OSIThread::Create(CountingRoutine, &w, 3);
    ASSERT_TRUE(WaitFor([&] { return w.counter > 0; }));
    delete t;
    EXPECT_FALSE(w.running); // unwound: its guard ran
    const int final = w.counter;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(w.counter, final);
}

TEST_F(ThreadTest, SuspendedWorkerCanBeTerminated) {
    Worker w;
    OSIThread* t = OSIThread::Create(CountingRoutine, &w, 0);
    ASSERT_TRUE(WaitFor([&] { return w.counter > 0; }));
    t->Suspend();
    // The worker sits in its pause here, so deleting has to bring it out of there to unwind.
    delete t;
    EXPECT_FALSE(w.running);
}

TEST_F(ThreadTest, SleepEndsOnAWakeAndOnTermination) {
    Worker w;
    OSIThread* t = OSIThread::Create(SleepingRoutine, &w, 0);
    ASSERT_TRUE(WaitFor([&] { return w.running.load(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(w.counter, 0);
    // Woken until it counts: a wake before the sleep began is not kept.
    ASSERT_TRUE(WaitFor([&] {
        OSIWakeSleepingThreads();
        return w.counter > 0;
    }));
    const auto before = std::chrono::steady_clock::now();
    delete t; // the sleep ends at once, far inside its 60 s
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
}

// A wake that came after the count was taken, before the sleep began, still ends the sleep.
TEST_F(ThreadTest, SleepSinceACountKeepsTheWakesAfterIt) {
    const uint64_t count = OSIWakeCount();
    OSIWakeSleepingThreads();
    EXPECT_EQ(OSIWakeCount(), count + 1);
    const auto before = std::chrono::steady_clock::now();
    // The current count is already one past the count passed in, so the sleep returns at once
    // instead of waiting 60 s for another wake.
    OSIThreadSleepSince(60.0, count);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
}

TEST_F(ThreadTest, SuspendedSleeperStaysPausedUntilResumed) {
    Worker w;
    OSIThread* t = OSIThread::Create(SleepingRoutine, &w, 0);
    ASSERT_TRUE(WaitFor([&] { return w.running.load(); }));
    t->Suspend(); // ends the sleep; the worker pauses at the sleep's safe point
    std::this_thread::sleep_for(20ms);
    // Taken after the 20 ms so that the worker has reached its pause; the wake that follows must
    // not move it on.
    const int paused = w.counter;
    OSIWakeSleepingThreads();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(w.counter, paused);
    t->Resume();
    // Resumed, it may already be back in a sleep of its own: woken, it counts again.
    EXPECT_TRUE(WaitFor([&] {
        OSIWakeSleepingThreads();
        return w.counter > paused;
    }));
    delete t;
}

TEST_F(ThreadTest, KillAllLeavesNoThread) {
    Worker w[3];
    for (auto& x : w)
        ASSERT_NE(OSIThread::Create(CountingRoutine, &x, 1), nullptr);
    // Each must have counted first, or running could be false merely because the routine had not
    // started.
    for (auto& x : w)
        ASSERT_TRUE(WaitFor([&] { return x.counter > 0; }));
    OSIKillAllThreads();
    EXPECT_EQ(OSIThread::First(), nullptr);
    for (auto& x : w)
        EXPECT_FALSE(x.running);
}

TEST_F(ThreadTest, NewestRecordIsFirstInTheList) {
    Worker a, b;
    OSIThread* ta = OSIThread::Create(CountingRoutine, &a, 0);
    OSIThread* tb = OSIThread::Create(CountingRoutine, &b, 0);
    EXPECT_EQ(OSIThread::First(), tb);
    EXPECT_EQ(tb->Next(), ta);
    EXPECT_NE(ta->Id(), tb->Id());
}

TEST_F(ThreadTest, FailedCreationReturnsNullAndListsNothing) {
    Worker w;
    OSIThread::FailNextCreateForTesting();
    EXPECT_EQ(OSIThread::Create(CountingRoutine, &w, 0), nullptr);
    EXPECT_EQ(OSIThread::First(), nullptr);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(w.counter, 0);
}

TEST_F(ThreadTest, MutexIsRecursiveForItsOwner) {
    OSILockGlobalMutex();
    OSILockGlobalMutex();
    OSIUnlockGlobalMutex();
    std::atomic<bool> got{false};
    std::thread other([&] {
        OSILockGlobalMutex();
        got = true;
        OSIUnlockGlobalMutex();
    });
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(got); // still held once
    OSIUnlockGlobalMutex();
    other.join();
    EXPECT_TRUE(got);
}

TEST_F(ThreadTest, WorkerEndingWhileOwningTheMutexAbandonsIt) {
    Worker w;
    OSIThread* t = OSIThread::Create(
        [](void*) -> uint32_t {
            OSILockGlobalMutex();
            return 0;
        },
        &w, 0);
    ASSERT_NE(t, nullptr);
    delete t; // joins; the routine had returned owning the mutex
    std::atomic<bool> got{false};
    std::thread other([&] {
        OSILockGlobalMutex();
        got = true;
        OSIUnlockGlobalMutex();
    });
    // Would hang here if the ended worker's lock had stayed in force.
    other.join();
    EXPECT_TRUE(got);
}

TEST_F(ThreadTest, YieldIsASafePoint) {
    // Static because the routine must be a plain function pointer, so the lambda cannot capture;
    // set to 0 again as it outlives one run of the test.
    static std::atomic<int> steps{0};
    steps = 0;
    OSIThread* t = OSIThread::Create(
        [](void*) -> uint32_t {
            for (;;) {
                ++steps;
                OSIThreadYield();
            }
        },
        nullptr, 0);
    ASSERT_TRUE(WaitFor([] { return steps > 10; }));
    t->Suspend();
    const int stopped = steps;
    std::this_thread::sleep_for(20ms);
    EXPECT_LE(steps - stopped, 1); // at most the step under way when it was asked
    delete t;
}

} // namespace

// The kernel's count of times a thread gave up the processor to wait (/proc/<pid>/task/<tid>).
long WaitsOf(const std::string& task) {
    std::ifstream in("/proc/" + task + "/status");
    // The name must start the line, which keeps out nonvoluntary_ctxt_switches, and its 24
    // characters are cut off before stol reads the number.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

struct Paused {
    std::string task; // "<pid>/task/<tid>"
    std::atomic<bool> known{false};
};

// Names its own task, then passes safe points forever.
uint32_t NamingRoutine(void* p) {
    auto* w = static_cast<Paused*>(p);
    // The link resolves for whichever thread reads it, so the worker has to read it itself.
    w->task = std::filesystem::read_symlink("/proc/thread-self").string();
    // Set after task is written: the test reads the string only once it sees this flag.
    w->known = true;
    for (;;) {
        OSIThreadYield();
        std::this_thread::sleep_for(1ms);
    }
}

TEST_F(ThreadTest, PausedWorkerSleepsThroughOtherThreadsUsingTheMutex) {
    Paused w;
    OSIThread* t = OSIThread::Create(NamingRoutine, &w, 0);
    ASSERT_TRUE(WaitFor([&] { return w.known.load(); }));
    t->Suspend();
    std::this_thread::sleep_for(30ms); // at its safe point by now
    const long before = WaitsOf(w.task);
    ASSERT_GE(before, 0);
    for (int i = 0; i < 50; ++i) {
        OSILockGlobalMutex();
        OSIUnlockGlobalMutex();
        std::this_thread::sleep_for(1ms);
    }
    // A pause that woke at each unlock would add about 50 waits over this loop; 2 leaves room for
    // a stray one.
    EXPECT_LE(WaitsOf(w.task) - before, 2);
    t->Resume();
    delete t;
}
