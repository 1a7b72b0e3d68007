#pragma once
// std::mutex and std::condition_variable for the 32-bit Windows build's compiler, whose run-time
// (win32 threads, which Windows XP's loader takes) has neither. GoogleTest's headers and the test
// support name them; a lock is held for moments here, so a spinning one does. Force-included into
// that build's test sources only, never into the program.
#include <atomic>
#include <mutex>

#if !defined(_GLIBCXX_HAS_GTHREADS)
namespace std {

class mutex {
public:
    mutex() = default;
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;
    void lock()
    {
        while (held_.exchange(true, std::memory_order_acquire)) __builtin_ia32_pause();
    }
    bool try_lock() { return !held_.exchange(true, std::memory_order_acquire); }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

class condition_variable {
public:
    void notify_one() {}
    void notify_all() {}
    template <class Predicate>
    void wait(std::unique_lock<std::mutex>& lock, Predicate ready)
    {
        while (!ready()) {
            lock.unlock();
            __builtin_ia32_pause();
            lock.lock();
        }
    }
};

}  // namespace std
#endif
