/*
 * Runs a private sound server for a test, either pipewire-pulse on a PipeWireStack or a plain
 * PulseAudio in its own folder, and records and measures what is played through it. PulseStack
 * drives the server with pactl and polls its lists until a change shows, so its callers can rely
 * on the new state when a call that adds or removes something returns. SinkRecorder captures a
 * sink's output at 44100 Hz, the rate dominantFrequency() assumes when it turns the strongest bin
 * into a frequency. recordNode() is separate: it records a PipeWire node at 48000 Hz and returns
 * floats.
 */
#include "tests/support/pulse_stack.h"

#include "tests/support/background_process.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/wave_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

std::string makeFolder(std::string const& prefix)
{
    char const* home = std::getenv("HOME");
    // An unset or empty HOME falls back to /tmp. mkdtemp() replaces the six X in place, so the
    // pattern has to be a writable string and is itself the folder's path afterwards.
    std::string pattern = std::string(home && *home ? home : "/tmp") + "/" + prefix + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot make a folder under " + pattern + ": " + std::strerror(errno));
    ::chmod(pattern.c_str(), 0700);
    return pattern;
}

// Splits the tab-separated output of "pactl list short". Rows with fewer than two fields are
// dropped, which is why callers may use row[0] (the index) and row[1] without checking. The line
// "3", tab, "speakers", tab, "module-null-sink.c" gives row[0] = "3" and row[1] = "speakers".
std::vector<std::vector<std::string>> shortListRows(std::string const& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        if (fields.size() >= 2)
            rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace

// Owns the server, what it runs on and its folders. It is fully built before setUp() runs, so when
// a step there throws, this destructor still cleans up although PulseStack's own does not run.
struct PulseStack::Impl
{
    Options options;
    std::unique_ptr<PipeWireStack> pipewire;
    std::string folder; // PulseAudio: the runtime folder, the home folder and the configuration file
    std::string runtimeDir;
    std::string home;
    std::string config;
    std::unique_ptr<EnvironmentChange> runtimeEnvironment;
    BackgroundProcess server;
    // Set once the speakers exist in the PipeWire daemon, where they outlive a restart of
    // pipewire-pulse.
    bool speakersMade = false;
    int pactlRuns = 0;

    ~Impl()
    {
        // A server halted by pauseServer() cannot act on a termination signal until it is
        // continued.
        if (server.running())
            ::kill(server.pid(), SIGCONT);
        // The server goes before the PipeWire daemon it is a client of, and the folder last, since
        // the server keeps its log and socket there.
        server.stop();
        pipewire.reset();
        runtimeEnvironment.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    void setUp()
    {
        // The programs are looked up before any folder or process is made.
        for (char const* program : {"pactl", options.server == Server::PipeWire ? "pipewire-pulse" : "pulseaudio"})
            findProgram(program);
        if (options.server == Server::PipeWire) {
            findProgram("pw-cli");
            pipewire = std::make_unique<PipeWireStack>();
            runtimeDir = pipewire->runtimeDir();
        } else {
            folder = makeFolder("pa-stack");
            runtimeDir = folder + "/runtime";
            home = folder + "/home";
            config = folder + "/server.pa";
            std::filesystem::create_directories(runtimeDir);
            std::filesystem::create_directories(home);
            ::chmod(runtimeDir.c_str(), 0700);
            // With -n and -F this is the server's whole configuration. Clients are let in without
            // a cookie because the server has a home of its own, and so a cookie other than
            // theirs. The stream is closed at the end of this block, before start() launches the
            // server that reads the file.
            std::ofstream file(config);
            file << "load-module module-native-protocol-unix auth-anonymous=1\n";
            if (options.speakers)
                file << "load-module module-null-sink sink_name=" << kSpeakers
                     << " sink_properties=\"device.description='" << kSpeakersDescription << "'\"\n";
            if (!file)
                throw std::runtime_error("Cannot write " + config);
            // Set before the start, because clients such as pactl look for the server's socket in
            // the pulse folder under this directory.
            runtimeEnvironment = std::make_unique<EnvironmentChange>("XDG_RUNTIME_DIR", runtimeDir);
        }
        if (options.startServer)
            start();
    }

    // Ends the server as well as throwing, so after a failed wait nothing is left running. This
    // also holds for the waits in addSink(), addSource() and removeModule(), not just for a failed
    // start.
    [[noreturn]] void fail(std::string const& what)
    {
        std::string const log = server.log();
        server.stop(1000);
        throw std::runtime_error(what + "; its output:\n" + lastPart(log));
    }

    // Used for the first start and for each later one. Returns once pactl gets an answer and, when
    // speakers are wanted, once they are in the list of sinks.
    void start()
    {
        if (server.running())
            throw std::runtime_error(server.name() + " runs already");
        // Made here first: a client that looks for the server makes it as well, and pipewire-pulse gives up when
        // the folder appears between its check and its own mkdir.
        std::string const socketFolder = runtimeDir + "/pulse";
        ::mkdir(socketFolder.c_str(), 0700);
        if (options.server == Server::PipeWire) {
            server.start({"pipewire-pulse"}, runtimeDir + "/pipewire-pulse.log");
        } else {
            // Its own home (and configuration home) so that it neither reads nor writes the user's cookie or state.
            server.start({"pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
                          "--use-pid-file=no", "--log-target=stderr"},
                         folder + "/pulseaudio.log", SIGKILL, {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}});
        }
        waitUntil("\"pactl info\" did not answer", [&] { return pactl({"info"}) == 0; });
        if (!options.speakers)
            return;
        // Only PipeWire needs this: PulseAudio loads its speakers from the configuration file at
        // each start. object.linger keeps the node alive after pw-cli disconnects, so a second
        // start finds it there and must not make another of the same name.
        if (options.server == Server::PipeWire && !speakersMade) {
            std::string output;
            int const code = runCommand({"pw-cli", "create-node", "adapter",
                                         std::string("{ factory.name=support.null-audio-sink node.name=") + kSpeakers +
                                             " node.description=\"" + kSpeakersDescription +
                                             "\" media.class=Audio/Sink audio.position=[FL FR] object.linger=true }"},
                                        runtimeDir + "/pw-cli.log", 5000, &output);
            if (code != 0)
                fail("pw-cli create-node failed with " + std::to_string(code) + ": " + output);
            speakersMade = true;
        }
        // An answer from the server does not yet mean that the sink is listed, so this is a wait
        // of its own.
        waitUntil("the test speakers did not appear", [&] {
            std::vector<std::string> const names = sinks();
            return std::find(names.begin(), names.end(), kSpeakers) != names.end();
        });
    }

    // Polls every 20 ms. The server is checked first in each round, so one that died is reported
    // with its exit status at once and not as a timeout. The deadline is looked at only between
    // calls of ready(), so a slow pactl can stretch the 20 s.
    template <typename Ready> void waitUntil(std::string const& what, Ready ready)
    {
        auto const deadline = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (!server.running())
                fail(server.name() + " ended with status " + std::to_string(server.exitStatus()));
            if (ready())
                return;
            if (Clock::now() >= deadline)
                fail(what + " within 20 s");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    int pactl(std::vector<std::string> const& arguments, std::string* output = nullptr)
    {
        std::vector<std::string> command{"pactl"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // The log names go round through pactl-1, pactl-2, pactl-3 and pactl-0, so that long
        // polling leaves at most four files.
        return runCommand(command, runtimeDir + "/pactl-" + std::to_string(++pactlRuns % 4) + ".log", 10000, output);
    }

    // A failed pactl gives no rows, just as an empty list does.
    std::vector<std::vector<std::string>> list(std::string const& what)
    {
        std::string output;
        if (pactl({"list", "short", what}, &output) != 0)
            return {};
        return shortListRows(output);
    }

    std::vector<std::string> sinks()
    {
        std::vector<std::string> names;
        for (auto const& row : list("sinks"))
            names.push_back(row[1]);
        return names;
    }
};

PulseStack::PulseStack() : PulseStack(Options()) {}

PulseStack::PulseStack(Server server) : PulseStack(Options{server, true, true}) {}

// The other constructors delegate here, so setUp() runs exactly once.
PulseStack::PulseStack(Options const& options) : d(std::make_unique<Impl>())
{
    d->options = options;
    d->setUp();
}

PulseStack::~PulseStack() = default;

PulseStack::Server PulseStack::server() const
{
    return d->options.server;
}

std::string const& PulseStack::runtimeDir() const
{
    return d->runtimeDir;
}

void PulseStack::stopServer()
{
    // A paused server would only end at SIGKILL after the grace time.
    resumeServer();
    d->server.stop();
}

// Throws when the server runs already. Sinks and sources added with addSink() or addSource() are
// modules of the server that was stopped and have to be added again; the test speakers come back
// on their own.
void PulseStack::startServer()
{
    d->start();
}

bool PulseStack::serverRunning()
{
    return d->server.running();
}

// A stopped process keeps its socket and connections open but answers nothing, which is how a hung
// server looks to a client. Calls that go through pactl get no answer either until resumeServer().
void PulseStack::pauseServer()
{
    if (d->server.running())
        ::kill(d->server.pid(), SIGSTOP);
}

void PulseStack::resumeServer()
{
    if (d->server.running())
        ::kill(d->server.pid(), SIGCONT);
}

int PulseStack::pactl(std::vector<std::string> const& arguments, std::string* output)
{
    return d->pactl(arguments, output);
}

int PulseStack::addSink(std::string const& name, std::string const& description)
{
    std::string output;
    // The description is quoted twice, for the module's argument and for the property list inside
    // it, which lets it hold spaces. It must not contain quotes of its own.
    int const code = d->pactl({"load-module", "module-null-sink", "sink_name=" + name,
                               "sink_properties=\"device.description='" + description + "'\""},
                              &output);
    if (code != 0)
        throw std::runtime_error("pactl load-module module-null-sink " + name + " failed: " + output);
    // pactl prints the index of the new module: "23" and a newline become 23, the value
    // removeModule() takes.
    int const module = std::atoi(output.c_str());
    d->waitUntil("the sink " + name + " did not appear", [&] {
        std::vector<std::string> const names = d->sinks();
        return std::find(names.begin(), names.end(), name) != names.end();
    });
    return module;
}

// The source carries what is played to the test speakers, whose monitor is its master, so it needs
// a stack made with speakers.
int PulseStack::addSource(std::string const& name, std::string const& description)
{
    std::string output;
    int const code = d->pactl({"load-module", "module-remap-source", "master=" + std::string(kSpeakers) + ".monitor",
                               "source_name=" + name, "source_properties=\"device.description='" + description + "'\""},
                              &output);
    if (code != 0)
        throw std::runtime_error("pactl load-module module-remap-source " + name + " failed: " + output);
    int const module = std::atoi(output.c_str());
    d->waitUntil("the source " + name + " did not appear", [&] {
        for (auto const& row : d->list("sources"))
            if (row[1] == name)
                return true;
        return false;
    });
    return module;
}

void PulseStack::removeModule(int module)
{
    std::string output;
    if (d->pactl({"unload-module", std::to_string(module)}, &output) != 0)
        throw std::runtime_error("pactl unload-module " + std::to_string(module) + " failed: " + output);
    // unload-module may return before the module has left the list, so its index is looked for
    // until no row holds it.
    d->waitUntil("the module " + std::to_string(module) + " did not go", [&] {
        for (auto const& row : d->list("modules"))
            if (row[0] == std::to_string(module))
                return false;
        return true;
    });
}

void PulseStack::setDefaultSink(std::string const& name)
{
    std::string output;
    if (d->pactl({"set-default-sink", name}, &output) != 0)
        throw std::runtime_error("pactl set-default-sink " + name + " failed: " + output);
}

std::vector<std::string> PulseStack::sinks()
{
    return d->sinks();
}

std::string PulseStack::defaultSink()
{
    std::string output;
    if (d->pactl({"get-default-sink"}, &output) != 0)
        return std::string();
    // The trailing newline has to go, or the name would never equal one from sinks().
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// One entry for each playing stream, so a sink with two streams is named twice.
std::vector<std::string> PulseStack::playingSinks()
{
    std::vector<std::string> playing;
    for (SinkInput const& input : sinkInputs())
        playing.push_back(input.sink);
    return playing;
}

std::vector<PulseStack::SinkInput> PulseStack::sinkInputs()
{
    // A sink input names its sink by index, so the sinks are listed first to translate it: with
    // sink 5 called "speakers", the row "12", tab, "5" gives {12, "speakers"}. If sink 5 is not in
    // that list, the name becomes "#5".
    std::map<std::string, std::string> names;
    for (auto const& row : d->list("sinks"))
        names[row[0]] = row[1];
    std::vector<SinkInput> inputs;
    for (auto const& row : d->list("sink-inputs"))
        inputs.push_back({std::atoi(row[0].c_str()), names.count(row[1]) ? names[row[1]] : "#" + row[1]});
    return inputs;
}

struct SinkRecorder::Impl
{
    Tool tool = Tool::Parecord;
    std::string folder;
    std::string file;
    BackgroundProcess process;
    bool stopped = false;

    ~Impl()
    {
        // The recorder writes into the folder, so it has to end before the folder is removed.
        process.stop(1000, SIGINT);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

SinkRecorder::SinkRecorder(std::string const& sink, Tool tool) : d(std::make_unique<Impl>())
{
    d->tool = tool;
    d->folder = makeFolder("vz-sink-recorder");
    // Both tools capture what the sink plays as 16-bit stereo at 44100 Hz. parecord reads the
    // sink's monitor and writes bare samples; pw-record is pointed at the sink itself, with a
    // property asking for its output, and writes a WAV file. That difference is why waitStarted()
    // and stop() ask which tool it was.
    if (tool == Tool::Parecord) {
        d->file = d->folder + "/recording.raw";
        d->process.start({"parecord", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20",
                          "-d", sink + ".monitor", d->file},
                         d->folder + "/recorder.log", SIGTERM);
    } else {
        d->file = d->folder + "/recording.wav";
        d->process.start({"pw-record", "-P", "{ stream.capture.sink=true }", "--target", sink, "--rate", "44100",
                          "--channels", "2", "--format", "s16", d->file},
                         d->folder + "/recorder.log", SIGTERM);
    }
}

SinkRecorder::~SinkRecorder() = default;

// True once at least one byte of sound is in the file, so that a test can start playing without
// losing the beginning. False when the time is up, or at once when the recorder has ended.
bool SinkRecorder::waitStarted(int timeoutMs)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A WAV file starts with its header before any sound arrives.
    std::uintmax_t const header = d->tool == Tool::PwRecord ? 44 : 0;
    while (Clock::now() < deadline) {
        if (!d->process.running())
            return false;
        std::error_code error;
        std::uintmax_t const size = std::filesystem::file_size(d->file, error);
        // The error comes first: on failure file_size() returns the largest possible number, which
        // would pass for a full file.
        if (!error && size > header)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Returns left and right samples in turn. SIGINT lets the tool write out what it still holds
// before the file is read.
std::vector<std::int16_t> SinkRecorder::stop()
{
    d->process.stop(3000, SIGINT);
    std::string const bytes = readTextFile(d->file);
    std::size_t begin = 0;
    if (d->tool == Tool::PwRecord) {
        // The samples follow the "data" chunk's header (its size field may not be final when the tool was ended).
        std::size_t const data = bytes.find("data", 12);
        // The chunk's name and size take 8 bytes. min() covers a file cut off inside them, and
        // without a data chunk nothing is left to read.
        begin = data == std::string::npos ? bytes.size() : std::min(bytes.size(), data + 8);
    }
    // A frame is 4 bytes and holds 2 samples, and a partial frame at the end is dropped: 1003
    // bytes give 250 frames, so 500 samples.
    std::vector<std::int16_t> samples((bytes.size() - begin) / 4 * 2);
    std::memcpy(samples.data(), bytes.data() + begin, samples.size() * sizeof(std::int16_t));
    return samples;
}

std::string SinkRecorder::log() const
{
    return d->process.log();
}

// Records until the file is long enough, the time is up or the recorder ends, then drops the first
// settleFrames frames and returns at most `frames` frames as interleaved floats. The result is
// shorter, or empty, when too little arrived. pump runs on the calling thread between looks at the
// file, for a test that has to produce the sound itself.
std::vector<float> recordNode(std::string const& target, std::size_t frames, std::size_t settleFrames,
                              std::function<void()> const& pump, int timeoutMs)
{
    std::string const folder = makeFolder("vz-node-recorder");
    std::string const file = folder + "/recording.wav";
    BackgroundProcess recorder;
    recorder.start({"pw-record", "--target", target, "--rate", "48000", "--channels", "2", "--format", "s16", file},
                   folder + "/recorder.log");
    // 16-bit stereo: four bytes a frame after the 44 bytes of the header, and a little more for the last buffer.
    std::uintmax_t const wanted = 44 + (settleFrames + frames) * 4 + 4800 * 4;
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline && recorder.running()) {
        std::error_code error;
        std::uintmax_t const size = std::filesystem::file_size(file, error);
        if (!error && size >= wanted)
            break;
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Interrupted as a user would, so that it finishes its file.
    recorder.stop(5000, SIGINT);
    std::vector<float> samples;
    std::error_code error;
    if (std::filesystem::exists(file, error))
        samples = readWave(file).interleaved();
    std::filesystem::remove_all(folder, error);
    // The samples are interleaved stereo, so each frame counts twice here and in the resize below.
    std::size_t const settle = 2 * settleFrames;
    if (samples.size() <= settle)
        return {};
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(settle));
    samples.resize(std::min(samples.size(), 2 * frames));
    return samples;
}

namespace {

using Complex = std::complex<double>;

// The smallest prime factor of n (n itself when it is prime or 1).
std::size_t smallestFactor(std::size_t n)
{
    // A divisor above the square root of n would have a partner below it, so the search can end
    // there.
    for (std::size_t p = 2; p * p <= n; ++p)
        if (n % p == 0)
            return p;
    return n;
}

// A mixed-radix fast Fourier transform: out[k] = sum over j of in[j * stride] e^(-2 pi i jk / n). `roots` holds the
// roots of unity of the whole length, of which this length takes every rootStep-th; `scratch` holds the largest
// factor's worth of values.
void transform(Complex const* in, std::size_t stride, std::size_t n, Complex* out, std::vector<Complex> const& roots,
               std::size_t rootStep, std::vector<Complex>& scratch)
{
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    // A prime n gives m = 1: the blocks are then single values, and the loops below compute the
    // sum directly, at a cost of n squared. This is why the caller keeps to lengths with small
    // factors.
    std::size_t const p = smallestFactor(n);
    std::size_t const m = n / p;
    // The p interleaved subsequences, each transformed into its own block of m values.
    for (std::size_t r = 0; r < p; ++r)
        transform(in + r * stride, stride * p, m, out + r * m, roots, rootStep * p, scratch);
    // Output k + m q takes the k-th value of every block; the p outputs of one k replace exactly those values.
    for (std::size_t k = 0; k < m; ++k) {
        for (std::size_t q = 0; q < p; ++q) {
            std::size_t const e = k + m * q;
            Complex sum = out[k];
            // The exponent r e, kept below n by steps of e.
            std::size_t exponent = 0;
            // With n = 9, p = 3, k = 2 and q = 2, e is 8: the exponents are 8 and then 16 - 9 = 7.
            // As e is below n, one subtraction is enough. rootStep then turns the exponent into an
            // index in the full-length table.
            for (std::size_t r = 1; r < p; ++r) {
                exponent += e;
                if (exponent >= n)
                    exponent -= n;
                sum += roots[exponent * rootStep] * out[r * m + k];
            }
            scratch[q] = sum;
        }
        // Written back only now, since each of the p sums reads all p old values. One scratch
        // serves every level because the recursive calls are finished before it is used.
        for (std::size_t q = 0; q < p; ++q)
            out[k + m * q] = scratch[q];
    }
}

} // namespace

// Returns the frequency in Hz of the strongest bin of one channel (0 or 1), and in level the root
// mean square, where a full-scale sine gives about 0.71. Bins are 44100 / frames apart: with 4410
// frames that is 10 Hz, and bin 44 means 440 Hz. Silence, fewer than 16 frames or a range past the
// end of the samples gives 0.
double dominantFrequency(std::vector<std::int16_t> const& interleaved, std::size_t firstFrame, std::size_t frames,
                         int channel, double* level)
{
    if (level)
        *level = 0;
    if (frames < 16 || (firstFrame + frames) * 2 > interleaved.size())
        return 0;
    constexpr double kPi = 3.14159265358979323846;
    std::vector<double> x(frames);
    double energy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double const sample = interleaved[(firstFrame + i) * 2 + static_cast<std::size_t>(channel)] / 32768.0;
        energy += sample * sample;
        // A Hann window fades both ends to zero, so that a tone that does not fit a whole number
        // of periods spreads less into other bins. The level is taken from the samples before the
        // window.
        x[i] = sample * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(frames - 1)));
    }
    if (level)
        *level = std::sqrt(energy / static_cast<double>(frames));

    std::size_t largestFactor = 1;
    // Takes off one prime factor a round: 4410 = 2 x 3 x 3 x 5 x 7 x 7 gives 7 and the fast
    // transform, while 4411 = 11 x 401 gives 401 and the loop over single bins.
    for (std::size_t rest = frames; rest > 1; rest /= smallestFactor(rest))
        largestFactor = std::max(largestFactor, smallestFactor(rest));
    double best = 0;
    std::size_t bestBin = 0;
    if (largestFactor <= 16) {
        // The usual lengths (a tenth or half a second of sound) factor into small primes: a fast transform gives
        // every bin at once, where one pass a bin costs the square of the length (seconds for half a second).
        std::vector<Complex> const values(x.begin(), x.end());
        std::vector<Complex> roots(frames);
        for (std::size_t j = 0; j < frames; ++j)
            roots[j] = std::polar(1.0, -2 * kPi * static_cast<double>(j) / static_cast<double>(frames));
        std::vector<Complex> spectrum(frames);
        std::vector<Complex> scratch(largestFactor);
        transform(values.data(), 1, frames, spectrum.data(), roots, 1, scratch);
        // Bin 0 is a constant offset and not a tone, and for real input the upper half mirrors the
        // lower one.
        for (std::size_t k = 1; k < frames / 2; ++k) {
            double const power = std::norm(spectrum[k]);
            if (power > best) {
                best = power;
                bestBin = k;
            }
        }
    } else {
        for (std::size_t k = 1; k < frames / 2; ++k) {
            // Goertzel's recurrence: one bin in one pass without a table of sines.
            double const w = 2 * kPi * static_cast<double>(k) / static_cast<double>(frames);
            double const coefficient = 2 * std::cos(w);
            double s1 = 0, s2 = 0;
            for (double const value : x) {
                double const s0 = value + coefficient * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            // The squared magnitude of the bin, the same quantity as std::norm() in the other
            // branch; comparing needs no square root.
            double const power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            if (power > best) {
                best = power;
                bestBin = k;
            }
        }
    }
    return static_cast<double>(bestBin) * 44100.0 / static_cast<double>(frames);
}

} // namespace test_support
