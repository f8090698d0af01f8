#pragma once

#include "platform/cmio/server.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

// A small camera extension for the connection's tests: the real server half with a handler that keeps the
// extension's client table ('clie') and forced size ('fore') and holds the frames it receives for the test.
namespace extension_test {

namespace cmio = platform::cmio;

constexpr char kClientsProperty[] = "4cc_clie_glob_0000";
constexpr char kForceProperty[] = "4cc_fore_glob_0000";
constexpr char kCameraNameProperty[] = "4cc_name_glob_0000";

struct ClientRecord
{
    std::uint32_t pid = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double fps = 0;
    std::uint32_t reserved = 0;
};

class FakeCameraExtension : public cmio::IServerHandler
{
public:
    // Set before the connection acts, or under lock().
    std::string name = "Vezmora Virtual Webcam Extension";
    std::string uniqueId = "6A0F1E52-7B7C-4C43-9D2E-112233445566";
    // Another identifier answered once discovery has asked (the next answer on): discovery then sees one device
    // and the object list another.
    void changeIdentifierAfterDiscovery(std::string const& later)
    {
        m_laterUniqueId = later;
        m_answersBeforeChange = 1;
    }
    std::vector<ClientRecord> clients;
    // The size 'clie' answers with; 768 unless a test shortens it.
    std::size_t clientsSize = 768;
    bool forceSettable = true;
    // Complete every frame as it arrives (it is still recorded), so that the sink takes the next one at once.
    bool completeAtOnce = false;
    // Writes of 'fore' wait (the extension stops answering) until releaseForceWrites().
    bool holdForceWrites = false;
    bool refuseSinkStart = false;
    std::size_t maxConnections = 32;

    // Recorded.
    std::vector<std::vector<std::uint8_t>> forceWrites;
    std::vector<std::vector<std::uint8_t>> clientsWrites;
    std::vector<std::string> nameWrites;
    std::vector<std::shared_ptr<cmio::SinkSample>> samples;
    int sinkStarts = 0;
    int sinkStops = 0;
    int connected = 0;
    int refused = 0;

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

    bool waitFor(std::function<bool()> const& condition,
                 std::chrono::milliseconds timeOut = std::chrono::milliseconds(10000))
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_changed.wait_for(guard, timeOut, condition);
    }

    bool connectClient(std::int32_t) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        bool const accepted = std::size_t(connected) < maxConnections;
        accepted ? ++connected : ++refused;
        m_changed.notify_all();
        return accepted;
    }

    void disconnectClient(std::int32_t) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        --connected;
        m_changed.notify_all();
    }

    std::string deviceName() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return name;
    }

    std::string deviceUniqueId() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_laterUniqueId.empty())
            return uniqueId;
        if (m_answersBeforeChange > 0) {
            --m_answersBeforeChange;
            return uniqueId;
        }
        return m_laterUniqueId;
    }

    std::vector<std::string> availableProperties() override
    {
        return {kClientsProperty, kForceProperty, kCameraNameProperty};
    }

    bool propertyData(std::string const& key, std::vector<std::uint8_t>& value) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (key == kForceProperty) {
            value.assign(12, 0);
            return true;
        }
        value.assign(768, 0);
        for (std::size_t i = 0; i < clients.size() && i < 32; ++i) {
            std::uint8_t* record = value.data() + i * 24;
            std::memcpy(record, &clients[i].pid, 4);
            std::memcpy(record + 4, &clients[i].width, 4);
            std::memcpy(record + 8, &clients[i].height, 4);
            std::memcpy(record + 12, &clients[i].fps, 8);
            std::memcpy(record + 20, &clients[i].reserved, 4);
        }
        value.resize(clientsSize);
        return true;
    }

    bool isPropertySettable(std::string const& key) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return key == kClientsProperty || forceSettable;
    }

    int setPropertyData(std::string const& key, std::vector<std::uint8_t> const& value) override
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        if (key == kForceProperty && holdForceWrites)
            m_changed.wait_for(guard, std::chrono::seconds(10), [this] { return !holdForceWrites; });
        if (key == kCameraNameProperty)
            nameWrites.emplace_back(value.begin(), value.end());
        else
            (key == kForceProperty ? forceWrites : clientsWrites).push_back(value);
        m_changed.notify_all();
        return cmio::status::ok;
    }

    bool startSink(cmio::Client const&) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (refuseSinkStart)
            return false;
        ++sinkStarts;
        m_changed.notify_all();
        return true;
    }

    void stopSink(cmio::Client const&) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++sinkStops;
        m_changed.notify_all();
    }

    void sinkSampleReceived(std::shared_ptr<cmio::SinkSample> const& sample) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        samples.push_back(sample);
        if (completeAtOnce)
            sample->complete();
        m_changed.notify_all();
    }

    void releaseForceWrites()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        holdForceWrites = false;
        m_changed.notify_all();
    }

    std::size_t sampleCount()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return samples.size();
    }

    std::vector<std::string> nameWritesSoFar()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return nameWrites;
    }

    std::vector<std::vector<std::uint8_t>> forceWritesSoFar()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return forceWrites;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_laterUniqueId;
    int m_answersBeforeChange = 0;
};

} // namespace extension_test
