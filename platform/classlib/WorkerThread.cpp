/*
 * Runs jobs one at a time on a second thread and reports each back on the thread that owns the
 * window. Start stores the job under lock_ and signals wake_; RunJobs takes it, keeps what it
 * threw in error_, signals idle_ and posts kJobFinished, upon which Finished calls done. busy_ and
 * done_ are touched by the window's thread alone and need no lock. The second thread is made by
 * the first Start and ends once the destructor sets quit_.
 */
#include "platform/classlib/WorkerThread.h"

#include "platform/classlib/EventGuard.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/WindowClass.h"
#include <utility>

namespace {

const wchar_t kWorkerClass[] = L"QZWorkerWindow";
constexpr UINT kJobFinished = WM_APP + 1;

}  // namespace

class TWorkerThread::Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

TWorkerThread::TWorkerThread()
{
    InitializeCriticalSection(&lock_);
    wake_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    idle_.reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    hwnd_.reset(CreateMessageWindow(kWorkerClass, &TWorkerThread::WindowProc, this));
    if (!wake_ || !idle_ || !hwnd_) {
        // The destructor does not run when the constructor throws, so the lock has to be deleted
        // here.
        DeleteCriticalSection(&lock_);
        throw EOutOfResources("Out of system resources");
    }
}

TWorkerThread::~TWorkerThread()
{
    if (thread_) {
        // The job must end before quit_ is set, or RunJobs could leave without running it. Wait
        // also answers messages the job sends to this thread, which the plain wait below does not.
        Wait();
        {
            Lock lock(lock_);
            quit_ = true;
        }
        SetEvent(wake_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    DeleteCriticalSection(&lock_);
}

void TWorkerThread::Start(std::function<void()> job, Done done)
{
    if (busy_) throw EInvalidOperation("The worker thread is busy");
    if (!thread_) {
        DWORD id = 0;
        thread_.reset(CreateThread(nullptr, 0, &TWorkerThread::ThreadMain, this, 0, &id));
        if (!thread_) throw EOutOfResources("Out of system resources");
    }
    {
        Lock lock(lock_);
        job_ = std::move(job);
        error_ = nullptr;
    }
    done_ = std::move(done);
    busy_ = true;
    // Reset before wake_ is set: the other way round, a quick job could signal idle_ first and the
    // reset would erase that, leaving Wait stuck.
    ResetEvent(idle_.get());
    SetEvent(wake_.get());
}

void TWorkerThread::Wait()
{
    const HANDLE idle = idle_.get();
    while (MsgWaitForMultipleObjects(1, &idle, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

DWORD WINAPI TWorkerThread::ThreadMain(void* self)
{
    static_cast<TWorkerThread*>(self)->RunJobs();
    return 0;
}

void TWorkerThread::RunJobs()
{
    for (;;) {
        WaitForSingleObject(wake_.get(), INFINITE);
        std::function<void()> job;
        {
            Lock lock(lock_);
            if (quit_) return;
            job = std::move(job_);
            job_ = nullptr;
        }
        if (!job) continue;
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;  // what the job owns goes here, on its own thread
        {
            Lock lock(lock_);
            error_ = error;
        }
        // Signalled before posting, because a thread held in Wait does not empty its queue, and a
        // post refused for a full queue would be retried without end.
        SetEvent(idle_.get());
        // A full queue is the only refusal; the window's thread empties it, unless it is ending.
        while (!PostMessageW(hwnd_.get(), kJobFinished, 0, 0)) {
            {
                Lock lock(lock_);
                if (quit_) return;
            }
            Sleep(10);
        }
    }
}

LRESULT CALLBACK TWorkerThread::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<TWorkerThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == kJobFinished && self) {
        self->Finished();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TWorkerThread::Finished()
{
    if (!busy_) return;
    std::exception_ptr error;
    {
        Lock lock(lock_);
        error = std::exchange(error_, nullptr);
    }
    // Cleared, like done_, before done runs, so that done may itself call Start for the next job.
    busy_ = false;
    Done done = std::move(done_);
    done_ = nullptr;
    // The guard keeps done's errors out of user32.
    if (done) GuardEvent([&] { done(error); });
}
