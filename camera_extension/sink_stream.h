#pragma once

#include "camera_extension/stream_format_factory.h"
#include "camera_extension/stream_properties.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace camera_extension {

class DeviceSource;

// A peer that writes into the sink: one connection, of the main program or of another program of the user.
struct SinkClient
{
    SinkClient() = default;
    SinkClient(std::uint64_t id, std::int32_t pid, bool mainProgram = false, std::string executable = {})
        : id(id), pid(pid), mainProgram(mainProgram), executable(std::move(executable))
    {}

    // Unique per connection, never 0.
    std::uint64_t id = 0;
    std::int32_t pid = 0;
    // Whether the kernel's word on the peer (its executable) names the main program the extension serves.
    bool mainProgram = false;
    // The peer's executable as the kernel named it; for the logs.
    std::string executable;
};

// A frame the main program wrote into the sink, 'BGRA' in memory it lends: it stays readable while the frame
// lives, and the main program gets its buffer back (and may send the next frame) once the frame is completed or
// gone.
struct SinkFrame
{
    SinkClient client;
    std::uint64_t sequenceNumber = 0;
    std::uint32_t pixelFormat = 0;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::uint8_t const* data = nullptr;
    std::int64_t presentationTimeNanoseconds = 0;
    // Gives the buffer back; run at most once, by complete() or the destructor.
    std::function<void()> completion;

    ~SinkFrame();
    void complete();
};

// The consumed frame: which one, and when.
struct ScheduledOutput
{
    std::uint64_t sequenceNumber = 0;
    std::int64_t hostTimeInNanoseconds = 0;
};

// The stream the main program writes into: one format, one frame at a time, frames only from the peer it last
// authorised. The main program always gets it: another peer that runs it gives way when the main program starts
// it, while one connection of the main program that runs it keeps it against another.
class SinkStream
{
public:
    // Receives the next frame of the client asked for (never null), its sequence number, a discontinuity flag,
    // whether more frames wait, and an error code (0).
    using ConsumeHandler = std::function<void(std::shared_ptr<SinkFrame> const& sample, std::uint64_t sequenceNumber,
                                              bool discontinuity, bool hasMoreSampleBuffers, int error)>;

    SinkStream(std::string localizedName, std::string streamID, StreamFormatPtr streamFormat, DeviceSource& device);
    ~SinkStream();

    std::string const& localizedName() const { return _localizedName; }
    std::string const& streamID() const { return _streamID; }

    std::vector<StreamFormatPtr> formats() const;
    std::uint64_t activeFormatIndex() const { return 0; }
    void setActiveFormatIndex(std::uint64_t index);

    std::vector<StreamProperty> availableProperties() const;
    StreamProperties streamPropertiesForProperties(std::vector<StreamProperty> const& properties) const;
    bool setStreamProperties(StreamProperties const& properties);

    // False while the sink runs for another client, unless the client is the main program and the other is not:
    // then the other's sink is stopped (its frames are refused from now on) and written to displaced, for the
    // caller to tell it. Otherwise the client becomes the authorised one.
    bool authorizedToStartStreamForClient(SinkClient const& client, SinkClient* displaced = nullptr);
    // The last peer authorised to start the sink; id 0 when none was.
    SinkClient authorizedClient() const;
    // The peer the sink runs for now; id 0 while it is stopped.
    SinkClient runningClient() const;
    bool startStream();
    bool stopStream();

    // Asks for the client's next frame: the handler runs once, with the frame waiting now or with the next one
    // that arrives (on the thread that delivers it). A newer request replaces one still waiting. A request for a
    // client that is not the authorised one (one that gave way, whose last frame was still on its way) is dropped,
    // so that it cannot take the place of the authorised client's request.
    void consumeSampleBufferFromClient(SinkClient const& client, ConsumeHandler handler);
    // The frame of that sequence number has been consumed: its buffer goes back to the main program.
    void notifyScheduledOutputChanged(ScheduledOutput const& output);

    // A frame arrived from a peer. A frame of a peer that is not the authorised, started one is given back at once
    // and dropped: only the main program that started the sink feeds the camera.
    void sampleReceived(std::shared_ptr<SinkFrame> sample);

private:
    std::string const _localizedName;
    std::string const _streamID;
    StreamFormatPtr const _streamFormat;
    DeviceSource& _device;
    mutable std::mutex _lock;
    SinkClient _client;
    bool _started = false;
    std::shared_ptr<SinkFrame> _pending;
    SinkClient _waitingClient;
    ConsumeHandler _waitingHandler;
    std::vector<std::shared_ptr<SinkFrame>> _inFlight;
};

} // namespace camera_extension
