// Test support for calling the exports as a careless host does: arrays
// fenced by guard cells that must stay untouched (and that AddressSanitizer
// refuses to let anyone read), and a watchdog that ends the process when one
// call does not return in time.
#ifndef SIMINPUT_TESTS_HARDENING_GUARDED_CELLS_H
#define SIMINPUT_TESTS_HARDENING_GUARDED_CELLS_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SIMINPUT_GUARD_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SIMINPUT_GUARD_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SIMINPUT_GUARD_POISON(address, size) ((void)(address), (void)(size))
#define SIMINPUT_GUARD_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace siminput::hardening {

// A distinctive bit pattern for guard cells of each element type.
template <class T>
T guardValue();
template <>
inline double guardValue<double>() {
    return -7.0e77;
}
template <>
inline int32_t guardValue<int32_t>() {
    return 0x5A5A5A5A;
}

// A caller's array: `values` between two runs of guard cells.  data() is the
// 0-based array; oneBased() is the same cells seen as cells 1 ... n, so that
// cell 0 is a guard cell (an export that promises never to touch cell 0 is
// held to it).  The array starts on an 8-byte boundary, the sanitizer's
// granule, so the leading guard is poisoned to its last byte; the trailing
// one may start inside a granule, which the sanitizer can poison from there.
template <class T>
class Cells {
public:
    explicit Cells(std::vector<T> values) : values_(std::move(values)) {
        const std::size_t count = values_.size();
        size_ = lead_ + count + kGuard;
        storage_.reset(new T[size_]);
        for (std::size_t i = 0; i < size_; ++i) storage_[i] = guardValue<T>();
        for (std::size_t i = 0; i < count; ++i) storage_[lead_ + i] = values_[i];
        poison();
    }
    Cells(std::size_t count, T fill) : Cells(std::vector<T>(count, fill)) {}
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;
    ~Cells() { unpoison(); }

    T* data() { return storage_.get() + lead_; }
    T* oneBased() { return storage_.get() + lead_ - 1; }
    T& operator[](std::size_t i) { return storage_[lead_ + i]; }
    std::size_t size() const { return values_.size(); }
    const std::vector<T>& original() const { return values_; }

    // The cells as they are now.
    std::vector<T> current() const { return std::vector<T>(storage_.get() + lead_, storage_.get() + lead_ + size()); }

    // True when no guard cell was written.
    bool guardsIntact() {
        unpoison();
        bool intact = true;
        const T guard = guardValue<T>();
        for (std::size_t i = 0; i < size_; ++i) {
            if (i >= lead_ && i < lead_ + size()) continue;
            if (std::memcmp(&storage_[i], &guard, sizeof(T)) != 0) intact = false;
        }
        poison();
        return intact;
    }

    // True when every cell holds its original bits.
    bool unchanged() const {
        return size() == 0 || std::memcmp(storage_.get() + lead_, values_.data(), size() * sizeof(T)) == 0;
    }

private:
    static constexpr std::size_t kGuard = 8;

    void poison() {
        SIMINPUT_GUARD_POISON(storage_.get(), lead_ * sizeof(T));
        SIMINPUT_GUARD_POISON(storage_.get() + lead_ + size(), kGuard * sizeof(T));
    }
    void unpoison() { SIMINPUT_GUARD_UNPOISON(storage_.get(), size_ * sizeof(T)); }

    std::vector<T> values_;
    const std::size_t lead_ = kGuard;
    std::size_t size_ = 0;
    std::unique_ptr<T[]> storage_;
};

// Ends the process, naming the case, when a call runs past its deadline: a
// hang must fail the suite rather than stall it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), monitor_([this] { watch(); }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        monitor_.join();
    }

    void arm(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = name;
        deadline_ = std::chrono::steady_clock::now() + limit_;
        armed_ = true;
        wake_.notify_all();
    }

    void disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            const auto deadline = deadline_;
            wake_.wait_until(lock, deadline);
            if (armed_ && deadline_ == deadline && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "HANG: %s did not return within %lld s\n", current_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string current_;
    std::chrono::steady_clock::time_point deadline_{};
    bool armed_ = false;
    bool stopping_ = false;
    std::thread monitor_;
};

}  // namespace siminput::hardening

#endif
