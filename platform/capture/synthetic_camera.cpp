/*
 * Plays the part of capture devices by drawing the frames itself. A process-wide registry holds
 * one shared state per camera; the commands change that state, and back-ends and streams consult
 * it as they are called, which is how a stall or an unplug reaches a running stream. A frame goes
 * from a BGRA canvas through a conversion or JPEG compression into a ring buffer and out through
 * wrapLentFrame, whose release callback puts the buffer back. A stream must be started before it
 * is asked for frames. The registry and each state have a mutex of their own; the flags that
 * streams read are atomic.
 */
#include "platform/capture/synthetic_camera.h"

#include "platform/capture/capture_backend.h"
#include "platform/capture/frame_wrapping.h"
#include "platform/capture/test_pattern.h"

#include "platform/media/sample_buffer.h"

#include <libyuv.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::capture {

namespace {

// One synthetic camera, shared by its back-end, its streams and the commands.
struct SyntheticState
{
    // Name, ID and formats are filled in before the state is shared and not changed afterwards, so
    // they are read without the mutex.
    std::string name;
    std::string uniqueID;
    std::vector<DeviceFormat> formats;

    // Guards the four fields below it; streams use the atomics further down without taking it.
    std::mutex mutex;
    std::optional<int> openFailure;
    bool refuseLock = false;
    // Includes the locks: lock() raises both counters and unlock() lowers both.
    int opens = 0;
    int locks = 0;

    std::atomic<bool> stalled{false};
    std::atomic<bool> unplugged{false};
    std::atomic<bool> removed{false};
    std::atomic<std::uint64_t> produced{0};
    std::atomic<std::uint64_t> dropped{0};
    // Counts every frame time, delivered or not, so that a reader sees what was skipped.
    std::atomic<std::uint32_t> counter{0};
};

// The mutex guards all the fields. states and devices run in parallel, the same index meaning the
// same camera, so both must be extended and cleared together.
struct Registry
{
    std::mutex mutex;
    bool enabledKnown = false;
    bool enabled = false;
    std::vector<std::shared_ptr<SyntheticState>> states;
    // The device of each state, made once so that every listing gives the same object.
    std::vector<std::shared_ptr<Device>> devices;
    // False until setAuthorization is called; until then syntheticAuthorization gives no answer.
    bool authorizationSet = false;
    AuthorizationStatus authorization = AuthorizationStatus::Authorized;
    bool grantOnRequest = true;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// A copy of Registry::enabled that connected() can read without the registry mutex. enabledLocked
// and setEnabled keep the two in step.
std::atomic<bool> g_enabled{false};

bool enabledLocked(Registry& r);

class SyntheticBackend;

std::shared_ptr<Device> makeDevice(std::shared_ptr<SyntheticState> const& state);

void addDefaultLocked(Registry& r)
{
    auto state = std::make_shared<SyntheticState>();
    state->name = synthetic::defaultDeviceName;
    state->uniqueID = synthetic::defaultDeviceUniqueID;
    state->formats = synthetic::defaultFormats();
    r.states.push_back(state);
    r.devices.push_back(makeDevice(state));
}

// The caller holds the registry mutex. The environment is read once, at the first call; when it
// switches the cameras on and the list is empty, the default camera is added.
bool enabledLocked(Registry& r)
{
    if (!r.enabledKnown) {
        r.enabledKnown = true;
        char const* variable = std::getenv("VZ_SYNTHETIC_CAMERA");
        r.enabled = variable && std::strcmp(variable, "1") == 0;
        g_enabled = r.enabled;
        if (r.enabled && r.states.empty()) {
            addDefaultLocked(r);
        }
    }
    return r.enabled;
}

// Passes over cameras that were removed or unplugged but are still in the list, so commands no
// longer reach them and their ID can be used again.
std::shared_ptr<SyntheticState> findLocked(Registry& r, std::string const& uniqueID)
{
    for (auto const& state : r.states) {
        if (state->uniqueID == uniqueID && !state->removed && !state->unplugged) {
            return state;
        }
    }
    return nullptr;
}

std::shared_ptr<SyntheticState> find(std::string const& uniqueID)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Called for its effect of adding the default camera, not for its answer: commands reach a
    // listed camera even while the switch is off.
    enabledLocked(r);
    return findLocked(r, uniqueID);
}

// False for every camera while the switch is off, so setEnabled(false) also ends running streams,
// as a disconnection.
bool connected(SyntheticState const& state)
{
    return g_enabled && !state.unplugged && !state.removed;
}

// Gives an exact fraction where it can: 29.97 becomes 1001/30000 and 15 becomes 1/15. Other rates
// are rounded to microseconds, so 12.5 becomes 80000/1000000. A rate of zero or less has no
// duration and gives an invalid time.
media::MediaTime durationForRate(double rate)
{
    if (rate <= 0) {
        return media::MediaTime::invalid();
    }
    if (std::fabs(rate - 29.97) < 0.001) {
        return media::MediaTime::make(1001, 30000);
    }
    if (std::fabs(rate - 59.94) < 0.001) {
        return media::MediaTime::make(1001, 60000);
    }
    if (std::fabs(rate - std::round(rate)) < 1e-9) {
        return media::MediaTime::make(1, std::int32_t(std::round(rate)));
    }
    return media::MediaTime::make(std::int64_t(std::llround(1000000.0 / rate)), 1000000);
}

// 1001/30000 becomes 33366666 ns, the fraction being cut off. The timescale must not be zero.
std::chrono::nanoseconds toDuration(media::MediaTime const& time)
{
    return std::chrono::nanoseconds(std::int64_t(double(time.value) * 1e9 / double(time.timescale)));
}

// The ring of a synthetic stream: buffers lent out to frames and handed back when released.
struct SyntheticRing
{
    // Frames may be released on another thread than the one that draws, so the free list needs a
    // lock.
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<std::uint32_t> free;

    // Hands out the buffer that came back last. False, with the index untouched, when no buffer is
    // free.
    bool take(std::uint32_t* index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (free.empty()) {
            return false;
        }
        *index = free.back();
        free.pop_back();
        return true;
    }

    void giveBack(std::uint32_t index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        free.push_back(index);
    }
};

// Has no thread of its own: frames are drawn on the caller's thread, when next() or ready() finds
// one due. Frame times that pass while nobody asks are caught up with or skipped at the next call.
class SyntheticStream : public FrameStream
{
public:
    SyntheticStream(std::shared_ptr<SyntheticState> state, StreamConfig config)
        : m_state(std::move(state)), m_config(std::move(config))
    {}

    ~SyntheticStream() override
    {
        if (m_compressor) {
            tjDestroy(m_compressor);
        }
    }

    bool start(Error* error) override
    {
        if (!connected(*m_state)) {
            *error = {error::deviceNotConnected, "The camera " + m_state->name + " is not connected"};
            return false;
        }
        auto const& format = m_config.format;
        bool const compressed = media::isCompressedFormat(format.mediaSubtype);
        if (format.width <= 0 || format.height <= 0 ||
            (!compressed && !media::isKnownPixelFormat(format.mediaSubtype))) {
            *error = {error::unknown, "The synthetic camera cannot draw " + v4l2FormatName(format.nativeFormat)};
            return false;
        }
        // For JPEG this is the upper bound for 4:2:2 subsampling, the one produce() compresses
        // with. It has to be enough, because the compressor is told not to reallocate the buffer.
        std::size_t const size = compressed
                                     ? tjBufSize(format.width, format.height, TJSAMP_422)
                                     : media::minFrameByteCount(format.mediaSubtype, format.width, format.height);
        // tjBufSize reports bad dimensions as -1 in an unsigned type, hence the second test.
        if (size == 0 || size == std::size_t(-1)) {
            *error = {error::unknown, "The synthetic camera cannot draw this frame size"};
            return false;
        }
        if (compressed) {
            m_compressor = tjInitCompress();
            if (!m_compressor) {
                *error = {error::unknown, "TurboJPEG could not start"};
                return false;
            }
        }
        m_ring = std::make_shared<SyntheticRing>();
        // At least two buffers, so that one can be drawn into while a consumer holds the other.
        for (int index = 0; index < std::max(2, m_config.bufferCount); ++index) {
            m_ring->buffers.emplace_back(size);
            m_ring->free.push_back(std::uint32_t(index));
        }
        m_stride = std::size_t(format.width) * 4;
        m_canvas.assign(m_stride * std::size_t(format.height), 0);
        // The value has to be above zero: ready() moves m_nextDue on by this duration, and with a
        // zero step its loop would not end while no buffer is free.
        m_duration = toDuration(m_config.frameDuration.isValid() && m_config.frameDuration.value > 0
                                    ? m_config.frameDuration
                                    : defaultFrameDuration(format));
        m_nextDue = std::chrono::steady_clock::now() + m_duration;
        return true;
    }

    // Tries ready() before looking at the deadline, so a timeout of zero still delivers a frame
    // that is due. The wake descriptor is polled but not read; draining it is left to its owner.
    Wait next(int wakeFd, std::chrono::milliseconds timeout, media::Ref<media::SampleBuffer>* frame,
              Error* error) override
    {
        auto const deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            m_horizon = std::chrono::steady_clock::now();
            if (ready(frame, error)) {
                return Wait::Frame;
            }
            // ready() clears the error on entry, so a code found here belongs to this round and
            // not to an earlier one.
            if (error->code != 0) {
                return Wait::Failed;
            }
            auto const now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                return Wait::TimedOut;
            }
            // Short waits, so that a stall, a resume or an unplug is seen soon.
            auto until = std::min({m_nextDue, deadline, now + std::chrono::milliseconds(20)});
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
            pollfd wake = {wakeFd, POLLIN, 0};
            // The count of milliseconds was cut off, so one is added: with 5.7 ms left, poll waits
            // 6. Otherwise the last fraction of a millisecond would be spent in a busy loop. A
            // moment already past polls with zero.
            int const result = ::poll(&wake, 1, int(std::max<std::int64_t>(wait, 0) + (until > now ? 1 : 0)));
            if (result > 0 && (wake.revents & POLLIN)) {
                return Wait::Woken;
            }
        }
    }

    bool ready(media::Ref<media::SampleBuffer>* frame, Error* error) override
    {
        *error = {};
        if (m_state->unplugged || !connected(*m_state)) {
            *error = {error::deviceWasDisconnected, "The camera " + m_state->name + " was disconnected"};
            return false;
        }
        // A device has captured only the frames due by the time it was last waited on: frames that fall due while
        // this stream draws (slow on a loaded machine) come with the next wait. Otherwise skipping late frames
        // would draw frame after frame and never hand one over once drawing takes longer than a frame period.
        auto const now = std::min(std::chrono::steady_clock::now(), m_horizon);
        if (m_state->stalled) {
            // Pushing the schedule ahead keeps a resume from releasing a burst of overdue frames:
            // the first one comes a period after the last look. The frame counter stands still
            // during a stall.
            m_nextDue = now + m_duration;
            return false;
        }
        // Each turn uses up one frame time. When no buffer is free, produce() drops that frame and
        // the loop goes on to the next one due.
        while (now >= m_nextDue) {
            m_nextDue += m_duration;
            // A device keeps at most its ring's worth of frames waiting; older frame times are lost.
            if (now - m_nextDue > m_duration * std::int64_t(m_ring->buffers.size())) {
                // With four buffers at 30 frames per second the limit is 133 ms. A stream 200 ms
                // late is still 167 ms late after the step above, so the backlog is given up; one
                // 100 ms late catches up frame by frame.
                m_nextDue = now + m_duration;
            }
            if (produce(frame)) {
                return true;
            }
        }
        return false;
    }

    // Frames still out keep the ring alive through their release callbacks, so their memory
    // outlasts the stop. ready() needs the ring and must not be called after this.
    void stop() override { m_ring.reset(); }

private:
    // Draws one frame and wraps it. Every failure after take() has to return the buffer, here or
    // inside wrapLentFrame, or the ring would slowly run dry.
    bool produce(media::Ref<media::SampleBuffer>* frame)
    {
        // Raised before a buffer is sought, so that a dropped frame leaves a gap: a reader who
        // sees 7 and then 9 knows that 8 was not delivered.
        std::uint32_t const counter = m_state->counter++;
        std::uint32_t index;
        if (!m_ring->take(&index)) {
            ++m_state->dropped;
            return false;
        }
        auto const& format = m_config.format;
        int const w = format.width;
        int const h = format.height;
        drawTestPattern(m_canvas.data(), w, h, m_stride, counter);
        std::uint8_t* out = m_ring->buffers[index].data();
        std::size_t length = m_ring->buffers[index].size();
        // libyuv names 32-bit layouts after the little-endian word, so its ARGB is B, G, R, A in
        // memory, the order of the canvas.
        std::uint8_t const* canvas = m_canvas.data();
        int const stride = int(m_stride);
        namespace pf = media::pixel_format;
        switch (format.mediaSubtype) {
        case pf::YUYV:
            libyuv::ARGBToYUY2(canvas, stride, out, w * 2, w, h);
            break;
        case pf::UYVY:
            libyuv::ARGBToUYVY(canvas, stride, out, w * 2, w, h);
            break;
        case pf::NV12:
            libyuv::ARGBToNV12(canvas, stride, out, w, out + std::size_t(w) * h, w + (w & 1), w, h);
            break;
        case pf::I420: {
            // Rounded up for odd sizes, as planeLayout does for a frame without bytesPerRow; the
            // two must agree. A 641 x 481 frame has chroma planes of 321 x 241.
            int const half = (w + 1) / 2;
            std::uint8_t* u = out + std::size_t(w) * h;
            std::uint8_t* v = u + std::size_t(half) * ((h + 1) / 2);
            libyuv::ARGBToI420(canvas, stride, out, w, u, half, v, half, w, h);
            break;
        }
        case pf::BGR24:
            // The same naming rule applies: libyuv's RGB24 is B, G, R in memory.
            libyuv::ARGBToRGB24(canvas, stride, out, w * 3, w, h);
            break;
        case pf::BGRA:
            libyuv::ARGBCopy(canvas, stride, out, w * 4, w, h);
            break;
        default:
            if (media::isCompressedFormat(format.mediaSubtype)) {
                unsigned char* jpeg = out;
                // Goes in as the room in the buffer and comes back as the size of the picture,
                // which then becomes the frame's length.
                unsigned long size = (unsigned long)length;
                if (tjCompress2(m_compressor, canvas, w, stride, h, TJPF_BGRA, &jpeg, &size, TJSAMP_422, 90,
                                TJFLAG_NOREALLOC) != 0) {
                    m_ring->giveBack(index);
                    ++m_state->dropped;
                    return false;
                }
                length = size;
            } else {
                m_ring->giveBack(index);
                return false;
            }
        }
        LentFrame lent;
        lent.subtype = format.mediaSubtype;
        lent.width = w;
        lent.height = h;
        lent.data = out;
        lent.length = length;
        lent.time = steadyClockTime();
        // The callback holds the ring and not the stream, so a frame can be released after the
        // stream is gone.
        auto ring = m_ring;
        lent.giveBack = [ring, index] { ring->giveBack(index); };
        *frame = wrapLentFrame(std::move(lent));
        if (*frame) {
            ++m_state->produced;
            return true;
        }
        return false;
    }

    std::shared_ptr<SyntheticState> m_state;
    StreamConfig m_config;
    std::shared_ptr<SyntheticRing> m_ring;
    std::vector<std::uint8_t> m_canvas;
    std::size_t m_stride = 0;
    tjhandle m_compressor = nullptr;
    std::chrono::nanoseconds m_duration{0};
    std::chrono::steady_clock::time_point m_nextDue;
    // Starts at the far end, so that ready() called without a wait goes by the clock alone; next()
    // sets it in each round.
    std::chrono::steady_clock::time_point m_horizon = std::chrono::steady_clock::time_point::max();
};

// Answers from the shared state at the time of each call: once disconnected, a camera lists no
// formats and refuses to open, lock or create a stream.
class SyntheticBackend : public DeviceBackend
{
public:
    explicit SyntheticBackend(std::shared_ptr<SyntheticState> state) : m_state(std::move(state)) {}

    std::string uniqueID() const override { return m_state->uniqueID; }
    std::string localizedName() const override { return m_state->name; }
    std::string devicePath() const override { return {}; }
    bool isConnected() const override { return connected(*m_state); }
    std::vector<DeviceFormat> formats() override
    {
        return connected(*m_state) ? m_state->formats : std::vector<DeviceFormat>{};
    }

    bool open(Error* error) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return openLocked(error);
    }

    void close() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->opens > 0) {
            --m_state->opens;
        }
    }

    // A lock counts as an open too. An open failure set by command is therefore reported before a
    // refused lock, and a refusal has to take back the open just counted.
    bool lock(Error* error) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!openLocked(error)) {
            return false;
        }
        if (m_state->refuseLock) {
            --m_state->opens;
            *error = {error::deviceInUse, "The camera " + m_state->name + " is used by another program"};
            return false;
        }
        ++m_state->locks;
        return true;
    }

    void unlock() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // An unlock without a lock changes nothing; lowering opens regardless would cancel
        // somebody else's open().
        if (m_state->locks > 0) {
            --m_state->locks;
            --m_state->opens;
        }
    }

    std::unique_ptr<FrameStream> createStream(StreamConfig const& config, Error* error) override
    {
        if (!connected(*m_state)) {
            *error = {error::deviceNotConnected, "The camera " + m_state->name + " is not connected"};
            return nullptr;
        }
        // The format is not examined here; start() rejects one that cannot be drawn.
        return std::make_unique<SyntheticStream>(m_state, config);
    }

private:
    // The caller holds the state's mutex. A missing connection is reported ahead of a failure set
    // by command.
    bool openLocked(Error* error)
    {
        if (!connected(*m_state)) {
            *error = {error::deviceNotConnected, "The camera " + m_state->name + " is not connected"};
            return false;
        }
        if (m_state->openFailure) {
            *error = {*m_state->openFailure, "The camera " + m_state->name + " could not be opened"};
            return false;
        }
        ++m_state->opens;
        return true;
    }

    std::shared_ptr<SyntheticState> m_state;
};

std::shared_ptr<Device> makeDevice(std::shared_ptr<SyntheticState> const& state)
{
    return DeviceAccess::make(std::make_shared<SyntheticBackend>(state));
}

} // namespace

std::vector<std::shared_ptr<Device>> syntheticDevices()
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::shared_ptr<Device>> devices;
    if (!enabledLocked(r)) {
        return devices;
    }
    for (std::size_t i = 0; i < r.states.size(); ++i) {
        if (!r.states[i]->removed && !r.states[i]->unplugged) {
            devices.push_back(r.devices[i]);
        }
    }
    return devices;
}

// False, with both outputs untouched, unless the cameras are on and setAuthorization was called
// since the last reset.
bool syntheticAuthorization(AuthorizationStatus* status, bool* grantOnRequest)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!enabledLocked(r) || !r.authorizationSet) {
        return false;
    }
    *status = r.authorization;
    *grantOnRequest = r.grantOnRequest;
    return true;
}

namespace synthetic {

void setEnabled(bool enabled)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The environment has to be read first; otherwise a later listing would read it and overwrite
    // the value set here.
    enabledLocked(r);
    r.enabled = enabled;
    g_enabled = enabled;
    // A removed default camera still has its entry in states, so switching off and on again does
    // not bring it back.
    if (enabled && r.states.empty()) {
        addDefaultLocked(r);
    }
}

bool isEnabled()
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return enabledLocked(r);
}

DeviceFormat makeFormat(std::uint32_t v4l2Format, int width, int height,
                        std::vector<std::pair<double, double>> const& rateRanges, std::string const& name)
{
    DeviceFormat format;
    format.nativeFormat = v4l2Format;
    format.mediaSubtype = subtypeForV4l2Format(v4l2Format);
    format.width = width;
    format.height = height;
    format.formatName = name;
    if (format.formatName.empty()) {
        switch (v4l2Format) {
        case V4L2_PIX_FMT_YUYV:
            format.formatName = "YUYV 4:2:2";
            break;
        case V4L2_PIX_FMT_UYVY:
            format.formatName = "UYVY 4:2:2";
            break;
        case V4L2_PIX_FMT_NV12:
            format.formatName = "Y/UV 4:2:0";
            break;
        case V4L2_PIX_FMT_YUV420:
            format.formatName = "Planar YUV 4:2:0";
            break;
        case V4L2_PIX_FMT_MJPEG:
            format.formatName = "Motion-JPEG";
            break;
        case V4L2_PIX_FMT_BGR32:
            format.formatName = "32-bit BGRA/X 8-8-8-8";
            break;
        default:
            format.formatName = v4l2FormatName(v4l2Format);
            break;
        }
    }
    for (auto const& rates : rateRanges) {
        FrameRateRange range;
        range.minFrameRate = rates.first;
        range.maxFrameRate = rates.second;
        // The bounds change places, because the highest rate has the shortest duration: 1 to 30
        // frames per second becomes 1/30 to 1/1 second.
        range.minFrameDuration = durationForRate(rates.second);
        range.maxFrameDuration = durationForRate(rates.first);
        format.videoSupportedFrameRateRanges.push_back(range);
    }
    return format;
}

std::vector<DeviceFormat> defaultFormats()
{
    struct Size
    {
        int width;
        int height;
    };
    static Size const sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
    using Ranges = std::vector<std::pair<double, double>>;
    struct Row
    {
        std::uint32_t format;
        Ranges ranges[3];
    };
    std::vector<Row> const rows = {
        {V4L2_PIX_FMT_YUYV, {{{1, 30}}, {{1, 30}}, {{1, 30}}}},
        {V4L2_PIX_FMT_UYVY, {{{30, 30}}, {{30, 30}, {15, 15}}, {{30, 30}}}},
        {V4L2_PIX_FMT_NV12, {{{1, 60}}, {{1, 60}}, {{1, 30}, {60, 60}}}},
        {V4L2_PIX_FMT_MJPEG, {{{1, 30}}, {{1, 29.97}}, {{1, 29.97}}}},
        // The last one names no frame rates, as some screen-capture devices do.
        {V4L2_PIX_FMT_BGR32, {{{1, 30}}, {{1, 30}}, {}}},
    };
    std::vector<DeviceFormat> formats;
    for (auto const& row : rows) {
        // ranges[i] belongs to sizes[i]. Five layouts in three sizes give 15 formats, grouped by
        // layout.
        for (int i = 0; i < 3; ++i) {
            formats.push_back(makeFormat(row.format, sizes[i].width, sizes[i].height, row.ranges[i]));
        }
    }
    return formats;
}

bool addDevice(std::string const& name, std::string const& uniqueID, std::vector<DeviceFormat> const& formats)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    enabledLocked(r);
    if (findLocked(r, uniqueID)) {
        return false;
    }
    auto state = std::make_shared<SyntheticState>();
    state->name = name;
    state->uniqueID = uniqueID;
    state->formats = formats;
    for (auto& format : state->formats) {
        // A format may come without a subtype; it is derived from the V4L2 code, because streams
        // choose their conversion by subtype.
        if (format.mediaSubtype == unknownSubtype) {
            format.mediaSubtype = subtypeForV4l2Format(format.nativeFormat);
        }
    }
    r.states.push_back(state);
    r.devices.push_back(makeDevice(state));
    return true;
}

bool removeDevice(std::string const& uniqueID)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto state = findLocked(r, uniqueID);
    if (!state) {
        return false;
    }
    // Marked and not erased, so the frame counts can still be read.
    state->removed = true;
    return true;
}

void reset()
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    enabledLocked(r);
    // Devices handed out before stay valid objects, but report themselves gone.
    for (auto const& state : r.states) {
        // Back-ends and streams share the state, so clearing the list alone would leave them
        // connected.
        state->removed = true;
    }
    r.states.clear();
    r.devices.clear();
    r.authorizationSet = false;
    r.authorization = AuthorizationStatus::Authorized;
    r.grantOnRequest = true;
    // Added even while the cameras are off; syntheticDevices lists nothing until they are switched
    // on.
    addDefaultLocked(r);
}

// Affects later opens and locks; a running stream does not look at it. find() has released the
// registry mutex before the state's own is taken.
bool setOpenFailure(std::string const& uniqueID, std::optional<int> errorCode)
{
    auto state = find(uniqueID);
    if (!state) {
        return false;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->openFailure = errorCode;
    return true;
}

// A stream waiting in next() notices within about 20 ms, the longest it sleeps between two looks
// at the state.
bool stall(std::string const& uniqueID)
{
    auto state = find(uniqueID);
    if (!state) {
        return false;
    }
    state->stalled = true;
    return true;
}

bool resume(std::string const& uniqueID)
{
    auto state = find(uniqueID);
    if (!state) {
        return false;
    }
    state->stalled = false;
    return true;
}

// Nothing clears the flag again. The ID can be given to a new camera through addDevice, which
// makes a fresh state.
bool unplug(std::string const& uniqueID)
{
    auto state = find(uniqueID);
    if (!state) {
        return false;
    }
    state->unplugged = true;
    return true;
}

// Locks already held stay counted; the next lock() meets the change.
bool setRefuseLock(std::string const& uniqueID, bool refuse)
{
    auto state = find(uniqueID);
    if (!state) {
        return false;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->refuseLock = refuse;
    return true;
}

// Stays in force until the next call or reset().
void setAuthorization(AuthorizationStatus status, bool grantOnRequest)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.authorizationSet = true;
    r.authorization = status;
    r.grantOnRequest = grantOnRequest;
}

// Searches without the filter of findLocked, so the count can be read after an unplug or a
// removal. An unknown ID gives 0, just like a camera that has delivered nothing yet.
std::uint64_t framesProduced(std::string const& uniqueID)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto const& state : r.states) {
        if (state->uniqueID == uniqueID) {
            return state->produced;
        }
    }
    return 0;
}

// Counts the frame times that found no free buffer and the pictures that TurboJPEG failed to
// compress.
std::uint64_t framesDropped(std::string const& uniqueID)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto const& state : r.states) {
        if (state->uniqueID == uniqueID) {
            return state->dropped;
        }
    }
    return 0;
}

} // namespace synthetic

} // namespace platform::capture
