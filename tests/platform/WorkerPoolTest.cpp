// The worker pool runs a job on the caller and on every helper that wakes in time, returns
// only once every started call has returned, and hands an exception from any of them to the
// caller; it can run job after job and joins its helpers when it goes.

#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

TEST(WorkerPoolTest, SharedWorkIsDoneOnceAndWholeWhenRunReturns) {
    TWorkerPool pool(3);
    EXPECT_EQ(pool.Threads(), 4u);
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> next = 0;
        std::atomic<int> done[200] = {};
        pool.Run([&] {
            for (int part = next++; part < 200; part = next++)
                ++done[part];
        });
        for (const std::atomic<int>& count : done)
            ASSERT_EQ(count, 1) << "round " << round;
    }
}

TEST(WorkerPoolTest, HelpersThatWakeInTimeRunTheJobOnTheirOwnThreads) {
    TWorkerPool pool(1);
    std::set<std::thread::id> threads;
    std::mutex guard;
    // The caller waits for the helper, so both run it.
    std::atomic<int> started = 0;
    pool.Run([&] {
        ++started;
        while (started < 2)
            std::this_thread::yield();
        const std::lock_guard lock(guard);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_TRUE(threads.count(std::this_thread::get_id()));
}

TEST(WorkerPoolTest, AnExceptionReachesTheCallerAfterEveryCallReturned) {
    TWorkerPool pool(1);
    std::atomic<int> started = 0;
    std::atomic<int> finished = 0;
    const auto job = [&] {
        const bool first = started++ == 0;
        while (started < 2)
            std::this_thread::yield();
        ++finished;
        if (first)
            throw std::runtime_error("part failed");
    };
    EXPECT_THROW(pool.Run(job), std::runtime_error);
    EXPECT_EQ(finished, 2);
    // The pool goes on after a fault.
    std::atomic<int> calls = 0;
    pool.Run([&] { ++calls; });
    EXPECT_GE(calls, 1);
}

TEST(WorkerPoolTest, WithoutHelpersTheCallerRunsTheJobAlone) {
    TWorkerPool pool(0);
    EXPECT_EQ(pool.Threads(), 1u);
    int calls = 0;
    pool.Run([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

} // namespace
