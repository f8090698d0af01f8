#pragma once

#include <QString>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::virtual_background {

// The picture behind a layer whose background is replaced: a still picture, decoded once and optionally
// blurred, or a movie that plays in a loop without sound. The layer's virtual background makes one for the chosen
// file and shares it with the layer's chroma key and matting effect, which ask for the current picture on every
// frame they draw. A file that is no picture or movie, cannot be read or does not decode gives no pictures.
//
// Threads: currentSample on the drawing threads (a mutex serializes the rebuild of the kept picture, so the chroma
// key and the effect may ask at the same time); setBlurPower on the UI thread (an atomic, read at the next
// rebuild); readAudio on the thread that reads the layer's sound. The movie's clock guards its own pictures and
// sound.
class VideoSource
{
public:
    // The core is not owned and outlives the source; its UI render context makes the still picture's sample.
    VideoSource(core::video::ICore* core, QString const& path);
    ~VideoSource();

    VideoSource(VideoSource const&) = delete;
    VideoSource& operator=(VideoSource const&) = delete;

    // The picture to show now, or an empty pointer. A movie at its end starts again from its beginning.
    std::shared_ptr<core::media::IVideoSample> currentSample();
    // The blur of a still picture as a fraction of half its width (0.028 blurs a 1920-pixel picture by 26
    // pixels); 0 or less means none. The picture is rebuilt at the next request; a movie is never blurred.
    void setBlurPower(double power);
    // For a movie: fills the interleaved stereo buffer with `frames` frames of silence and consumes as much of the
    // movie's sound, which is what moves the movie on. For a still picture the buffer is left as it is.
    void readAudio(float* buffer, unsigned int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::virtual_background
