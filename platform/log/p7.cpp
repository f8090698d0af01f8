/*
 * Implements traces and the P7_ entry points. A trace builds each record as one string on the
 * calling thread and hands it to FileClient::append, which owns all buffering and file work. The
 * registry's mutex guards the shared names and each trace's own mutex guards its thread and module
 * tables; the two are never held together here. Each trace keeps a reference to its client, so the
 * client outlives the traces made on it, whatever order the caller releases them in.
 */
#include "platform/log/p7.h"

#include "platform/log/log_client.h"
#include "platform/log/log_options.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// An atomic that is not lock-free may hide a lock; a handler that interrupted its holder would
// wait for it forever.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "signal handlers read these atomics");

namespace platform::log {

namespace {

class SharedTrace;

// Traces by the name they are shared under. Never destroyed: threads may still log while the process exits.
struct Registry
{
    std::mutex mutex;
    // The pointers hold no reference: SharedTrace::release takes the entry out before the trace is
    // deleted. The transparent std::less<> lets a lookup use a string_view without building a
    // string.
    std::map<std::string, SharedTrace*, std::less<>> traces;
};

Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

void appendEscaped(std::string& out, std::string_view text, bool escapeTabs)
{
    for (char const c : text) {
        // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 text, are copied unchanged; as
        // a signed char they would be negative and count as control characters.
        auto const byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += escapeTabs ? "\\t" : "\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
}

void appendTime(std::string& out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[80];
    // tm counts years from 1900 and months from 0. The division truncates, so 999999999 ns gives
    // 999 and the milliseconds never need a fourth digit.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    out += text;
}

void appendLevel(std::string& out, Level level)
{
    // Indexed by the value of Level, so the order must follow that enum. A value outside it is
    // written as its number, 7 as "7".
    static constexpr char const* names[] = {"TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"};
    int const value = static_cast<int>(level);
    if (value >= 0 && value < static_cast<int>(std::size(names)))
        out += names[value];
    else
        out += std::to_string(value);
}

// Deleted by its own release() when the count reaches zero; the private destructor keeps others
// from deleting it directly.
class SharedTrace final : public ITrace
{
public:
    SharedTrace(FileClient* client, std::string name) : m_client(client), m_name(std::move(name))
    {
        m_client->addRef();
    }

    bool registerThread(char const* name) override
    {
        if (!name)
            return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        // Registering again replaces the name. The entry is keyed by the kernel's thread id and
        // stays until that thread calls unregisterThread.
        m_threads[currentThreadId()] = name;
        return true;
    }

    bool unregisterThread() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_threads.erase(currentThreadId()) > 0;
    }

    bool registerModule(char const* name, ModuleId* module) override
    {
        if (!name || !*name || !module)
            return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        auto const found = m_moduleIds.find(std::string_view(name));
        if (found != m_moduleIds.end()) {
            *module = found->second;
            return true;
        }
        m_modules.emplace_back(name);
        // Taken after the append, so the first module gets 1 and the second 2, leaving 0 for
        // NoModule. Modules are never removed, so a handle stays valid as long as the trace.
        ModuleId const id = static_cast<ModuleId>(m_modules.size());
        m_moduleIds.emplace(m_modules.back(), id);
        *module = id;
        return true;
    }

    bool traceV(std::uint16_t, Level level, ModuleId module, std::uint16_t line, char const* file, char const* function,
                char const* format, va_list args) override
    {
        if (!format)
            return false;
        char small[1024];
        // vsnprintf uses up the list it is given. The first try works on a copy so that args is
        // still fresh if the text has to be formatted again.
        va_list copy;
        va_copy(copy, args);
        int const length = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
        if (length < 0)
            return false;
        std::string large;
        // For a text that did not fit, this view reaches past the end of small; it must not be
        // read before large replaces it below.
        std::string_view text(small, static_cast<std::size_t>(length));
        // length leaves out the terminating zero: 1023 characters fit in small, 1024 do not. Then
        // large is made 1025 long for the zero and cut back to 1024.
        if (static_cast<std::size_t>(length) >= sizeof small) {
            large.resize(static_cast<std::size_t>(length) + 1);
            std::vsnprintf(large.data(), large.size(), format, args);
            large.resize(static_cast<std::size_t>(length));
            text = large;
        }

        std::string record;
        record.reserve(text.size() + 160);
        appendTime(record);
        record += '\t';
        appendLevel(record, level);
        record += '\t';
        {
            // Held for the table lookups only. append may wait for the flusher, and holding the
            // mutex that long would stop the other threads of this trace.
            std::lock_guard<std::mutex> guard(m_mutex);
            auto const thread = m_threads.find(currentThreadId());
            if (thread != m_threads.end())
                appendEscaped(record, thread->second, true);
            else
                record += std::to_string(currentThreadId());
            record += '\t';
            // A handle beyond the table leaves the field empty instead of reading past the vector.
            if (module != NoModule && module <= m_modules.size())
                appendEscaped(record, m_modules[module - 1], true);
        }
        record += '\t';
        // A line without a file gives ":12"; with neither, the field stays empty, but its tab is
        // still written so the columns keep their places.
        if (file || line) {
            if (file)
                appendEscaped(record, file, true);
            record += ':';
            record += std::to_string(line);
        }
        record += '\t';
        if (function)
            appendEscaped(record, function, true);
        record += '\t';
        // The text is the last field, so its tabs can stay without shifting another one.
        appendEscaped(record, text, false);
        record += '\n';
        m_client->append(record);
        return true;
    }

    bool share(char const* name) override
    {
        if (!name || !*name)
            return false;
        Registry& shared = registry();
        std::lock_guard<std::mutex> guard(shared.mutex);
        // m_sharedAs is set once and never changed: sharing again under the same name succeeds,
        // under another it fails.
        if (!m_sharedAs.empty())
            return m_sharedAs == name;
        if (!shared.traces.emplace(name, this).second)
            return false;
        m_sharedAs = name;
        return true;
    }

    // Relaxed is enough, as the caller already holds a reference and nothing is published by the
    // count.
    void addRef() override { m_refs.fetch_add(1, std::memory_order_relaxed); }

    void release() override
    {
        // The release half publishes this thread's writes, and the acquire half lets the last
        // releaser see those of the others before it deletes.
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        {
            // The entry goes before the object does. A lookup that gets the mutex first finds a
            // count of 0 and is refused; one that comes later finds no entry.
            Registry& shared = registry();
            std::lock_guard<std::mutex> guard(shared.mutex);
            if (!m_sharedAs.empty()) {
                auto const found = shared.traces.find(m_sharedAs);
                if (found != shared.traces.end() && found->second == this)
                    shared.traces.erase(found);
            }
        }
        delete this;
    }

    // Under the registry's mutex: a trace whose last reference is going (count 0) is not handed out again.
    bool addRefIfAlive()
    {
        int count = m_refs.load();
        while (count > 0) {
            // A failed exchange reloads count, so the loop tests the new value. A plain increment
            // could raise 0 to 1 and hand out a trace that is about to be deleted.
            if (m_refs.compare_exchange_weak(count, count + 1))
                return true;
        }
        return false;
    }

private:
    ~SharedTrace() override { m_client->release(); }

    FileClient* const m_client;
    std::string const m_name;
    std::atomic<int> m_refs{1};
    std::string m_sharedAs; // guarded by the registry's mutex

    std::mutex m_mutex;
    std::unordered_map<pid_t, std::string> m_threads;
    std::vector<std::string> m_modules; // ModuleId n is m_modules[n - 1]
    std::map<std::string, ModuleId, std::less<>> m_moduleIds;
};

} // namespace

} // namespace platform::log

using platform::log::FileClient;
using platform::log::SharedTrace;

platform::log::IClient* P7_Create_Client(char const* arguments, std::string* error)
{
    // Exceptions stop here and become null plus the reason in error. Null arguments mean all
    // defaults.
    try {
        auto const options = platform::log::parseClientArguments(arguments ? arguments : "");
        return FileClient::create(options, error);
    } catch (std::exception const& e) {
        if (error)
            *error = e.what();
    }
    return nullptr;
}

platform::log::ITrace* P7_Create_Trace(platform::log::IClient* client, char const* name, char const*)
{
    // The cast also gives null for a null client and for an IClient of another class.
    auto* const fileClient = dynamic_cast<FileClient*>(client);
    if (!fileClient || !name)
        return nullptr;
    try {
        return new SharedTrace(fileClient, name);
    } catch (std::exception const&) {
        return nullptr;
    }
}

platform::log::ITrace* P7_Get_Shared_Trace(char const* name)
{
    if (!name)
        return nullptr;
    auto& shared = platform::log::registry();
    // Held over both the lookup and the new reference, so the trace cannot be deleted between
    // them.
    std::lock_guard<std::mutex> guard(shared.mutex);
    auto const found = shared.traces.find(std::string_view(name));
    if (found == shared.traces.end() || !found->second->addRefIfAlive())
        return nullptr;
    return found->second;
}

void P7_Exceptional_Flush()
{
    FileClient::flushAllFromSignal();
}
