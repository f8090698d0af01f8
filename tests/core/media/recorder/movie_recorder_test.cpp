#include "core/core/sample_sender.h"
#include "core/media/recorder/dictionary.h"
#include "core/media/recorder/recorder.h"
#include "core/media/recorder/state.h"
#include "core/media/recorder/writer.h"
#include "libcore/media/image_sample.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using core::media::recorder::Dictionary;
using core::media::recorder::Recorder;
using core::media::recorder::State;
using core::media::recorder::Writer;
namespace movie = test_support::movie;
using namespace std::chrono_literals;

constexpr int frameWidth = 640;
constexpr int frameHeight = 360;
constexpr int fps = 30;
constexpr int sampleRate = 44100;
// The mixer's block is 20 ms; half of it keeps the sound's steps finer than a picture's.
constexpr std::uint32_t soundBlock = 441;

Dictionary movieSettings(int width = frameWidth, int height = frameHeight)
{
    Dictionary settings;
    settings.setInputVideoFormat(core::media::PixelFormat::ARGB32_Premultiplied);
    settings.setVideoWidth(static_cast<std::uint32_t>(width));
    settings.setVideoHeight(static_cast<std::uint32_t>(height));
    settings.setVideoBitRate(3000000);
    settings.setAudioEnabled(true);
    settings.setAudioChannelCount(2);
    settings.setAudioSampleRate(sampleRate);
    return settings;
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

std::shared_ptr<core::media::ImageSample> frameOf(QImage const& image)
{
    return std::make_shared<core::media::ImageSample>(image);
}

// The states the callback saw, in order. It hands the callback back when it goes: the recorder reports Stopped
// from its writer thread a moment after state() says so, and that report must not reach a log already gone.
class StateLog
{
public:
    explicit StateLog(Recorder& recorder) : m_recorder(recorder)
    {
        recorder.setStateCallback([this](State state) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_states.push_back(state);
        });
    }
    ~StateLog() { m_recorder.setStateCallback({}); }
    StateLog(StateLog const&) = delete;
    StateLog& operator=(StateLog const&) = delete;

    // The states up to the report of Stopped, waited for.
    std::vector<State> statesOnceStopped() const
    {
        test_support::eventually(
            [&] {
                std::lock_guard<std::mutex> lock(m_lock);
                return !m_states.empty() && m_states.back() == State::Stopped;
            },
            5000);
        std::lock_guard<std::mutex> lock(m_lock);
        return m_states;
    }

private:
    Recorder& m_recorder;
    mutable std::mutex m_lock;
    std::vector<State> m_states;
};

bool waitForStopped(Recorder& recorder, int timeoutMs = 20000)
{
    return test_support::eventually([&] { return recorder.state() == State::Stopped; }, timeoutMs);
}

// The engine's output at real pace through the sample sender: a white frame at each whole second of the feed's own
// time and dark ones between, and a 100 ms 1 kHz beep at each whole second of the sound. The feed runs on through
// pauses, as the engine does, and the recorder takes nothing then.
class Feed
{
public:
    explicit Feed(core::SampleSender& sender, std::vector<QImage> darkFrames = {})
        : m_sender(sender), m_white(filled(frameWidth, frameHeight, qRgb(255, 255, 255))),
          m_dark(std::move(darkFrames)), m_start(std::chrono::steady_clock::now())
    {
        if (m_dark.empty()) {
            m_dark.push_back(filled(frameWidth, frameHeight, qRgb(16, 16, 16)));
        }
    }

    // Pictures only, as when the sound never comes although the recording has a sound track.
    void leaveOutSound() { m_withSound = false; }

    void runFor(std::chrono::milliseconds duration)
    {
        auto const end = std::chrono::steady_clock::now() + duration;
        for (;;) {
            auto const nextFrame = m_start + std::chrono::microseconds(m_frames * 1000000 / fps);
            auto const nextSound = m_withSound
                                       ? m_start + std::chrono::microseconds(m_soundFrames * 1000000 / sampleRate)
                                       : std::chrono::steady_clock::time_point::max();
            auto const next = std::min(nextFrame, nextSound);
            if (next >= end) {
                std::this_thread::sleep_until(end);
                return;
            }
            std::this_thread::sleep_until(next);
            if (nextFrame <= nextSound) {
                // As the engine's frame clock does, a frame that is due too late is left out rather than sent
                // right behind the one before: pictures never come closer together than half a frame.
                if (std::chrono::steady_clock::now() - nextFrame > std::chrono::microseconds(500000 / fps)) {
                    ++m_frames;
                    continue;
                }
                bool const flash = m_frames % fps == 0;
                QImage const& image = flash ? m_white : m_dark[static_cast<std::size_t>(m_frames) % m_dark.size()];
                m_sender.sendVideoFrame(frameOf(image));
                ++m_frames;
            } else {
                std::vector<float> samples(soundBlock * 2);
                for (std::uint32_t i = 0; i < soundBlock; ++i) {
                    std::int64_t const n = m_soundFrames + i;
                    bool const beep = n % sampleRate < sampleRate / 10;
                    float const value =
                        beep ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / sampleRate)) : 0.0f;
                    samples[2 * i] = value;
                    samples[2 * i + 1] = value;
                }
                m_sender.sendAudioFrame(samples.data(), soundBlock,
                                        std::chrono::milliseconds(m_soundFrames * 1000 / sampleRate));
                m_soundFrames += soundBlock;
            }
        }
    }

private:
    core::SampleSender& m_sender;
    QImage m_white;
    std::vector<QImage> m_dark;
    std::chrono::steady_clock::time_point m_start;
    std::int64_t m_frames = 0;
    std::int64_t m_soundFrames = 0;
    bool m_withSound = true;
};

// Each flash has its beep, within the 40 ms that a viewer does not notice.
void expectFlashesMatchBeeps(QString const& path, int expectedAtLeast)
{
    std::vector<double> const flashes = movie::flashTimesAfterWholeFrames(movie::frames(path));
    std::vector<double> const beeps = movie::beepTimes(movie::sound(path));
    EXPECT_GE(static_cast<int>(flashes.size()), expectedAtLeast);
    EXPECT_GE(static_cast<int>(beeps.size()), expectedAtLeast);
    for (double const flash : flashes) {
        double nearest = 1e9;
        for (double const beep : beeps) {
            if (std::fabs(beep - flash) < std::fabs(nearest - flash)) {
                nearest = beep;
            }
        }
        EXPECT_NEAR(nearest, flash, 0.040) << "the flash at " << flash << " s";
    }
}

std::vector<QImage> noiseFrames(int count)
{
    std::vector<QImage> frames;
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        QImage image = filled(frameWidth, frameHeight, qRgb(16, 16, 16));
        // A band of noise: enough to fill the file fast, not so much that one picture fills it.
        for (int y = 0; y < frameHeight / 4; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < frameWidth; ++x) {
                // Dark enough not to count as a flash.
                line[x] = 0xff000000u | (random.generate() & 0x3f3f3fu);
            }
        }
        frames.push_back(image);
    }
    return frames;
}

TEST(RecorderDictionary, SettersCheckTheirValuesAndCopiesAreIndependent)
{
    Dictionary settings;
    EXPECT_EQ(settings.inputVideoFormat(), core::media::PixelFormat::ARGB32_Premultiplied);
    EXPECT_EQ(settings.videoWidth(), 640u);
    EXPECT_EQ(settings.videoHeight(), 480u);
    EXPECT_EQ(settings.videoBitRate(), 3000000);
    EXPECT_EQ(settings.audioBitrateType(), core::media::encoder::AACBitrateType::Constant);
    EXPECT_EQ(settings.audioBitRate(), core::media::recorder::AudioBitRate::Rate128k);
    EXPECT_TRUE(settings.isAudioEnabled());
    EXPECT_EQ(settings.audioSampleRate(), 44100u);
    EXPECT_EQ(settings.audioChannelCount(), 2u);

    struct Refusal
    {
        std::function<void(Dictionary&)> set;
        char const* message;
    } const refusals[] = {
        {[](Dictionary& d) { d.setVideoBitRate(0); }, "Invalid video bitrate."},
        {[](Dictionary& d) { d.setVideoBitRate(-5); }, "Invalid video bitrate."},
        {[](Dictionary& d) { d.setAudioSampleRate(0); }, "Invalid audio sample rate."},
        {[](Dictionary& d) { d.setAudioChannelCount(0); }, "Invalid audio channel count."},
    };
    for (Refusal const& refusal : refusals) {
        Dictionary changed;
        try {
            refusal.set(changed);
            ADD_FAILURE() << "accepted: " << refusal.message;
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), refusal.message);
        }
        EXPECT_EQ(changed, Dictionary()) << "a refused value changed the field: " << refusal.message;
    }

    Dictionary nv12;
    nv12.setInputVideoFormat(core::media::PixelFormat::NV12);
    Dictionary copy(nv12);
    EXPECT_EQ(copy, nv12);
    EXPECT_EQ(copy.inputVideoFormat(), core::media::PixelFormat::NV12);
    copy.setVideoWidth(1280);
    EXPECT_NE(copy, nv12);
    EXPECT_EQ(nv12.videoWidth(), 640u);
    Dictionary assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);

    Dictionary moved(std::move(copy));
    EXPECT_EQ(moved.videoWidth(), 1280u);
    Dictionary other;
    other.setAudioEnabled(false);
    other = std::move(moved);
    EXPECT_EQ(other.videoWidth(), 1280u);
    EXPECT_TRUE(other.isAudioEnabled());
}

TEST(RecorderWriter, RefusesMisuseWithTheMessagesTheCallersKnow)
{
    test_support::TempFolder folder;
    Dictionary silent = movieSettings(320, 240);
    silent.setAudioEnabled(false);
    QImage const picture = filled(320, 240, qRgb(40, 80, 120));
    {
        Writer writer(QString::fromStdString(folder.str() + "/silent.mp4"), silent);
        ASSERT_EQ(writer.error(), 0);
        EXPECT_TRUE(writer.canWriteNextVideoFrame());
        EXPECT_FALSE(writer.canWriteNextAudioFrame());
        float const samples[4] = {};
        try {
            writer.writeAudioFrame(samples, 2);
            ADD_FAILURE() << "sound taken by a writer without sound";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Audio is not available for this writer.");
        }
        try {
            writer.writeVideoFrame(picture.constBits(), 40ms);
            ADD_FAILURE() << "a first frame at 40 ms was taken";
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "First video timestamp is not equal 0.");
        }
        writer.writeVideoFrame(picture.constBits(), 0ms);
        writer.writeVideoFrame(picture.constBits(), 33ms);
        EXPECT_EQ(writer.error(), 0);
        writer.cancel();
        EXPECT_TRUE(writer.isCanceled());
        EXPECT_FALSE(writer.canWriteNextVideoFrame());
        EXPECT_THROW(writer.writeVideoFrame(picture.constBits(), 66ms), std::runtime_error);
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder.str() + "/silent.mp4")));

    // The sound's time is its sample count: two blocks of 441 make 882 samples, 20 ms.
    QString const path = QString::fromStdString(folder.str() + "/sound.mp4");
    {
        Writer writer(path, movieSettings(320, 240));
        ASSERT_EQ(writer.error(), 0);
        std::vector<float> const block(441 * 2 * 50, 0.25f);
        for (int i = 0; i < 30; ++i) {
            writer.writeVideoFrame(picture.constBits(), std::chrono::milliseconds(i * 1000 / 30));
            writer.writeAudioFrame(block.data(), 441 * 50 / 30);
        }
        writer.writeAudioFrame(block.data(), 441);
        writer.writeAudioFrame(block.data(), 441);
        writer.finish();
        EXPECT_EQ(writer.error(), 0);
        EXPECT_FALSE(writer.canWriteNextVideoFrame());
        EXPECT_FALSE(writer.canWriteNextAudioFrame());
        EXPECT_THROW(writer.writeAudioFrame(block.data(), 441), std::runtime_error);
    }
    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_NEAR(info.audio.duration, (30.0 * (441 * 50 / 30) + 882.0) / sampleRate, 0.03);

    // Failures reach the log in the lines that the support staff search for.
    std::string const logged = test_support::textLoggedBy([&] {
        Writer taken(path, movieSettings(320, 240));
        EXPECT_EQ(taken.error(), 19);
        EXPECT_THROW(taken.writeVideoFrame(picture.constBits(), 0ms), std::runtime_error);
    });
    EXPECT_NE(logged.find("Recorder Error: file already exists"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Recorder Error: Invalid writer state."), std::string::npos) << logged;
}

// The causes that the user is told, from the errno where the file failed; the other failures stay Unknown.
TEST(RecorderWriter, FileFailuresNameTheirCause)
{
    using core::media::Error;
    struct Case
    {
        char const* name;
        int code;
        Error error;
    } const cases[] = {
        {"no space", ENOSPC, Error::DiskFull},
        {"quota", EDQUOT, Error::DiskFull},
        {"file size limit", EFBIG, Error::MaximumFileSizeReached},
        {"no access", EACCES, Error::NoWritePermission},
        {"not permitted", EPERM, Error::NoWritePermission},
        {"read-only file system", EROFS, Error::NoWritePermission},
        {"no folder", ENOENT, Error::OutputFolderMissing},
        {"a file as folder", ENOTDIR, Error::OutputFolderMissing},
        {"name too long", ENAMETOOLONG, Error::InvalidOutputFilePath},
        {"input and output", EIO, Error::Unknown},
        {"not the file's", 0, Error::Unknown},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(static_cast<int>(core::media::recorder::errorForFileFailure(c.code, Error::Unknown)),
                  static_cast<int>(c.error))
            << c.name;
    }
    EXPECT_EQ(static_cast<int>(Error::NoWritePermission), 26);
    EXPECT_EQ(static_cast<int>(Error::OutputFolderMissing), 27);
}

TEST(MovieRecorder, RefusesChangesAndStartsOutsideStopped)
{
    test_support::TempFolder folder;
    Recorder recorder;
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_TRUE(recorder.canStart());
    EXPECT_FALSE(recorder.canChangeVideoFrameSize());
    EXPECT_FALSE(recorder.canReceiveNextVideoFrame());
    EXPECT_FALSE(recorder.canReceiveNextAudioFrame());
    try {
        recorder.start();
        ADD_FAILURE() << "started without a file";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "Invalid output file name.");
    }
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_THROW(recorder.pushVideoFrame(frameOf(filled(640, 360, 0))), std::runtime_error);

    Dictionary const settings = movieSettings();
    recorder.setOutputSettings(settings);
    QString const file = QString::fromStdString(folder.str() + "/a.mp4");
    recorder.setOutputFile(file);
    EXPECT_EQ(recorder.requiredVideoFormat(), core::media::PixelFormat::ARGB32_Premultiplied);
    recorder.start();
    EXPECT_NE(recorder.state(), State::Stopped);
    EXPECT_TRUE(recorder.canReceiveNextVideoFrame());
    EXPECT_TRUE(recorder.canReceiveNextAudioFrame());

    recorder.setOutputSettings(settings);
    recorder.setOutputFile(file);
    Dictionary changed = settings;
    changed.setVideoBitRate(1000000);
    char const* const refusal = "You can change settings only in states: Failed, Stopped, Canceled.";
    for (auto const& change : std::vector<std::function<void()>>{
             [&] { recorder.setOutputSettings(changed); },
             [&] { recorder.setOutputFile(file + "x"); },
         }) {
        try {
            change();
            ADD_FAILURE() << "changed while recording";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), refusal);
        }
    }
    try {
        recorder.start();
        ADD_FAILURE() << "started twice";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "You can start recording only in states: Failed, Stopped, Canceled.");
    }
    EXPECT_EQ(recorder.outputSettings(), settings);
    EXPECT_EQ(recorder.outputFile(), file);

    recorder.stop();
    ASSERT_TRUE(waitForStopped(recorder));
    EXPECT_EQ(recorder.lastError(), 0);
    // Once stopped, the settings can change again, and a resume has nothing to resume.
    recorder.setOutputSettings(changed);
    recorder.setPause(false);
    EXPECT_EQ(recorder.state(), State::Stopped);
}

// The file the writer cannot make: the recording ends at once with the reason, and nothing at the path is touched.
TEST(MovieRecorder, FailsToStartWithoutTouchingThePath)
{
    test_support::TempFolder folder;
    QString const taken = QString::fromStdString(folder.str() + "/taken.mp4");
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier recording");
    }
    struct Case
    {
        QString path;
        std::int32_t error;
    } const cases[] = {
        {taken, 19},
        // A folder that is not there, and one that is a file.
        {QString::fromStdString(folder.str() + "/missing/clip.mp4"), 27},
        {taken + "/clip.mp4", 27},
        {QString::fromStdString(folder.str() + "/") + QString(300, QLatin1Char('n')) + ".mp4", 10},
    };
    for (Case const& c : cases) {
        Recorder recorder;
        StateLog log(recorder);
        recorder.setOutputSettings(movieSettings());
        recorder.setOutputFile(c.path);
        recorder.start();
        ASSERT_TRUE(waitForStopped(recorder)) << c.path.toStdString();
        EXPECT_EQ(recorder.lastError(), c.error) << c.path.toStdString();
        EXPECT_EQ(log.statesOnceStopped(), (std::vector<State>{State::Starting, State::Stopped}))
            << c.path.toStdString();
    }
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("an earlier recording"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.str() + "/missing")));
}

// A full queue makes the sample sender pass this consumer by; a push that comes anyway is refused.
TEST(MovieRecorder, FullQueueRefusesFrames)
{
    test_support::TempFolder folder;
    Recorder recorder;
    recorder.setOutputSettings(movieSettings(1920, 1080));
    recorder.setOutputFile(QString::fromStdString(folder.str() + "/full.mp4"));
    recorder.start();
    std::vector<QImage> const frames = {filled(1920, 1080, qRgb(10, 20, 30)), filled(1920, 1080, qRgb(200, 9, 9))};
    int pushed = 0;
    while (recorder.canReceiveNextVideoFrame() && pushed < 1000) {
        recorder.pushVideoFrame(frameOf(frames[static_cast<std::size_t>(pushed % 2)]));
        ++pushed;
    }
    EXPECT_LT(pushed, 1000) << "the queue never filled";
    int refused = 0;
    for (int i = 0; i < 3; ++i) {
        try {
            recorder.pushVideoFrame(frameOf(frames[0]));
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Invalid recorder state or video frame pool is overflow.");
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    recorder.stop();
    ASSERT_TRUE(waitForStopped(recorder, 40000));
    EXPECT_EQ(recorder.lastError(), 0);
}

// stop() comes while frames and sound are still queued: they are written before the file is finished.
TEST(MovieRecorder, StopWritesWhatIsStillQueued)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/tail.mp4");
    Recorder recorder;
    StateLog log(recorder);
    recorder.setOutputSettings(movieSettings(1280, 720));
    recorder.setOutputFile(path);
    recorder.start();
    std::vector<QImage> const frames = {filled(1280, 720, qRgb(10, 20, 30)), filled(1280, 720, qRgb(90, 9, 9))};
    std::vector<float> const sound(1470 * 2, 0.2f);
    constexpr int total = 40;
    for (int i = 0; i < total; ++i) {
        ASSERT_TRUE(test_support::eventually([&] { return recorder.canReceiveNextVideoFrame(); }, 10000));
        recorder.pushVideoFrame(frameOf(frames[static_cast<std::size_t>(i % 2)]));
        // A frame's worth of sound (1/30 s), as the sender interleaves them, stamped one after the other: the
        // recorder places sound where its stamps say.
        recorder.pushAudioFrame(sound.data(), 1470, std::chrono::milliseconds(i * 1000 / 30));
    }
    recorder.stop();
    ASSERT_TRUE(waitForStopped(recorder, 40000));
    EXPECT_EQ(recorder.lastError(), 0);
    EXPECT_EQ(log.statesOnceStopped(),
              (std::vector<State>{State::Starting, State::Recording, State::Stopping, State::Stopped}));

    EXPECT_EQ(movie::frames(path).size(), static_cast<std::size_t>(total));
    movie::MovieInfo const info = movie::probe(path);
    EXPECT_NEAR(info.audio.duration, total * 1470.0 / sampleRate, 0.05);
}

// The whole path at real pace: sample sender, queue, writer thread, file; 10 s recorded with a 3 s pause.
TEST(MovieRecorderFile, RecordsTenSecondsWithAPauseAtRealPace)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/paused.mp4");
    core::SampleSender sender;
    Recorder recorder;
    StateLog log(recorder);
    recorder.setOutputSettings(movieSettings());
    recorder.setOutputFile(path);

    Feed feed(sender);
    recorder.start();
    sender.registerStealer(&recorder);
    feed.runFor(4000ms);
    recorder.setPause(true);
    feed.runFor(3000ms);
    recorder.setPause(false);
    feed.runFor(3000ms);
    sender.unregisterStealer(&recorder);
    recorder.stop();
    ASSERT_TRUE(waitForStopped(recorder));
    EXPECT_EQ(recorder.lastError(), 0);
    EXPECT_EQ(log.statesOnceStopped(), (std::vector<State>{State::Starting, State::Recording, State::Paused,
                                                           State::Recording, State::Stopping, State::Stopped}));

    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_TRUE(info.formatName.startsWith("mov")) << info.formatName.toStdString();
    EXPECT_NEAR(info.duration, 7.0, 0.2);
    EXPECT_EQ(info.video.codec, "h264");
    EXPECT_EQ(info.video.profile, "High");
    EXPECT_EQ(info.video.width, frameWidth);
    EXPECT_EQ(info.video.height, frameHeight);
    EXPECT_EQ(info.audio.codec, "aac");
    EXPECT_EQ(info.audio.profile, "LC");
    EXPECT_EQ(info.audio.sampleRate, sampleRate);
    EXPECT_EQ(info.audio.channels, 2);
    EXPECT_EQ(movie::decodeErrors(path), "");

    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    EXPECT_LE(movie::longestKeyFrameDistance(frames), 30);
    // The pause leaves no hole: the picture after it follows the one before.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LT(frames[i].time - frames[i - 1].time, 0.1) << "a gap after " << frames[i - 1].time << " s";
    }
    expectFlashesMatchBeeps(path, 6);

    // For a person to look at: the frame at 2 s, the third flash (white), where the timeline puts it.
    QString const pictures = qEnvironmentVariable("VZ_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        QDir().mkpath(pictures);
        EXPECT_TRUE(movie::savePicture(path, 2.0, pictures + "/movie_recorder_frame_at_2s.png"));
    }
}

// The children below run in processes of their own: a recording that is killed, one that runs into the file size
// limit, one that may not write into its folder. Each takes its file or folder from the environment.
constexpr rlim_t fileSizeLimit = 1024 * 1024;

QString childPath()
{
    return qEnvironmentVariable("VZ_MOVIE_CHILD_PATH");
}

TEST(Child, DISABLED_MovieRecordingUntilKilled)
{
    core::SampleSender sender;
    Recorder recorder;
    recorder.setOutputSettings(movieSettings());
    recorder.setOutputFile(childPath());
    Feed feed(sender);
    if (qEnvironmentVariableIsSet("VZ_MOVIE_CHILD_WITHOUT_SOUND"))
        feed.leaveOutSound();
    recorder.start();
    sender.registerStealer(&recorder);
    std::printf("recording\n");
    std::fflush(stdout);
    // The parent kills this process long before the end.
    feed.runFor(30000ms);
    ADD_FAILURE() << "not killed";
}

namespace {

// Records noise at a high rate into `file` until the recording stops by itself, within ten seconds: it must stop
// with `error`; the states it passed through.
std::vector<State> recordUntilItFails(QString const& file, core::media::Error error)
{
    core::SampleSender sender;
    Recorder recorder;
    StateLog log(recorder);
    Dictionary settings = movieSettings();
    settings.setVideoBitRate(4000000);
    recorder.setOutputSettings(settings);
    recorder.setOutputFile(file);
    Feed feed(sender, noiseFrames(8));
    recorder.start();
    sender.registerStealer(&recorder);
    for (int i = 0; i < 100 && recorder.state() != State::Stopped; ++i) {
        feed.runFor(100ms);
    }
    sender.unregisterStealer(&recorder);
    EXPECT_EQ(recorder.state(), State::Stopped) << "the failed write went unnoticed";
    EXPECT_EQ(recorder.lastError(), static_cast<std::int32_t>(error));
    // The front end stops the back end it was told has failed; that must end quietly.
    recorder.stop();
    EXPECT_EQ(recorder.state(), State::Stopped);
    EXPECT_TRUE(recorder.canStart());
    return log.statesOnceStopped();
}

} // namespace

TEST(Child, DISABLED_MovieRecordingBeyondTheFileSizeLimit)
{
    // Without this the first write beyond the limit would end the process; the writer sees EFBIG instead.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit const limit{fileSizeLimit, fileSizeLimit};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(recordUntilItFails(childPath(), core::media::Error::MaximumFileSizeReached),
              (std::vector<State>{State::Starting, State::Recording, State::Stopped}));
}

TEST(Child, DISABLED_MovieRecordingIntoAFolderItMayNotWrite)
{
    // root may write anywhere: the recording runs as nobody, in a folder that only root may write.
    if (::geteuid() == 0) {
        ASSERT_EQ(::setgid(65534), 0);
        ASSERT_EQ(::setuid(65534), 0);
    }
    Recorder recorder;
    StateLog log(recorder);
    recorder.setOutputSettings(movieSettings());
    recorder.setOutputFile(childPath());
    recorder.start();
    ASSERT_TRUE(waitForStopped(recorder));
    EXPECT_EQ(recorder.lastError(), static_cast<std::int32_t>(core::media::Error::NoWritePermission));
    EXPECT_EQ(log.statesOnceStopped(), (std::vector<State>{State::Starting, State::Stopped}));
}

// The disk of its own that the parent has mounted for this process alone, with VZ_MOVIE_CHILD_PATH on it: the
// recording fills it and fails, and its file is copied out to VZ_MOVIE_CHILD_COPY for the parent to read. Then, with
// the disk filled up to a few pages, a second recording cannot write its first fragment and leaves no file.
TEST(Child, DISABLED_MovieRecordingOntoAFullDisk)
{
    QString const path = childPath();
    EXPECT_EQ(recordUntilItFails(path, core::media::Error::DiskFull),
              (std::vector<State>{State::Starting, State::Recording, State::Stopped}));
    ASSERT_TRUE(QFile::copy(path, qEnvironmentVariable("VZ_MOVIE_CHILD_COPY")));

    QFile filler(QFileInfo(path).dir().filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    QByteArray const block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - 16384)));
    QString const second = QFileInfo(path).dir().filePath(QStringLiteral("second.mp4"));
    // Whether the first fragment fails before the start is reported or just after depends on the writer's pace.
    std::vector<State> const states = recordUntilItFails(second, core::media::Error::DiskFull);
    EXPECT_TRUE(states == (std::vector<State>{State::Starting, State::Recording, State::Stopped}) ||
                states == (std::vector<State>{State::Starting, State::Stopped}))
        << ::testing::PrintToString(states);
    EXPECT_FALSE(QFileInfo::exists(second)) << "a file without a whole fragment was left";
}

// A recording process that dies keeps what was written up to about half a second before, in sync.
namespace {

// Starts the recording child, lets it record for `recording` and kills it; the movie's path.
QString recordAndKill(test_support::TempFolder const& folder, std::chrono::milliseconds recording,
                      test_support::ChildEnvironment environment)
{
    QString const path = QString::fromStdString(folder.str() + "/killed.mp4");
    environment.emplace_back("VZ_MOVIE_CHILD_PATH", path);
    QProcess child;
    test_support::startChild(child, "MovieRecordingUntilKilled", environment);
    EXPECT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    while (!output.contains("recording\n") && child.waitForReadyRead(10000)) {
        output += child.readAll();
    }
    EXPECT_TRUE(output.contains("recording\n")) << output.toStdString();
    // The time being recorded, not a wait for an event.
    std::this_thread::sleep_for(recording);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    EXPECT_TRUE(child.waitForFinished(10000));
    return path;
}

} // namespace

TEST(MovieRecorderCrash, KilledRecordingLeavesAPlayableMovie)
{
    test_support::TempFolder folder;
    QString const path = recordAndKill(folder, 6000ms, {});
    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, "h264");
    EXPECT_EQ(info.audio.codec, "aac");
    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(frames.back().time, 5.0);
    EXPECT_GE(movie::sound(path).samples.size(), static_cast<std::size_t>(5 * sampleRate));
    expectFlashesMatchBeeps(path, 5);
}

// A movie with a sound track whose sound never comes: the muxer must not hold the pictures back waiting for it,
// or a crash loses them.
TEST(MovieRecorderCrash, KilledRecordingWithoutItsSoundKeepsItsPictures)
{
    test_support::TempFolder folder;
    QString const path = recordAndKill(folder, 4000ms, {{"VZ_MOVIE_CHILD_WITHOUT_SOUND", "1"}});
    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(frames.back().time, 2.5);
}

// Writing fails midway (the file size limit): the recording reports the failure and ends, and the file keeps
// what was written before.
TEST(MovieRecorderCrash, WriteFailureEndsTheRecordingAndKeepsTheFile)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/limited.mp4");
    QProcess child;
    test_support::startChild(child, "MovieRecordingBeyondTheFileSizeLimit", {{"VZ_MOVIE_CHILD_PATH", path}});
    test_support::expectChildPassed(child, "MovieRecordingBeyondTheFileSizeLimit", 30000);

    EXPECT_LE(QFileInfo(path).size(), static_cast<qint64>(fileSizeLimit));
    movie::MovieInfo const info = movie::probe(path);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    std::vector<movie::FrameInfo> const frames = movie::frames(path);
    EXPECT_GE(frames.size(), 10u);
    // The write that failed left nothing of its fragment behind.
    EXPECT_EQ(movie::decodeErrors(path), "");
}

// The disk fills up while recording: the recording fails as a full disk, and its file ends at its last whole
// fragment, which plays and decodes clean to its end.
TEST(MovieRecorderCrash, FullDiskEndsTheMovieAtItsLastWholeFragment)
{
    test_support::TempFolder folder;
    QString const disk = QString::fromStdString(folder.str() + "/disk");
    QString const copy = QString::fromStdString(folder.str() + "/kept.mp4");
    ASSERT_TRUE(QDir().mkpath(disk));
    QProcess child;
    if (!test_support::startChildOnSmallDisk(
            child, "MovieRecordingOntoAFullDisk", disk, QStringLiteral("1m"),
            {{"VZ_MOVIE_CHILD_PATH", disk + "/full.mp4"}, {"VZ_MOVIE_CHILD_COPY", copy}})) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    test_support::expectChildPassed(child, "MovieRecordingOntoAFullDisk", 40000);

    EXPECT_GT(QFileInfo(copy).size(), 0);
    EXPECT_LT(QFileInfo(copy).size(), 1024 * 1024);
    movie::MovieInfo const info = movie::probe(copy);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, "h264");
    EXPECT_EQ(info.audio.codec, "aac");
    EXPECT_GE(movie::frames(copy).size(), 10u);
    EXPECT_EQ(movie::decodeErrors(copy), "");
    EXPECT_FALSE(QFileInfo::exists(disk + "/full.mp4")) << "the small disk stayed after the child";
}

TEST(MovieRecorderCrash, UnwritableFolderFailsTheRecording)
{
    test_support::TempFolder folder;
    QString const locked = QString::fromStdString(folder.str() + "/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // For a user other than root the folder's own mode keeps it out.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    QString const path = locked + "/clip.mp4";
    QProcess child;
    test_support::startChild(child, "MovieRecordingIntoAFolderItMayNotWrite", {{"VZ_MOVIE_CHILD_PATH", path}});
    test_support::expectChildPassed(child, "MovieRecordingIntoAFolderItMayNotWrite", 30000);
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
