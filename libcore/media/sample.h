#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace core::media {

class ImageSample;
class SampleFactory;

enum class SampleType : std::uint32_t
{
    RawBytes = 0,
    // Interleaved 32-bit float samples, two channels.
    Audio = 1,
    // No bytes; the frame is in `image`.
    Video = 2,
    // AAC.
    EncodedAudio = 3,
    // H.264.
    EncodedVideo = 4,
};

// A tagged chunk of media bytes, or a reference to a composed frame, on its way between the frame consumers,
// the encoders and the stream sender. Passed around as std::shared_ptr<Sample>; filled by one thread, then
// only read.
class Sample
{
public:
    Sample();
    // An owned, uncleared array of byteCount bytes.
    explicit Sample(std::uint64_t byteCount);
    // Bytes lent by a factory, given back to it when the sample is destroyed.
    Sample(SampleFactory* factory, std::uint8_t* data, std::uint64_t length, std::int32_t bufferId);
    // A video sample of the frame: times and size are taken from it and it is kept alive. Throws
    // std::invalid_argument for an empty pointer.
    explicit Sample(std::shared_ptr<ImageSample> const& frame);
    // Copies the bytes into an owned array; the copy has no factory and no frame.
    Sample(Sample const& other);
    Sample& operator=(Sample const&) = delete;
    ~Sample();

    std::uint64_t length() const { return m_length; }
    std::uint8_t* data() { return m_data; }
    std::uint8_t const* data() const { return m_data; }
    SampleFactory* factory() const { return m_factory; }
    std::int32_t bufferId() const { return m_bufferId; }

    // Set by the producer once the bytes are filled.
    SampleType type = SampleType::RawBytes;
    std::chrono::milliseconds timestamp{0};
    // 0 when unknown.
    std::chrono::milliseconds duration{0};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::shared_ptr<ImageSample> image;

private:
    std::uint64_t m_length = 0;
    std::uint8_t* m_data = nullptr;
    SampleFactory* m_factory = nullptr;
    std::int32_t m_bufferId = 0;
};

} // namespace core::media
