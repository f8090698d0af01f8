#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/settings/encoder.h"

#include <cstdint>
#include <memory>

namespace core::media::recorder {

// The AAC bit rates a recording offers, in bits per second; the field holds any value the caller casts in.
enum class AudioBitRate : std::int32_t
{
    Rate96k = 96000,
    Rate128k = 128000,
    Rate160k = 160000,
    Rate192k = 192000,
};

// The output settings of one movie recording. A value type: copies are independent, moves exchange the records.
// The setters that check their value throw std::invalid_argument and leave the field as it was.
class Dictionary
{
public:
    Dictionary();
    ~Dictionary();
    Dictionary(Dictionary const& other);
    Dictionary& operator=(Dictionary const& other);
    Dictionary(Dictionary&& other) noexcept;
    Dictionary& operator=(Dictionary&& other) noexcept;

    bool operator==(Dictionary const& other) const;
    bool operator!=(Dictionary const& other) const { return !(*this == other); }

    // The pixel layout of the frames handed to the writer; ARGB32 Premultiplied unless set.
    PixelFormat inputVideoFormat() const;
    void setInputVideoFormat(PixelFormat format);
    std::uint32_t videoWidth() const;
    void setVideoWidth(std::uint32_t width);
    std::uint32_t videoHeight() const;
    void setVideoHeight(std::uint32_t height);
    // Bits per second; a value of 0 or below throws "Invalid video bitrate.".
    std::int32_t videoBitRate() const;
    void setVideoBitRate(std::int32_t bitRate);
    encoder::AACBitrateType audioBitrateType() const;
    void setAudioBitrateType(encoder::AACBitrateType type);
    AudioBitRate audioBitRate() const;
    void setAudioBitRate(AudioBitRate bitRate);
    bool isAudioEnabled() const;
    void setAudioEnabled(bool enabled);
    // 0 throws "Invalid audio sample rate.".
    std::uint32_t audioSampleRate() const;
    void setAudioSampleRate(std::uint32_t rate);
    // 0 throws "Invalid audio channel count.".
    std::uint32_t audioChannelCount() const;
    void setAudioChannelCount(std::uint32_t count);

private:
    struct Record;
    std::unique_ptr<Record> d;
};

} // namespace core::media::recorder
