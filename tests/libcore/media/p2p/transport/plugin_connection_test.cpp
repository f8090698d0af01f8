// The real plug-in, loaded by the transport from the build's library folder, against a webrtcbin peer in Python
// (tests/support/webrtc_peer.py), the signalling passed by the test. libnice gathers no candidate on loopback,
// so each test runs in a private network with a veth pair whose two ends carry one address each.

#include "libcore/media/p2p/channel/transport.h"

#include "tests/support/log_reader.h"
#include "tests/support/netns.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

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
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace transport = core::media::p2p::channel::transport;

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Bits = 16;
constexpr int Block = 40;
constexpr int Rate = 44100;
constexpr unsigned AudioBlock = 882;
constexpr auto Patience = std::chrono::seconds(30);

// The frame counter in the top row of blocks: black 0, white 1, lowest bit leftmost (the peer's pattern).
void paintCounter(std::vector<uint8_t>& bgra, unsigned counter)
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

unsigned readCounter(uint8_t const* bgra, int width)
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
double frequencyOf(std::vector<int16_t> const& mono)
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

// The peer as a child process, one JSON object a line each way.
class Peer
{
public:
    explicit Peer(char const* argument)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        std::string const script = std::string(std::getenv("VZ_SOURCE_DIR")) + "/tests/support/webrtc_peer.py";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl("/usr/bin/python3", "python3", script.c_str(), argument, static_cast<char*>(nullptr));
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
        note([&] { candidates.push_back({candidate->mLineIndex, candidate->candidate}); });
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
bool makeVethPair()
{
    return std::system("ip link add vzp2p0 type veth peer name vzp2p1 && ip addr add 10.203.0.1/24 dev vzp2p0 && "
                       "ip addr add 10.203.0.2/24 dev vzp2p1 && ip link set vzp2p0 up && ip link set vzp2p1 up") == 0;
}

// Whether the counters that arrived include a run of increasing values (a live stream, not one picture).
bool countsUp(std::vector<unsigned> const& counters, std::size_t run)
{
    std::size_t length = 1;
    for (std::size_t i = 1; i < counters.size(); ++i) {
        length = counters[i] > counters[i - 1] && counters[i] - counters[i - 1] < 10 ? length + 1 : 1;
        if (length >= run)
            return true;
    }
    return false;
}

class PluginConnection : public ::testing::Test
{
protected:
    void TearDown() override { transport::deinitialize(); }
};

} // namespace

// How one connection is made: who offers, and the codec the peer sends and accepts.
struct Dialogue
{
    PocketStageChannelMode mode;
    char const* peerArgument;
    char const* codec;
};

// The value of the description's first "a=<name>:" line.
std::string attribute(std::string const& sdp, std::string const& name)
{
    std::size_t const at = sdp.find("a=" + name + ":");
    if (at == std::string::npos)
        return {};
    std::size_t const start = at + name.size() + 3;
    return sdp.substr(start, sdp.find_first_of("\r\n", start) - start);
}

// Keeps the local description's text in localText.
void connectAndCarryMedia(Dialogue const& dialogue, std::string& localText)
{
    ASSERT_TRUE(makeVethPair());

    Peer peer(dialogue.peerArgument);
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{uint32_t(dialogue.mode), 15, 1, 0, 1, 0};
    ASSERT_TRUE(transport::needICEServers());
    ASSERT_TRUE(transport::addChannel(&context, &config));
    EXPECT_NE(context.id, -1);
    bool const offers = dialogue.mode != PocketStageChannelModeCallIncoming;

    // Signalling until both ends are connected: the local description once the plug-in says it is ready, the
    // candidates of both ends as they come.
    std::size_t forwarded = 0;
    QString peerVideoCodec;
    bool described = false;
    bool answered = false;
    bool peerConnected = false;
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
            if (ready && !described)
                EXPECT_EQ(handler.states.front(), uint32_t(PocketStageICEStateLocalDescriptionReady));
        }
        if (ready && !described) {
            PocketStageSessionDescription const local = transport::getLocalSDP(&context);
            ASSERT_STREQ(local.type, offers ? "offer" : "answer");
            std::string const text = local.sdp;
            localText = text;
            if (offers) {
                // H.264 offered before VP8, and Opus.
                std::size_t const line = text.find("m=video ");
                ASSERT_NE(line, std::string::npos) << text;
                EXPECT_NE(text.find(" 102 96", line), std::string::npos) << text.substr(line, 60);
                EXPECT_NE(text.find("a=rtpmap:102 H264/90000"), std::string::npos) << text;
                EXPECT_NE(text.find("a=rtpmap:96 VP8/90000"), std::string::npos) << text;
                EXPECT_NE(text.find("OPUS/48000/2"), std::string::npos) << text;
            }
            peer.send({{"sdp", QJsonObject{{"type", local.type}, {"sdp", QString::fromStdString(text)}}}});
            described = true;
        }
        for (auto const& [index, line] : fresh)
            peer.send({{"candidate", QJsonObject{{"index", index}, {"candidate", QString::fromStdString(line)}}}});
        if (peerConnected && connected)
            break;
        QJsonObject const message = peer.next(std::chrono::milliseconds(50));
        if (message.contains("sdp")) {
            QByteArray const type = message["sdp"].toObject()["type"].toString().toUtf8();
            QByteArray const text = message["sdp"].toObject()["sdp"].toString().toUtf8();
            EXPECT_EQ(type, offers ? "answer" : "offer");
            EXPECT_EQ(transport::setRemoteSDP(&context, {type.constData(), text.constData()}), 0);
            answered = true;
        } else if (message.contains("candidate")) {
            QByteArray const line = message["candidate"].toObject()["candidate"].toString().toUtf8();
            PocketStageICECandidate candidate{"", message["candidate"].toObject()["index"].toInt(), line.constData()};
            EXPECT_TRUE(transport::setRemoteICECandidate(&context, &candidate));
        } else if (message.contains("ice")) {
            QString const state = message["ice"].toString();
            peerConnected = peerConnected || state == "connected" || state == "completed";
        } else if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video") {
            peerVideoCodec = message["incoming"].toObject()["codec"].toString();
        }
    }
    ASSERT_TRUE(described);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(peerConnected) << "the peer's ICE did not connect";
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        ASSERT_EQ(std::count(handler.states.begin(), handler.states.end(), 2u), 1);
        EXPECT_TRUE(handler.errors.empty());
    }

    // Pictures and sound out, at 30 pictures and 50 sound blocks a second; the sound that came in read back.
    std::atomic<bool> pumping{true};
    std::thread pump([&] {
        std::vector<uint8_t> picture(std::size_t(Width) * Height * 4);
        std::vector<int16_t> tone(AudioBlock * 2);
        unsigned frame = 0;
        long sample = 0;
        auto next = std::chrono::steady_clock::now();
        for (int tick = 0; pumping; ++tick) {
            if (tick % 5 == 0 || tick % 5 == 3) {
                paintCounter(picture, frame++);
                PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                                  Height,         PocketStageVideoFormatBGRA, 0};
                transport::sendVideo(&context, &video);
            }
            for (unsigned i = 0; i < AudioBlock; ++i, ++sample) {
                auto const value = int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000.0 * double(sample) / Rate)));
                tone[2 * i] = value;
                tone[2 * i + 1] = value;
            }
            PocketStageAudioFrame const audio{tone.data(), AudioBlock, 2, Rate, 0};
            transport::sendAudio(&context, &audio);
            transport::readAudio(&context, AudioBlock);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    });

    std::vector<unsigned> peerCounters;
    double peerFrequency = 0;
    int peerWidth = 0;
    int peerHeight = 0;
    auto const mediaDeadline = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < mediaDeadline && (!countsUp(peerCounters, 10) || peerFrequency == 0)) {
        QJsonObject const message = peer.next(std::chrono::milliseconds(100));
        if (message.contains("video")) {
            QJsonObject const video = message["video"].toObject();
            peerWidth = video["width"].toInt();
            peerHeight = video["height"].toInt();
            peerCounters.push_back(unsigned(video["counter"].toInt()));
        } else if (message.contains("audio")) {
            peerFrequency = message["audio"].toObject()["frequency"].toDouble();
        } else if (message.contains("incoming") && message["incoming"].toObject()["media"] == "video") {
            peerVideoCodec = message["incoming"].toObject()["codec"].toString();
        }
    }
    // Our side: ten counted pictures in a row and two seconds of sound, of which the second is steady.
    bool const received = handler.waitFor(
        [&] { return countsUp(handler.counters, 10) && handler.sound.size() >= std::size_t(Rate) * 3; });
    pumping = false;
    pump.join();

    EXPECT_EQ(peerVideoCodec.toStdString(), dialogue.codec);
    EXPECT_EQ(peerWidth, Width);
    EXPECT_EQ(peerHeight, Height);
    EXPECT_TRUE(countsUp(peerCounters, 10)) << "the peer read " << peerCounters.size() << " counters";
    EXPECT_NEAR(peerFrequency, 1000.0, 10.0);
    ASSERT_TRUE(received);
    std::vector<int16_t> steady;
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        EXPECT_EQ(handler.width, Width);
        EXPECT_EQ(handler.height, Height);
        // The last second of what was read: the first holds the silence before the first packets.
        steady.assign(handler.sound.end() - Rate, handler.sound.end());
        EXPECT_TRUE(handler.errors.empty()) << "error " << handler.errors.front();
    }
    EXPECT_NEAR(frequencyOf(steady), 1000.0, 10.0);

    // Once the channel is removed nothing of it calls back, though the peer goes on sending.
    EXPECT_TRUE(transport::removeChannel(&context));
    int const callsAtRemoval = [&] {
        std::lock_guard<std::mutex> lock(handler.mutex);
        return handler.calls;
    }();
    transport::readAudio(&context, AudioBlock);
    EXPECT_FALSE(handler.waitFor([&] { return handler.calls != callsAtRemoval; }, std::chrono::milliseconds(500)));
}

TEST_F(PluginConnection, OffersH264AndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    // The plug-in's own log at its most verbose, from its first start in this process.
    test_support::TempFolder folder;
    std::string const logPath = folder.str() + "/gstreamer.log";
    ::setenv("GST_DEBUG", "vezmora-p2p:7", 1);
    ::setenv("GST_DEBUG_FILE", logPath.c_str(), 1);
    std::string local;
    connectAndCarryMedia({PocketStageChannelModePhoneLink, "--h264", "H264"}, local);
    transport::deinitialize();

    // Descriptions and candidates by type and size, never their text: it holds the ICE credentials.
    std::string const log = test_support::readFile(logPath);
    EXPECT_NE(log.find("local description ready: offer, " + std::to_string(local.size()) + " bytes"), std::string::npos)
        << log;
    EXPECT_NE(log.find("remote description: answer, "), std::string::npos);
    EXPECT_NE(log.find("local candidate host, "), std::string::npos);
    EXPECT_NE(log.find("remote candidate host, "), std::string::npos);
    std::string const password = attribute(local, "ice-pwd");
    ASSERT_GE(password.size(), 22u) << local;
    for (std::string const& secret : {password, attribute(local, "ice-ufrag"), attribute(local, "fingerprint"),
                                      std::string("a=ice-pwd"), std::string("candidate:")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// An incoming call answers the peer's offer, which has only VP8: the plug-in sends VP8.
TEST_F(PluginConnection, AnswersAVP8OfferAndCarriesPicturesAndSoundBothWays)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    std::string local;
    connectAndCarryMedia({PocketStageChannelModeCallIncoming, "--vp8-offer", "VP8"}, local);
}

// A channel removed while it is still making its offer and gathering, and while a sending thread still hands it
// pictures and sound: no callback after removeChannel returns.
TEST_F(PluginConnection, RemovedWhileNegotiatingCallsNothingAfterwards)
{
    if (test_support::runInPrivateNetwork())
        return;
    ASSERT_TRUE(makeVethPair());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Handler handler;
        PocketStageChannelContext context{-1, &handler};
        PocketStageChannelConfig config{PocketStageChannelModePhoneLink, 15, 1, 0, 1, 0};
        ASSERT_TRUE(transport::addChannel(&context, &config));
        if (round % 2 == 1)
            ASSERT_TRUE(handler.waitFor([&] { return !handler.states.empty(); }));
        std::atomic<bool> sending{true};
        std::thread sender([&] {
            std::vector<uint8_t> picture(std::size_t(Width) * Height * 4, 0);
            std::vector<int16_t> silence(AudioBlock * 2, 0);
            PocketStageVideoFrame const video{picture.data(), int32_t(picture.size()),    Width,
                                              Height,         PocketStageVideoFormatBGRA, 0};
            PocketStageAudioFrame const audio{silence.data(), AudioBlock, 2, Rate, 0};
            while (sending) {
                transport::sendVideo(&context, &video);
                transport::sendAudio(&context, &audio);
                transport::readAudio(&context, AudioBlock);
            }
        });
        EXPECT_TRUE(transport::removeChannel(&context));
        sending = false;
        sender.join();
        int calls;
        {
            std::lock_guard<std::mutex> lock(handler.mutex);
            calls = handler.calls;
        }
        EXPECT_FALSE(handler.waitFor([&] { return handler.calls != calls; }, std::chrono::milliseconds(200)));
    }
}

// An incoming call answers the remote offer; a text that is no description is refused with its code.
TEST_F(PluginConnection, RefusesARemoteDescriptionThatIsNone)
{
    if (test_support::runInPrivateNetwork())
        return;
    Handler handler;
    PocketStageChannelContext context{-1, &handler};
    PocketStageChannelConfig config{PocketStageChannelModeCallIncoming, 10, 1, 0, 1, 0};
    ASSERT_TRUE(transport::addChannel(&context, &config));
    struct Case
    {
        char const* type;
        char const* sdp;
    };
    for (Case const& c :
         {Case{"offer", "not a description"}, Case{"offer", ""}, Case{"pranswer", "v=0\r\n"}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.sdp ? c.sdp : "(null)");
        EXPECT_EQ(transport::setRemoteSDP(&context, {c.type, c.sdp}), int(PocketStageErrorRemoteDescription));
    }
    PocketStageICECandidate empty{"0", 0, nullptr};
    EXPECT_FALSE(transport::setRemoteICECandidate(&context, &empty));
    EXPECT_TRUE(transport::removeChannel(&context));
    // A removed channel is unknown to the plug-in.
    EXPECT_EQ(transport::setRemoteSDP(&context, {"offer", "v=0\r\n"}), int(PocketStageErrorSystem));
}
