#pragma once

#include "platform/cmio/server.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// An extension side for the tests: a real server whose handler answers from a property table and records what
// the main program's side did, so that a test can wait for it.
namespace cmio_test {

namespace cmio = platform::cmio;

// A listening socket of the test's own where the extension's would be, for an extension answered by hand; -1
// when it cannot be had.
inline int listenWhereTheExtensionWould(std::string const& path)
{
    int const listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (listener < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

class RecordingHandler : public cmio::IServerHandler
{
public:
    struct Property
    {
        std::vector<std::uint8_t> value;
        bool settable = false;
    };

    // Guarded by mutex; tests change them before the peer acts, or under lock().
    std::string name = "Test Camera";
    std::string uniqueId = "4D1C2A33-0000-4000-8000-000000000001";
    std::map<std::string, Property> properties;
    bool refuseConnections = false;
    bool refuseSinkStart = false;
    // Completes each sample as it arrives instead of keeping it for the test.
    bool completeAtOnce = false;

    std::vector<std::string> events;
    // Every peer as the server described it, refused ones too.
    std::vector<cmio::Client> clients;
    // What the server said of its own failures.
    std::vector<std::string> troubles;
    std::vector<std::shared_ptr<cmio::SinkSample>> samples;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> writes;
    // Called (under the lock) for every sample, for checks that must see the pixels on arrival.
    std::function<void(cmio::SinkSample const&)> onSample;

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

    // Waits up to ten seconds for the condition, checked under the lock.
    bool waitFor(std::function<bool()> const& condition)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, std::chrono::seconds(10), condition);
    }

    std::size_t count(std::string const& event)
    {
        std::size_t n = 0;
        for (auto const& e : events)
            n += e == event;
        return n;
    }

    bool acceptClient(cmio::Client const& client) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        events.push_back(refuseConnections ? "refused" : "connect");
        clients.push_back(client);
        m_changed.notify_all();
        return !refuseConnections;
    }

    void clientGone(cmio::Client const&) override { record("disconnect"); }

    std::string deviceName() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return name;
    }

    std::string deviceUniqueId() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return uniqueId;
    }

    std::vector<std::string> availableProperties() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> names;
        for (auto const& [key, property] : properties)
            names.push_back(key);
        return names;
    }

    bool propertyData(std::string const& key, std::vector<std::uint8_t>& value) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = properties.find(key);
        if (it == properties.end())
            return false;
        value = it->second.value;
        return true;
    }

    bool isPropertySettable(std::string const& key) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = properties.find(key);
        return it != properties.end() && it->second.settable;
    }

    int setPropertyData(std::string const& key, std::vector<std::uint8_t> const& value) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        writes.emplace_back(key, value);
        m_changed.notify_all();
        return cmio::status::ok;
    }

    bool startSink(cmio::Client const&) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        events.push_back(refuseSinkStart ? "sink refused" : "start sink");
        m_changed.notify_all();
        return !refuseSinkStart;
    }

    void stopSink(cmio::Client const&) override { record("stop sink"); }

    void sinkSampleReceived(std::shared_ptr<cmio::SinkSample> const& sample) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (onSample)
            onSample(*sample);
        if (completeAtOnce)
            sample->complete();
        samples.push_back(sample);
        m_changed.notify_all();
    }

    void serverTrouble(std::string const& message) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        troubles.push_back(message);
        m_changed.notify_all();
    }

private:
    void record(std::string const& event)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        events.push_back(event);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A bundle identifier of this test process alone, so that parallel tests never share a socket.
inline std::string uniqueBundleId(char const* what)
{
    static int counter = 0;
    return std::string("com.vezmora.test.") + what + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

// A runtime folder of the test's own, so that nothing is left behind in the machine's.
inline void useTemporaryRuntimeFolder(std::string const& folder)
{
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace cmio_test
