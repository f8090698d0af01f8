#pragma once

#include <QByteArray>
#include <QString>

namespace ui::video {

// The shutter sound of a snapshot, played once on the sound server without holding up the UI thread: the
// connection to the server is made and fed on a thread of the player's own. One sound at a time; a play while one
// still sounds starts it again from the beginning, whichever snapshot asked for either. The application's assembly
// owns the one the interface plays on; its thread ends when it goes.
class ShutterSoundPlayer
{
public:
    ShutterSoundPlayer();
    ~ShutterSoundPlayer();

    // The samples of a RIFF WAVE file that holds 16-bit PCM, two channels, 44100 Hz (the sound server's format),
    // written into `samples`; false for any other file, a truncated one included.
    static bool decodeWave(QByteArray const& file, QByteArray* samples);

    // Plays the samples on the playback device of that name (the server's default sink when it is empty or
    // unknown). Returns at once.
    void play(QByteArray const& samples, QString const& device);

    // How many plays have been handed to the server in full so far; for the waits of tests.
    int finishedPlays() const;

    ShutterSoundPlayer(ShutterSoundPlayer const&) = delete;
    ShutterSoundPlayer& operator=(ShutterSoundPlayer const&) = delete;

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::video
