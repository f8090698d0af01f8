#pragma once

#include <QObject>

namespace core::audio {

// Where the program mix goes to reach the virtual audio device. push() takes one block of interleaved stereo float
// frames at 44100 Hz and their number of frames; it is called on the thread that delivers the mix (the playback
// output's) and must never wait.
class IDriver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDriver() override = default;

    virtual void push(float const* frames, unsigned long frameCount) = 0;
};

} // namespace core::audio
