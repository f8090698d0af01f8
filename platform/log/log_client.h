#pragma once

#include "platform/log/log_options.h"
#include "platform/log/p7.h"

#include <sys/types.h>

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

    ClientOptions const options_;
    std::atomic<int> refs_{1};

    // Everything below up to the flusher is guarded by mutex_. owner_, used_, written_ and fd_ are atomics
    // only so that a signal handler may read them; they change under the mutex.
    std::mutex mutex_;
    std::atomic<pid_t> owner_{0};
    std::unique_ptr<char[]> buffer_;
    std::atomic<std::size_t> used_{0};
    std::atomic<std::size_t> written_{0};
    std::atomic<int> fd_{-1};
    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::chrono::system_clock::time_point lastStamp_{};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    std::thread flusher_;

    int slot_ = -1;
};

} // namespace platform::log
