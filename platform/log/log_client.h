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
    void flushLocked();
    std::size_t writeRun(char const* data, std::size_t size);
    void runFlusher();
    void flushFromSignal() noexcept;

    ClientOptions const m_options;
    std::atomic<int> m_refs{1};

    // Everything below up to the flusher is guarded by m_mutex. m_owner, m_used, m_written and m_fd are atomics
    // only so that a signal handler may read them; they change under the mutex.
    std::mutex m_mutex;
    std::atomic<pid_t> m_owner{0};
    std::unique_ptr<char[]> m_buffer;
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_written{0};
    std::atomic<int> m_fd{-1};
    std::string m_path;
    std::uint64_t m_fileSize = 0;
    std::chrono::system_clock::time_point m_lastStamp{};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stopping = false;
    std::thread m_flusher;

    int m_slot = -1;
};

} // namespace platform::log
