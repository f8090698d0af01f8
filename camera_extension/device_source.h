#pragma once

#include "camera_extension/device_client_info.h"
#include "camera_extension/pixel_buffer.h"
#include "camera_extension/sample_buffer.h"
#include "camera_extension/settings.h"
#include "camera_extension/sink_stream.h"
#include "camera_extension/stream_format_factory.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace camera_extension {

class RepeatingTimer;
class StreamSource;
class WaitingFrameGenerator;

// The names of the device properties, as the link to the main program names them.
constexpr char kPropertyTransportType[] = "transportType";
constexpr char kPropertyModel[] = "model";
constexpr char kPropertyClients[] = "4cc_clie_glob_0000";
constexpr char kPropertyForceResolution[] = "4cc_fore_glob_0000";
// The main program's output frame rate: a little-endian uint32 of frames per second.
constexpr char kPropertyFrameRate[] = "4cc_rate_glob_0000";

// 'virt', as a little-endian uint32 on the link.
constexpr std::uint32_t kTransportTypeVirtual = 0x76697274;
constexpr char kDeviceModel[] = "Vezmora Camera Extension";

using DeviceProperties = std::map<std::string, std::vector<std::uint8_t>>;

// The virtual camera device: its properties, its client list, its output and forced resolutions, its two streams
// and the frame path from the sink (or the waiting picture) to the source stream.
class DeviceSource
{
public:
    struct Options
    {
        // The waiting picture; a path that does not load leaves black frames with the stripe.
        QString waitingFramePath;
        Options();
    };

    static std::unique_ptr<DeviceSource> deviceWithLocalizedName(std::string const& localizedName,
                                                                 Options const& options = Options());
    explicit DeviceSource(std::string localizedName, Options const& options = Options());
    // Stops the timer; the link and the node must be gone first.
    ~DeviceSource();
    DeviceSource(DeviceSource const&) = delete;
    DeviceSource& operator=(DeviceSource const&) = delete;

    std::string const& localizedName() const { return _localizedName; }
    // A fresh identifier every start.
    std::string const& deviceID() const { return _deviceID; }
    StreamSource& streamSource() const { return *_streamSource; }
    // Null when no stream format could be made.
    SinkStream* streamSink() const { return _streamSink.get(); }

    std::vector<std::string> availableProperties() const;
    // The values of the asked properties this device has.
    DeviceProperties devicePropertiesForProperties(std::vector<std::string> const& properties) const;
    // Applies a forced resolution of exactly 12 bytes and a frame rate of exactly 4. False when one was given but
    // not applied: of another length, or of a size forceResolution or a rate setFrameRate refuses. Properties of
    // other names are ignored.
    bool setDeviceProperties(DeviceProperties const& properties);

    // False when 32 clients are connected already.
    bool onClientConnected(std::int32_t pid);
    // Removes every entry of the pid.
    void onClientDisconnected(std::int32_t pid);
    std::vector<std::uint8_t> clientsInfo() const;
    ForceResolution forceResolutionInfo() const;

    // {0, 0} ends forcing. A size outside the range of the standard formats is refused (false).
    bool forceResolution(Resolution const& resolution);
    void setResolution(int width, int height);
    Resolution resolution() const;
    Resolution forcedResolution() const;

    // The rate every format is offered at and the waiting picture comes at: the main program's output rate as it
    // last told it (kept between starts), kDefaultFrameRate before it ever did. A rate outside kMinFrameRate to
    // kMaxFrameRate is refused (false); a new one is saved and retimes a running waiting picture.
    bool setFrameRate(int framesPerSecond);
    int frameRate() const { return _frameRate; }

    Resolution loadForcedResolutionWithDefault(Resolution const& defaultResolution) const;
    void saveForcedResolution(Resolution const& resolution) const;

    // The source stream started or stopped (counted: the waiting picture runs from the first start to the last
    // stop).
    void startStreaming();
    void stopStreaming();
    void startStreamingSinkForClient(SinkClient const& client);
    void stopStreamingSink();
    void consumeBuffer(SinkClient const& client);

    // Whether a forced size may be applied: within the smallest and largest width and height of the standard
    // formats.
    static bool isForcibleResolution(Resolution const& resolution);

private:
    void tick();
    void onSinkSample(SinkClient const& client, std::shared_ptr<SinkFrame> const& sample, std::uint64_t sequenceNumber);

    std::string const _localizedName;
    std::string const _deviceID;

    std::unique_ptr<SinkStream> _streamSink;
    std::unique_ptr<StreamSource> _streamSource;

    // Written under _lock (and _streamingMutex for the source counter, which also guards _timer and the writes of
    // the frame rate); the tick and the sink path read them without either.
    std::atomic<int> _frameRate{kDefaultFrameRate};
    std::atomic<std::uint32_t> _streamingCounter{0};
    std::atomic<std::uint32_t> _streamingSinkCounter{0};
    std::atomic<bool> _sinkStarted{false};
    std::mutex _streamingMutex;
    std::unique_ptr<RepeatingTimer> _timer;

    // _lock guards the resolution and what is made from it, the forced resolution and the client list.
    mutable std::recursive_mutex _lock;
    std::shared_ptr<VideoDescription const> _videoDescription;
    std::shared_ptr<PixelBufferPool> _bufferPool;
    std::size_t const _bufferAuxAttributes = 5; // the pool's allocation threshold
    std::vector<std::int32_t> _clientPids;
    std::unique_ptr<WaitingFrameGenerator> _waitingFrameGenerator;
    Resolution _resolution;
    Resolution _forcedResolution;
    StreamFormatPtr _videoStreamFormat;
};

} // namespace camera_extension
