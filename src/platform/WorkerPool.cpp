/*
 * Runs one job at a time on the caller and on whichever helpers wake in time. Run publishes the
 * job pointer and a new generation under FMutex; Serve compares that generation with the last it
 * saw, counts itself in FRunning and calls the job. Run waits for that count to fall to zero.
 */
#include "platform/WorkerPool.h"

#include <algorithm>
#include <utility>

TWorkerPool::TWorkerPool(std::size_t helpers) {
    FHelpers.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        FHelpers.emplace_back([this] { Serve(); });
}

TWorkerPool::~TWorkerPool() {
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& helper : FHelpers)
        helper.join();
}

void TWorkerPool::Run(const std::function<void()>& job) {
    const std::lock_guard turn(FTurn);
    {
        const std::lock_guard lock(FMutex);
        FJob = &job;
        ++FGeneration;
    }
    FWake.notify_all();
    std::exception_ptr fault;
    try {
        job();
    } catch (...) {
        fault = std::current_exception();
    }
    std::unique_lock lock(FMutex);
    // Helpers that have not taken the job by now do not start it.
    FJob = nullptr;
    FDone.wait(lock, [this] { return FRunning == 0; });
    if (!fault)
        fault = std::exchange(FFault, nullptr);
    FFault = nullptr;
    lock.unlock();
    if (fault)
        std::rethrow_exception(fault);
}

void TWorkerPool::Serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [&] { return FStopping || FGeneration != seen; });
        if (FStopping)
            return;
        seen = FGeneration;
        const std::function<void()>* job = FJob;
        if (!job)
            continue;
        // Counted under the same lock that read FJob, so Run cannot end, and the job with it,
        // while this helper uses it.
        ++FRunning;
        lock.unlock();
        std::exception_ptr fault;
        try {
            (*job)();
        } catch (...) {
            fault = std::current_exception();
        }
        lock.lock();
        if (fault && !FFault)
            FFault = fault;
        if (--FRunning == 0)
            FDone.notify_all();
    }
}

TWorkerPool& TWorkerPool::Shared() {
    // hardware_concurrency may return 0; the max then gives 1 - 1 = 0 helpers, and the caller
    // works alone.
    static TWorkerPool pool(std::max(std::thread::hardware_concurrency(), 1u) - 1);
    return pool;
}
