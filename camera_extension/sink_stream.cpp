#include "camera_extension/sink_stream.h"

#include "camera_extension/device_source.h"
#include "camera_extension/log.h"

#include <algorithm>

namespace camera_extension {

SinkFrame::~SinkFrame()
{
    complete();
}

void SinkFrame::complete()
{
    if (std::function<void()> done = std::move(completion)) {
        completion = nullptr;
        done();
    }
}

SinkStream::SinkStream(std::string localizedName, std::string streamID, StreamFormatPtr streamFormat,
                       DeviceSource& device)
    : _localizedName(std::move(localizedName)), _streamID(std::move(streamID)), _streamFormat(std::move(streamFormat)),
      _device(device)
{}

SinkStream::~SinkStream() = default;

std::vector<StreamFormatPtr> SinkStream::formats() const
{
    return {_streamFormat};
}

void SinkStream::setActiveFormatIndex(std::uint64_t index)
{
    if (index != 0)
        logError("Invalid index");
}

std::vector<StreamProperty> SinkStream::availableProperties() const
{
    return {StreamProperty::ActiveFormatIndex,       StreamProperty::FrameDuration,
            StreamProperty::SinkBufferQueueSize,     StreamProperty::SinkBuffersRequiredForStartup,
            StreamProperty::SinkBufferUnderrunCount, StreamProperty::SinkEndOfData};
}

StreamProperties SinkStream::streamPropertiesForProperties(std::vector<StreamProperty> const& properties) const
{
    StreamProperties answer;
    for (StreamProperty property : properties) {
        switch (property) {
        case StreamProperty::ActiveFormatIndex:
            answer.activeFormatIndex = 0;
            break;
        case StreamProperty::FrameDuration:
            answer.frameDurationValue = 1;
            answer.frameDurationTimescale = 60;
            break;
        case StreamProperty::SinkBufferQueueSize:
            answer.sinkBufferQueueSize = 1;
            break;
        case StreamProperty::SinkBuffersRequiredForStartup:
            answer.sinkBuffersRequiredForStartup = 1;
            break;
        case StreamProperty::SinkBufferUnderrunCount:
        case StreamProperty::SinkEndOfData:
            break;
        }
    }
    return answer;
}

bool SinkStream::setStreamProperties(StreamProperties const& properties)
{
    if (properties.activeFormatIndex)
        setActiveFormatIndex(*properties.activeFormatIndex);
    return true;
}

bool SinkStream::authorizedToStartStreamForClient(SinkClient const& client, SinkClient* displaced)
{
    SinkClient holder;
    {
        std::lock_guard<std::mutex> lock(_lock);
        if (!_started || _client.id == 0 || _client.id == client.id) {
            _client = client;
            return true;
        }
        // The connection of the main program that runs the sink keeps it until it stops it or goes: another
        // connection starting it would cut the owner's frames off. Another program never takes it.
        if (!client.mainProgram || _client.mainProgram) {
            logError("Sink::start refused for %d: the sink runs for %d", int(client.pid), int(_client.pid));
            return false;
        }
        holder = _client;
    }
    // Another program runs it, and the main program asks for it: the main program always gets the camera.
    stopStream();
    {
        std::lock_guard<std::mutex> lock(_lock);
        _client = client;
    }
    logInfo("Sink::start for %d: the sink no longer runs for %d", int(client.pid), int(holder.pid));
    if (displaced)
        *displaced = holder;
    return true;
}

SinkClient SinkStream::authorizedClient() const
{
    std::lock_guard<std::mutex> lock(_lock);
    return _client;
}

SinkClient SinkStream::runningClient() const
{
    std::lock_guard<std::mutex> lock(_lock);
    return _started ? _client : SinkClient();
}

bool SinkStream::startStream()
{
    SinkClient client;
    {
        std::lock_guard<std::mutex> lock(_lock);
        client = _client;
        if (client.id != 0)
            _started = true;
    }
    if (client.id != 0)
        _device.startStreamingSinkForClient(client);
    return true;
}

bool SinkStream::stopStream()
{
    std::shared_ptr<SinkFrame> pending;
    ConsumeHandler waiting;
    {
        std::lock_guard<std::mutex> lock(_lock);
        _started = false;
        pending = std::move(_pending);
        waiting = std::move(_waitingHandler);
        _waitingHandler = nullptr;
    }
    _device.stopStreamingSink();
    // The frame nobody will read goes back to the main program with `pending`.
    return true;
}

void SinkStream::consumeSampleBufferFromClient(SinkClient const& client, ConsumeHandler handler)
{
    std::shared_ptr<SinkFrame> sample;
    {
        std::lock_guard<std::mutex> lock(_lock);
        if (client.id != _client.id)
            return;
        if (_pending && _pending->client.id == client.id) {
            sample = std::move(_pending);
            _inFlight.push_back(sample);
        } else {
            _waitingClient = client;
            _waitingHandler = std::move(handler);
            return;
        }
    }
    handler(sample, sample->sequenceNumber, false, false, 0);
}

void SinkStream::notifyScheduledOutputChanged(ScheduledOutput const& output)
{
    std::shared_ptr<SinkFrame> done;
    {
        std::lock_guard<std::mutex> lock(_lock);
        auto const found = std::find_if(_inFlight.begin(), _inFlight.end(), [&](auto const& sample) {
            return sample->sequenceNumber == output.sequenceNumber;
        });
        if (found == _inFlight.end())
            return;
        done = std::move(*found);
        _inFlight.erase(found);
    }
    done->complete();
}

void SinkStream::sampleReceived(std::shared_ptr<SinkFrame> sample)
{
    if (!sample)
        return;
    ConsumeHandler handler;
    std::shared_ptr<SinkFrame> replaced;
    {
        std::lock_guard<std::mutex> lock(_lock);
        if (!_started || sample->client.id != _client.id) {
            logError("Sink::sample refused from %d", int(sample->client.pid));
            return;
        }
        if (!_waitingHandler || _waitingClient.id != sample->client.id) {
            replaced = std::move(_pending);
            _pending = std::move(sample);
            return;
        }
        handler = std::move(_waitingHandler);
        _waitingHandler = nullptr;
        _inFlight.push_back(sample);
    }
    handler(sample, sample->sequenceNumber, false, false, 0);
}

} // namespace camera_extension
