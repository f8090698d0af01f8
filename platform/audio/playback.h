#pragma once

// A playback stream on the sound server: 16-bit signed little-endian stereo at 44100 Hz on one sink, pulled block
// by block. The server tells when it wants data (the wake callback, on a thread of the layer); the owner then calls
// pump() on its own thread, which offers the pull callback room for data until the server has enough. So the
// owner's thread, not the layer's, runs whatever produces the sound, and no lock of the layer is held meanwhile.
//
//     PlaybackStream stream(pull, [&] { post pump() to my thread }, [&](int code) { post a restart });
//     int const code = stream.start("Speakers");   // 0, or one of the codes below

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform::audio {

// Why a stream could not start, or stopped.
enum PlaybackError : int
{
    kPlaybackNoDevice = 7, // the server has no sink to play on
    kPlaybackRefused = 24, // the server refused the stream
    kPlaybackFailed = 25,  // no server, or the stream or the server failed
};

class PlaybackStream
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kFrameBytes = 4;

    // Offered `space` bytes at `data`; writes whole frames and returns how many bytes it wrote (0: nothing now).
    using Pull = std::function<std::size_t(char* data, std::size_t space)>;
    // The server wants data: call pump() soon. Called on a thread of the layer; must not block.
    using Wake = std::function<void()>;
    // A started stream stopped on its own (the sink went, the server went or failed): the code above. Called on a
    // thread of the layer, at most once per start; must not call back into the stream.
    using Error = std::function<void(int code)>;

    PlaybackStream(Pull pull, Wake wake, Error error);
    // Stops the stream; no callback runs once it returns.
    ~PlaybackStream();
    PlaybackStream(PlaybackStream const&) = delete;
    PlaybackStream& operator=(PlaybackStream const&) = delete;

    // Starts playing on the sink whose description (the name shown to users) is `device`; an empty or unknown
    // one plays on the server's default sink. Stops an earlier start first. Returns within about two seconds,
    // whatever the server does. 0 when the stream plays, else a PlaybackError.
    int start(std::string const& device);
    void stop();
    // Writes what the server has room for, all of it: first what is left of the last pull, then from new pulls
    // (the pull callback is called again only once the last pull's data is written). Returns the bytes written.
    // Call it on the owner's thread, after a wake (calling it more often is harmless).
    std::size_t pump();

    // The server's name of the sink the stream plays on, empty when stopped.
    std::string sinkName() const;
    // Whether the last start plays now (it has neither been stopped nor failed).
    bool isPlaying() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::audio
