#include "camera_extension/stream_source.h"

#include "camera_extension/device_source.h"
#include "camera_extension/log.h"

#include <iterator>

namespace camera_extension {

namespace {

constexpr std::chrono::seconds kDeliveryWindow{2};
// A reader that got nothing for this long gets no rate: the last frames' pace is no longer what it sees.
constexpr std::chrono::seconds kDeliveryStall{1};

} // namespace

StreamSource::StreamSource(std::string localizedName, std::string streamID, DeviceSource& device)
    : _localizedName(std::move(localizedName)), _streamID(std::move(streamID)), _device(device),
      _formats(_factory.createFormats())
{}

void StreamSource::setOutput(ISourceStreamOutput* output)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    _output = output;
}

std::vector<StreamFormatPtr> StreamSource::formats() const
{
    logDebug("Source::formats");
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return _formats;
}

std::uint64_t StreamSource::activeFormatIndex() const
{
    logDebug("Source::activeFormatIndex");
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return _activeFormatIndex;
}

void StreamSource::setActiveFormatIndex(std::uint64_t index)
{
    logDebug("Source::setActiveFormatIndex %lu", static_cast<unsigned long>(index));
    selectFormat(index, false);
}

void StreamSource::selectFormat(std::uint64_t index, bool evenIfSelected)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (index >= _formats.size()) {
        logError("Invalid index");
        return;
    }
    if (index == _activeFormatIndex && !evenIfSelected)
        return;
    _activeFormatIndex = index;
    StreamFormatPtr const& format = _formats[index];
    if (!format || format->width() == 0 || format->height() == 0) {
        logError("Invalid resolution");
        return;
    }
    _device.setResolution(format->width(), format->height());
}

bool StreamSource::setActiveFormatWithWidth(int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    for (std::uint64_t index = 0; index < _formats.size(); ++index) {
        if (_formats[index] && _formats[index]->width() == width && _formats[index]->height() == height) {
            setActiveFormatIndex(index);
            return true;
        }
    }
    return false;
}

std::vector<StreamProperty> StreamSource::availableProperties() const
{
    return {StreamProperty::ActiveFormatIndex, StreamProperty::FrameDuration};
}

StreamProperties StreamSource::streamPropertiesForProperties(std::vector<StreamProperty> const& properties) const
{
    StreamProperties answer;
    for (StreamProperty property : properties) {
        if (property == StreamProperty::ActiveFormatIndex) {
            answer.activeFormatIndex = activeFormatIndex();
        } else if (property == StreamProperty::FrameDuration) {
            answer.frameDurationValue = 1;
            answer.frameDurationTimescale = _device.frameRate();
        }
    }
    return answer;
}

bool StreamSource::setStreamProperties(StreamProperties const& properties)
{
    if (properties.activeFormatIndex)
        setActiveFormatIndex(*properties.activeFormatIndex);
    return true;
}

bool StreamSource::authorizedToStartStreamForClient(std::int32_t) const
{
    return true;
}

bool StreamSource::startStream()
{
    logDebug("Source::startStreamAndReturnError");
    _device.startStreaming();
    return true;
}

bool StreamSource::stopStream()
{
    logDebug("Source::stopStreamAndReturnError");
    _device.stopStreaming();
    return true;
}

bool StreamSource::forceAvailableFormats(int width, int height, bool force)
{
    logDebug("Source::forceAvailableFormats %dx%d => %d", width, height, int(force));
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (force) {
        StreamFormatPtr format = _factory.createFormatWithWidth(width, height);
        if (!format)
            return false;
        _formats = {std::move(format)};
    } else {
        if (_formats.size() > 1)
            return true;
        _formats = _factory.createFormats();
    }
    if (_output)
        _output->formatsChanged(_formats);

    // The index was not remapped when the list was replaced, so the index found (or the old one, when the size
    // is not listed) may equal the current one while naming another size: apply it even then, or the device
    // would keep producing the old size while offering the new one.
    for (std::uint64_t index = 0; index < _formats.size(); ++index) {
        if (_formats[index]->width() == width && _formats[index]->height() == height) {
            logDebug("Source::setActiveFormatIndex %lu", static_cast<unsigned long>(index));
            selectFormat(index, true);
            return true;
        }
    }
    selectFormat(_activeFormatIndex, true);
    return false;
}

void StreamSource::sendSampleBuffer(SampleBuffer const& sample, bool discontinuity, std::int64_t hostTimeInNanoseconds)
{
    ISourceStreamOutput* output = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        output = _output;
    }
    if (!output || !output->sendSampleBuffer(sample, discontinuity, hostTimeInNanoseconds))
        return;
    auto const now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(_deliveriesMutex);
    _deliveries.push_back(now);
    while (!_deliveries.empty() && now - _deliveries.front() > kDeliveryWindow)
        _deliveries.pop_front();
}

double StreamSource::deliveredFrameRate() const
{
    auto const now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(_deliveriesMutex);
    auto first = _deliveries.begin();
    while (first != _deliveries.end() && now - *first > kDeliveryWindow)
        ++first;
    auto const count = std::distance(first, _deliveries.end());
    if (count < 2 || now - _deliveries.back() > kDeliveryStall)
        return 0;
    std::chrono::duration<double> const span = _deliveries.back() - *first;
    return span.count() > 0 ? double(count - 1) / span.count() : 0;
}

} // namespace camera_extension
