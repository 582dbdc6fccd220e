// Parallel loops and background tasks: every index exactly once in ranges of at least a grain,
// helpers really share the work, one thread when capped, and a task that is done once joined.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/types/OSIParallel.h"

namespace {

struct Runs {
    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    std::set<std::thread::id> threads;
};

class ParallelTest : public ::testing::Test {
protected:
    void TearDown() override { OSISetParallelThreadsForTesting(0); }
};

TEST_F(ParallelTest, EveryIndexOnceInRangesOfAtLeastAGrain) {
    for (int cap : {1, 3, 0}) {
        OSISetParallelThreadsForTesting(cap);
        for (int64_t grain : {1, 1000}) {
            for (int64_t n : {0, 1, 7, 999, 2000, 2001, 100003}) {
                std::vector<int> hits(size_t(n), 0);
                Runs runs;
                OSIParallelFor(n, grain, [&](int64_t begin, int64_t end) {
                    for (int64_t i = begin; i < end; ++i)
                        ++hits[size_t(i)];
                    std::lock_guard<std::mutex> lock(runs.mutex);
                    runs.ranges.emplace_back(begin, end);
                });
                EXPECT_EQ(hits, std::vector<int>(size_t(n), 1)) << cap << " " << grain << " " << n;
                for (const auto& [begin, end] : runs.ranges) {
                    EXPECT_LT(begin, end);
                    // Only the range that ends the loop may be shorter than a grain.
                    if (end != n) {
                        EXPECT_GE(end - begin, grain);
                    }
                }
                EXPECT_EQ(runs.ranges.empty(), n == 0);
            }
        }
    }
}

TEST_F(ParallelTest, HelpersShareTheWorkUnlessCappedToOneThread) {
    for (int cap : {4, 1}) {
        OSISetParallelThreadsForTesting(cap);
        Runs runs;
        OSIParallelFor(64, 1, [&](int64_t begin, int64_t end) {
            // Slow ranges: the calling thread alone would leave the helpers time to take some.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> lock(runs.mutex);
            runs.ranges.emplace_back(begin, end);
            runs.threads.insert(std::this_thread::get_id());
        });
        if (cap == 1) {
            ASSERT_EQ(runs.ranges.size(), 1u);
            EXPECT_EQ(runs.ranges[0], std::make_pair(int64_t(0), int64_t(64)));
            EXPECT_EQ(runs.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            EXPECT_EQ(runs.ranges.size(), 64u);
            EXPECT_GT(runs.threads.size(), 1u);
            EXPECT_LE(runs.threads.size(), 4u);
        }
    }
}

TEST_F(ParallelTest, BackgroundTaskRunsBesideTheCallerUntilJoined) {
    std::atomic<bool> release{false};
    bool done = false;
    std::thread::id ranOn;
    OSIBackgroundTask task([&] {
        while (!release.load())
            std::this_thread::yield();
        ranOn = std::this_thread::get_id();
        done = true;
    });
    // The task waits for the caller, so it cannot have run inside the constructor.
    release.store(true);
    task.Join();
    EXPECT_TRUE(done);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    task.Join(); // a second join does nothing
    int count = 0;
    {
        OSIBackgroundTask counted([&count] { ++count; });
    } // the destructor joins
    EXPECT_EQ(count, 1);
}

} // namespace
