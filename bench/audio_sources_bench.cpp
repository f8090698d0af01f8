// The sound sources panel at work: what its rows cost the interface thread, and whether showing it delays the sound
// on its way from a microphone to the virtual microphone, in one run on a private PipeWire session and a real engine
// root, under a display (xvfb-run).
//
//     xvfb-run -a -s "-screen 0 1920x1440x24" vz_audio_sources_bench [cpu seconds per phase, default 10]
//                                                                    [clicks per latency phase, default 60]
//
// The sources: ten capture devices (pw-loopback nodes, each fed its own quiet tone by ffmpeg through the pulse
// server, its loudness swelling and ebbing at a pace of its own so that the meters move) in the mix, the audio player
// with a playlist, and ten layers of the scene the panels work on showing a movie with a quiet tone. The panel lists
// them all, 320 points wide and tall enough that no row is scrolled away.
//
// 1. The interface thread's processor time (its own clock, CLOCK_THREAD_CPUTIME_ID) per second of wall time with
//    the panel shown, against a plain window of 21 QProgressBars that a 50 ms timer sets from the same levels
//    (the facades' microphoneLevel and soundLevel; the playlist's bar stays at 0), and against neither shown (the
//    engine's own work on that thread). The three alternate in rounds of equal wall time, so that a change of load
//    on the machine falls on all of them. Goal: the panel at most 1.5 times the plain window.
//
// 2. A click (3 ms of 2 kHz at 0.9, one every 250 ms) played into the first microphone's feed beside its tone,
//    from there to "vezmora-virtual-microphone": one pw-record of two channels records the feed's monitor (what
//    entered the microphone) and the virtual microphone, each linked with pw-link, so that both are sample-aligned.
//    The click file plays in phases, the panel shown and hidden in turn (four phases each); a click's latency is its
//    onset in the virtual microphone less its onset in the feed. Goal: p99 with the panel shown at most 5 ms above
//    p99 with it hidden.

#include "bench/audio_bench_support.h"
#include "bench/percentile.h"
#include "core/facade/audio.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/player_source.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/wave_file.h"
#include "tests/ui/interface_engine.h"
#include "ui/tools/audio/audio_source.h"
#include "ui/tools/audio/audio_sources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::audio::Clock;

constexpr int kMicrophones = 10;
constexpr int kLayers = 10;
constexpr int kBars = kMicrophones + 1 + kLayers;
constexpr double kClickPeriod = 0.25;
constexpr double kFirstClick = 0.25;
constexpr char const* kRecorder = "vz-bench-sources-recorder";
constexpr char const* kVirtualMicrophone = "vezmora-virtual-microphone";
constexpr unsigned int kRecordRate = 48000;
constexpr int kLevelSteps = 10000;
// A quiet pause between latency phases: the onsets of one phase are told from the next by it.
constexpr double kPhaseGap = 2.0;

std::string nodeName(int microphone)
{
    return "vz-bench-sources-mic-" + std::to_string(microphone);
}

std::string description(int microphone)
{
    return "Vezmora Bench Microphone " + std::to_string(microphone + 1);
}

// Runs the event loop for the time given.
void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(std::function<bool()> const& done, double seconds)
{
    auto const deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        spin(0.02);
    }
    return true;
}

// The plain peer of the panel: one QProgressBar per row, set every 50 ms from the levels the rows show.
class PlainBars : public QWidget
{
public:
    PlainBars(core::facade::Facades* core, QStringList microphones, QList<int> layers)
        : m_core(core), m_microphones(std::move(microphones)), m_layers(std::move(layers))
    {
        auto* const column = new QVBoxLayout(this);
        for (int i = 0; i < kBars; ++i) {
            auto* const bar = new QProgressBar(this);
            bar->setRange(0, kLevelSteps);
            bar->setTextVisible(false);
            column->addWidget(bar);
            m_bars.push_back(bar);
        }
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &PlainBars::update);
        m_timer.start();
    }

    // The mean of the levels set so far, 0 to 1, per kind: for the record that the meters moved.
    double meanMicrophoneLevel() const { return m_microphoneSets ? m_microphoneSum / m_microphoneSets : 0; }
    double meanLayerLevel() const { return m_layerSets ? m_layerSum / m_layerSets : 0; }

private:
    void update()
    {
        int bar = 0;
        for (QString const& id : m_microphones) {
            double const level = m_core->audio().microphoneLevel(id);
            m_bars[bar++]->setValue(int(level * kLevelSteps));
            m_microphoneSum += level;
            ++m_microphoneSets;
        }
        m_bars[bar++]->setValue(0);
        for (int const id : m_layers) {
            double const level = m_core->layers().soundLevel(id);
            m_bars[bar++]->setValue(int(level * kLevelSteps));
            m_layerSum += level;
            ++m_layerSets;
        }
    }

    core::facade::Facades* const m_core;
    QStringList const m_microphones;
    QList<int> const m_layers;
    std::vector<QProgressBar*> m_bars;
    QTimer m_timer;
    double m_microphoneSum = 0, m_layerSum = 0;
    long m_microphoneSets = 0, m_layerSets = 0;
};

struct CpuFigures
{
    std::vector<double> panel, plain, idle;
};

// The interface thread's processor time per second of wall time while the event loop runs for `seconds`.
double threadCpuPerSecond(double seconds)
{
    std::int64_t const cpuBefore = bench::audio::threadCpuNs();
    auto const wallBefore = Clock::now();
    spin(seconds);
    double const wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    return double(bench::audio::threadCpuNs() - cpuBefore) * 1e-9 / wall;
}

double mean(std::vector<double> const& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// The frames at which a click starts in one channel: the first sample above the threshold after a third of the
// click period without one.
std::vector<std::size_t> onsets(test_support::Wave const& wave, unsigned int channel, float threshold)
{
    std::vector<std::size_t> found;
    std::size_t const quiet = std::size_t(kClickPeriod / 3 * wave.rate);
    std::optional<std::size_t> last;
    for (std::size_t frame = 0; frame < wave.frames(); ++frame) {
        if (std::fabs(wave.at(frame, channel)) < threshold)
            continue;
        if (!last || frame - *last > quiet)
            found.push_back(frame);
        last = frame;
    }
    return found;
}

float loudest(test_support::Wave const& wave, unsigned int channel)
{
    float most = 0;
    for (std::size_t frame = 0; frame < wave.frames(); ++frame)
        most = std::max(most, std::fabs(wave.at(frame, channel)));
    return most;
}

struct Latencies
{
    std::vector<double> shownMs, hiddenMs;
    // Each phase's latencies, in the order played: the spread between phases of the same kind shows the noise.
    std::vector<std::vector<double>> phases;
    std::size_t shownClicks = 0, hiddenClicks = 0;
};

int run(QApplication& application, int argc, char** argv)
{
    Q_UNUSED(application);
    double const cpuSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    int const clicks = argc > 2 ? std::atoi(argv[2]) : 60;
    if (cpuSeconds < 1 || clicks < 10) {
        std::fprintf(stderr,
                     "usage: %s [cpu seconds per phase >= 1, default 10] [clicks per phase >= 10, default 60]\n",
                     argv[0]);
        return 2;
    }
    int const cpuRounds = 3;
    int const latencyPhases = 8;

    bench::audio::TemporaryHome home("vz-audio-sources-bench");
    std::string const logs = home.path() + "/logs";
    std::filesystem::create_directories(logs);

    // The click file, and a movie with a quiet tone for the layers.
    std::string const clickFile = home.path() + "/clicks.wav";
    double const clickSeconds = kFirstClick + clicks * kClickPeriod;
    bench::audio::makeClickFile(clickFile, clicks, kFirstClick, kClickPeriod, 48000, logs + "/ffmpeg-clicks.log");
    std::string const movie = home.path() + "/tone-movie.mp4";
    {
        std::string output;
        if (bench::audio::run({"ffmpeg",       "-nostdin",
                               "-hide_banner", "-loglevel",
                               "error",        "-y",
                               "-f",           "lavfi",
                               "-i",           "testsrc=s=64x48:r=25:d=600",
                               "-f",           "lavfi",
                               "-i",           "aevalsrc=0.01*sin(2*PI*440*t):s=48000:d=600",
                               "-c:a",         "aac",
                               "-pix_fmt",     "yuv420p",
                               "-c:v",         "libx264",
                               "-preset",      "ultrafast",
                               movie},
                              logs + "/ffmpeg-movie.log", &output, 120000) != 0)
            throw std::runtime_error("ffmpeg could not make the movie: " + output);
    }

    test_support::PulseStack stack;
    if (stack.server() != test_support::PulseStack::Server::PipeWire)
        throw std::runtime_error("the virtual microphone needs PipeWire");

    // The microphones and their tones: a pw-loopback node each, from a null sink that ffmpeg plays a tone into.
    std::vector<std::unique_ptr<bench::audio::Process>> devices, tones;
    for (int i = 0; i < kMicrophones; ++i) {
        std::string const node = nodeName(i);
        devices.push_back(std::make_unique<bench::audio::Process>(
            std::vector<std::string>{"pw-loopback",
                                     "--capture-props=media.class=Audio/Sink node.name=" + node + "-feed",
                                     "--playback-props=media.class=Audio/Source node.name=" + node +
                                         " node.description=\"" + description(i) + "\""},
            logs + "/pw-loopback-" + std::to_string(i) + ".log"));
    }
    for (int i = 0; i < kMicrophones; ++i) {
        if (!bench::audio::waitForDevice(nodeName(i), true, logs + "/pactl.log") ||
            !bench::audio::waitForDevice(nodeName(i) + "-feed", false, logs + "/pactl.log"))
            throw std::runtime_error("microphone " + std::to_string(i + 1) + " did not appear");
        // Its loudness swells and ebbs, each microphone at its own pace, so that the meters move as with a voice.
        char tone[160];
        std::snprintf(tone, sizeof tone, "aevalsrc=0.02*(0.55+0.45*sin(2*PI*%.2f*t))*sin(2*PI*%d*t):s=48000:c=stereo",
                      0.5 + 0.1 * i, 300 + 50 * i);
        tones.push_back(std::make_unique<bench::audio::Process>(
            std::vector<std::string>{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi",
                                     "-i", tone, "-f", "pulse", "-device", nodeName(i) + "-feed",
                                     "vz-bench-tone-" + std::to_string(i)},
            logs + "/ffmpeg-tone-" + std::to_string(i) + ".log"));
    }

    test_support::InterfaceEngine engine;
    engine.startInterface();
    core::facade::Facades* const core = engine.core();
    core::facade::Audio& audio = core->audio();
    QStringList microphones;
    for (int i = 0; i < kMicrophones; ++i)
        microphones.append(QString::fromStdString(description(i)));
    if (!spinUntil(
            [&] {
                QStringList const present = audio.availableMicrophones();
                return std::all_of(microphones.begin(), microphones.end(),
                                   [&](QString const& id) { return present.contains(id); });
            },
            20))
        throw std::runtime_error("the engine does not list every microphone");
    for (core::facade::MicrophoneInfo const& present : audio.microphones())
        audio.removeMicrophone(present.id);
    for (QString const& id : microphones) {
        if (!audio.addMicrophone(id))
            throw std::runtime_error("the mix did not take " + id.toStdString());
        audio.setMicrophoneVolume(id, 1.0f);
    }
    if (!audio.hasAudioPlaylist())
        audio.createAudioPlaylist();

    // The layers, in the scene the panels work on.
    int const sceneId = core->scenes().previewID();
    core::video::box::IBox* const scene = engine.collection()->boxByID(sceneId);
    if (!scene)
        throw std::runtime_error("no scene to put the layers in");
    for (int i = 0; i < kLayers; ++i) {
        auto const layer = scene->createLayer();
        if (!layer)
            throw std::runtime_error("the scene did not make a layer");
        auto const info = QSharedPointer<core::video::source::info::MovieInfo>::create(QString::fromStdString(movie));
        core::video::player::Player& player = *layer->player();
        if (!test_support::showSource(
                player, info, [&] { return player.currentSource() && player.currentSource()->info() == info; }, 40,
                std::chrono::milliseconds(20)))
            throw std::runtime_error("a layer did not show the movie");
    }
    QList<int> const layers = core->layers().order(sceneId);
    if (layers.size() < kLayers)
        throw std::runtime_error("the scene holds fewer layers than made");
    core->layers().selectLayer(layers.back());

    ui::tools::audio::AudioSources panel(core, ui::tools::audio::AudioSources::Config{});
    panel.setGeometry(QRect(QPoint(100, 50), QSize(320, 1300)));
    panel.show();
    int rows = 0, layerRows = 0, microphoneRows = 0;
    bool const listed = spinUntil(
        [&] {
            rows = layerRows = microphoneRows = 0;
            for (ui::tools::audio::AudioSource* const row : panel.rows()) {
                if (!row->isVisible())
                    continue;
                ++rows;
                layerRows += row->type() == ui::tools::audio::AudioSource::Layer ? 1 : 0;
                microphoneRows += row->type() == ui::tools::audio::AudioSource::Microphone ? 1 : 0;
            }
            return microphoneRows == kMicrophones && layerRows == kLayers && rows == kBars;
        },
        20);
    std::printf("the panel shows %d rows: %d microphones, %d layers, %d of the audio player%s\n", rows, microphoneRows,
                layerRows, rows - microphoneRows - layerRows, listed ? "" : " (not every source has a row)");
    if (microphoneRows != kMicrophones || layerRows != kLayers)
        throw std::runtime_error("the panel does not list the microphones and the layers");
    panel.hide();

    PlainBars plain(core, microphones, layers.mid(layers.size() - kLayers));
    plain.setGeometry(QRect(QPoint(100, 50), QSize(320, 1300)));

    // 1. Processor time, in rounds: the panel, the plain bars, neither.
    CpuFigures cpu;
    for (int round = 0; round < cpuRounds; ++round) {
        panel.show();
        spin(1.0);
        cpu.panel.push_back(threadCpuPerSecond(cpuSeconds));
        panel.hide();
        plain.show();
        spin(1.0);
        cpu.plain.push_back(threadCpuPerSecond(cpuSeconds));
        plain.hide();
        spin(1.0);
        cpu.idle.push_back(threadCpuPerSecond(cpuSeconds));
    }

    // 2. Latency, the panel shown and hidden in turn.
    std::string const recording = home.path() + "/latency.wav";
    Latencies latencies;
    std::size_t referenceClicks = 0;
    std::vector<std::size_t> phaseClicks;
    {
        bench::audio::Process recorder({"pw-record", "--target", "0", "--rate", std::to_string(kRecordRate),
                                        "--channels", "2", "--channel-map", "AUX0,AUX1", "--format", "s16", "-P",
                                        std::string("{ node.name=") + kRecorder + " }", recording},
                                       logs + "/pw-record.log", SIGINT);
        struct Link
        {
            std::string from;
            char const* channel;
        };
        for (Link const& link : {Link{nodeName(0) + "-feed", "AUX0"}, Link{kVirtualMicrophone, "AUX1"}}) {
            bool const monitor = link.from != kVirtualMicrophone;
            std::string const from = bench::audio::waitForPort(
                [&] {
                    std::string const port = bench::audio::outputPort(link.from, logs);
                    return monitor && port.find("monitor") == std::string::npos ? std::string() : port;
                },
                link.from);
            std::string const to = bench::audio::waitForPort(
                [&] { return bench::audio::inputPort(kRecorder, link.channel, logs); }, std::string(kRecorder));
            std::string output;
            if (bench::audio::run({"pw-link", from, to}, logs + "/pw-link.log", &output, 5000) != 0)
                throw std::runtime_error("pw-link " + from + " " + to + " failed: " + output);
        }
        spin(2.0);
        for (int phase = 0; phase < latencyPhases; ++phase) {
            bool const shown = phase % 2 == 0;
            panel.setVisible(shown);
            spin(1.0);
            bench::audio::Process player({"pw-cat", "--playback", "--target", nodeName(0) + "-feed", clickFile},
                                         logs + "/pw-cat-" + std::to_string(phase) + ".log");
            if (!spinUntil([&] { return !player.running(); }, clickSeconds + 15))
                throw std::runtime_error("the clicks did not finish playing");
            spin(kPhaseGap);
        }
        panel.hide();
        spin(0.5);
        recorder.stop();
    }
    test_support::Wave const wave = test_support::readWave(recording);
    if (wave.channels != 2)
        throw std::runtime_error("the recording has " + std::to_string(wave.channels) + " channels");
    std::vector<std::size_t> const reference = onsets(wave, 0, 0.3f);
    referenceClicks = reference.size();
    float const loudestHeard = loudest(wave, 1);
    std::vector<std::size_t> const heard = onsets(wave, 1, loudestHeard * 0.5f);
    {
        std::size_t const window = std::size_t(kClickPeriod * 0.8 * wave.rate);
        int phase = 0;
        std::size_t inPhase = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            if (i > 0 && reference[i] - reference[i - 1] > std::size_t(kPhaseGap * 0.8 * wave.rate)) {
                phaseClicks.push_back(inPhase);
                inPhase = 0;
                ++phase;
            }
            ++inPhase;
            bool const shown = phase % 2 == 0;
            if (latencies.phases.size() <= std::size_t(phase))
                latencies.phases.resize(std::size_t(phase) + 1);
            (shown ? latencies.shownClicks : latencies.hiddenClicks)++;
            auto const at = std::lower_bound(heard.begin(), heard.end(), reference[i]);
            if (at != heard.end() && *at - reference[i] < window) {
                double const ms = double(*at - reference[i]) * 1000.0 / wave.rate;
                (shown ? latencies.shownMs : latencies.hiddenMs).push_back(ms);
                latencies.phases[std::size_t(phase)].push_back(ms);
            }
        }
        phaseClicks.push_back(inPhase);
    }

    // The figures.
    double const panelCpu = mean(cpu.panel), plainCpu = mean(cpu.plain), idleCpu = mean(cpu.idle);
    std::printf("\nmeters: mean microphone level %.4f, mean layer level %.4f (as the plain bars read them)\n",
                plain.meanMicrophoneLevel(), plain.meanLayerLevel());
    std::printf("\n1. interface thread processor time, ms per second (%d rounds of %.0f s each)\n", cpuRounds,
                cpuSeconds);
    auto cpuRow = [](char const* name, std::vector<double> const& values) {
        std::printf("%-44s", name);
        for (double v : values)
            std::printf(" %8.2f", v * 1000);
        std::printf("   mean %8.2f\n", mean(values) * 1000);
    };
    cpuRow(("sources panel, " + std::to_string(rows) + " rows shown").c_str(), cpu.panel);
    cpuRow("plain window, 21 QProgressBars every 50 ms", cpu.plain);
    cpuRow("neither shown (the engine's own work)", cpu.idle);
    double const ratio = plainCpu > 0 ? panelCpu / plainCpu : 0;
    double const overIdle = plainCpu - idleCpu > 0 ? (panelCpu - idleCpu) / (plainCpu - idleCpu) : 0;
    std::printf("panel / plain window: %.2f; above what neither costs: %.2f\n", ratio, overIdle);
    bool const cpuMet = ratio > 0 && ratio <= 1.5;
    std::printf("goal: the panel at most 1.5 times the plain window: %s\n", cpuMet ? "pass" : "FAIL");

    double const shownP50 = bench::percentile(latencies.shownMs, 0.5),
                 shownP99 = bench::percentile(latencies.shownMs, 0.99);
    double const hiddenP50 = bench::percentile(latencies.hiddenMs, 0.5),
                 hiddenP99 = bench::percentile(latencies.hiddenMs, 0.99);
    std::printf("\n2. microphone to virtual microphone, ms (%zu clicks in the feed, phases of", referenceClicks);
    for (std::size_t count : phaseClicks)
        std::printf(" %zu", count);
    std::printf("; loudest sample heard %.2f)\n", loudestHeard);
    std::printf("%-28s %8s %8s %8s %8s %8s\n", "", "p50", "p99", "most", "heard", "played");
    std::printf("%-28s %8.2f %8.2f %8.2f %8zu %8zu\n", "panel shown", shownP50, shownP99,
                bench::percentile(latencies.shownMs, 1), latencies.shownMs.size(), latencies.shownClicks);
    std::printf("%-28s %8.2f %8.2f %8.2f %8zu %8zu\n", "panel hidden", hiddenP50, hiddenP99,
                bench::percentile(latencies.hiddenMs, 1), latencies.hiddenMs.size(), latencies.hiddenClicks);
    for (std::size_t i = 0; i < latencies.phases.size(); ++i) {
        std::string const name = "  phase " + std::to_string(i + 1) + (i % 2 == 0 ? ", shown" : ", hidden");
        std::vector<double> const& values = latencies.phases[i];
        std::printf("%-28s %8.2f %8.2f %8.2f %8zu\n", name.c_str(), bench::percentile(values, 0.5),
                    bench::percentile(values, 0.99), bench::percentile(values, 1), values.size());
    }
    std::printf("p99 shown - hidden: %.2f ms\n", shownP99 - hiddenP99);
    bool const measured =
        phaseClicks.size() == std::size_t(latencyPhases) && !latencies.shownMs.empty() && !latencies.hiddenMs.empty() &&
        latencies.shownMs.size() + latencies.hiddenMs.size() >= std::size_t(latencyPhases * clicks * 0.95);
    bool const latencyMet = measured && shownP99 - hiddenP99 <= 5.0;
    std::printf("goal: p99 with the panel shown at most 5 ms above hidden: %s\n", !measured    ? "not measured"
                                                                                  : latencyMet ? "pass"
                                                                                               : "FAIL");

    plain.hide();
    for (core::facade::MicrophoneInfo const& present : audio.microphones())
        audio.removeMicrophone(present.id);
    return measured ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        return run(application, argc, argv);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "vz_audio_sources_bench: %s\n", error.what());
        return 1;
    }
}
