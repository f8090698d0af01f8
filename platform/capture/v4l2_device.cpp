// The V4L2 back-end: /dev/video* nodes that capture video, opened read-write and non-blocking, streamed through
// memory-mapped buffers.

#include "platform/capture/capture_backend.h"
#include "platform/capture/frame_wrapping.h"

#include "platform/media/sample_buffer.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>

namespace platform::capture {

namespace {

// A signal can interrupt an ioctl before it has done its work, so EINTR is retried here. Other
// failures return with errno still set for the caller to report.
int xioctl(int fd, unsigned long request, void* argument)
{
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Driver strings sit in fixed-size arrays, so the scan stops at the first zero byte or at the
// array's end, whichever comes first.
std::string fromDriverText(__u8 const* text, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && text[length]) {
        ++length;
    }
    return std::string(reinterpret_cast<char const*>(text), length);
}

// A rate of value/timescale seconds per frame as frames a second.
double rateOf(std::uint32_t numerator, std::uint32_t denominator)
{
    // An interval of 1/30 second becomes 30 frames a second; a zero numerator gives 0 instead of a
    // division by zero.
    return numerator == 0 ? 0.0 : double(denominator) / double(numerator);
}

// Takes intervals, not rates, so the shorter one comes first. Intervals 1/30 and 1/5 give a
// maximum rate of 30, a minimum rate of 5, a minimum duration of 1/30 and a maximum duration of
// 1/5.
FrameRateRange rangeOf(v4l2_fract fastest, v4l2_fract slowest)
{
    FrameRateRange range;
    range.maxFrameRate = rateOf(fastest.numerator, fastest.denominator);
    range.minFrameRate = rateOf(slowest.numerator, slowest.denominator);
    range.minFrameDuration = media::MediaTime::make(fastest.numerator, std::int32_t(fastest.denominator));
    range.maxFrameDuration = media::MediaTime::make(slowest.numerator, std::int32_t(slowest.denominator));
    return range;
}

// Asks for one index after another until the driver refuses, which is how V4L2 marks the end of a
// list. The result is empty when the driver lists no intervals for this format and size.
std::vector<FrameRateRange> frameRates(int fd, std::uint32_t pixelFormat, int width, int height)
{
    std::vector<FrameRateRange> ranges;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = std::uint32_t(width);
        interval.height = std::uint32_t(height);
        if (xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0) {
            break;
        }
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (interval.discrete.numerator && interval.discrete.denominator) {
                ranges.push_back(rangeOf(interval.discrete, interval.discrete));
            }
        } else {
            if (interval.stepwise.min.numerator && interval.stepwise.min.denominator &&
                interval.stepwise.max.numerator && interval.stepwise.max.denominator) {
                // The stepwise minimum is the shortest interval and so the highest rate, which is
                // why it goes in as the fastest.
                ranges.push_back(rangeOf(interval.stepwise.min, interval.stepwise.max));
            }
            // A stepped or continuous range is described in full by its first entry, so there is
            // no further index to ask for.
            break;
        }
    }
    return ranges;
}

// Builds one entry for each pairing of pixel format and size, in the driver's order, with the
// frame rates queried for exactly that pairing. The descriptor may be a temporary one: nothing in
// the result refers to it.
std::vector<DeviceFormat> listFormats(int fd)
{
    std::vector<DeviceFormat> formats;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_ENUM_FMT, &description) < 0) {
            break;
        }
        std::vector<std::pair<int, int>> sizes;
        for (std::uint32_t sizeIndex = 0;; ++sizeIndex) {
            v4l2_frmsizeenum size{};
            size.index = sizeIndex;
            size.pixel_format = description.pixelformat;
            if (xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0) {
                break;
            }
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
            } else {
                // A stepped or continuous range: its largest and smallest sizes stand for it.
                sizes.emplace_back(int(size.stepwise.max_width), int(size.stepwise.max_height));
                if (size.stepwise.min_width != size.stepwise.max_width ||
                    size.stepwise.min_height != size.stepwise.max_height) {
                    sizes.emplace_back(int(size.stepwise.min_width), int(size.stepwise.min_height));
                }
                break;
            }
        }
        if (sizes.empty()) {
            // A driver that does not list sizes: the current one is the one it offers.
            v4l2_format current{};
            current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            // The current size counts only if the device is set to this very pixel format;
            // otherwise it would describe another format, and this one is left without entries.
            if (xioctl(fd, VIDIOC_G_FMT, &current) == 0 && current.fmt.pix.pixelformat == description.pixelformat) {
                sizes.emplace_back(int(current.fmt.pix.width), int(current.fmt.pix.height));
            }
        }
        for (auto const& size : sizes) {
            DeviceFormat format;
            format.nativeFormat = description.pixelformat;
            format.mediaSubtype = subtypeForV4l2Format(description.pixelformat);
            format.width = size.first;
            format.height = size.second;
            format.formatName = fromDriverText(description.description, sizeof(description.description));
            format.videoSupportedFrameRateRanges = frameRates(fd, description.pixelformat, size.first, size.second);
            formats.push_back(std::move(format));
        }
    }
    return formats;
}

// The mapped buffers of one stream. Frames lend them out; a frame's release gives its buffer back to the driver
// while the stream runs, and the mappings stay until the last frame is gone, even after the stream stopped.
class MmapRing : public std::enable_shared_from_this<MmapRing>
{
public:
    // The descriptor is borrowed and not closed here. Once streamOff has run, requeue no longer
    // uses it, and unmapping does not need it, so a ring kept alive by frames can outlast it.
    explicit MmapRing(int fd) : m_fd(fd) {}
    ~MmapRing()
    {
        for (auto const& mapping : m_mappings) {
            ::munmap(mapping.first, mapping.second);
        }
    }

    // A failure part way leaves the earlier mappings in the list, and the destructor unmaps them
    // when the caller drops the ring.
    bool map(int count, Error* error)
    {
        for (int index = 0; index < count; ++index) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = std::uint32_t(index);
            if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) < 0) {
                *error = errorFromErrno(errno, "VIDIOC_QUERYBUF");
                return false;
            }
            void* address =
                ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, off_t(buffer.m.offset));
            if (address == MAP_FAILED) {
                *error = errorFromErrno(errno, "mmap");
                return false;
            }
            m_mappings.emplace_back(address, buffer.length);
        }
        return true;
    }

    // Gives the driver its first set of empty buffers, so it must run after map and before
    // STREAMON. It does not look at m_streaming, which is still false at that point.
    bool queueAll(Error* error)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t index = 0; index < m_mappings.size(); ++index) {
            if (!queueLocked(std::uint32_t(index))) {
                *error = errorFromErrno(errno, "VIDIOC_QBUF");
                return false;
            }
        }
        return true;
    }

    void setStreaming(bool streaming)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streaming = streaming;
    }

    // Runs STREAMOFF under the lock, so that no release re-queues a buffer into a stream that is going away.
    void streamOff()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streaming = false;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }

    // Reached when a lent frame is released, possibly long after the stream stopped. The flag is
    // tested under the same lock that streamOff holds, so a late release finds it false and leaves
    // the driver alone.
    void requeue(std::uint32_t index)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_streaming) {
            queueLocked(index);
        }
    }

    // The index is not checked here; ready compares it with count() before it uses the mapping.
    std::uint8_t* address(std::uint32_t index) const { return static_cast<std::uint8_t*>(m_mappings[index].first); }
    std::size_t length(std::uint32_t index) const { return m_mappings[index].second; }
    std::size_t count() const { return m_mappings.size(); }

private:
    // The caller must hold m_mutex. On failure errno is left as the ioctl set it, and queueAll
    // builds its error from that.
    bool queueLocked(std::uint32_t index)
    {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        return xioctl(m_fd, VIDIOC_QBUF, &buffer) == 0;
    }

    int m_fd;
    std::mutex m_mutex;
    bool m_streaming = false;
    // Position in the list equals the driver's buffer index. The list is filled before streaming
    // begins and not changed afterwards, so the accessors read it without the lock.
    std::vector<std::pair<void*, std::size_t>> m_mappings;
};

// One capture run on a descriptor that V4l2Backend opened and still owns. next and ready belong
// between a successful start and stop, because a dequeued buffer is looked up in m_ring, which
// exists only during that time.
class V4l2Stream : public FrameStream
{
public:
    V4l2Stream(int fd, StreamConfig config) : m_fd(fd), m_config(std::move(config)) {}
    ~V4l2Stream() override { stop(); }

    // The order matters: the format decides how large the buffers are, and drivers refuse to
    // change it once buffers are allocated. So format comes first, then rate, then buffers, and
    // streaming last.
    bool start(Error* error) override
    {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = std::uint32_t(m_config.format.width);
        format.fmt.pix.height = std::uint32_t(m_config.format.height);
        format.fmt.pix.pixelformat = m_config.format.nativeFormat;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(m_fd, VIDIOC_S_FMT, &format) < 0) {
            *error = errorFromErrno(errno, "VIDIOC_S_FMT");
            return false;
        }
        // VIDIOC_S_FMT may succeed and yet substitute another format. A different pixel format is
        // an error, since frames are labelled with the configured subtype; a different size is
        // accepted and taken over below.
        if (format.fmt.pix.pixelformat != m_config.format.nativeFormat) {
            *error = {error::unknown,
                      "The device did not accept the format " + v4l2FormatName(m_config.format.nativeFormat)};
            return false;
        }
        m_width = int(format.fmt.pix.width);
        m_height = int(format.fmt.pix.height);
        // Rows can carry padding, so the row length comes from the driver and is not computed from
        // the width.
        m_bytesPerLine = format.fmt.pix.bytesperline;

        // Without a valid, positive duration the device keeps the rate it already has.
        if (m_config.frameDuration.isValid() && m_config.frameDuration.value > 0) {
            v4l2_streamparm parameters{};
            parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (xioctl(m_fd, VIDIOC_G_PARM, &parameters) == 0 &&
                (parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
                auto value = std::uint64_t(m_config.frameDuration.value);
                auto scale = std::uint64_t(m_config.frameDuration.timescale);
                // Reduces the fraction before it is narrowed to 32 bits: a duration of 20/600 has
                // the divisor 20 and is sent as 1/30.
                auto divisor = std::gcd(value, scale);
                parameters.parm.capture.timeperframe.numerator = std::uint32_t(value / divisor);
                parameters.parm.capture.timeperframe.denominator = std::uint32_t(scale / divisor);
                // A driver that rounds the rate keeps its own; frames then come at the rate it chose.
                xioctl(m_fd, VIDIOC_S_PARM, &parameters);
            }
        }

        v4l2_requestbuffers request{};
        request.count = std::uint32_t(m_config.bufferCount);
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_REQBUFS, &request) < 0) {
            *error = errorFromErrno(errno, "VIDIOC_REQBUFS");
            return false;
        }
        // The driver may grant a different number than requested and writes it back to count. With
        // a single buffer, one frame held by its user would leave the driver nothing to fill.
        if (request.count < 2) {
            *error = {error::unknown, "The device gave too few capture buffers"};
            return false;
        }
        m_ring = std::make_shared<MmapRing>(m_fd);
        if (!m_ring->map(int(request.count), error) || !m_ring->queueAll(error)) {
            m_ring.reset();
            return false;
        }
        // Set before STREAMON so that a frame released straight after the start can already be
        // queued again; the failure path below takes it back.
        m_ring->setStreaming(true);
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0) {
            *error = errorFromErrno(errno, "VIDIOC_STREAMON");
            m_ring->setStreaming(false);
            m_ring.reset();
            return false;
        }
        // Set only once everything has succeeded. stop does nothing while it is false, which is
        // why the failing paths above drop the ring themselves.
        m_started = true;
        return true;
    }

    // Tries to dequeue before it waits, so a frame that is already there is returned even with a
    // zero timeout. The outcome is a frame, a wake-up through wakeFd, a timeout or a failure with
    // the error filled in.
    Wait next(int wakeFd, std::chrono::milliseconds timeout, media::Ref<media::SampleBuffer>* frame,
              Error* error) override
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (ready(frame, error)) {
                return Wait::Frame;
            }
            // ready returns false both for no frame yet and for a failure; the error code, which
            // it clears on entry, tells the two apart.
            if (error->code != 0) {
                return Wait::Failed;
            }
            // Worked out again in each round, so interrupted or fruitless polls do not stretch the
            // total wait. A remainder under one millisecond rounds down to 0 and counts as timed
            // out.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return Wait::TimedOut;
            }
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            int result = ::poll(fds, 2, int(left.count()));
            if (result < 0 && errno != EINTR) {
                *error = errorFromErrno(errno, "poll");
                return Wait::Failed;
            }
            // A wake-up is looked at before the device, so it wins when both are ready; the frame
            // stays in the driver's queue. The wake descriptor is not read here, so emptying it is
            // left to the caller.
            if (result > 0 && (fds[1].revents & POLLIN)) {
                return Wait::Woken;
            }
            if (result > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
                // The dequeue below says what went wrong; a node that only reports POLLERR for want of queued
                // buffers (every buffer held by the frames' users) answers EAGAIN and is waited on again.
                if (!ready(frame, error)) {
                    if (error->code != 0) {
                        return Wait::Failed;
                    }
                    pollfd wake = {wakeFd, POLLIN, 0};
                    // POLLERR makes poll return at once, so without this pause of up to 5 ms the
                    // loop would spin until a buffer came back. Waiting on the wake descriptor
                    // alone keeps the pause interruptible.
                    if (::poll(&wake, 1, 5) > 0) {
                        return Wait::Woken;
                    }
                    continue;
                }
                return Wait::Frame;
            }
        }
    }

    // Never waits, because the descriptor is non-blocking. It goes on dequeuing past unusable
    // buffers until it has a frame, the driver has none left or an error occurs.
    bool ready(media::Ref<media::SampleBuffer>* frame, Error* error) override
    {
        *error = {};
        for (;;) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) < 0) {
                // Kept in a variable because later library calls, such as those that build the
                // message, may change errno.
                int failure = errno;
                if (failure == EAGAIN) {
                    return false;
                }
                if (failure == ENODEV || failure == EIO) {
                    *error = {error::deviceWasDisconnected,
                              std::string("The camera was disconnected (") + std::strerror(failure) + ")"};
                } else {
                    *error = errorFromErrno(failure, "VIDIOC_DQBUF");
                }
                return false;
            }
            if (buffer.index >= m_ring->count()) {
                continue;
            }
            // Damaged or empty buffers go straight back to the driver; keeping them would shrink
            // the ring with each bad frame.
            if ((buffer.flags & V4L2_BUF_FLAG_ERROR) || buffer.bytesused == 0) {
                m_ring->requeue(buffer.index);
                continue;
            }
            media::MediaTime time;
            // Monotonic stamps are turned into microseconds: 12 s and 345678 us become
            // 12345678/1000000. A stamp from another clock could not be compared with these, so
            // the time of dequeuing is used instead.
            if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
                time = media::MediaTime::make(
                    std::int64_t(buffer.timestamp.tv_sec) * 1000000 + buffer.timestamp.tv_usec, 1000000);
            } else {
                time = steadyClockTime();
            }
            // The release callback captures its own shared pointer, so the mapping behind the
            // frame's data survives stop, which drops only the stream's reference.
            auto ring = m_ring;
            std::uint32_t index = buffer.index;
            LentFrame lent;
            lent.subtype = m_config.format.mediaSubtype;
            lent.width = m_width;
            lent.height = m_height;
            lent.bytesPerRow = m_bytesPerLine;
            lent.data = ring->address(index);
            // Raw frames: the whole buffer belongs to the picture, padding included; compressed ones end at the
            // bytes the driver filled.
            lent.length = media::isCompressedFormat(lent.subtype)
                              ? std::min<std::size_t>(ring->length(index), buffer.bytesused)
                              : ring->length(index);
            lent.time = time;
            lent.giveBack = [ring, index] { ring->requeue(index); };
            *frame = wrapLentFrame(std::move(lent));
            // An empty result is not reported as an error; the loop moves on to the next buffer.
            if (*frame) {
                return true;
            }
        }
    }

    // Turns the driver off before dropping the ring, so frames still lent out find re-queuing
    // disabled. A second call, such as the destructor's after an explicit stop, returns at the
    // check.
    void stop() override
    {
        if (!m_started) {
            return;
        }
        m_started = false;
        m_ring->streamOff();
        m_ring.reset();
    }

private:
    int m_fd;
    StreamConfig m_config;
    bool m_started = false;
    int m_width = 0;
    int m_height = 0;
    std::size_t m_bytesPerLine = 0;
    std::shared_ptr<MmapRing> m_ring;
};

// What one probe learned about a node. A refused node has denied and captures set but not opens,
// so it is still listed; a node with captures unset is skipped by v4l2Devices.
struct NodeInfo
{
    std::string path;
    int number = 0;
    std::string uniqueID;
    std::string card;
    bool captures = false;
    bool denied = false;
    bool opens = false;
};

// Finds the name without opening the node, which is what makes it usable when access is refused.
// If the file cannot be read the name is empty.
std::string sysfsName(int number)
{
    std::ifstream file("/sys/class/video4linux/video" + std::to_string(number) + "/name");
    std::string name;
    std::getline(file, name);
    return name;
}

// Opens the node only long enough to query it. A failure other than a refusal, such as a node that
// has just vanished, leaves captures false.
NodeInfo probeNode(std::string const& path, int number)
{
    NodeInfo info;
    info.path = path;
    info.number = number;
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            // Listed all the same, under the name sysfs gives, so that opening it reports the refusal.
            info.denied = true;
            info.captures = true;
            info.card = sysfsName(number);
            info.uniqueID = path;
        }
        return info;
    }
    info.opens = true;
    v4l2_capability capability{};
    if (xioctl(fd, VIDIOC_QUERYCAP, &capability) == 0) {
        // One device can have several nodes: capabilities describes the device as a whole,
        // device_caps this node alone. Using the former would list, for example, a camera's
        // metadata node as a second camera.
        std::uint32_t caps =
            (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        // Streaming is required as well, because frames are only fetched through queued, mapped
        // buffers.
        info.captures = (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
        info.card = fromDriverText(capability.card, sizeof(capability.card));
        std::string bus = fromDriverText(capability.bus_info, sizeof(capability.bus_info));
        // The bus position stays the same when node numbers change, so it is preferred; the path
        // stands in when the driver reports none.
        info.uniqueID = bus.empty() ? path : bus;
    }
    ::close(fd);
    return info;
}

std::vector<std::pair<int, std::string>> videoNodes()
{
    std::vector<std::pair<int, std::string>> nodes;
    DIR* dir = ::opendir("/dev");
    if (!dir) {
        return nodes;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // The length check rejects a bare "video", which would otherwise pass the digit test with
        // nothing to test and make std::stoi throw.
        if (name.size() > 5 && name.compare(0, 5, "video") == 0 &&
            std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            nodes.emplace_back(std::stoi(name.substr(5)), "/dev/" + name);
        }
    }
    ::closedir(dir);
    // readdir gives no useful order. Sorting on the number puts video2 before video10, which
    // sorting by name would not.
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// One descriptor per camera, shared by its users and counted in m_opens. m_mutex guards the
// descriptor and both counters; m_connected is atomic instead, since it is read and set without
// that lock.
class V4l2Backend : public DeviceBackend
{
public:
    V4l2Backend(std::string path, std::string uniqueID, std::string name)
        : m_path(std::move(path)), m_uniqueID(std::move(uniqueID)), m_name(std::move(name))
    {}
    ~V4l2Backend() override
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    std::string uniqueID() const override { return m_uniqueID; }
    std::string localizedName() const override { return m_name; }
    std::string devicePath() const override { return m_path; }
    bool isConnected() const override { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }

    std::vector<DeviceFormat> formats() override
    {
        // Uses the open descriptor if there is one, otherwise a temporary one that does not touch
        // the counters. An empty list can therefore also mean that the node could not be opened.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd >= 0) {
            return listFormats(m_fd);
        }
        int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
        auto formats = listFormats(fd);
        ::close(fd);
        return formats;
    }

    bool open(Error* error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return openLocked(error);
    }

    void close() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closeLocked();
    }

    // Each lock also counts as an open, so the descriptor lasts until the matching unlock: after
    // open, lock and close, m_opens is still 1.
    bool lock(Error* error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!openLocked(error)) {
            return false;
        }
        // Only the first lock raises the priority, which belongs to the descriptor and so covers
        // later locks too. If that fails, closeLocked takes back the open counted just above.
        if (m_locks == 0) {
            enum v4l2_priority priority = V4L2_PRIORITY_RECORD;
            if (xioctl(m_fd, VIDIOC_S_PRIORITY, &priority) < 0) {
                *error = errorFromErrno(errno, "VIDIOC_S_PRIORITY");
                closeLocked();
                return false;
            }
        }
        ++m_locks;
        return true;
    }

    void unlock() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_locks == 0) {
            return;
        }
        // The priority is lowered while the descriptor is still there; closeLocked may close it
        // right after.
        if (--m_locks == 0 && m_fd >= 0) {
            enum v4l2_priority priority = V4L2_PRIORITY_DEFAULT;
            xioctl(m_fd, VIDIOC_S_PRIORITY, &priority);
        }
        closeLocked();
    }

    // The stream gets the bare descriptor without adding to m_opens, so the camera must stay open
    // for as long as the stream is used.
    std::unique_ptr<FrameStream> createStream(StreamConfig const& config, Error* error) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0) {
            *error = {error::deviceNotConnected, "The camera is not open"};
            return nullptr;
        }
        return std::make_unique<V4l2Stream>(m_fd, config);
    }

private:
    // The caller holds m_mutex, which is not recursive; that is why lock and unlock use these
    // helpers and not open and close. On failure the counter is unchanged, so no close is owed.
    bool openLocked(Error* error)
    {
        if (!m_connected) {
            *error = {error::deviceNotConnected, "The camera " + m_name + " is not connected"};
            return false;
        }
        if (m_fd < 0) {
            int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                *error = errorFromErrno(errno, "Opening " + m_path);
                return false;
            }
            m_fd = fd;
        }
        ++m_opens;
        return true;
    }

    void closeLocked()
    {
        if (m_opens == 0) {
            return;
        }
        if (--m_opens == 0 && m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    std::string m_path;
    std::string m_uniqueID;
    std::string m_name;
    std::atomic<bool> m_connected{true};
    std::mutex m_mutex;
    int m_fd = -1;
    int m_opens = 0;
    int m_locks = 0;
};

// The weak pointer lets a device disappear when its users drop it. The backend is held strongly so
// that its identity can still be compared, and its connection flag cleared, at the next listing.
struct KnownNode
{
    std::weak_ptr<Device> device;
    std::shared_ptr<V4l2Backend> backend;
};

// Guards g_nodes, which maps each node path to what the latest listing found there.
std::mutex g_nodesMutex;
std::map<std::string, KnownNode> g_nodes;

} // namespace

// Probes the nodes and returns the same Device object as last time for a camera that has not
// changed, so callers can compare devices between listings. New and replaced cameras get new
// objects.
std::vector<std::shared_ptr<Device>> v4l2Devices()
{
    std::vector<std::shared_ptr<Device>> devices;
    // Held for the whole listing, so two simultaneous callers cannot each create a device for the
    // same node.
    std::lock_guard<std::mutex> lock(g_nodesMutex);
    std::map<std::string, KnownNode> seen;
    for (auto const& node : videoNodes()) {
        NodeInfo info = probeNode(node.second, node.first);
        if (!info.captures) {
            continue;
        }
        std::shared_ptr<Device> device;
        auto known = g_nodes.find(info.path);
        // The path alone is not enough, since a node number can be reused by another camera;
        // identifier and name must match too.
        if (known != g_nodes.end() && known->second.backend->uniqueID() == info.uniqueID &&
            known->second.backend->localizedName() == info.card) {
            device = known->second.device.lock();
        }
        if (!device) {
            auto backend = std::make_shared<V4l2Backend>(info.path, info.uniqueID, info.card);
            device = DeviceAccess::make(backend);
            seen[info.path] = {device, backend};
        } else {
            seen[info.path] = known->second;
        }
        devices.push_back(device);
    }
    // Nodes that went away, or now hold another camera: their old devices are disconnected.
    for (auto& entry : g_nodes) {
        auto now = seen.find(entry.first);
        // Backends are compared by pointer, so this also covers a camera that is still present but
        // whose old Device had expired: it received a new backend, and the old one is marked
        // disconnected.
        if (now == seen.end() || now->second.backend != entry.second.backend) {
            entry.second.backend->setConnected(false);
        }
    }
    g_nodes = std::move(seen);
    return devices;
}

// Probes afresh without touching the device registry. Nodes that cannot capture count here too, so
// anyNode may be true while v4l2Devices returns an empty list.
void v4l2Access(bool* anyNode, bool* anyOpens, bool* anyDenied)
{
    *anyNode = false;
    *anyOpens = false;
    *anyDenied = false;
    for (auto const& node : videoNodes()) {
        NodeInfo info = probeNode(node.second, node.first);
        *anyNode = true;
        *anyOpens = *anyOpens || info.opens;
        *anyDenied = *anyDenied || info.denied;
    }
}

} // namespace platform::capture
