#include "tests/libcore/media/ip_camera/rtsp/rtsp_fixtures.h"

#include "libcore/media/decoder/decoder_factory.h"
#include "libcore/media/image_sample.h"
#include "tests/platform/av/movie_fixtures.h"

#include <thread>

namespace rtsp_fixtures {

Recorder::Recorder(bool decode)
{
    if (decode) {
        m_decoder = core::media::decoder::createVideoDecoder(Codec::H264, this, false);
    }
}

Recorder::~Recorder() = default;

void Recorder::noteThread()
{
    if (!m_threadKnown) {
        m_threadKnown = true;
        m_thread = std::this_thread::get_id();
    } else if (m_thread != std::this_thread::get_id()) {
        m_manyThreads = true;
    }
}

void Recorder::failed(Error error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    noteThread();
    m_failures.push_back(error);
    m_changed.notify_all();
}

void Recorder::initialized(Codec video, Codec audio)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    noteThread();
    m_initializations.emplace_back(video, audio);
    m_changed.notify_all();
}

void Recorder::frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        noteThread();
        std::size_t const slot = std::size_t(codec) & 7u;
        if (m_counts[slot]++ < keptUnits) {
            m_units.push_back({codec, std::vector<std::uint8_t>(data, data + size), timestampMs});
        }
    }
    // The synchronous decoder calls videoDecoded on this thread, which takes the mutex itself.
    if (m_decoder && codec == Codec::H264) {
        m_decoder->decompress(data, size, static_cast<unsigned long>(timestampMs));
    }
    m_changed.notify_all();
}

void Recorder::videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    int const number = image ? test_support::movie_files::frameNumber(image->image()) : -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_numbers.push_back(number);
    m_changed.notify_all();
}

bool Recorder::waitUntil(std::function<bool(Recorder const&)> const& condition, std::chrono::milliseconds timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    // The condition reads through the accessors, which take the mutex: checked with it released.
    while (!condition(*this)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_until(
                lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            return condition(*this);
        }
    }
    return true;
}

bool Recorder::waitForUnits(Codec codec, std::size_t count, std::chrono::milliseconds timeout)
{
    return waitUntil([&](Recorder const& r) { return r.unitCount(codec) >= count; }, timeout);
}

std::vector<Error> Recorder::failures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

std::vector<std::pair<Codec, Codec>> Recorder::initializations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initializations;
}

std::vector<UnitRecord> Recorder::units() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_units;
}

std::size_t Recorder::unitCount(Codec codec) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts[std::size_t(codec) & 7u];
}

std::vector<int> Recorder::numbers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_numbers;
}

bool Recorder::manyThreads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_manyThreads;
}

std::vector<int> nalTypes(std::vector<std::uint8_t> const& unit)
{
    std::vector<int> types;
    for (std::size_t i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
            types.push_back(unit[i + 3] & 0x1f);
            i += 3;
        }
    }
    return types;
}

bool contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace rtsp_fixtures
