#pragma once

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::media::movie {

class Movie;

// The playback clock over a shared movie: the audio engine pulls the sound through readAudio, and the picture
// whose sound is being played is the one currentVideoFrame returns. The movie therefore only advances while its
// sound is read; a user that does not want the sound reads it with `discard` set.
//
// Threads: readAudio on the mixing thread, currentVideoFrame on the drawing thread, play, pause and setPosition
// on the controlling thread; all may run at once. The read lock serializes readAudio with setPosition; the frame
// lock, held only to copy pointers and the offset, guards the current and held frames and the audio offset.
// Lock order: read lock, then frame lock. The paused and buffering flags are atomics read without locks.
class MovieCallback
{
public:
    MovieCallback(core::video::ICore* core, std::shared_ptr<Movie> movie);
    virtual ~MovieCallback();

    MovieCallback(MovieCallback const&) = delete;
    MovieCallback& operator=(MovieCallback const&) = delete;

    void play();
    void pause();
    bool isPaused() const;

    // A fraction of the duration. On the OpenGL render type the current picture stays shown until a picture
    // after the seek plays; otherwise the current picture's remaining sound plays out first.
    void setPosition(float position);
    // 0 while the duration is unknown (0).
    float position() const;

    // Empty until a picture has played.
    std::shared_ptr<IVideoSample> currentVideoFrame() const;

    // Fills `frames` interleaved stereo sample frames; silence while paused, buffering or at the end, and
    // wherever no picture's sound is ready. Never waits for decoding.
    void readAudio(float* destination, unsigned int frames, bool discard);

    // No picture was ready before the end; cleared by the first read that finds the video queue full.
    bool isBuffering() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::movie
