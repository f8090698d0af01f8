#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <vector>

namespace core::audio {

class IStream;

// The names (as users see them) of the playback devices present, in the sound server's order, repeats kept;
// empty when there is none or no server.
std::vector<QString> enumeratePlaybackDevices();
// The name of the system's default playback device, empty when there is none.
QString defaultPlaybackDevice();

namespace output {

// Plays one stream on a playback device, on a thread of its own at the highest priority: whenever the device wants
// sound it reads one block of 882 frames from the stream, so the device's pace drives whoever makes the stream.
// The device is the one the audio settings name (playbackDevice), or the system's default when that is empty or
// names a device that is not there; the output moves by itself when the setting changes, when the default changes
// while the setting is empty, and when the chosen device goes away or comes back. When the device or the sound server
// stops playing with an error it emits outputUnexpectedStopped() and tries to start again every second until it plays.
class Output : public QObject
{
    Q_OBJECT

public:
    explicit Output(QSharedPointer<core::audio::IStream> const& stream);
    // Returns once the output's thread has ended: the stream is not read any more.
    ~Output() override;

signals:
    // Emitted on the output's thread.
    void outputUnexpectedStopped();

private:
    class Impl;
    struct SignalGuard;
    Impl* d;
    std::shared_ptr<SignalGuard> m_signalGuard;
};

} // namespace output

} // namespace core::audio
