#include "tests/support/store_hold_back.h"

#include <sqlite3.h>

#include <stdexcept>

namespace test_support {

StoreHoldBack::StoreHoldBack(std::string const& path, std::chrono::milliseconds hold) : m_hold(hold)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        throw std::runtime_error("the hold-back cannot open the store");
    }
    // The store itself may be writing when the lock is first asked for.
    sqlite3_busy_timeout(m_db, 5000);
    m_thread = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_taken || m_failed; });
    if (m_failed) {
        lock.unlock();
        m_thread.join();
        sqlite3_close(m_db);
        throw std::runtime_error("the hold-back cannot lock the store");
    }
}

StoreHoldBack::~StoreHoldBack()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
    sqlite3_close(m_db);
}

int StoreHoldBack::holds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holds;
}

bool StoreHoldBack::take()
{
    return sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void StoreHoldBack::release()
{
    sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
}

long long StoreHoldBack::dataVersion()
{
    sqlite3_stmt* statement = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

void StoreHoldBack::run()
{
    bool const taken = take();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_taken = taken;
        m_failed = !taken;
    }
    m_changed.notify_all();
    if (!taken)
        return;
    // The SQLite calls are made with the object's mutex released; it guards the counters and the end only.
    auto const ending = [this](std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, wait, [this] { return m_ending; });
    };
    for (;;) {
        bool const end = ending(m_hold);
        long long const before = dataVersion();
        release();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_holds;
        }
        if (end)
            return;
        // Let go until a write of the store has gone through, looked at every 2 ms (the store
        // retries a busy write every 50 ms).
        while (dataVersion() == before) {
            if (ending(std::chrono::milliseconds(2)))
                return;
        }
        if (!take())
            return;
    }
}

} // namespace test_support
