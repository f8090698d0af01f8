#pragma once

// What the tests of the real plug-in share: the picture with a frame counter and the 1 kHz sine that both ends send,
// a Python peer of tests/support as a child process, the plug-in's callbacks kept for the test and the veth pair
// of the private network in which libnice finds candidates.

#include "libcore/media/p2p/channel/transport.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace p2p_media_test {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Bits = 16;
constexpr int Block = 40;
constexpr int Rate = 44100;
constexpr unsigned AudioBlock = 882;
constexpr auto Patience = std::chrono::seconds(30);

// The frame counter in the top row of blocks: black 0, white 1, lowest bit leftmost (the peer's pattern).
inline void paintCounter(std::vector<uint8_t>& bgra, unsigned counter)
{
    std::fill(bgra.begin(), bgra.end(), uint8_t(128));
    for (int bit = 0; bit < Bits; ++bit) {
        uint8_t const value = (counter >> bit) & 1 ? 255 : 0;
        for (int y = 0; y < Block; ++y)
            for (int x = bit * Block; x < (bit + 1) * Block; ++x)
                for (int c = 0; c < 3; ++c)
                    bgra[(std::size_t(y) * Width + x) * 4 + c] = value;
    }
    for (std::size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 255;
}

inline unsigned readCounter(uint8_t const* bgra, int width)
{
    unsigned counter = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        long sum = 0;
        int count = 0;
        for (int y = Block / 4; y < Block * 3 / 4; ++y)
            for (int x = bit * Block + Block / 4; x < bit * Block + Block * 3 / 4; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    sum += bgra[(std::size_t(y) * width + x) * 4 + c];
        if (sum / (count * 3) > 128)
            counter |= 1u << bit;
    }
    return counter;
}

// The frequency of a steady tone from its rising zero crossings, placed between samples.
inline double frequencyOf(std::vector<int16_t> const& mono)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            double const at = double(i - 1) + double(-mono[i - 1]) / double(mono[i] - mono[i - 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * Rate / (last - first) : 0;
}

// A peer script of tests/support as a child process, one JSON object a line each way.
class Peer
{
public:
    Peer(char const* script, std::vector<std::string> const& arguments)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        std::string const path = std::string(std::getenv("VZ_SOURCE_DIR")) + "/tests/support/" + script;
        std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>(path.c_str())};
        for (std::string const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execv("/usr/bin/python3", argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        toPeer_ = input[1];
        fromPeer_ = output[0];
        reader_ = std::thread([this] { readLines(); });
    }
    ~Peer()
    {
        if (toPeer_ >= 0)
            ::close(toPeer_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // A peer made silent takes the signal once it runs again.
            ::kill(pid_, SIGCONT);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
        if (fromPeer_ >= 0)
            ::close(fromPeer_);
    }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    void send(QJsonObject const& message)
    {
        QByteArray const line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
        ssize_t const written = ::write(toPeer_, line.constData(), std::size_t(line.size()));
        EXPECT_EQ(written, line.size());
    }

    // The peer goes silent: stopped, it neither speaks nor answers on the network, its sockets still open.
    void silence() { ::kill(pid_, SIGSTOP); }
    // The Python process, for a timing program that reads its processor time.
    pid_t pid() const { return pid_; }

    // The next message, or an empty one after the time.
    QJsonObject next(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [&] { return !lines_.empty() || ended_; }) || lines_.empty())
            return {};
        QJsonObject const message = QJsonDocument::fromJson(lines_.front()).object();
        lines_.pop_front();
        return message;
    }

private:
    void readLines()
    {
        std::string pending;
        char buffer[65536];
        for (;;) {
            ssize_t const got = ::read(fromPeer_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            pending.append(buffer, std::size_t(got));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(QByteArray::fromStdString(pending.substr(0, end)));
                pending.erase(0, end + 1);
                arrived_.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<QByteArray> lines_;
    bool ended_ = false;
};

// What the plug-in reports, from its threads.
class Handler : public PocketStageChannelHandler
{
public:
    void onICEStateChanged(uint32_t state) override
    {
        note([&] { states.push_back(state); });
    }
    void onError(uint32_t error) override
    {
        note([&] { errors.push_back(error); });
    }
    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        unsigned const counter =
            frame->width >= Bits * Block && frame->height >= Block ? readCounter(frame->pixels, frame->width) : 0;
        note([&] {
            ++pictures;
            width = frame->width;
            height = frame->height;
            if (frame->format == PocketStageVideoFormatBGRA && frame->byteCount == frame->width * frame->height * 4)
                counters.push_back(counter);
        });
    }
    void onAudioFrame(PocketStageAudioFrame const* frame) override
    {
        note([&] {
            for (uint32_t i = 0; i < frame->samplesPerChannel; ++i)
                sound.push_back(frame->samples[i * frame->channels]);
        });
    }
    void onICECandidate(PocketStageICECandidate const* candidate) override
    {
        note([&] {
            candidates.push_back({candidate->mLineIndex, candidate->candidate});
            mids.push_back(candidate->mid ? candidate->mid : "");
        });
    }

    template <typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds timeout = Patience)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<uint32_t> states;
    std::vector<uint32_t> errors;
    std::vector<std::pair<int, std::string>> candidates;
    // The mid of each of the candidates.
    std::vector<std::string> mids;
    int pictures = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned> counters;
    std::vector<int16_t> sound;

private:
    template <typename Change> void note(Change&& change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        change();
        changed.notify_all();
    }
};

// Two addresses on the two ends of a veth pair.
inline bool makeVethPair()
{
    return std::system("ip link add vzp2p0 type veth peer name vzp2p1 && ip addr add 10.203.0.1/24 dev vzp2p0 && "
                       "ip addr add 10.203.0.2/24 dev vzp2p1 && ip link set vzp2p0 up && ip link set vzp2p1 up") == 0;
}

// Whether the counters that arrived include a run of increasing values (a live stream, not one picture).
inline bool countsUp(std::vector<unsigned> const& counters, std::size_t run)
{
    std::size_t length = 1;
    for (std::size_t i = 1; i < counters.size(); ++i) {
        length = counters[i] > counters[i - 1] && counters[i] - counters[i - 1] < 10 ? length + 1 : 1;
        if (length >= run)
            return true;
    }
    return false;
}

// Where a pump's pictures and sound go, and how it asks for the sound that came in.
struct MediaTarget
{
    std::function<void(PocketStageVideoFrame const*)> sendVideo;
    std::function<void(PocketStageAudioFrame const*)> sendAudio;
    std::function<void(unsigned frames)> readAudio;
};

// What the signalling between a channel and a peer came to.
struct Signalling
{
    // The local description went to the peer: its type and text.
    bool described = false;
    std::string localType;
    std::string localText;
    // The peer's description was set on the channel.
    bool answered = false;
    // The peer's ICE reported connected (or completed).
    bool peerConnected = false;
};

// Passes the descriptions and candidates between the plug-in's channel and the peer until both ends are connected,
// for Patience at most: the local description once the plug-in says it is ready, the candidates of both ends as
// they come. Every other message of the peer goes to other.
template <typename Other>
Signalling signalUntilConnected(Peer& peer, Handler& handler, PocketStageChannelContext& context, bool offers,
                                Other&& other)
{
    namespace transport = core::media::p2p::channel::transport;
    Signalling result;
    std::size_t forwarded = 0;
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<std::pair<int, std::string>> fresh;
        bool connected;
        bool ready;
        {
            std::lock_guard<std::mutex> lock(handler.mutex);
            fresh.assign(handler.candidates.begin() + std::ptrdiff_t(forwarded), handler.candidates.end());
            forwarded = handler.candidates.size();
            connected = std::count(handler.states.begin(), handler.states.end(), 2u) > 0;
            ready = !handler.states.empty();
            if (ready && !result.described)
                EXPECT_EQ(handler.states.front(), uint32_t(PocketStageICEStateLocalDescriptionReady));
        }
        if (ready && !result.described) {
            PocketStageSessionDescription const local = transport::getLocalSDP(&context);
            result.localType = local.type ? local.type : "";
            result.localText = local.sdp ? local.sdp : "";
            EXPECT_EQ(result.localType, offers ? "offer" : "answer");
            peer.send({{"sdp", QJsonObject{{"type", QString::fromStdString(result.localType)},
                                           {"sdp", QString::fromStdString(result.localText)}}}});
            result.described = true;
        }
        for (auto const& [index, line] : fresh)
            peer.send({{"candidate", QJsonObject{{"index", index}, {"candidate", QString::fromStdString(line)}}}});
        if (result.peerConnected && connected)
            break;
        QJsonObject const message = peer.next(std::chrono::milliseconds(50));
        if (message.contains("sdp")) {
            QByteArray const type = message["sdp"].toObject()["type"].toString().toUtf8();
            QByteArray const text = message["sdp"].toObject()["sdp"].toString().toUtf8();
            EXPECT_EQ(type, offers ? "answer" : "offer");
            EXPECT_EQ(transport::setRemoteSDP(&context, {type.constData(), text.constData()}), 0);
            result.answered = true;
        } else if (message.contains("candidate")) {
            QByteArray const line = message["candidate"].toObject()["candidate"].toString().toUtf8();
            PocketStageICECandidate candidate{"", message["candidate"].toObject()["index"].toInt(), line.constData()};
            EXPECT_TRUE(transport::setRemoteICECandidate(&context, &candidate));
        } else if (message.contains("ice")) {
            QString const state = message["ice"].toString();
            result.peerConnected = result.peerConnected || state == "connected" || state == "completed";
        } else if (!message.isEmpty()) {
            other(message);
        }
    }
    return result;
}

// What the peer reports of the media it receives: the counters of the pictures, their last size, the frequency of
// the sound.
struct PeerReception
{
    std::vector<unsigned> counters;
    int width = 0;
    int height = 0;
    double frequency = 0;
};

// The peer's reports until it has read ten rising counters and a steady tone, for Patience at most. Every other
// message of the peer goes to other.
template <typename Other> PeerReception receptionAtPeer(Peer& peer, Other&& other)
{
    PeerReception reception;
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < deadline &&
           (!countsUp(reception.counters, 10) || reception.frequency == 0)) {
        QJsonObject const message = peer.next(std::chrono::milliseconds(100));
        if (message.contains("video")) {
            QJsonObject const video = message["video"].toObject();
            reception.width = video["width"].toInt();
            reception.height = video["height"].toInt();
            reception.counters.push_back(unsigned(video["counter"].toInt()));
        } else if (message.contains("audio")) {
            reception.frequency = message["audio"].toObject()["frequency"].toDouble();
        } else if (!message.isEmpty()) {
            other(message);
        }
    }
    return reception;
}

// Pictures and sound out on a thread of its own, at 30 pictures and 50 sound blocks a second, and the sound that
// came in read back, until stop() or the end of the object: into a transport channel, or into any target with a
// tone of its own.
class MediaPump
{
public:
    explicit MediaPump(PocketStageChannelContext& context)
        : MediaPump(MediaTarget{
              [&context](PocketStageVideoFrame const* frame) {
                  core::media::p2p::channel::transport::sendVideo(&context, frame);
              },
              [&context](PocketStageAudioFrame const* frame) {
                  core::media::p2p::channel::transport::sendAudio(&context, frame);
              },
              [&context](unsigned frames) { core::media::p2p::channel::transport::readAudio(&context, frames); }})
    {}
    explicit MediaPump(MediaTarget target, double toneHz = 1000.0)
        : target_(std::move(target)), toneHz_(toneHz), thread_([this] { run(); })
    {}
    ~MediaPump() { stop(); }
    MediaPump(MediaPump const&) = delete;
    MediaPump& operator=(MediaPump const&) = delete;

    void stop()
    {
        pumping_ = false;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4);
        std::vector<int16_t> tone(AudioBlock * 2);
        unsigned frame = 0;
        long sample = 0;
        auto next = std::chrono::steady_clock::now();
        for (int tick = 0; pumping_; ++tick) {
            if (tick % 5 == 0 || tick % 5 == 3) {
                paintCounter(picture, frame++);
                PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                                  Height,         PocketStageVideoFormatBGRA, 0};
                target_.sendVideo(&video);
            }
            for (unsigned i = 0; i < AudioBlock; ++i, ++sample) {
                auto const value = int16_t(std::lround(12000 * std::sin(2 * M_PI * toneHz_ * double(sample) / Rate)));
                tone[2 * i] = value;
                tone[2 * i + 1] = value;
            }
            PocketStageAudioFrame const audio{tone.data(), AudioBlock, 2, Rate, 0};
            target_.sendAudio(&audio);
            target_.readAudio(AudioBlock);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    MediaTarget const target_;
    double const toneHz_;
    std::atomic<bool> pumping_{true};
    std::thread thread_;
};

} // namespace p2p_media_test
