#pragma once

// What the RTSP stream tests share: a Callback that records what a stream reports and can decode the H.264 it
// gets with the program's own decoder, reading the counter number back from each picture.

#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/i_decoder.h"
#include "libcore/media/ip_camera/stream.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rtsp_fixtures {

using core::media::Codec;
using core::media::ip_camera::Error;

struct UnitRecord
{
    Codec codec;
    std::vector<std::uint8_t> bytes;
    std::uint64_t timestampMs;
};

class Recorder : public core::media::ip_camera::Callback, public core::media::decoder::Callback
{
public:
    // With decode, H.264 units go to the H.264 decoder as they come and the pictures' numbers are kept.
    explicit Recorder(bool decode = false);
    ~Recorder() override;

    void failed(Error error) override;
    void initialized(Codec video, Codec audio) override;
    void frameReceived(Codec codec, unsigned char const* data, std::uint32_t size, std::uint64_t timestampMs) override;
    void videoDecoded(std::shared_ptr<core::media::IVideoSample> const& sample) override;

    bool waitUntil(std::function<bool(Recorder const&)> const& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Waits for `count` units of the codec.
    bool waitForUnits(Codec codec, std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(15));

    std::vector<Error> failures() const;
    std::vector<std::pair<Codec, Codec>> initializations() const;
    std::vector<UnitRecord> units() const;
    std::size_t unitCount(Codec codec) const;
    // The counter numbers of the decoded pictures (-1 for a picture whose band does not read).
    std::vector<int> numbers() const;
    // Whether a callback came on more than one thread.
    bool manyThreads() const;

private:
    // Keeps the bytes of the first units of each codec and counts the rest.
    static constexpr std::size_t keptUnits = 400;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Error> m_failures;
    std::vector<std::pair<Codec, Codec>> m_initializations;
    std::vector<UnitRecord> m_units;
    std::size_t m_counts[8] = {};
    std::vector<int> m_numbers;
    std::unique_ptr<core::media::decoder::IDecoder> m_decoder;
    bool m_threadKnown = false;
    std::thread::id m_thread;
    bool m_manyThreads = false;

    void noteThread();
};

// NAL unit types of an Annex B access unit, in order.
std::vector<int> nalTypes(std::vector<std::uint8_t> const& unit);

// Whether the text holds `part`.
bool contains(std::string const& text, std::string const& part);

} // namespace rtsp_fixtures
