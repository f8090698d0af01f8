/*
 * Connects to a named PipeWire video node as a capture client and records what arrives: frame
 * count, arrival times, last picture, negotiated size and rate, and the first picture that
 * satisfies a caller's predicate. The constructor offers a format and starts the connection; from
 * then on the stream callbacks fill Impl under its mutex and signal a condition variable. The
 * test's thread reads copies under the same mutex or sleeps in the wait methods until their
 * condition holds or time runs out. Frame rates come from a straight line fitted through arrival
 * times, not from the negotiated rate.
 */
#include "tests/support/raw_video_reader.h"

#include "platform/pipewire/stream_connection.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace test_support {

struct RawVideoReader::Impl
{
    std::function<bool(QImage const&)> wanted;
    Options options;
    std::unique_ptr<platform::pipewire::StreamConnection> connection;
    // Set once, before the loop thread starts.
    pw_stream* stream = nullptr;
    // Zero point for wantedDelay() and for telling stale frames; taken before the connection is
    // made, so the delay includes connecting and negotiating.
    Clock::time_point started;

    // What the loop's thread found, read by the test's thread.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int frames = 0;
    QImage last;
    // Invalid (-1 x -1) until a format has been parsed; onProcess counts no frame before that.
    QSize size;
    std::pair<int, int> rate{0, 0};
    // One entry per counted frame, in order, so its length equals frames.
    std::vector<Clock::time_point> arrivals;
    std::string error;
    bool wantedSeen = false;
    Clock::time_point wantedArrival;

    // Closed before the pointer goes: the loop thread reads the reader until the close has ended that thread.
    ~Impl()
    {
        if (connection)
            connection->close();
    }

    // Only the error state is kept. The notification wakes waiters, but their conditions look at
    // frames, rate or the wanted flag, so the text has to be fetched through error().
    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, char const* message)
    {
        auto* self = static_cast<Impl*>(data);
        if (state != PW_STREAM_STATE_ERROR)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->error = message ? message : "stream error";
        self->changed.notify_all();
    }

    static void onParamChanged(void* data, std::uint32_t id, spa_pod const* param)
    {
        auto* self = static_cast<Impl*>(data);
        // A null param means the format was cleared; the last size and rate are then kept.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->size = QSize(int(info.size.width), int(info.size.height));
        self->rate = {int(info.framerate.num), int(info.framerate.denom)};
        self->changed.notify_all();
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        // Every buffer dequeued here must be queued again, whether usable or not, or the stream
        // runs out of buffers. That is why the checks below set flags instead of returning early.
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer)
            return;
        Clock::time_point const arrival = Clock::now();
        spa_data const& plane = buffer->buffer->datas[0];
        QSize size;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            size = self->size;
        }
        QImage frame;
        bool delivered = false;
        std::size_t const rowBytes = std::size_t(size.width()) * 4;
        if (plane.data && plane.chunk && size.width() > 0 && size.height() > 0) {
            // Without a positive stride the rows count as tightly packed: 1280 pixels give 5120
            // bytes.
            std::size_t const stride = plane.chunk->stride > 0 ? std::size_t(plane.chunk->stride) : rowBytes;
            std::size_t const offset = plane.chunk->offset % (plane.maxsize ? plane.maxsize : 1);
            // The last row needs only its pixels, not a full stride. For 1280x720 at stride 5120
            // and offset 0 the end is 5120 * 719 + 5120 = 3686400, which must not exceed maxsize.
            if (stride >= rowBytes && offset + stride * std::size_t(size.height() - 1) + rowBytes <= plane.maxsize &&
                plane.chunk->size > 0) {
                auto const* source = static_cast<std::uint8_t const*>(plane.data) + offset;
                delivered = true;
                // Runs on the callback's thread while the buffer is still held, so the pointer is
                // good only during the call; a slow onFrame delays the buffer's return.
                if (self->options.onFrame)
                    self->options.onFrame(source, stride, size, arrival);
                if (self->options.keepFrames) {
                    // BGRx and BGRA bytes match Format_RGB32 in little-endian memory, so rows are
                    // copied unconverted. The copy is deep, which lets the picture outlive the
                    // buffer.
                    frame = QImage(size, QImage::Format_RGB32);
                    for (int row = 0; row < size.height(); ++row)
                        std::memcpy(frame.scanLine(row), source + stride * std::size_t(row), rowBytes);
                }
            }
        }
        // Made before this reader started (a buffer the node sent an earlier reader, say): never the wanted one.
        bool stale = false;
        if (auto const* header = static_cast<spa_meta_header const*>(
                spa_buffer_find_meta_data(buffer->buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
            auto const made = Clock::time_point(std::chrono::nanoseconds(header->pts));
            // A missing header or a pts of 0 or less counts as fresh. Stale frames are still
            // counted and kept as the last picture; they are merely not offered to the predicate.
            stale = header->pts > 0 && made < self->started;
        }
        pw_stream_queue_buffer(self->stream, buffer);
        if (!delivered)
            return;
        // The predicate runs without the mutex, so a slow one does not block the test's thread,
        // and no longer runs once a frame was accepted. It needs the copied picture: with
        // keepFrames off it is not called, and waitForWanted() times out. wantedSeen may be read
        // unlocked here because this callback alone writes it.
        bool const accepted = self->wanted && !self->wantedSeen && !stale && !frame.isNull() && self->wanted(frame);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->frames;
        self->arrivals.push_back(arrival);
        if (!frame.isNull())
            self->last = std::move(frame);
        if (accepted && !self->wantedSeen) {
            self->wantedSeen = true;
            self->wantedArrival = arrival;
        }
        self->changed.notify_all();
    }
};

RawVideoReader::RawVideoReader(std::string const& nodeName, int width, int height,
                               std::function<bool(QImage const&)> wanted, Options options)
    : d(std::make_unique<Impl>())
{
    d->wanted = std::move(wanted);
    d->options = std::move(options);
    // Static because the stream's listener refers to the table for as long as it is connected; all
    // readers share it, and each callback finds its own Impl through the data pointer.
    static pw_stream_events const events = [] {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &Impl::onStateChanged;
        events.param_changed = &Impl::onParamChanged;
        events.process = &Impl::onProcess;
        return events;
    }();
    // The built format lives in this array, so the pod is valid only until the constructor
    // returns.
    std::uint8_t storage[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    spa_rectangle size{std::uint32_t(width), std::uint32_t(height)}, smallest{1, 1}, largest{16384, 16384};
    spa_rectangle const preferred{1280, 720};
    spa_fraction rate{30, 1}, slowest{0, 1}, fastest{1000, 1};
    spa_pod const* format = nullptr;
    // A positive width and height offer exactly that size, so a node that cannot deliver it fails
    // to negotiate. Otherwise any size from 1x1 to 16384x16384 is accepted, with 1280x720
    // preferred. In the enum choice the first value is the default and the rest are the
    // alternatives, hence BGRx twice and a count of 3.
    if (width > 0 && height > 0) {
        format = static_cast<spa_pod const*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
            SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    } else {
        format = static_cast<spa_pod const*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&preferred, &smallest, &largest),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
    }

    platform::pipewire::StreamConnection::Setup setup;
    setup.threadName = "vz-test-reader";
    // Read from d->options, since the parameter has been moved from.
    setup.streamName = d->options.readerName;
    setup.what = "reader";
    setup.properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                         PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_TARGET_OBJECT, nodeName.c_str(),
                                         PW_KEY_NODE_NAME, d->options.readerName.c_str(), nullptr);
    setup.events = &events;
    setup.data = d.get();
    setup.output = false;
    // MAP_BUFFERS makes the frame memory readable through plane.data; onProcess drops buffers
    // where that is null.
    setup.flags = PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS;
    setup.params = &format;
    setup.paramCount = 1;
    d->started = Clock::now();
    try {
        d->connection = std::make_unique<platform::pipewire::StreamConnection>(std::move(setup));
        // Must precede start(): onProcess dequeues through this pointer as soon as the loop runs.
        d->stream = d->connection->stream();
        d->connection->start();
    } catch (std::exception const& error) {
        // Leaving the constructor this way still destroys d, whose destructor closes a connection
        // that was already made.
        throw std::runtime_error(std::string("cannot start the reader's PipeWire stream: ") + error.what());
    }
}

RawVideoReader::~RawVideoReader() = default;

RawVideoReader::Clock::time_point RawVideoReader::started() const
{
    return d->started;
}

int RawVideoReader::framesReceived() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->frames;
}

QImage RawVideoReader::lastFrame() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Cheap under the lock, as QImage shares its pixels; a later frame replaces d->last and leaves
    // the returned picture unchanged.
    return d->last;
}

QSize RawVideoReader::negotiatedSize() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->size;
}

std::pair<int, int> RawVideoReader::negotiatedRate() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->rate;
}

std::vector<RawVideoReader::Clock::time_point> RawVideoReader::arrivals() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->arrivals;
}

// Least-squares slope of time over frame index, inverted, so that jitter in one arrival weighs
// less than it would in a first-to-last measurement. Fewer than two times give 0, which also keeps
// the divisor from being zero.
double fittedFramesPerSecond(std::vector<double> const& seconds)
{
    if (seconds.size() < 2)
        return 0;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    double const n = double(seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        sumX += double(i);
        sumY += seconds[i];
        sumXX += double(i) * double(i);
        sumXY += double(i) * seconds[i];
    }
    // For times 0, 0.5 and 1.0: (3 * 2.5 - 3 * 1.5) / (3 * 5 - 3 * 3) = 0.5 s per frame, so 2
    // frames per second.
    double const secondsPerFrame = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    return secondsPerFrame > 0 ? 1.0 / secondsPerFrame : 0;
}

double RawVideoReader::rateOver(int from, int count) const
{
    std::vector<Clock::time_point> const times = arrivals();
    // count is a number of intervals and needs count + 1 arrivals: from 0 with count 30 requires
    // 31 frames. Too few yield 0, not a rate over what is there.
    if (from < 0 || count < 1 || std::size_t(from + count) >= times.size())
        return 0;
    std::vector<double> seconds;
    for (int i = 0; i <= count; ++i)
        seconds.push_back(
            std::chrono::duration<double>(times[std::size_t(from + i)] - times[std::size_t(from)]).count());
    return fittedFramesPerSecond(seconds);
}

// Compares the fraction as negotiated, without reducing it: 60/2 does not satisfy a wait for 30/1.
bool RawVideoReader::waitForRate(int numerator, int denominator, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return d->rate == std::make_pair(numerator, denominator); });
}

std::string RawVideoReader::error() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->error;
}

// Counts from the reader's start, not from this call, so it returns at once when enough frames
// have already come. To wait for new ones, add to framesReceived().
bool RawVideoReader::waitForFrames(int frames, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->frames >= frames; });
}

bool RawVideoReader::waitForWanted(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->wantedSeen; });
}

// Measured to the moment the frame was dequeued, so the predicate's own time is not included;
// fractions of a millisecond are cut off. It is -1 until a frame has been accepted.
std::chrono::milliseconds RawVideoReader::wantedDelay() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->wantedSeen)
        return std::chrono::milliseconds(-1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(d->wantedArrival - d->started);
}

} // namespace test_support
