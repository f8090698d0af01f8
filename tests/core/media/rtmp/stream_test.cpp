#include "core/media/rtmp/packet.h"
#include "core/media/rtmp/packet_factory.h"
#include "core/media/rtmp/packet_pool.h"
#include "core/media/rtmp/stream.h"
#include "libcore/log/logger.h"
#include "libcore/media/sample.h"

#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_reader.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using core::media::Sample;
using core::media::SampleType;
using core::media::rtmp::PacketFactory;
using core::media::rtmp::PacketPool;
using core::media::rtmp::ServerInfo;
using core::network::rtmp::Stream;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// librtmp's own log, at the level the broadcaster sets (information and more severe), gathered for the checks.
std::mutex g_rtmpLogMutex;
std::string g_rtmpLog;

void collectRtmpLog(int level, char const* format, va_list arguments)
{
    if (level > RTMP_LOGINFO)
        return;
    char line[4096];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::lock_guard<std::mutex> lock(g_rtmpLogMutex);
    g_rtmpLog += line;
    g_rtmpLog += '\n';
}

std::string rtmpLog()
{
    std::lock_guard<std::mutex> lock(g_rtmpLogMutex);
    return g_rtmpLog;
}

// Encoded media as the encoders hand it over: H.264 access units in Annex B, raw AAC frames, with their times.
struct Media
{
    std::vector<std::shared_ptr<Sample>> video;
    std::vector<std::shared_ptr<Sample>> audio;
};

std::string readBinary(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::shared_ptr<Sample> sampleOf(SampleType type, char const* data, std::size_t length, long long timestampMs)
{
    auto sample = std::make_shared<Sample>(static_cast<std::uint64_t>(length));
    std::memcpy(sample->data(), data, length);
    sample->type = type;
    sample->timestamp = std::chrono::milliseconds(timestampMs);
    return sample;
}

// ffmpeg makes 2 s of 320x240 H.264 at 30 fps (a key frame each second, no B frames, an access unit delimiter
// before each frame to cut them apart by) and of AAC LC stereo at 44 100 Hz (ADTS, whose headers come off).
Media makeMedia(test_support::TempFolder const& folder, int frames = 60)
{
    auto const video = folder.path() / "video.h264";
    auto const audio = folder.path() / "audio.aac";
    std::string const seconds = std::to_string(frames / 30.0);
    std::string output;
    if (test_support::runCommand({"ffmpeg",       "-v",
                                  "error",        "-y",
                                  "-f",           "lavfi",
                                  "-i",           "testsrc=size=320x240:rate=30",
                                  "-frames:v",    std::to_string(frames),
                                  "-c:v",         "libx264",
                                  "-bf",          "0",
                                  "-g",           "30",
                                  "-pix_fmt",     "yuv420p",
                                  "-x264-params", "aud=1",
                                  "-bsf:v",       "h264_mp4toannexb",
                                  "-f",           "h264",
                                  video.string()},
                                 (folder.path() / "ffmpeg-video.log").string(), 30000, &output) != 0 ||
        test_support::runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=44100", "-t", seconds, "-ac", "2", "-c:a", "aac",
                                  "-b:a", "128k", "-f", "adts", audio.string()},
                                 (folder.path() / "ffmpeg-audio.log").string(), 30000, &output) != 0)
        throw std::runtime_error("ffmpeg failed: " + output);

    Media media;
    std::string const h264 = readBinary(video);
    std::string const aud("\0\0\0\1\x09", 5);
    std::vector<std::size_t> starts;
    for (auto at = h264.find(aud); at != std::string::npos; at = h264.find(aud, at + 1))
        starts.push_back(at);
    starts.push_back(h264.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        media.video.push_back(sampleOf(SampleType::EncodedVideo, h264.data() + starts[i], starts[i + 1] - starts[i],
                                       static_cast<long long>(i) * 1000 / 30));
    }

    std::string const adts = readBinary(audio);
    std::size_t at = 0;
    for (long long frame = 0; at + 7 <= adts.size(); ++frame) {
        auto const* b = reinterpret_cast<unsigned char const*>(adts.data() + at);
        if (b[0] != 0xff || (b[1] & 0xf0) != 0xf0)
            throw std::runtime_error("not an ADTS frame");
        std::size_t const header = (b[1] & 1) ? 7 : 9;
        std::size_t const length = ((b[3] & 3u) << 11) | (b[4] << 3) | (b[5] >> 5);
        if (length <= header || at + length > adts.size())
            throw std::runtime_error("cut ADTS frame");
        media.audio.push_back(sampleOf(SampleType::EncodedAudio, adts.data() + at + header, length - header,
                                       frame * 1024 * 1000 / 44100));
        at += length;
    }
    return media;
}

// What the broadcaster does with each sample for one or more connected servers: parse it once, send the AAC
// sequence header before a server's first audio, write every packet to every server, give the packets back.
class Publisher
{
public:
    explicit Publisher(QSharedPointer<PacketPool> pool) : m_pool(pool), m_factory(pool) {}

    void send(Sample& sample, std::vector<Stream*> const& streams)
    {
        auto const packets = m_factory.parse(&sample);
        for (auto const& packet : packets) {
            for (Stream* stream : streams) {
                if (sample.type == SampleType::EncodedAudio && !m_audioHeaderSent) {
                    stream->write(m_factory.audioKeyFrame());
                }
                stream->write(packet);
            }
            if (sample.type == SampleType::EncodedAudio)
                m_audioHeaderSent = true;
        }
        for (auto const& packet : packets)
            m_pool->release(packet);
    }

    // Video and audio in time order, audio only as far as the video goes.
    void sendAll(Media const& media, std::vector<Stream*> const& streams, int paceMs = 0)
    {
        long long const end = media.video.empty() ? 0 : media.video.back()->timestamp.count();
        std::size_t v = 0;
        std::size_t a = 0;
        while (v < media.video.size() || (a < media.audio.size() && media.audio[a]->timestamp.count() <= end)) {
            bool const audioNext = a < media.audio.size() && media.audio[a]->timestamp.count() <= end &&
                                   (v >= media.video.size() || media.audio[a]->timestamp < media.video[v]->timestamp);
            Sample& sample = audioNext ? *media.audio[a++] : *media.video[v++];
            send(sample, streams);
            if (paceMs > 0 && !audioNext)
                std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
        }
    }

    int audioSent(Media const& media) const
    {
        long long const end = media.video.back()->timestamp.count();
        int n = 0;
        for (auto const& s : media.audio)
            n += s->timestamp.count() <= end ? 1 : 0;
        return n;
    }

private:
    QSharedPointer<PacketPool> m_pool;
    PacketFactory m_factory;
    bool m_audioHeaderSent = false;
};

Stream::StreamOptions options320()
{
    Stream::StreamOptions o;
    o.videoBitrate = 800;
    o.frameRate = 30;
    o.audioBitrate = 128;
    o.width = 320;
    o.height = 240;
    o.audioBitrateType = 0;
    return o;
}

// What a stream reported.
struct StreamReports
{
    std::atomic<int> ready{0};
    std::atomic<int> errors{0};

    void watch(Stream& stream)
    {
        QObject::connect(&stream, &Stream::ready, [this](ServerInfo const&) { ++ready; });
        QObject::connect(&stream, &Stream::error, [this](ServerInfo const&) { ++errors; });
    }
};

QJsonObject parseJson(std::string const& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// The responder's record, one JSON object a line.
std::vector<QJsonObject> events(test_support::PythonServer const& server)
{
    std::vector<QJsonObject> out;
    std::istringstream in(test_support::readTextFile((server.folder() / "events.jsonl").string()));
    std::string line;
    while (std::getline(in, line))
        out.push_back(parseJson(line));
    return out;
}

std::vector<QJsonObject> eventsNamed(test_support::PythonServer const& server, char const* name)
{
    std::vector<QJsonObject> out;
    for (auto const& e : events(server)) {
        if (e.value("event").toString() == QLatin1String(name))
            out.push_back(e);
    }
    return out;
}

// Every test runs with the program's logger writing into a folder of its own and librtmp's log gathered; at the
// end no line of either may hold a stream key or a password the test used.
class RtmpStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN); // as the program does: a write to a server that went away fails instead
        m_savedLogConfig = P7::Logger::getConfig();
        m_logger = std::make_unique<P7::Logger>(P7::Logger::Options{{"/P7.Dir", m_logFolder.str()}});
        {
            std::lock_guard<std::mutex> lock(g_rtmpLogMutex);
            g_rtmpLog.clear();
        }
        RTMP_LogSetLevel(RTMP_LOGINFO);
        RTMP_LogSetCallback(collectRtmpLog);
    }

    void TearDown() override
    {
        m_logger.reset();
        P7::Logger::getConfig() = m_savedLogConfig;
        std::string text = rtmpLog();
        for (auto const& file : test_support::logFiles(m_logFolder.path()))
            text += test_support::readFile(file);
        for (auto const& secret : m_secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << "a log line holds the secret " << secret;
        // The capture works: what the test expects to be logged is there.
        for (auto const& line : m_expectedInLog)
            EXPECT_NE(text.find(line), std::string::npos) << "not logged: " << line;
    }

    void expectLogged(std::string const& text) { m_expectedInLog.push_back(text); }

    ServerInfo entry(std::string const& url, std::string const& key, bool accessRequired = false,
                     std::string const& login = std::string(), std::string const& password = std::string())
    {
        for (auto const& secret : {key, password}) {
            if (!secret.empty())
                m_secrets.push_back(secret);
        }
        return ServerInfo(QStringLiteral("uid-") + QString::fromStdString(key), QStringLiteral("Test server"),
                          QString::fromStdString(url), QString::fromStdString(key), accessRequired,
                          QString::fromStdString(login), QString::fromStdString(password));
    }

    test_support::TempFolder m_folder;
    QSharedPointer<PacketPool> m_pool = QSharedPointer<PacketPool>::create();

private:
    test_support::TempFolder m_logFolder;
    P7::Logger::Options m_savedLogConfig;
    std::unique_ptr<P7::Logger> m_logger;
    std::vector<std::string> m_secrets;
    std::vector<std::string> m_expectedInLog;
};

using RtmpPublish = RtmpStreamTest;
using RtmpStreamMetadata = RtmpStreamTest;
using RtmpLogin = RtmpStreamTest;
using RtmpStreamFailure = RtmpStreamTest;

struct Probe
{
    QJsonObject info;
    std::vector<double> videoTimes;
    std::vector<double> audioTimes;
    std::string errors;
};

Probe probe(std::filesystem::path const& file, test_support::TempFolder const& folder)
{
    Probe p;
    std::string output;
    test_support::runCommand({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                              "stream=index,codec_type,codec_name,width,height,nb_read_frames,sample_rate,channels:"
                              "format_tags=encoder",
                              "-of", "json", file.string()},
                             (folder.path() / "ffprobe.log").string(), 30000, &output);
    p.info = parseJson(output);
    std::string packets;
    test_support::runCommand(
        {"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts_time", "-of", "csv=p=0", file.string()},
        (folder.path() / "ffprobe-packets.log").string(), 30000, &packets);
    QJsonArray const streams = p.info.value("streams").toArray();
    std::istringstream in(packets);
    std::string line;
    while (std::getline(in, line)) {
        auto const comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        int const index = std::stoi(line.substr(0, comma));
        double const time = std::stod(line.substr(comma + 1));
        for (auto const& s : streams) {
            if (s.toObject().value("index").toInt() != index)
                continue;
            if (s.toObject().value("codec_type").toString() == QLatin1String("video"))
                p.videoTimes.push_back(time);
            else
                p.audioTimes.push_back(time);
        }
    }
    test_support::runCommand({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "null", "-"},
                             (folder.path() / "ffmpeg-decode.log").string(), 30000, &p.errors);
    return p;
}

QJsonObject streamOfType(QJsonObject const& info, char const* type)
{
    for (auto const& s : info.value("streams").toArray()) {
        if (s.toObject().value("codec_type").toString() == QLatin1String(type))
            return s.toObject();
    }
    return {};
}

} // namespace

// Two servers at once, as the broadcaster serves them: the same packets to both; the second URL already ends in
// "/", which must not be doubled. Each recording is named after its stream key, so the key became the play path.
TEST_F(RtmpPublish, RecordingsOfTwoServersReadBackAsTheMediaThatWasSent)
{
    expectLogged("[RTMP] connected to server Test server");
    expectLogged("[RTMP] send metadata package Test server");
    test_support::NginxRtmpServer nginx;
    Media const media = makeMedia(m_folder);
    ASSERT_EQ(media.video.size(), 60u);
    std::string const keys[] = {"Key-live-7f3a9c", "Key-two-91bc2e"};
    ServerInfo const servers[] = {entry(nginx.url("live"), keys[0]), entry(nginx.url("live2") + "/", keys[1])};

    std::vector<std::unique_ptr<Stream>> streams;
    StreamReports reports[2];
    for (int i = 0; i < 2; ++i) {
        streams.push_back(std::make_unique<Stream>(servers[i], options320(), m_pool));
        reports[i].watch(*streams.back());
        auto const start = Clock::now();
        streams.back()->connectToHost();
        EXPECT_LT(msSince(start), 5000);
        ASSERT_EQ(reports[i].ready.load(), 1) << nginx.errorLog();
        EXPECT_EQ(reports[i].errors.load(), 0);
        EXPECT_GT(streams.back()->messageStreamId(), 0);
    }

    // nginx records no metadata; a live player of the first server gets what nginx copied of ours.
    test_support::BackgroundProcess player;
    std::string const playerLog = (m_folder.path() / "player.json").string();
    player.start({"ffprobe", "-v", "error", "-show_entries", "format_tags=encoder", "-of", "json",
                  nginx.url("live") + "/" + keys[0]},
                 playerLog);
    ASSERT_TRUE(nginx.waitForLog("play: name='" + keys[0] + "'")) << nginx.errorLog();

    // After `ready` the stream belongs to the broadcaster's thread; frames come at their pace, as live.
    Publisher publisher(m_pool);
    std::thread sender([&] { publisher.sendAll(media, {streams[0].get(), streams[1].get()}, 33); });
    sender.join();
    ASSERT_TRUE(player.waitFor(20000)) << test_support::readTextFile(playerLog);
    EXPECT_EQ(parseJson(test_support::readTextFile(playerLog))
                  .value("format")
                  .toObject()
                  .value("tags")
                  .toObject()
                  .value("encoder")
                  .toString(),
              QStringLiteral("Vezmora"))
        << test_support::readTextFile(playerLog);
    for (auto const& r : reports)
        EXPECT_EQ(r.errors.load(), 0);
    streams.clear(); // closes both connections

    int const audioFrames = publisher.audioSent(media);
    char const* const applications[] = {"live", "live2"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(applications[i]);
        ASSERT_TRUE(nginx.waitForPublisherGone(keys[i])) << nginx.errorLog();
        auto const file = nginx.recording(keys[i], applications[i]);
        ASSERT_TRUE(std::filesystem::exists(file)) << nginx.errorLog();
        Probe const p = probe(file, m_folder);
        QJsonObject const video = streamOfType(p.info, "video");
        QJsonObject const audio = streamOfType(p.info, "audio");
        EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
        EXPECT_EQ(video.value("width").toInt(), 320);
        EXPECT_EQ(video.value("height").toInt(), 240);
        EXPECT_EQ(video.value("nb_read_frames").toString().toInt(), 60);
        EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
        EXPECT_EQ(audio.value("sample_rate").toString(), QStringLiteral("44100"));
        EXPECT_EQ(audio.value("channels").toInt(), 2);
        EXPECT_EQ(audio.value("nb_read_frames").toString().toInt(), audioFrames);
        EXPECT_EQ(p.errors, "") << "the recording does not decode cleanly";
        ASSERT_FALSE(p.videoTimes.empty());
        ASSERT_FALSE(p.audioTimes.empty());
        EXPECT_NEAR(p.videoTimes.front(), p.audioTimes.front(), 0.040);
        EXPECT_NEAR(p.videoTimes.back(), p.audioTimes.back(), 0.040);
        EXPECT_NEAR(p.videoTimes.back() - p.videoTimes.front(), 59.0 / 30, 0.002);
    }
}

TEST_F(RtmpStreamMetadata, NewOptionsAreAnnouncedWithTheLastTimestamp)
{
    test_support::PythonServer responder("rtmp_responder.py", {"open"});
    std::string const url = "rtmp://127.0.0.1:" + std::to_string(responder.port()) + "/live";
    Stream stream(entry(url, "Key-meta-55d1"), options320(), m_pool);
    StreamReports reports;
    reports.watch(stream);
    stream.connectToHost();
    ASSERT_EQ(reports.ready.load(), 1) << responder.output();
    ASSERT_TRUE(test_support::eventually([&] { return eventsNamed(responder, "metadata").size() == 1; }));
    auto const publish = eventsNamed(responder, "publish");
    ASSERT_EQ(publish.size(), 1u);
    EXPECT_EQ(publish[0].value("name").toString(), QStringLiteral("Key-meta-55d1"));

    QJsonObject const first = eventsNamed(responder, "metadata")[0];
    EXPECT_EQ(first.value("timestamp").toInt(), 0);
    QJsonObject const expected{{"duration", 0},         {"fileSize", 0},
                               {"width", 320},          {"height", 240},
                               {"videodatarate", 800},  {"framerate", 30},
                               {"videocodecid", 7},     {"audiocodecid", 10},
                               {"audiodatarate", 128},  {"audiosamplerate", 44100},
                               {"audiosamplesize", 16}, {"audiochannels", 2},
                               {"stereo", true},        {"encoder", "Vezmora"}};
    EXPECT_EQ(first.value("values").toObject(), expected);

    // One packet at 480 ms, then the same options (nothing), a new size, and the quality-driven AAC mode.
    auto packet = m_pool->getPacket();
    packet->setStreamId(4);
    packet->setPacketType(9);
    packet->setTimestamp(480);
    *packet << QByteArray::fromHex("2701000000");
    stream.write(packet);
    stream.setStreamOptions(options320());
    Stream::StreamOptions bigger = options320();
    bigger.width = 1280;
    bigger.height = 720;
    stream.setStreamOptions(bigger);
    Stream::StreamOptions quality = bigger;
    quality.audioBitrateType = 3;
    stream.setStreamOptions(quality);
    ASSERT_TRUE(test_support::eventually([&] { return eventsNamed(responder, "metadata").size() >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto const all = eventsNamed(responder, "metadata");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].value("timestamp").toInt(), 480);
    EXPECT_EQ(all[1].value("values").toObject().value("width").toInt(), 1280);
    EXPECT_EQ(all[1].value("values").toObject().value("height").toInt(), 720);
    EXPECT_TRUE(all[1].value("values").toObject().contains("audiodatarate"));
    EXPECT_FALSE(all[2].value("values").toObject().contains("audiodatarate"));
    EXPECT_EQ(reports.errors.load(), 0);
}

TEST_F(RtmpStreamMetadata, ThePlayPathIsTheKeyOrWhatTheAddressGives)
{
    test_support::PythonServer responder("rtmp_responder.py", {"open"});
    std::string const base = "rtmp://127.0.0.1:" + std::to_string(responder.port());
    struct Case
    {
        char const* what;
        std::string url;
        std::string key;
        char const* app;
        char const* name;
    };
    Case const cases[] = {
        {"a key after an address without a slash", base + "/live", "Key-path-1a", "live", "Key-path-1a"},
        {"a key after an address with a slash", base + "/live/", "Key-path-2b", "live", "Key-path-2b"},
        // With a key the whole path is the application: the address ends in "/" before librtmp reads it.
        {"a key after a longer path", base + "/live/fromUrl", "Key-path-3c", "live/fromUrl", "Key-path-3c"},
        {"no key: the address's path", base + "/live/fromUrl", "", "live", "fromUrl"},
    };
    std::size_t seen = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Stream stream(entry(c.url, c.key), options320(), m_pool);
        StreamReports reports;
        reports.watch(stream);
        stream.connectToHost();
        ASSERT_EQ(reports.ready.load(), 1);
        ASSERT_TRUE(test_support::eventually([&] { return eventsNamed(responder, "publish").size() > seen; }));
        ++seen;
        EXPECT_EQ(eventsNamed(responder, "connect").back().value("app").toString(), QLatin1String(c.app));
        EXPECT_EQ(eventsNamed(responder, "publish").back().value("name").toString(), QLatin1String(c.name));
    }
}

// The responder asks for a login the way Adobe's or Limelight's servers do (a challenge over three connects); the
// answer comes only from the login of an entry that says the server asks for one.
TEST_F(RtmpLogin, TheLoginGoesOutOnlyWhenTheEntrySaysTheServerAsksForIt)
{
    std::string const user = "publisher";
    std::string const password = "Pw-s3cret-71";
    struct Case
    {
        char const* what;
        char const* mode;
        bool accessRequired;
        std::string password;
        bool ready;
        int connects;         // a challenge takes three connects; none is a retry
        char const* accepted; // the "login" event the responder recorded: "", "true", "false"
    };
    Case const cases[] = {
        {"asked and answered", "llnw", true, password, true, 3, "true"},
        {"asked, wrong password", "llnw", true, "wrong-Pw-99", false, 3, "false"},
        {"asked, but the entry does not require access", "llnw", false, password, false, 1, ""},
        {"Adobe's form, asked and answered", "adobe", true, password, true, 3, "true"},
        {"Adobe's form, wrong password", "adobe", true, "wrong-Pw-99", false, 3, "false"},
        {"Adobe's form, but the entry does not require access", "adobe", false, password, false, 1, ""},
        {"not asked", "open", true, password, true, 1, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::PythonServer responder("rtmp_responder.py", {c.mode, user, password});
        std::string const url = "rtmp://127.0.0.1:" + std::to_string(responder.port()) + "/live";
        Stream stream(entry(url, "Key-login-3e8f", c.accessRequired, user, c.password), options320(), m_pool);
        StreamReports reports;
        reports.watch(stream);
        auto const start = Clock::now();
        stream.connectToHost();
        EXPECT_LT(msSince(start), 5000);
        EXPECT_EQ(reports.ready.load(), c.ready ? 1 : 0) << rtmpLog() << responder.output();
        EXPECT_EQ(reports.errors.load(), c.ready ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // no further connect comes
        auto const connects = eventsNamed(responder, "connect");
        EXPECT_EQ(static_cast<int>(connects.size()), c.connects);
        auto const logins = eventsNamed(responder, "login");
        if (*c.accepted) {
            ASSERT_EQ(logins.size(), 1u);
            EXPECT_EQ(logins[0].value("user").toString().toStdString(), user);
            EXPECT_EQ(logins[0].value("accepted").toBool(), std::string(c.accepted) == "true");
        } else {
            EXPECT_TRUE(logins.empty());
            for (auto const& connect : connects)
                EXPECT_FALSE(connect.value("app").toString().contains(QStringLiteral("user=")));
        }
        // The password itself never travels: the answer is a digest of it.
        EXPECT_EQ(test_support::readTextFile((responder.folder() / "events.jsonl").string()).find(password),
                  std::string::npos);
        EXPECT_EQ(eventsNamed(responder, "publish").size(), c.ready ? 1u : 0u);
    }
}

namespace {

// What a server may answer a connect with to end it: the "_error" whose description librtmp's own publisher login
// code would read. Each row is a refusal sequence of the scripted responder, one answer a connect; the stream must
// end with an error that says why, at once, without another connect.
struct RefusalAnswer
{
    char const* form; // how the description travels: "string", "tail" (the object left open), "number", "none"
    std::string description;
};

struct HostileRefusal
{
    char const* name;
    std::vector<RefusalAnswer> answers;
    bool login;         // the entry says the server asks for a login, and gives one
    char const* logged; // what the log says
    int connects;       // the connects the responder saw
};

void PrintTo(HostileRefusal const& row, std::ostream* out)
{
    *out << row.name;
}

std::string const kReject = "[ AccessManager.Reject ] : ";

RefusalAnswer needAuth(char const* mode)
{
    return {"string", kReject + "[ code=403 need auth; authmod=" + mode + " ] : "};
}

RefusalAnswer challenge(char const* mode, std::string const& fields, char const* form = "string")
{
    return {form, kReject + "[ authmod=" + mode + " ] : ?reason=needauth" + fields};
}

std::vector<HostileRefusal> hostileRefusals()
{
    std::string const good = "&user=publisher&salt=c2FsdA==&challenge=Y2hhbA==&opaque=b3BhcQ==";
    std::string const prefix = kReject + "[ authmod=adobe ] : ?reason=needauth&user=publisher&salt=";
    char const* const noLogin = "asks for a publisher login (authmod=adobe), and the server entry has none";
    char const* const malformed = "publisher login challenge is malformed (authmod=adobe)";
    char const* const malformedLlnw = "publisher login challenge is malformed (authmod=llnw)";
    char const* const refusedLogin = "refused the publisher login (authmod=adobe)";
    return {
        // librtmp answers a challenge even for an entry without a login, and its answer overruns a buffer.
        {"AdobeChallengeToAnEntryWithoutLogin", {challenge("adobe", good)}, false, noLogin, 1},
        {"AdobeNeedAuthToAnEntryWithoutLogin", {needAuth("adobe")}, false, noLogin, 1},
        {"LlnwChallengeToAnEntryWithoutLogin",
         {challenge("llnw", "&user=publisher&nonce=bm9uY2U3Nw")},
         false,
         "asks for a publisher login (authmod=llnw), and the server entry has none",
         1},
        {"AdobeLongSalt",
         {needAuth("adobe"), challenge("adobe", "&user=publisher&salt=" + std::string(8000, 'S'))},
         true,
         malformed,
         2},
        {"AdobeLongChallenge",
         {needAuth("adobe"), challenge("adobe", "&user=publisher&salt=c2FsdA==&challenge=" + std::string(8000, 'C'))},
         true,
         malformed,
         2},
        {"AdobeLongOpaque",
         {needAuth("adobe"), challenge("adobe", "&user=publisher&salt=c2FsdA==&opaque=" + std::string(8000, 'O'))},
         true,
         malformed,
         2},
        {"AdobeLongUser",
         {needAuth("adobe"), challenge("adobe", "&user=" + std::string(8000, 'U') + "&salt=c2FsdA==&opaque=b3A=")},
         true,
         malformed,
         2},
        {"AdobeOpaqueWithoutValue",
         {needAuth("adobe"), challenge("adobe", "&user=publisher&salt=c2FsdA==&challenge=Y2g=&opaque")},
         true,
         malformed,
         2},
        {"AdobeSaltWithoutValue",
         {needAuth("adobe"), challenge("adobe", "&user=publisher&salt&challenge=Y2g=&opaque=b3A=")},
         true,
         malformed,
         2},
        {"AdobeNoFields", {needAuth("adobe"), challenge("adobe", "")}, true, malformed, 2},
        {"AdobeNulInTheSalt",
         {needAuth("adobe"), challenge("adobe", std::string("&user=publisher&salt=c2F\0sdA==&opaque=b3A=", 42))},
         true,
         malformed,
         2},
        {"AdobeThousandsOfAmpersands",
         {needAuth("adobe"), challenge("adobe", "&user=publisher" + std::string(5000, '&') + "&salt=c2FsdA==")},
         true,
         malformed,
         2},
        {"AdobeDescriptionOf64KB",
         {needAuth("adobe"), {"string", prefix + std::string(65535 - prefix.size(), 'S')}},
         true,
         malformed,
         2},
        {"AdobeDescriptionOf200KBAsLongString",
         {needAuth("adobe"), {"string", prefix + std::string(200000, 'S')}},
         true,
         malformed,
         2},
        {"AdobeNotUtf8",
         {needAuth("adobe"),
          challenge("adobe", "&user=\xff\xfe&salt=\x80\x81\x82&challenge=\xc3\x28&opaque=\xed\xa0\x80")},
         true,
         malformed,
         2},
        // A string that ends the message: librtmp searches it as a C string, past the end of its buffer.
        {"AdobeUnknownReasonEndingTheMessage",
         {{"tail", kReject + "[ authmod=adobe ] : ?reason=unknown"}},
         true,
         refusedLogin,
         1},
        {"AdobeNeedAuthAgainAfterTheUserWasNamed", {needAuth("adobe")}, true, refusedLogin, 2},
        {"AdobeChallengeAgainAfterItWasAnswered", {needAuth("adobe"), challenge("adobe", good)}, true, refusedLogin, 3},
        {"LlnwNonceWithoutValue",
         {needAuth("llnw"), challenge("llnw", "&user=publisher&nonce")},
         true,
         malformedLlnw,
         2},
        {"LlnwNoNonce", {needAuth("llnw"), challenge("llnw", "&user=publisher")}, true, malformedLlnw, 2},
        {"LlnwLongNonce",
         {needAuth("llnw"), challenge("llnw", "&user=publisher&nonce=" + std::string(8000, 'N'))},
         true,
         malformedLlnw,
         2},
        {"NoDescription", {{"none", ""}}, false, "refused the connection: NetConnection.Connect.Rejected", 1},
        {"DescriptionNotAString", {{"number", ""}}, true, "refused the connection: NetConnection.Connect.Rejected", 1},
        {"PlainRefusal",
         {{"string", "Publishing is not allowed\x01 here"}},
         true,
         "refused the connection: NetConnection.Connect.Rejected: Publishing is not allowed? here",
         1},
    };
}

class RtmpHostileLogin : public RtmpStreamTest, public ::testing::WithParamInterface<HostileRefusal>
{
};

} // namespace

TEST_P(RtmpHostileLogin, TheConnectionEndsWithAnErrorThatSaysWhy)
{
    HostileRefusal const& row = GetParam();
    std::string script;
    for (auto const& answer : row.answers) {
        script += std::string(answer.form) + " " +
                  QByteArray::fromStdString(answer.description).toBase64().toStdString() + "\n";
    }
    auto const answers = m_folder.path() / "answers.txt";
    test_support::writeFileMakingFolders(answers, script);
    test_support::PythonServer responder("rtmp_responder.py", {"scripted", answers.string()});
    std::string const url = "rtmp://127.0.0.1:" + std::to_string(responder.port()) + "/live";
    expectLogged(row.logged);

    Stream stream(entry(url, "Key-hostile-4b7e", row.login, "publisher", "Pw-h0stile-93"), options320(), m_pool);
    StreamReports reports;
    reports.watch(stream);
    auto const start = Clock::now();
    stream.connectToHost();
    // Every answer comes at once: the stream ends at the refusal, not at a read's time-out.
    EXPECT_LT(msSince(start), 4000);
    EXPECT_EQ(reports.ready.load(), 0);
    EXPECT_EQ(reports.errors.load(), 1);
    // The responder recorded each connect before it answered it.
    EXPECT_EQ(static_cast<int>(eventsNamed(responder, "connect").size()), row.connects) << rtmpLog();
    EXPECT_TRUE(eventsNamed(responder, "publish").empty());
    stream.write(m_pool->getPacket());
    EXPECT_EQ(reports.errors.load(), 2);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RtmpHostileLogin, ::testing::ValuesIn(hostileRefusals()),
                         [](::testing::TestParamInfo<HostileRefusal> const& info) { return info.param.name; });

TEST_F(RtmpStreamFailure, AddressesThatCannotBeUsedFailAtOnceWithoutAConnection)
{
    test_support::PythonServer responder("rtmp_responder.py", {"open"});
    std::string const open = "rtmp://127.0.0.1:" + std::to_string(responder.port()) + "/live";
    struct Case
    {
        char const* what;
        std::string url;
        bool setupError; // librtmp's log says "Setup Url Err"
    };
    expectLogged("Setup Url Err");
    Case const cases[] = {
        {"not RTMP", "http://127.0.0.1:" + std::to_string(responder.port()) + "/live", true},
        {"no host", "rtmp://", true},
        {"not an address", "studio", true},
        {"empty", "", true},
        // librtmp would read " timeout=30 playpath=x" as its own options; the address is refused whole.
        {"options after a space", open + " timeout=30 playpath=x", true},
        {"a control character", open + "\tx", true},
        {"nothing listens", "rtmp://127.0.0.1:" + std::to_string(test_support::freeLoopbackPort()) + "/live", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t const logMark = rtmpLog().size();
        Stream stream(entry(c.url, "Key-bad-0c4d"), options320(), m_pool);
        StreamReports reports;
        reports.watch(stream);
        auto const start = Clock::now();
        stream.connectToHost();
        EXPECT_LT(msSince(start), 1000);
        EXPECT_EQ(reports.ready.load(), 0);
        EXPECT_EQ(reports.errors.load(), 1);
        std::string const logged = rtmpLog().substr(logMark);
        EXPECT_EQ(logged.find("Setup Url Err") != std::string::npos, c.setupError) << logged;
        // Writing to a stream that never connected reports the error again.
        stream.write(m_pool->getPacket());
        EXPECT_EQ(reports.errors.load(), 2);
    }
    EXPECT_TRUE(eventsNamed(responder, "connect").empty());
}

TEST_F(RtmpStreamFailure, ASilentServerTimesOutAfterFiveSeconds)
{
    test_support::SilentServer silent;
    Stream stream(entry("rtmp://127.0.0.1:" + std::to_string(silent.port()) + "/live", "Key-silent-a11b"), options320(),
                  m_pool);
    StreamReports reports;
    reports.watch(stream);
    auto const start = Clock::now();
    stream.connectToHost();
    auto const elapsed = msSince(start);
    EXPECT_GE(elapsed, 4500); // librtmp's own default would be 30 s
    EXPECT_LT(elapsed, 6000);
    EXPECT_EQ(reports.ready.load(), 0);
    EXPECT_EQ(reports.errors.load(), 1);
}

// A listener whose queue of accepted connections is full drops every further connection request, as a host behind
// a filtering firewall does: connect() itself would wait for the system's retries, minutes long.
class FullBacklogServer
{
public:
    FullBacklogServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 0) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        m_port = ntohs(address.sin_port);
        // The one connection the queue takes.
        m_filler = socket(AF_INET, SOCK_STREAM, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot fill the queue");
    }
    ~FullBacklogServer()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

TEST_F(RtmpStreamFailure, AHostThatDropsTheConnectionRequestTimesOutAfterFiveSeconds)
{
    FullBacklogServer full;
    Stream stream(entry("rtmp://127.0.0.1:" + std::to_string(full.port()) + "/live", "Key-dropped-5d2c"), options320(),
                  m_pool);
    StreamReports reports;
    reports.watch(stream);
    auto const start = Clock::now();
    stream.connectToHost();
    auto const elapsed = msSince(start);
    EXPECT_GE(elapsed, 4500);
    EXPECT_LT(elapsed, 6000);
    EXPECT_EQ(reports.ready.load(), 0);
    EXPECT_EQ(reports.errors.load(), 1);
}

TEST_F(RtmpStreamFailure, AServerKilledWhileLiveMakesEveryLaterWriteFail)
{
    expectLogged("sample can't be sent!");
    auto nginx = std::make_unique<test_support::NginxRtmpServer>();
    Media const media = makeMedia(m_folder, 90);
    Stream stream(entry(nginx->url("live"), "Key-killed-62f0"), options320(), m_pool);
    StreamReports reports;
    reports.watch(stream);
    stream.connectToHost();
    ASSERT_EQ(reports.ready.load(), 1);

    Publisher publisher(m_pool);
    std::atomic<bool> killed{false};
    std::atomic<long long> failedAfterMs{-1};
    Clock::time_point killedAt;
    std::thread sender([&] {
        // A frame's time apart, as live video comes; the server dies a third of the way through.
        for (std::size_t i = 0; i < media.video.size(); ++i) {
            int const before = reports.errors.load();
            publisher.send(*media.video[i], {&stream});
            if (killed && before == 0 && reports.errors.load() > 0)
                failedAfterMs = msSince(killedAt);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(reports.errors.load(), 0);
    killedAt = Clock::now();
    killed = true;
    nginx->kill();
    sender.join();
    ASSERT_GE(failedAfterMs.load(), 0) << "no write failed after the server was killed";
    EXPECT_LT(failedAfterMs.load(), 5000);
    // Every write after the first failure fails again; there is no reconnection.
    int const errorsBefore = reports.errors.load();
    auto extra = m_pool->getPacket();
    *extra << QByteArray::fromHex("2701000000");
    stream.write(extra);
    EXPECT_EQ(reports.errors.load(), errorsBefore + 1);
    EXPECT_EQ(reports.ready.load(), 1);
}

VZ_USE_TEST_MAIN(core_application);
