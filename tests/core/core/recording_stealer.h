/*
 * Gives the sender tests a consumer whose answers are plain public fields and whose calls leave a
 * trace. Each interface method first writes its entry to a journal, then answers from a field or
 * stores what it was handed. Several consumers can share one journal, so the order of its entries
 * shows how the sender moved from one to the next.
 */
#pragma once

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core::test {

// The calls the sender made, in order, across every consumer of a test: "name:call".
using Journal = std::vector<std::string>;

// A consumer that answers as it is told and writes down every call it gets. Single-threaded tests only.
class RecordingStealer : public ISampleStealer
{
public:
    struct Audio
    {
        // The caller's own address, with none of the audio copied: compare it, but do not read
        // through it once the buffer may be gone.
        float const* samples;
        std::uint32_t frameCount;
        std::chrono::milliseconds timestamp;
    };

    RecordingStealer(std::string name, Journal& journal, media::PixelFormat format = media::PixelFormat::ARGB32)
        : name(std::move(name)), format(format), m_journal(journal)
    {}

    media::PixelFormat requiredVideoFormat() const override
    {
        note("format");
        return format;
    }
    bool canReceiveNextVideoFrame() const override
    {
        note("canVideo");
        return takesVideo;
    }
    bool canChangeVideoFrameSize() const override
    {
        note("canResize");
        return allowsResize;
    }
    void pushVideoFrame(std::shared_ptr<media::ImageSample> const& frame) override
    {
        note("video");
        // Stored before the hook runs, so a hook that throws still leaves the journal entry and
        // the frame behind.
        frames.push_back(frame);
        if (onVideo) {
            onVideo();
        }
    }
    bool canReceiveNextAudioFrame() const override
    {
        note("canAudio");
        return takesAudio;
    }
    void pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp) override
    {
        note("audio");
        audio.push_back({samples, frameCount, timestamp});
        if (onAudio) {
            onAudio();
        }
    }

    std::string const name;
    media::PixelFormat format;
    bool takesVideo = true;
    bool takesAudio = true;
    bool allowsResize = true;
    std::function<void()> onVideo;
    std::function<void()> onAudio;

    std::vector<std::shared_ptr<media::ImageSample>> frames;
    std::vector<Audio> audio;

private:
    void note(char const* call) const { m_journal.push_back(name + ":" + call); }

    // Held by reference: the journal must outlive the consumer, and the const methods can still
    // append to it.
    Journal& m_journal;
};

} // namespace core::test
