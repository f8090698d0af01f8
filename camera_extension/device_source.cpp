/*
 * Supplies the camera's source stream with pictures from one of two places: a waiting picture
 * drawn on a timer, or the frames that arrive through the sink stream while the sink is started.
 * It also answers the device's properties and keeps the frame rate and the forced resolution in
 * the settings. _streamingMutex guards the timer and the rate, _lock guards the resolution, the
 * buffer pool and the clients; where both are needed, _streamingMutex is taken first. The timer's
 * tick takes _lock, so a timer must never be joined while _lock is held.
 */
#include "camera_extension/device_source.h"

#include "camera_extension/log.h"
#include "camera_extension/pixel_buffer.h"
#include "camera_extension/repeating_timer.h"
#include "camera_extension/sample_buffer.h"
#include "camera_extension/stream_source.h"
#include "camera_extension/waiting_frame_generator.h"
#include "platform/capture/frame_converter.h"

#include <QUuid>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace camera_extension {

namespace {

// Only borrows the pixels: the buffer has to stay alive, and locked by the caller, for as long as
// the picture is used.
platform::capture::FrameConverter::Picture pictureOf(media::PixelBuffer const& buffer)
{
    platform::capture::FrameConverter::Picture picture;
    picture.data = buffer.baseAddress();
    picture.width = buffer.width();
    picture.height = buffer.height();
    picture.bytesPerRow = buffer.bytesPerRow();
    picture.format = buffer.pixelFormat();
    return picture;
}

} // namespace

namespace {

constexpr Resolution kDefaultResolution{1280, 720};
constexpr std::size_t kFrameRateSize = 4;

// Whole nanoseconds, rounded down: 30 frames a second give 33,333,333 ns. The rate must not be
// zero.
std::chrono::nanoseconds frameInterval(int framesPerSecond)
{
    return std::chrono::nanoseconds(std::chrono::seconds(1)) / framesPerSecond;
}

std::string newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// Both ends of each range are included.
struct Range
{
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
};

// The smallest box around the sizes of all standard formats, computed on first use and then kept.
// Width and height are bounded separately, so a size inside the box need not be one of the
// formats: with 640x480 and 1920x1080 alone, 1000x1000 would fit too.
Range const& standardRange()
{
    static Range const range = [] {
        Range r;
        bool first = true;
        for (StreamFormatPtr const& format : StreamFormatFactory().createFormats()) {
            // The first format sets all four bounds; starting from the zeros would leave both
            // minimums at 0.
            if (first) {
                r = {format->width(), format->width(), format->height(), format->height()};
                first = false;
            }
            r.minWidth = std::min(r.minWidth, format->width());
            r.maxWidth = std::max(r.maxWidth, format->width());
            r.minHeight = std::min(r.minHeight, format->height());
            r.maxHeight = std::max(r.maxHeight, format->height());
        }
        return r;
    }();
    return range;
}

} // namespace

DeviceSource::Options::Options() : waitingFramePath(WaitingFrameGenerator::kDefaultPicturePath) {}

std::unique_ptr<DeviceSource> DeviceSource::deviceWithLocalizedName(std::string const& localizedName,
                                                                    Options const& options)
{
    return std::make_unique<DeviceSource>(localizedName, options);
}

// The order matters: the resolution is set first, because the source stream's active format and
// the sink's format are taken from it, and the forced size is applied only once there is a source
// stream to tell. No timer runs until startStreaming.
DeviceSource::DeviceSource(std::string localizedName, Options const& options)
    : _localizedName(std::move(localizedName)), _deviceID(newIdentifier())
{
    _frameRate = Settings().loadFrameRate(kDefaultFrameRate);
    // An empty Resolution stands for "nothing forced" throughout this class.
    Resolution loaded = loadForcedResolutionWithDefault(Resolution{});
    if (loaded != Resolution{} && !isForcibleResolution(loaded)) {
        // A hand-edited or foreign preferences file must not bring back a size the device refuses.
        logError("Device::forceResolution %dx%d refused", loaded.width, loaded.height);
        loaded = Resolution{};
    }
    if (loaded.width == 0 || loaded.height == 0)
        setResolution(kDefaultResolution.width, kDefaultResolution.height);
    else
        setResolution(loaded.width, loaded.height);

    _streamSource = std::make_unique<StreamSource>("Vezmora.Video", newIdentifier(), *this);
    Resolution const current = resolution();
    _streamSource->setActiveFormatWithWidth(current.width, current.height);

    StreamFormatPtr sinkFormat;
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        sinkFormat = _videoStreamFormat;
    }
    // The format is null when setResolution could not build its parts. The device then has no
    // sink, and consumeBuffer returns without asking for frames.
    if (sinkFormat)
        _streamSink = std::make_unique<SinkStream>("Vezmora.Video.Sink", newIdentifier(), sinkFormat, *this);

    forceResolution(loaded);
    _waitingFrameGenerator = std::make_unique<WaitingFrameGenerator>(options.waitingFramePath);
}

// The tick uses the source stream and the waiting frame generator, so the timer is ended here,
// before any member is destroyed. It is moved out under the mutex and joined after the mutex is
// released.
DeviceSource::~DeviceSource()
{
    std::unique_ptr<RepeatingTimer> timer;
    {
        std::lock_guard<std::mutex> streaming(_streamingMutex);
        timer = std::move(_timer);
    }
    timer.reset();
}

std::vector<std::string> DeviceSource::availableProperties() const
{
    return {kPropertyTransportType, kPropertyModel, kPropertyClients, kPropertyForceResolution, kPropertyFrameRate};
}

// Names the device does not know are left out of the answer rather than reported as errors.
// Numbers are given lowest byte first, as in the client records.
DeviceProperties DeviceSource::devicePropertiesForProperties(std::vector<std::string> const& properties) const
{
    DeviceProperties answer;
    for (std::string const& name : properties) {
        if (name == kPropertyTransportType) {
            std::vector<std::uint8_t> value(4);
            for (int i = 0; i < 4; ++i)
                value[i] = std::uint8_t(kTransportTypeVirtual >> (8 * i));
            answer[name] = value;
        } else if (name == kPropertyModel) {
            // One less than the array's size, to leave out the terminator.
            answer[name] = std::vector<std::uint8_t>(kDeviceModel, kDeviceModel + sizeof kDeviceModel - 1);
        } else if (name == kPropertyClients) {
            answer[name] = clientsInfo();
        } else if (name == kPropertyForceResolution) {
            answer[name] = encodeForceResolution(forceResolutionInfo());
        } else if (name == kPropertyFrameRate) {
            auto const rate = std::uint32_t(frameRate());
            answer[name] = {std::uint8_t(rate), std::uint8_t(rate >> 8), std::uint8_t(rate >> 16),
                            std::uint8_t(rate >> 24)};
        }
    }
    return answer;
}

// The two properties are handled independently: a refused frame rate does not keep the resolution
// from being applied. False therefore means that at least one was refused, not that nothing
// changed. Other names are ignored.
bool DeviceSource::setDeviceProperties(DeviceProperties const& properties)
{
    bool applied = true;
    auto const rate = properties.find(kPropertyFrameRate);
    if (rate != properties.end()) {
        std::vector<std::uint8_t> const& bytes = rate->second;
        if (bytes.size() != kFrameRateSize) {
            logError("Device::setFrameRate refused: %zu bytes", bytes.size());
            applied = false;
        } else {
            // The bytes 1E 00 00 00 give 30.
            std::uint32_t const value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
            // Compared unsigned: a value past the int range is as out of range as any other.
            if (value < std::uint32_t(kMinFrameRate) || value > std::uint32_t(kMaxFrameRate)) {
                logError("Device::setFrameRate %u refused", value);
                applied = false;
            } else {
                applied = setFrameRate(int(value));
            }
        }
    }
    auto const found = properties.find(kPropertyForceResolution);
    if (found == properties.end())
        return applied;
    std::optional<ForceResolution> const value = decodeForceResolution(found->second);
    if (!value) {
        logError("Device::forceResolution refused: %zu bytes", found->second.size());
        return false;
    }
    // Without the force flag the size is ignored and the forcing is lifted: 1280, 720, 0 has the
    // same effect as 0, 0, 0.
    Resolution const pair = value->force != 0 ? Resolution{int(value->width), int(value->height)} : Resolution{};
    // forceResolution stands first so that it runs even when applied is already false.
    return forceResolution(pair) && applied;
}

// Takes effect at once if the timer runs; otherwise startStreaming picks up the new rate. The rate
// already in use is accepted without restarting the timer or writing the settings.
bool DeviceSource::setFrameRate(int framesPerSecond)
{
    if (framesPerSecond < kMinFrameRate || framesPerSecond > kMaxFrameRate) {
        logError("Device::setFrameRate %d refused", framesPerSecond);
        return false;
    }
    {
        std::lock_guard<std::mutex> streaming(_streamingMutex);
        if (framesPerSecond == _frameRate)
            return true;
        logInfo("Device::setFrameRate %d", framesPerSecond);
        _frameRate = framesPerSecond;
        // The waiting picture goes on at the new rate at once. The old timer is joined first (the tick takes _lock,
        // not this one): two ticks at a time would draw the stripe from two threads.
        if (_timer) {
            _timer.reset();
            _timer = std::make_unique<RepeatingTimer>(frameInterval(framesPerSecond), [this] { tick(); });
        }
    }
    // Written after the mutex is released, so that starting and stopping streams does not wait for
    // the settings.
    Settings().saveFrameRate(framesPerSecond);
    return true;
}

// The limit is the number of records encodeClientsInfo can hold, so no accepted client is missing
// from the list.
bool DeviceSource::onClientConnected(std::int32_t pid)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (_clientPids.size() >= kMaxClients)
        return false;
    _clientPids.push_back(pid);
    return true;
}

// A pid that is not in the list changes nothing.
void DeviceSource::onClientDisconnected(std::int32_t pid)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    _clientPids.erase(std::remove(_clientPids.begin(), _clientPids.end(), pid), _clientPids.end());
}

std::vector<std::uint8_t> DeviceSource::clientsInfo() const
{
    // The rate the readers get, not the one offered: the main program may feed fewer frames than it said, and
    // frames the readers had no buffer for never reach them. PipeWire hands every frame of the node to all its
    // readers, so they share it. Asked before the device's lock, which the stream's own locks never follow.
    double const delivered = _streamSource ? _streamSource->deliveredFrameRate() : 0;
    std::vector<DeviceClientInfo> records;
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        for (std::int32_t pid : _clientPids) {
            DeviceClientInfo record;
            record.pid = std::uint32_t(pid);
            record.width = std::uint32_t(_resolution.width);
            record.height = std::uint32_t(_resolution.height);
            record.fps = delivered;
            records.push_back(record);
        }
    }
    return encodeClientsInfo(records);
}

// All zero when nothing is forced. Writing the answer back through setDeviceProperties keeps the
// present state in either case.
ForceResolution DeviceSource::forceResolutionInfo() const
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (_forcedResolution.width != 0 && _forcedResolution.height != 0)
        return {std::uint32_t(_forcedResolution.width), std::uint32_t(_forcedResolution.height), 1};
    return {};
}

// An empty Resolution is not treated specially here; callers that accept it as "nothing forced"
// test for it first.
bool DeviceSource::isForcibleResolution(Resolution const& resolution)
{
    Range const& range = standardRange();
    return resolution.width >= range.minWidth && resolution.width <= range.maxWidth &&
           resolution.height >= range.minHeight && resolution.height <= range.maxHeight;
}

// Takes a size to force, or an empty Resolution to lift the forcing. It does not change
// _resolution itself, but only records the choice, saves it and tells the source stream which
// formats to offer.
bool DeviceSource::forceResolution(Resolution const& pair)
{
    Resolution current;
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        // Any peer of this user may write the property; a size the frame path cannot draw (a stripe taller than
        // the picture) or that no client could open is refused.
        if (pair != Resolution{} && !isForcibleResolution(pair)) {
            logError("Device::forceResolution %dx%d refused", pair.width, pair.height);
            return false;
        }
        if (pair == _forcedResolution)
            return true;
        _forcedResolution = pair;
        // Copied under the lock because the source stream is called after the lock is released.
        current = _resolution;
    }
    saveForcedResolution(pair);
    // The width alone is enough: a pair that got this far is either empty or within the standard
    // range.
    bool const force = pair.width != 0;
    if (force)
        _streamSource->forceAvailableFormats(pair.width, pair.height, true);
    else
        _streamSource->forceAvailableFormats(current.width, current.height, false);
    return true;
}

// Rebuilds the description, the pool and the stream format for the new size. An unchanged size
// returns early and keeps the present pool.
void DeviceSource::setResolution(int width, int height)
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    if (width == _resolution.width && height == _resolution.height)
        return;
    logDebug("Device::setResolution %dx%d", width, height);
    _resolution = {width, height};
    // The old parts go first, so a failure below leaves none of them rather than some for the
    // wrong size; startStreaming does nothing without a pool. A tick or sink frame already under
    // way holds its own references to the old ones.
    _videoDescription.reset();
    _bufferPool.reset();
    _videoStreamFormat.reset();

    auto description = createVideoDescription(kPixelFormatBGRA, width, height);
    if (!description) {
        logError("Unable to create CMVideoFormatDescription");
        return;
    }
    auto pool = createPixelBufferPool(description->mediaSubtype, width, height);
    if (!pool) {
        logError("Unable to create CVPixelBufferPool");
        return;
    }
    auto format = std::make_shared<StreamFormat>();
    format->formatDescription = description;
    // Stored only after all three were made, so they are either all present or all null.
    _videoDescription = std::move(description);
    _bufferPool = std::move(pool);
    _videoStreamFormat = std::move(format);
}

Resolution DeviceSource::resolution() const
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return _resolution;
}

Resolution DeviceSource::forcedResolution() const
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    return _forcedResolution;
}

Resolution DeviceSource::loadForcedResolutionWithDefault(Resolution const& defaultResolution) const
{
    return Settings().loadForcedResolutionWithDefault(defaultResolution);
}

void DeviceSource::saveForcedResolution(Resolution const& resolution) const
{
    Settings().saveForcedResolution(resolution);
}

// Counts the starts; only the one that finds no timer creates it. The timer is created even while
// the sink is started, since the tick itself decides whether to draw.
void DeviceSource::startStreaming()
{
    std::lock_guard<std::mutex> streaming(_streamingMutex);
    logDebug("Device::startStreaming %d", int(_streamingCounter.load()));
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        if (!_bufferPool)
            return;
        ++_streamingCounter;
    }
    if (!_timer)
        _timer = std::make_unique<RepeatingTimer>(frameInterval(_frameRate), [this] { tick(); });
}

// Undoes one start. With a count of 2 it falls to 1 and the timer goes on; with 1 it falls to 0
// and the timer ends. A stop at 0 leaves the count at 0.
void DeviceSource::stopStreaming()
{
    std::unique_ptr<RepeatingTimer> stopped;
    std::lock_guard<std::mutex> streaming(_streamingMutex);
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        logDebug("Device::stopStreaming %d", int(_streamingCounter.load()));
        if (_streamingCounter < 2) {
            _streamingCounter = 0;
            // Only moved out here, because _lock is still held. The join below happens under
            // _streamingMutex alone, so a new start cannot create a second timer before the last
            // tick has ended.
            stopped = std::move(_timer);
        } else {
            --_streamingCounter;
        }
    }
    // Joined without _lock, which the tick takes.
    stopped.reset();
}

// Runs on the timer's thread and sends one waiting picture. While the sink is started it returns
// at once but the timer keeps going, so the waiting picture comes back by itself when the sink
// stops.
void DeviceSource::tick()
{
    if (_sinkStarted)
        return;
    std::int64_t const now = hostTimeNanoseconds();
    std::shared_ptr<PixelBufferPool> pool;
    std::shared_ptr<VideoDescription const> description;
    {
        // Pool and description are taken together so that they belong to the same size. The lock
        // is not held while drawing, and the copies keep both alive if setResolution replaces them
        // meanwhile.
        std::lock_guard<std::recursive_mutex> lock(_lock);
        pool = _bufferPool;
        description = _videoDescription;
    }
    Ref<media::PixelBuffer> buffer;
    int const result = createPixelBuffer(pool.get(), _bufferAuxAttributes, buffer);
    if (result != 0)
        logError("Out of pixel buffers %d", result);
    if (!buffer)
        return;

    _waitingFrameGenerator->runToPixelBuffer(*buffer.get());

    // Taken anew after drawing, so the time drawing took does not make the frame look older; now
    // serves only the log line.
    std::int64_t const presentationTime = hostTimeNanoseconds();
    // The description does not go into the sample; its absence only keeps the picture from being
    // sent.
    int const sampleResult = description ? 0 : kSampleBufferRequiredParameterMissing;
    // The sink may have started while the picture was drawn: its first frame must not be followed by this one.
    if (_sinkStarted)
        return;
    if (sampleResult == 0) {
        auto const sample =
            Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(buffer.get(), hostTime(presentationTime)));
        _streamSource->sendSampleBuffer(*sample.get(), false, presentationTime);
    }
    logDebug("video time %.3f now %.3f err %d", double(presentationTime) / 1e9, double(now) / 1e9, sampleResult);
}

// The flag has to be set before consumeBuffer, which returns without it. From then on the tick
// sends no more waiting pictures.
void DeviceSource::startStreamingSinkForClient(SinkClient const& client)
{
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        ++_streamingSinkCounter;
        _sinkStarted = true;
    }
    consumeBuffer(client);
}

// Clearing the flag also ends the chain of requests: the next consumeBuffer returns without asking
// for another frame.
void DeviceSource::stopStreamingSink()
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    _sinkStarted = false;
    if (_streamingSinkCounter > 0)
        --_streamingSinkCounter;
}

// Asks for a single frame. onSinkSample handles it and calls this again, which makes the loop; it
// ends once the sink is stopped. The client is captured by value, so the callback does not depend
// on the caller's reference.
void DeviceSource::consumeBuffer(SinkClient const& client)
{
    if (!_sinkStarted || !_streamSink)
        return;
    _streamSink->consumeSampleBufferFromClient(
        client, [this, client](std::shared_ptr<SinkFrame> const& sample, std::uint64_t sequenceNumber, bool, bool,
                               int) { onSinkSample(client, sample, sequenceNumber); });
}

// Passes one sink frame on to the source stream: unchanged if it has the current size, otherwise
// converted into a buffer from the pool. It then reports the frame as done and asks for the next.
void DeviceSource::onSinkSample(SinkClient const& client, std::shared_ptr<SinkFrame> const& sample,
                                std::uint64_t sequenceNumber)
{
    if (sample) {
        Resolution target;
        std::shared_ptr<PixelBufferPool> pool;
        std::shared_ptr<VideoDescription const> description;
        {
            // Size, pool and description are read under one lock, so a resolution change cannot
            // mix an old pool with a new size.
            std::lock_guard<std::recursive_mutex> lock(_lock);
            target = _resolution;
            pool = _bufferPool;
            description = _videoDescription;
        }
        // The main program's buffer, read in place; only the source stream's node copies it on. The picture keeps
        // the frame, and so its mapping, for as long as it lives.
        Ref<media::PixelBuffer> const received =
            wrapPixelBuffer(sample->pixelFormat, sample->width, sample->height, sample->bytesPerRow,
                            const_cast<std::uint8_t*>(sample->data), sample);
        Ref<SampleBuffer> output;
        if (!received) {
            logError("unusable frame %dx%d, %zu bytes a row", sample->width, sample->height, sample->bytesPerRow);
        } else if (sample->width == target.width && sample->height == target.height) {
            // The sample refers to the received picture itself, so nothing is copied or converted
            // here.
            output = Ref<SampleBuffer>::adopt(
                SampleBuffer::createForPixelBuffer(received.get(), hostTime(sample->presentationTimeNanoseconds)));
        } else {
            // For example, a 1920x1080 frame while the device is at 1280x720. The frame's own
            // presentation time is kept, not the time of the conversion.
            Ref<media::PixelBuffer> buffer;
            int const result = createPixelBuffer(pool.get(), _bufferAuxAttributes, buffer);
            if (result != 0)
                logError("out of pixel buffers %d", result);
            if (buffer) {
                {
                    // The inner block releases both pixel locks before the converted buffer is put
                    // into a sample and sent.
                    PixelBufferLock const from(*received.get());
                    PixelBufferLock const to(*buffer.get());
                    platform::capture::FrameConverter::convertPicture(pictureOf(*received.get()), pictureOf(*buffer.get()));
                }
                if (!description) {
                    logError("can't create sample buffer %d", kSampleBufferRequiredParameterMissing);
                } else {
                    output = Ref<SampleBuffer>::adopt(SampleBuffer::createForPixelBuffer(
                        buffer.get(), hostTime(sample->presentationTimeNanoseconds)));
                }
            }
        }
        // The sequence number tells the sink which frame is finished; the time is when the device
        // was done with it, not the frame's own.
        ScheduledOutput const scheduled{sequenceNumber, hostTimeNanoseconds()};
        // With no stream started the frame is not sent, but it is still reported below.
        if (output && _streamingCounter != 0)
            _streamSource->sendSampleBuffer(*output.get(), false, sample->presentationTimeNanoseconds);
        output = {};
        // Also a frame that could not be sent goes back, or the main program's one-frame queue would stay full.
        if (_streamSink)
            _streamSink->notifyScheduledOutputChanged(scheduled);
    }
    // Also reached when no sample came, so one empty answer does not break the loop.
    consumeBuffer(client);
}

} // namespace camera_extension
