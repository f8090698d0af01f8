#include "platform/log/log_client.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::log {

namespace {

namespace fs = std::filesystem;

// The clients a signal handler can reach. A fixed table of atomics, because a handler may neither lock nor
// allocate; a client that finds no free slot still logs, it is only left out of exceptional flushes.
constexpr int clientSlots = 64;
std::atomic<FileClient*> liveClients[clientSlots];
// Handlers inside flushAllFromSignal(); a client waits for them to leave before it frees its buffer.
std::atomic<int> signalFlushes{0};

// write(2) until everything is out; async-signal-safe.
bool writeAll(int fd, char const* data, std::size_t size) noexcept
{
    while (size > 0) {
        ssize_t const n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t recordSize(char const* data, std::size_t size)
{
    void const* end = std::memchr(data, '\n', size);
    return end ? static_cast<std::size_t>(static_cast<char const*>(end) - data) + 1 : size;
}

std::string fileStamp(std::chrono::system_clock::time_point stamp)
{
    auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(stamp.time_since_epoch()).count();
    time_t const seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string errnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

} // namespace

class FileClient::Locked
{
public:
    explicit Locked(FileClient& client) : m_client(client) { m_client.lock(); }
    ~Locked() { m_client.unlock(); }
    Locked(Locked const&) = delete;
    Locked& operator=(Locked const&) = delete;

private:
    FileClient& m_client;
};

FileClient* FileClient::create(ClientOptions const& options, std::string* error)
{
    std::error_code ec;
    fs::create_directories(options.folder, ec);
    if (ec || !fs::is_directory(options.folder, ec)) {
        if (error)
            *error = "cannot create the log folder " + options.folder + (ec ? ": " + ec.message() : std::string());
        return nullptr;
    }

    // No other thread knows the client yet: the file work needs no lock.
    auto* client = new FileClient(options);
    bool const opened = client->openNextFile(error);
    if (opened)
        client->removeOldFiles();
    if (!opened) {
        delete client;
        return nullptr;
    }

    // The flusher takes no signals: a handler that interrupted it in the middle of a write could not tell
    // which bytes were out already.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        client->m_flusher = std::thread([client] { client->runFlusher(); });
    } catch (std::system_error const& e) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (error)
            *error = std::string("cannot start the log writer: ") + e.what();
        delete client;
        return nullptr;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    for (int i = 0; i < clientSlots; ++i) {
        FileClient* expected = nullptr;
        if (liveClients[i].compare_exchange_strong(expected, client)) {
            client->m_slot = i;
            break;
        }
    }
    return client;
}

FileClient::FileClient(ClientOptions const& options)
    : m_options(options), m_buffer(new char[bufferCapacity]), m_spare(new char[bufferCapacity])
{}

FileClient::~FileClient()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_flusher.joinable())
        m_flusher.join();

    // The flusher has ended: this thread is the file's only writer now.
    flushOnce();

    if (m_slot >= 0) {
        liveClients[m_slot].store(nullptr);
        while (signalFlushes.load() > 0)
            sched_yield();
    }
    int const fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void FileClient::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void FileClient::release()
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void FileClient::lock()
{
    m_mutex.lock();
    m_owner.store(currentThreadId(), std::memory_order_relaxed);
}

void FileClient::unlock()
{
    m_owner.store(0, std::memory_order_relaxed);
    m_mutex.unlock();
}

void FileClient::append(std::string_view records)
{
    if (records.empty())
        return;
    bool wake = false;
    bool urgent = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_owner.store(currentThreadId(), std::memory_order_relaxed);
        // Waiting releases the mutex, so the owner is cleared meanwhile: a signal handler on this thread must not
        // take the buffer for its own then.
        auto waitUntil = [this, &lock](auto const& ready) {
            while (!ready()) {
                m_owner.store(0, std::memory_order_relaxed);
                wakeFlusher(true);
                m_spaceFreed.wait(lock);
                m_owner.store(currentThreadId(), std::memory_order_relaxed);
            }
        };
        // What a signal handler wrote out already is space again. m_used first: a handler that reads between the
        // two stores then sees nothing pending.
        if (m_used.load(std::memory_order_relaxed) > 0 &&
            m_used.load(std::memory_order_relaxed) == m_written.load(std::memory_order_relaxed)) {
            m_used.store(0, std::memory_order_release);
            m_written.store(0, std::memory_order_release);
        }
        if (records.size() > bufferCapacity) {
            // Too big for the buffer: handed to the flusher whole, once what was buffered before it has been
            // taken, so that it lands behind that and ahead of what comes after it.
            waitUntil([this] { return m_used.load(std::memory_order_relaxed) == 0 && m_oversized.empty(); });
            m_oversized.assign(records.data(), records.size());
            wake = urgent = true;
        } else {
            waitUntil(
                [this, &records] { return records.size() <= bufferCapacity - m_used.load(std::memory_order_relaxed); });
            std::size_t const used = m_used.load(std::memory_order_relaxed);
            wake = used == m_written.load(std::memory_order_relaxed);
            std::memcpy(m_buffer.get() + used, records.data(), records.size());
            // Published only once the bytes are complete, so that a signal handler never writes half a record.
            m_used.store(used + records.size(), std::memory_order_release);
        }
        m_owner.store(0, std::memory_order_relaxed);
    }
    if (wake)
        wakeFlusher(urgent);
}

void FileClient::wakeFlusher(bool now)
{
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    m_pending = true;
    if (now)
        m_urgent = true;
    m_wake.notify_one();
}

void FileClient::runFlusher()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stopping; });
        if (m_stopping)
            return;
        // Whatever arrives during the delay goes out in the same write; a full buffer goes at once.
        m_wake.wait_for(lock, m_options.flushDelay, [this] { return m_stopping || m_urgent; });
        if (m_stopping)
            return;
        m_pending = false;
        m_urgent = false;
        lock.unlock();
        flushOnce();
        lock.lock();
    }
}

void FileClient::flushOnce()
{
    std::string oversized;
    std::size_t used = 0;
    std::size_t written = 0;
    {
        Locked guard(*this);
        used = m_used.load(std::memory_order_relaxed);
        // A signal handler may have written the start of the buffer already.
        written = m_written.load(std::memory_order_relaxed);
        oversized.swap(m_oversized);
        if (used > written || !oversized.empty()) {
            std::swap(m_buffer, m_spare);
            m_outBusy.store(true, std::memory_order_release);
        }
        m_used.store(0, std::memory_order_release);
        m_written.store(0, std::memory_order_release);
        m_spaceFreed.notify_all();
    }
    if (!m_outBusy.load(std::memory_order_relaxed))
        return;
    if (!oversized.empty())
        writeOut(oversized.data(), oversized.size());
    if (used > written)
        writeOut(m_spare.get() + written, used - written);
    m_outBusy.store(false, std::memory_order_release);
}

void FileClient::writeOut(char const* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
        done += writeRun(data + done, size - done);
}

std::size_t FileClient::writeRun(char const* data, std::size_t size)
{
    std::size_t const first = recordSize(data, size);
    std::uint64_t const fileSize = m_fileSize.load(std::memory_order_relaxed);
    bool canRoll = true;
    if (fileSize > 0 && fileSize + first > m_options.rollBytes) {
        canRoll = openNextFile(nullptr);
        if (canRoll)
            removeOldFiles();
    }
    // A record larger than the roll size gets a file of its own; when no new file can be opened, the
    // current one takes everything rather than losing it.
    std::size_t take = first;
    if (!canRoll) {
        take = size;
    } else {
        while (take < size) {
            std::size_t const next = recordSize(data + take, size - take);
            if (m_fileSize.load(std::memory_order_relaxed) + take + next > m_options.rollBytes)
                break;
            take += next;
        }
    }
    writeAll(m_fd.load(std::memory_order_relaxed), data, take);
    m_fileSize.fetch_add(take, std::memory_order_relaxed);
    return take;
}

bool FileClient::openNextFile(std::string* error)
{
    using namespace std::chrono;
    // Names must be unique and sort by age even when files roll within one millisecond, so a name never
    // repeats or goes back behind the previous one of this client, and a name taken by another process moves
    // on by a millisecond.
    auto stamp = time_point_cast<milliseconds>(system_clock::now());
    if (m_lastStamp != system_clock::time_point{} && stamp <= m_lastStamp)
        stamp = time_point_cast<milliseconds>(m_lastStamp) + milliseconds(1);
    for (int attempt = 0; attempt < 1000; ++attempt, stamp += milliseconds(1)) {
        std::string const path = m_options.folder + "/" + m_options.name + "_" + fileStamp(stamp) + ".log";
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            if (error)
                *error = "cannot create the log file " + path + ": " + errnoText(errno);
            return false;
        }
        m_lastStamp = stamp;
        int const previous = m_fd.exchange(fd);
        if (previous >= 0)
            ::close(previous);
        m_path = path;
        m_fileSize.store(0, std::memory_order_relaxed);
        return true;
    }
    if (error)
        *error = "cannot find a free log file name in " + m_options.folder;
    return false;
}

bool FileClient::isLogFileName(std::string_view name) const
{
    // <name>_yyyyMMdd-hhmmss-zzz.log
    static constexpr std::string_view shape = "00000000-000000-000.log";
    if (name.size() != m_options.name.size() + 1 + shape.size() ||
        name.compare(0, m_options.name.size(), m_options.name) || name[m_options.name.size()] != '_')
        return false;
    std::string_view const rest = name.substr(m_options.name.size() + 1);
    for (std::size_t i = 0; i < shape.size(); ++i) {
        bool const fits = shape[i] == '0' ? (rest[i] >= '0' && rest[i] <= '9') : rest[i] == shape[i];
        if (!fits)
            return false;
    }
    return true;
}

void FileClient::removeOldFiles()
{
    struct Entry
    {
        fs::file_time_type modified;
        std::string name;
        fs::path path;
    };
    std::vector<Entry> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(m_options.folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!isLogFileName(name))
            continue;
        std::error_code timeError;
        auto const modified = it->last_write_time(timeError);
        if (!timeError)
            files.push_back({modified, std::move(name), it->path()});
    }
    if (files.size() <= static_cast<std::size_t>(m_options.maxFiles))
        return;
    // Oldest first: by the last write, and where the clock's grain makes that a tie, by the time in the name.
    std::sort(files.begin(), files.end(), [](Entry const& a, Entry const& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
    });
    std::size_t excess = files.size() - static_cast<std::size_t>(m_options.maxFiles);
    for (Entry const& file : files) {
        if (excess == 0)
            break;
        if (file.path == fs::path(m_path))
            continue;
        fs::remove(file.path, ec);
        --excess;
    }
}

void FileClient::flushFromSignal() noexcept
{
    pid_t const self = ::gettid();
    bool const heldByThisThread = m_owner.load(std::memory_order_relaxed) == self;
    bool locked = false;
    if (!heldByThisThread) {
        // Another thread may be in the middle of an append: it is done within moments. If it is not, it is
        // stuck, and the buffer is left as it is rather than written half-changed.
        for (int i = 0; i < 200 && !(locked = m_mutex.try_lock()); ++i) {
            timespec pause{0, 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        if (!locked)
            return;
        m_owner.store(self, std::memory_order_relaxed);
    }
    // The flusher's round in progress goes first: its bytes are older than the buffer's. It needs no lock to
    // finish, and none starts while the lock is held. A disk stuck for longer leaves the buffer as it is.
    for (int i = 0; i < 200 && m_outBusy.load(std::memory_order_acquire); ++i) {
        timespec pause{0, 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    if (!m_outBusy.load(std::memory_order_acquire)) {
        int const fd = m_fd.load(std::memory_order_relaxed);
        // The oversized record waiting for the flusher is older than the buffer too. Only read with the lock
        // taken here: a thread frozen inside an append may be in the middle of placing it.
        if (locked && !m_oversized.empty() && writeAll(fd, m_oversized.data(), m_oversized.size())) {
            m_fileSize.fetch_add(m_oversized.size(), std::memory_order_relaxed);
            m_oversized.clear();
        }
        // Interrupted while this very thread holds the lock, the thread is frozen where it stands: the bytes
        // up to m_used are whole records either way.
        std::size_t const used = m_used.load(std::memory_order_acquire);
        std::size_t const written = m_written.load(std::memory_order_acquire);
        if (written < used && writeAll(fd, m_buffer.get() + written, used - written)) {
            m_written.store(used, std::memory_order_release);
            m_fileSize.fetch_add(used - written, std::memory_order_relaxed);
        }
    }
    if (locked) {
        m_owner.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

void FileClient::flushAllFromSignal() noexcept
{
    int const savedErrno = errno;
    signalFlushes.fetch_add(1);
    for (auto& slot : liveClients) {
        if (FileClient* client = slot.load())
            client->flushFromSignal();
    }
    signalFlushes.fetch_sub(1);
    errno = savedErrno;
}

} // namespace platform::log
