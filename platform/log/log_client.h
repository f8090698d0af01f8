#pragma once

#include "platform/log/log_options.h"
#include "platform/log/p7.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform::log {

// The kernel's id of the calling thread, asked once per thread.
inline pid_t currentThreadId()
{
    thread_local pid_t const id = ::gettid();
    return id;
}

// The client behind P7_Create_Client: a record buffer written out to rolling files in one folder.
//
// Threads: callers append into the fill buffer under m_mutex, which guards memory only. The flusher thread alone
// writes, rolls and prunes the files: it swaps the fill buffer for its own empty one under the mutex and writes
// what it took with no lock held, so a disk that stalls never holds up a thread that logs. An append that finds
// the fill buffer full waits for the flusher to take it (on m_spaceFreed, which releases the mutex meanwhile); a
// record larger than the buffer is handed to the flusher whole. Lock order: m_mutex, then m_wakeMutex.
class FileClient final : public IClient
{
public:
    // Null when the folder cannot be created or no file opened in it; error then says why.
    static FileClient* create(ClientOptions const& options, std::string* error);

    void addRef() override;
    void release() override;

    // Whole records, each ending in '\n'.
    void append(std::string_view records);

    // Writes what every live client holds, with write(2) only, for a signal handler.
    static void flushAllFromSignal() noexcept;

    static constexpr std::size_t bufferCapacity = 256 * 1024;

private:
    class Locked;

    explicit FileClient(ClientOptions const& options);
    ~FileClient() override;

    void lock();
    void unlock();
    bool openNextFile(std::string* error);
    void removeOldFiles();
    bool isLogFileName(std::string_view name) const;
    // Takes what the fill buffer and the oversized record hold, under m_mutex; writes it with no lock held. Only
    // the flusher thread calls it, and the destructor once that thread has ended.
    void flushOnce();
    void writeOut(char const* data, std::size_t size);
    std::size_t writeRun(char const* data, std::size_t size);
    void wakeFlusher(bool now);
    void runFlusher();
    void flushFromSignal() noexcept;

    ClientOptions const m_options;
    std::atomic<int> m_refs{1};

    // The fill buffer, guarded by m_mutex. m_owner, m_used and m_written are atomics only so that a signal
    // handler may read them; they change under the mutex.
    std::mutex m_mutex;
    std::atomic<pid_t> m_owner{0};
    std::unique_ptr<char[]> m_buffer;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_written{0};
    // A record too large for the buffer, waiting for the flusher; everything buffered before it was taken first.
    std::string m_oversized;
    // Signalled under m_mutex when the flusher has taken the fill buffer or the oversized record.
    std::condition_variable m_spaceFreed;

    // The flusher's side: the buffer it writes from and the file, touched by the flusher thread alone (the
    // destructor's last flush comes after it ended). m_out, m_outUsed, m_outWritten and m_outBusy are atomics so
    // that a signal handler on another thread can write the rest of a round it interrupted; m_outBusy is set
    // under m_mutex, so a handler holding the mutex that sees it clear knows no round starts meanwhile.
    std::unique_ptr<char[]> m_spare;
    std::atomic<char const*> m_out{nullptr};
    std::atomic<std::size_t> m_outUsed{0};
    std::atomic<std::size_t> m_outWritten{0};
    std::atomic<bool> m_outBusy{false};
    std::atomic<int> m_fd{-1};
    std::string m_path;
    std::atomic<std::uint64_t> m_fileSize{0};
    std::chrono::system_clock::time_point m_lastStamp{};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_urgent = false;
    bool m_stopping = false;
    std::thread m_flusher;

    int m_slot = -1;
};

} // namespace platform::log
