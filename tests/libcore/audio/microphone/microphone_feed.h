#pragma once

// Sound through an engine microphone the way the program moves it: a capture microphone that a thread of its own
// fills with writeAudio, as a capture device does, and the engine microphone on it read in the mixer's 882-frame
// blocks.

#include "libcore/audio/microphone/microphone.h"
#include "libcore/media/microphones/mac/microphone.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace microphone_feed {

constexpr unsigned int kBlock = 882;

struct FedMicrophone
{
    explicit FedMicrophone(QString const& name = QStringLiteral("Desk microphone"))
        : capture(std::make_shared<core::media::microphones::Microphone>(name, name)), microphone(capture)
    {}

    // Writes the frames on a thread of their own, as a device thread does, and waits for it.
    void write(float const* frames, unsigned int count)
    {
        std::thread device([&] { capture->writeAudio(frames, count); });
        device.join();
    }

    // The microphone's output for the interleaved stereo input, block by block, one block of input ahead of the
    // reads so that the capture is primed; the input is followed by `tailBlocks` blocks of silence, so that a delay
    // line empties. Frames past the last whole block are dropped.
    std::vector<float> run(std::vector<float> const& input, unsigned int tailBlocks = 0)
    {
        std::vector<float> padded = input;
        padded.resize((input.size() / (2 * kBlock) + tailBlocks) * 2 * kBlock, 0.0f);
        std::size_t const blocks = padded.size() / (2 * kBlock);
        std::vector<float> output(padded.size(), 0.0f);
        if (blocks == 0)
            return output;
        if (!primed) {
            // The first read of a new capture empties it; what is written before that is lost.
            std::vector<float> discard(2 * kBlock);
            microphone.readAudio(discard.data(), kBlock);
            primed = true;
        }
        std::vector<float> const silence(2 * kBlock, 0.0f);
        write(padded.data(), kBlock);
        for (std::size_t b = 0; b < blocks; ++b) {
            float const* next = b + 1 < blocks ? padded.data() + (b + 1) * 2 * kBlock : silence.data();
            write(next, kBlock);
            microphone.readAudio(output.data() + b * 2 * kBlock, kBlock);
        }
        // The block written ahead of the last read stays in the capture; reading it keeps the next run in step.
        std::vector<float> rest(2 * kBlock);
        microphone.readAudio(rest.data(), kBlock);
        return output;
    }

    std::shared_ptr<core::media::microphones::Microphone> capture;
    core::audio::microphone::Microphone microphone;
    bool primed = false;
};

// A stereo block whose left and right channels are given apart.
inline std::vector<float> interleave(std::vector<float> const& left, std::vector<float> const& right)
{
    std::vector<float> out(2 * std::max(left.size(), right.size()), 0.0f);
    for (std::size_t i = 0; i < left.size(); ++i)
        out[2 * i] = left[i];
    for (std::size_t i = 0; i < right.size(); ++i)
        out[2 * i + 1] = right[i];
    return out;
}

// The index of the first frame whose left sample's magnitude reaches the threshold, or -1.
inline long firstFrameAbove(std::vector<float> const& stereo, float threshold)
{
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        if (std::abs(stereo[i]) >= threshold)
            return long(i / 2);
    }
    return -1;
}

} // namespace microphone_feed
