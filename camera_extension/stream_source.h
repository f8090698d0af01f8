#pragma once

#include "camera_extension/sample_buffer.h"
#include "camera_extension/stream_format_factory.h"
#include "camera_extension/stream_properties.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace camera_extension {

class DeviceSource;

// Where the source stream's frames and format list go: the PipeWire node in the program.
class ISourceStreamOutput
{
public:
    virtual ~ISourceStreamOutput() = default;
    // The list of formats offered changed (a forced resolution began or ended).
    virtual void formatsChanged(std::vector<StreamFormatPtr> const& formats) = 0;
    // True when the frame reached the readers; false when it was dropped (no reader, or the readers still hold
    // every buffer).
    virtual bool sendSampleBuffer(SampleBuffer const& sample, bool discontinuity,
                                  std::int64_t hostTimeInNanoseconds) = 0;
};

// The stream the client applications read: the 23 standard formats, or the one forced format.
class StreamSource
{
public:
    StreamSource(std::string localizedName, std::string streamID, DeviceSource& device);

    std::string const& localizedName() const { return _localizedName; }
    std::string const& streamID() const { return _streamID; }

    // May be set once, before frames flow; null sends nothing.
    void setOutput(ISourceStreamOutput* output);

    std::vector<StreamFormatPtr> formats() const;
    std::uint64_t activeFormatIndex() const;
    void setActiveFormatIndex(std::uint64_t index);
    // Selects the first format of exactly that size; false when there is none.
    bool setActiveFormatWithWidth(int width, int height);

    std::vector<StreamProperty> availableProperties() const;
    StreamProperties streamPropertiesForProperties(std::vector<StreamProperty> const& properties) const;
    bool setStreamProperties(StreamProperties const& properties);

    bool authorizedToStartStreamForClient(std::int32_t clientPid) const;
    bool startStream();
    bool stopStream();

    // Offers only the given size (force) or the standard formats again (no force), and selects the given size.
    bool forceAvailableFormats(int width, int height, bool force);

    void sendSampleBuffer(SampleBuffer const& sample, bool discontinuity, std::int64_t hostTimeInNanoseconds);
    // The frames per second that reached the readers over the last two seconds, as they arrived: what the readers
    // get, whatever rate is offered. 0 before two frames came, and once none came for a second.
    double deliveredFrameRate() const;

private:
    void selectFormat(std::uint64_t index, bool evenIfSelected);

    std::string const _localizedName;
    std::string const _streamID;
    DeviceSource& _device;
    StreamFormatFactory _factory;
    // Guards the list, the index and the output; the device is called with it held (never the other way).
    mutable std::recursive_mutex _lock;
    std::uint64_t _activeFormatIndex = 0;
    std::vector<StreamFormatPtr> _formats;
    ISourceStreamOutput* _output = nullptr;
    // When the frames of the last two seconds reached the readers; a lock of its own, taken alone, so that the
    // device may ask while it holds its own lock.
    mutable std::mutex _deliveriesMutex;
    std::deque<std::chrono::steady_clock::time_point> _deliveries;
};

} // namespace camera_extension
