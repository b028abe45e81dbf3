#pragma once
// A fixed set of helper threads that run one job beside the calling thread: the job divides
// its work itself (e.g. by taking parts from a shared counter), so a helper that starts late
// finds less to do and the caller never waits for one that has not started.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
    // Starts helpers threads; they sleep until Run gives them a job.
    explicit TWorkerPool(std::size_t helpers);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // The threads a job runs on: the helpers and the caller.
    std::size_t Threads() const { return FHelpers.size() + 1; }
    // Runs job on the calling thread and on every helper that wakes before the caller's
    // own call returns; returns once every call that started has returned. An exception
    // from any call is thrown here, after the others have returned. One job at a time: a
    // Run called on another thread meanwhile waits for this one to end (job itself must not
    // call Run).
    void Run(const std::function<void()>& job);

    // The pool of the process, one helper fewer than the machine's hardware threads,
    // created at first use and joined at exit.
    static TWorkerPool& Shared();

private:
    void Serve();

    std::vector<std::thread> FHelpers;
    std::mutex FTurn;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    const std::function<void()>* FJob = nullptr;
    std::uint64_t FGeneration = 0;
    std::size_t FRunning = 0;
    std::exception_ptr FFault;
    bool FStopping = false;
};
