#pragma once
#include "platform/system/Handles.h"
#include <windows.h>
#include <exception>
#include <functional>

// One thread beside the window's thread, for work that can take long (registry work over a large
// subtree), so that the window's thread goes on answering, painting and moving. It runs one job at
// a time. The job shares nothing with the window's thread: what it needs goes in with it (by value
// or owned by it), what it found comes back by a message posted to the thread that made the
// worker, whose message loop, the main loop or a modal one, calls the job's `done` there.
class TWorkerThread {
public:
    // Called on the window's thread once the job has run; `error` is what the job raised, if
    // anything. What escapes it goes to the application's error box, as an event handler's does.
    using Done = std::function<void(std::exception_ptr error)>;

    // Raises EOutOfResources when the window for its messages cannot be made.
    TWorkerThread();
    // Waits for the job in hand to end (its done is not called), then ends the thread.
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Hands a job over; the thread is started with the first one. Raises EInvalidOperation when a
    // job is in hand, EOutOfResources when the thread cannot be started.
    void Start(std::function<void()> job, Done done);
    // From Start until the job's done has been called.
    bool Busy() const { return busy_; }
    // Waits until the job in hand has run. Meanwhile only what other threads send to this one is
    // handled (so a sender waiting on it is not left hanging), nothing posted: done still comes
    // from the message loop.
    void Wait();

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void RunJobs();
    void Finished();

    class Lock;
    CRITICAL_SECTION lock_;
    UniqueKernelHandle wake_;  // auto-reset: a job, or the end, is there for the thread
    UniqueKernelHandle idle_;  // manual-reset: no job is running or waiting to run
    UniqueKernelHandle thread_;
    UniqueWindow hwnd_;
    // Under lock_, shared with the thread:
    std::function<void()> job_;
    std::exception_ptr error_;
    bool quit_ = false;
    // The window's thread's own:
    bool busy_ = false;
    Done done_;
};
