#pragma once

// A slow settings store: a second SQLite handle on the store's file takes its write lock and keeps it for a while,
// so that every write of the store waits in its busy retries, as on a slow or contended disk. Each hold lasts the
// given time; then the lock is let go until one write has gone through (the file's data version moves) and taken
// again, so that writes a little apart (a frame's time, say) each wait about that long; writes in a quick burst
// after a hold pass together. Reads are not held up (the store keeps
// a write-ahead log). The lock is let go, and the holding thread ended, when the object goes.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace test_support {

class StoreHoldBack
{
public:
    // Returns once the lock is held.
    StoreHoldBack(std::string const& path, std::chrono::milliseconds hold);
    ~StoreHoldBack();
    StoreHoldBack(StoreHoldBack const&) = delete;
    StoreHoldBack& operator=(StoreHoldBack const&) = delete;

    // How many holds have ended so far.
    int holds() const;

private:
    void run();
    bool take();
    void release();
    long long dataVersion();

    std::chrono::milliseconds const m_hold;
    sqlite3* m_db = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false;
    bool m_failed = false;
    bool m_ending = false;
    int m_holds = 0;
    std::thread m_thread;
};

} // namespace test_support
