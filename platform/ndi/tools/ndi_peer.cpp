// A second NDI process for tests: sends a named source (counter pictures, a tone, connection metadata) or
// receives one and prints what arrives, one line per event on stdout.
//
//   vz_ndi_peer send --name N [--fourcc BGRA] [--width 320] [--height 240] [--stride 0] [--fps 30]
//                    [--tone 1000] [--rate 48000] [--channels 2] [--metadata XML] [--seconds S] [--start K] [--ramp]
//       prints "sending N", then "connections C" at every change; frame k carries the number start + k.
//   vz_ndi_peer receive --name N [--seconds S]
//       prints "connections C", "metadata TEXT", "frame NUMBER FOURCC WxH stride S" for every new number,
//       "audio RMS" once a second.
//   vz_ndi_peer list [--seconds S]
//       prints "sources A|B|C" at every change.
// Ends after the seconds (default: until SIGTERM or SIGINT).

#include "platform/ndi/runtime_api.h"
#include "platform/ndi/tools/counter_pattern.h"
#include "platform/ndi/wire.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::ndi;
using Clock = std::chrono::steady_clock;

// The one piece of state the signal handler shares with the program. Each mode's loop reads it
// through timeUp() on its next pass, so a signal ends the loop normally and the mode still
// destroys its sender, receiver or finder before main() shuts the runtime down.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    // Only a plain store to a sig_atomic_t happens here, because printing or destroying objects is
    // not allowed inside a signal handler.
    stopRequested = 1;
}

// The command line as text, keyed by the option's name without its dashes. Values are converted
// when read, a repeated option keeps its last value, and a name that no mode looks up is silently
// ignored.
struct Options
{
    std::map<std::string, std::string> values;
    bool has(std::string const& key) const { return values.count(key) != 0; }
    std::string text(std::string const& key, std::string const& fallback = {}) const
    {
        auto found = values.find(key);
        return found != values.end() ? found->second : fallback;
    }
    // The fallback serves only an absent option. Text that is not a number reads as 0, so "--width
    // abc" gives 0 and not 320.
    int number(std::string const& key, int fallback) const
    {
        auto found = values.find(key);
        return found != values.end() ? std::atoi(found->second.c_str()) : fallback;
    }
    double real(std::string const& key, double fallback) const
    {
        auto found = values.find(key);
        return found != values.end() ? std::atof(found->second.c_str()) : fallback;
    }
};

std::string fourCCText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        // The first character is the lowest byte: 0x41524742 gives "BGRA".
        text[std::size_t(i)] = char((code >> (8 * i)) & 0xFF);
    }
    return text;
}

bool timeUp(Clock::time_point start, double seconds)
{
    // Zero or negative seconds mean no limit, which leaves the signal as the only way out.
    return stopRequested != 0 ||
           (seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= seconds);
}

int send(Runtime const& ndi, Options const& options)
{
    std::string const name = options.text("name", "Vezmora peer");
    std::uint32_t const code = counter::fourCCFromText(options.text("fourcc", "BGRA").c_str());
    int const width = options.number("width", 320);
    int const height = options.number("height", 240);
    // A stride of zero or less means the tightest one for the format and width.
    int const stride =
        options.number("stride", 0) > 0 ? options.number("stride", 0) : wire::minimalLineStride(code, width);
    // At least 1, since the due times and timecodes below divide by it.
    int const fps = std::max(1, options.number("fps", 30));
    double const tone = options.real("tone", 0);
    int const rate = options.number("rate", 48000);
    int const channels = options.number("channels", 2);
    double const seconds = options.real("seconds", 0);
    int const start = options.number("start", 0);
    bool const ramp = options.has("ramp");
    // Serves as both the check of the options and the size of each picture buffer, so bad options
    // end here before a sender exists.
    std::uint64_t const bytes = wire::pictureBytes(code, width, height, stride);
    if (bytes == 0) {
        std::fprintf(stderr, "no picture of that FourCC, size and stride\n");
        return 2;
    }

    SendSettings settings{name.c_str(), nullptr, false, false};
    Sender* sender = ndi.NDIlib_send_create(&settings);
    if (sender == nullptr) {
        std::fprintf(stderr, "no sender\n");
        return 1;
    }
    if (options.has("metadata")) {
        // A local copy, because the frame wants a writable pointer and the options are const.
        std::string text = options.text("metadata");
        MetadataFrame metadata{0, TimecodeSynthesize, text.data()};
        ndi.NDIlib_send_add_connection_metadata(sender, &metadata);
    }
    std::printf("sending %s\n", name.c_str());

    // Two pictures, so that the one lent to the runtime is never painted over before the next send.
    std::vector<std::uint8_t> pictures[2] = {std::vector<std::uint8_t>(bytes, 0), std::vector<std::uint8_t>(bytes, 0)};
    // Sound goes out in blocks of a fiftieth of a second: 960 samples at 48000. The minimum of 1
    // keeps `blocks` moving the due time at rates below 50.
    int const block = std::max(1, rate / 50);
    std::vector<float> sound(std::size_t(block) * std::size_t(std::max(1, channels)));
    double phase = 0;
    // No real count is -1, so the first pass prints a line even with nobody connected.
    int lastConnections = -1;
    std::int64_t frame = 0;
    std::int64_t blocks = 0;
    Clock::time_point const begin = Clock::now();
    while (!timeUp(begin, seconds)) {
        // Due times are computed from the counts since `begin`, not added up, so rounding and late
        // wake-ups do not accumulate: at 30 fps frame 1 is due at 33333 us and frame 3 at exactly
        // 100000. After a delay the overdue frames follow one per pass without sleeping, and no
        // number is skipped.
        auto const videoAt = begin + std::chrono::microseconds(frame * 1000000 / fps);
        auto const audioAt = begin + std::chrono::microseconds(blocks * block * std::int64_t(1000000) / rate);
        // Without a tone `blocks` stays 0 and audioAt stays at `begin`; taking the minimum then
        // would make the loop spin without sleeping.
        auto const next = tone > 0 ? std::min(videoAt, audioAt) : videoAt;
        std::this_thread::sleep_until(next);
        int const connections = ndi.NDIlib_send_get_no_connections(sender, 0);
        if (connections != lastConnections) {
            std::printf("connections %d\n", connections);
            lastConnections = connections;
        }
        // The sleep ended at the earlier of the two times, so picture and sound are each tested
        // against the clock; one pass may send both.
        if (Clock::now() >= videoAt) {
            auto& picture = pictures[frame % 2];
            // The pattern has 16 bit cells, so the number wraps: a start of 65535 makes frame 1
            // carry 0.
            counter::paint(code, width, height, stride, picture.data(), int(start + frame) & 0xFFFF, ramp);
            VideoFrame video{};
            video.width = width;
            video.height = height;
            video.fourCC = code;
            video.frameRateN = fps * 1000;
            video.frameRateD = 1000;
            video.frameFormat = FrameFormatProgressive;
            // Counts ten-millionths of a second: at 30 fps frame 1 gives 333333 and frame 30 gives
            // 10000000.
            video.timecode = frame * 10000000 / fps;
            video.data = picture.data();
            video.lineStride = stride;
            ndi.NDIlib_send_send_video_async_v2(sender, &video);
            ++frame;
        }
        if (tone > 0 && Clock::now() >= audioAt) {
            for (int s = 0; s < block; ++s) {
                float const value = float(0.5 * std::sin(phase));
                // The phase carries on from block to block, so the sine has no jump at the seams.
                // A 1000 Hz tone at 48000 takes 48 samples a turn.
                phase += 2 * M_PI * tone / rate;
                for (int c = 0; c < channels; ++c) {
                    sound[std::size_t(s) * std::size_t(channels) + std::size_t(c)] = value;
                }
            }
            // Dropping whole turns leaves the sine unchanged and keeps the phase small, so it
            // loses no precision in a long run.
            phase = std::fmod(phase, 2 * M_PI);
            AudioFrameInterleaved32f audio{rate, channels, block, TimecodeSynthesize, sound.data()};
            ndi.NDIlib_util_send_send_audio_interleaved_32f(sender, &audio);
            ++blocks;
        }
    }
    // In the NDI interface a null picture ends the loan of the last one. It has to come before
    // `pictures` goes out of scope at the return.
    ndi.NDIlib_send_send_video_async_v2(sender, nullptr);
    ndi.NDIlib_send_destroy(sender);
    std::printf("stopped\n");
    return 0;
}

int receive(Runtime const& ndi, Options const& options)
{
    std::string const name = options.text("name", "Vezmora peer");
    double const seconds = options.real("seconds", 0);
    RecvSettings settings{name.c_str(), ColorFormatFastest, RecvBandwidthHighest, true, "vz_ndi_peer"};
    Receiver* receiver = ndi.NDIlib_recv_create_v3(&settings);
    FrameSync* sync = receiver != nullptr ? ndi.NDIlib_framesync_create(receiver) : nullptr;
    if (sync == nullptr) {
        std::fprintf(stderr, "no receiver\n");
        return 1;
    }
    std::printf("receiving %s\n", name.c_str());
    int lastConnections = -1;
    // Differs from the -1 that counter::read() gives for an unreadable band, so a first picture
    // that does not read is still reported, as "frame -1".
    int lastNumber = -2;
    double energy = 0;
    std::int64_t counted = 0;
    Clock::time_point const begin = Clock::now();
    Clock::time_point lastAudioReport = begin;
    for (std::int64_t tick = 0; !timeUp(begin, seconds); ++tick) {
        // Ticks are also placed from `begin`, 30 a second: tick 1 at 33 ms, tick 3 at 100 ms.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(tick * 1000 / 30));
        int const connections = ndi.NDIlib_recv_get_no_connections(receiver);
        if (connections != lastConnections) {
            std::printf("connections %d\n", connections);
            lastConnections = connections;
        }
        MetadataFrame metadata{};
        // A timeout of 0 takes what is queued without holding up the tick. Each text is printed
        // before it is freed, and freed before the next capture reuses the frame.
        while (ndi.NDIlib_recv_capture_metadata(receiver, &metadata, 0)) {
            std::printf("metadata %s\n", metadata.data);
            ndi.NDIlib_recv_free_metadata(receiver, &metadata);
        }
        VideoFrame video{};
        ndi.NDIlib_framesync_capture_video(sync, &video, FrameFormatProgressive);
        if (video.data != nullptr) {
            int const number = counter::read(video.fourCC, video.width, video.height, video.lineStride, video.data);
            // The synchroniser hands out the latest picture, so slow senders show the same number
            // on several ticks and only a change is printed. Faster senders leave gaps: at 60 fps
            // about every second number appears.
            if (number != lastNumber) {
                std::printf("frame %d %s %dx%d stride %d\n", number, fourCCText(video.fourCC).c_str(), video.width,
                            video.height, video.lineStride);
                lastNumber = number;
            }
        }
        ndi.NDIlib_framesync_free_video(sync, &video);
        // 1/30 s of sound a tick, as a mixer at 44.1 kHz pulls it.
        AudioFrame audio{};
        int const samples = 1470;
        ndi.NDIlib_framesync_capture_audio(sync, &audio, 44100, 2, samples);
        for (int s = 0; s < audio.samples; ++s) {
            // The sound is planar, so the first `samples` values are the first channel, and the
            // level printed is that channel's alone.
            energy += double(audio.data[s]) * audio.data[s];
        }
        counted += audio.samples;
        ndi.NDIlib_framesync_free_audio(sync, &audio);
        if (Clock::now() - lastAudioReport >= std::chrono::seconds(1)) {
            // The root of the mean square since the last report. Sum and count restart together,
            // or the next second's mean would be wrong.
            std::printf("audio %.4f\n", counted > 0 ? std::sqrt(energy / double(counted)) : 0.0);
            energy = 0;
            counted = 0;
            lastAudioReport = Clock::now();
        }
    }
    // The synchroniser holds a plain pointer to the receiver, so it goes first.
    ndi.NDIlib_framesync_destroy(sync);
    ndi.NDIlib_recv_destroy(receiver);
    std::printf("stopped\n");
    return 0;
}

int list(Runtime const& ndi, Options const& options)
{
    double const seconds = options.real("seconds", 0);
    FindSettings settings{true, nullptr, nullptr};
    Finder* finder = ndi.NDIlib_find_create_v2(&settings);
    if (finder == nullptr) {
        std::fprintf(stderr, "no finder\n");
        return 1;
    }
    // Differs from an empty line, so a first look that finds nothing still prints "sources ".
    std::string last = "-";
    Clock::time_point const begin = Clock::now();
    while (!timeUp(begin, seconds)) {
        std::uint32_t count = 0;
        Source const* sources = ndi.NDIlib_find_get_current_sources(finder, &count);
        std::string line;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The names belong to the finder, which may replace them at the next call, so they are
            // copied into the line at once. The comparison is of the joined text, so a mere change
            // of order counts as a change too.
            line += (i > 0 ? "|" : "") + std::string(sources[i].name);
        }
        if (line != last) {
            std::printf("sources %s\n", line.c_str());
            last = line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ndi.NDIlib_find_destroy(finder);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Output into a pipe would otherwise be held back until a large buffer fills, and a test
    // waiting for an event line would not see it in time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s send|receive|list [--option value ...]\n", argv[0]);
        return 2;
    }
    Options options;
    for (int i = 2; i < argc; ++i) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0) {
            std::fprintf(stderr, "unexpected argument %s\n", argv[i]);
            return 2;
        }
        key.erase(0, 2);
        // The only option without a value. Another such flag must be named here, or it would
        // swallow the argument after it.
        if (key == "ramp") {
            options.values[key] = "1";
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, so negative numbers work, and
            // "--name --fps" names the source "--fps".
            options.values[key] = argv[++i];
        } else {
            std::fprintf(stderr, "no value for --%s\n", key.c_str());
            return 2;
        }
    }
    Runtime const* ndi = vz_ndi_runtime(RuntimeVersion);
    if (ndi == nullptr || !ndi->NDIlib_initialize()) {
        std::fprintf(stderr, "no NDI runtime\n");
        return 1;
    }
    std::string const mode = argv[1];
    // Stays 2, the exit code of wrong usage, when the mode is unknown; failures to create
    // something return 1.
    int result = 2;
    if (mode == "send") {
        result = send(*ndi, options);
    } else if (mode == "receive") {
        result = receive(*ndi, options);
    } else if (mode == "list") {
        result = list(*ndi, options);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    }
    // Comes last, when the chosen mode has returned and destroyed the objects it made from this
    // runtime.
    ndi->NDIlib_destroy();
    return result;
}
