#pragma once

#include <QSize>
#include <QString>

#include <memory>

namespace core::media {
class Frame;
}

namespace core::video {
class ICore;
}

namespace core::media::misc::mac {

// A movie file opened for buffered playback: a video track paired with a stereo 44,100 Hz audio track. Each frame
// handed out is one picture with exactly the sound that plays during it, so whoever plays the sound paces the
// picture. A file without usable sound still plays, with silent frames.
//
// A picture is handed out only once the sound that plays during it has been decoded (or the sound has ended, or
// has not come for a while), so a slow sound decoder does not leave holes that shift the sound against the picture.
//
// Threads: every operation may be called from any thread. The tracks guard themselves; the pending lock guards the
// picture that waits for its sound and is never held while a track seeks.
class FileImpl
{
public:
    // core may be null (CPU pictures).
    FileImpl(core::video::ICore* core, QString const& path);
    ~FileImpl();

    FileImpl(FileImpl const&) = delete;
    FileImpl& operator=(FileImpl const&) = delete;

    // 0 while either track opens, 2 once the video opened, 1 when the video failed (sound failures do not count).
    int state() const;
    // The video track's media error (core::media::Error), 0 when none.
    int error() const;
    // Fewer pictures are queued than the video track keeps ahead, and the video is not decoded to its end.
    bool isBuffering() const;
    // Milliseconds.
    unsigned int duration() const;
    unsigned int position() const;
    // Milliseconds: how far both tracks have decoded.
    unsigned int bufferedPosition() const;
    // Seeks both tracks; the current position does nothing, so the tracks are not reopened.
    void setPosition(unsigned int position);
    // The next picture with its sound (2 channels, 44,100 Hz); empty while none is ready.
    std::shared_ptr<Frame> popBufferedFrame();
    // Upright size of the pictures.
    QSize frameSize() const;
    bool isAudioAvailable() const;
    bool hasAudio() const { return isAudioAvailable(); }

    // Stereo sample frames at 44,100 Hz that play during a picture from start to end (ms); 0 when the picture ends
    // before it starts.
    static unsigned int audioFramesFor(long long startMs, long long endMs);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::misc::mac
