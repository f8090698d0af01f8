#pragma once

// A private sound server for one test, spoken to through the pulse protocol, and a recorder of what a sink plays.
//
//     test_support::PulseStack stack;                                   // PipeWire: dbus, pipewire, wireplumber,
//                                                                       // pipewire-pulse, and the test speakers
//     test_support::PulseStack pulse(test_support::PulseStack::Server::PulseAudio);   // plain "pulseaudio -n"
//     ... the code under test finds the server through XDG_RUNTIME_DIR ...
//     test_support::SinkRecorder recorder(test_support::PulseStack::kSpeakers);
//     ... play ...
//     std::vector<std::int16_t> const samples = recorder.stop();      // interleaved stereo, 44100 Hz
//
// Nothing is skipped: a missing program or a server that does not come up throws std::runtime_error with the
// reason (and the server's output), which fails the test. Meant for tests run by tests/support/run-test.sh, whose
// fresh home folder holds the runtime folders. The servers end with the thread that made the stack (so that a
// crashed test leaves none behind): make it on the test's own thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class PulseStack
{
public:
    enum class Server
    {
        PipeWire,  // the PipeWire stack of pipewire_stack.h with pipewire-pulse on it
        PulseAudio // pulseaudio -n with a configuration file of the stack's own
    };

    // The null sink every stack has unless told otherwise: its server name and the description users see.
    static constexpr char const* kSpeakers = "vz-test-speakers";
    static constexpr char const* kSpeakersDescription = "Vezmora Test Speakers";

    struct Options
    {
        Server server = Server::PipeWire;
        // False: the runtime folder and the environment are made, but the pulse server (pipewire-pulse, or
        // pulseaudio) waits for startServer(), as on a machine where the sound server comes up after the program.
        bool startServer = true;
        // False: no test speakers (on PipeWire, its dummy "auto_null" sink is then the only one).
        bool speakers = true;
    };

    // Makes a fresh runtime folder (mode 0700) and points XDG_RUNTIME_DIR at it for this process and the
    // processes it starts; the pulse socket is <runtime folder>/pulse/native. PipeWire: starts the PipeWire stack,
    // then pipewire-pulse, then makes the test speakers with "pw-cli create-node adapter { factory.name=
    // support.null-audio-sink node.name=vz-test-speakers media.class=Audio/Sink ... object.linger=true }".
    // PulseAudio: writes a configuration file that loads module-native-protocol-unix (anonymous access) and the
    // speakers as a module-null-sink, and starts "pulseaudio -n -F <file> --daemonize=no --exit-idle-time=-1
    // --use-pid-file=no" with a home folder of its own. Either is ready when "pactl info" answers and, with
    // speakers, "pactl list short sinks" lists them. Throws std::runtime_error when a step fails; what was started
    // is stopped again.
    PulseStack();
    explicit PulseStack(Server server);
    explicit PulseStack(Options const& options);
    // Stops everything (SIGTERM, SIGKILL after 5 s; each one reaped), restores the environment and removes the
    // folders.
    ~PulseStack();
    PulseStack(PulseStack const&) = delete;
    PulseStack& operator=(PulseStack const&) = delete;

    Server server() const;
    std::string const& runtimeDir() const;

    // Stops the pulse server alone (pipewire-pulse, or pulseaudio), as when the user's sound server goes away
    // under a running client. On PipeWire the speakers node stays with pipewire; on PulseAudio they go with it.
    void stopServer();
    // Starts the pulse server (again) and returns once it is ready as the constructor waits; on PulseAudio the
    // configuration file brings the speakers back. Throws std::runtime_error when it still runs or does not come up.
    void startServer();
    bool serverRunning();
    // Stops the pulse server's process (SIGSTOP) and lets it go on (SIGCONT): a server that takes connections
    // but answers nothing meanwhile.
    void pauseServer();
    void resumeServer();

    // Runs "pactl <arguments>" against the stack; its exit code, and its output in `output`.
    int pactl(std::vector<std::string> const& arguments, std::string* output = nullptr);
    // Loads a module-null-sink with this server name and description (spaces allowed) on either server and waits
    // until the sink is listed; returns the module's index for removeModule(). Throws when pactl fails.
    int addSink(std::string const& name, std::string const& description);
    // Loads a module-remap-source of the speakers' monitor with this server name and description, a capture
    // device that is not the monitor of a sink, and waits until it is listed; returns the module's index for
    // removeModule(). Needs the speakers.
    int addSource(std::string const& name, std::string const& description);
    // Unloads a module of addSink() or addSource() and waits until it has gone.
    void removeModule(int module);
    // "pactl set-default-sink <name>"; throws when pactl fails.
    void setDefaultSink(std::string const& name);
    // The sink names "pactl list short sinks" lists, in its order.
    std::vector<std::string> sinks();
    // The server's default sink as "pactl info" reports it.
    std::string defaultSink();
    // The server names of the sinks into which a playback stream plays now ("pactl list short sink-inputs",
    // mapped to sink names), one per stream.
    std::vector<std::string> playingSinks();
    // The same with each stream's index, which a stream keeps for its life: a new index is a new stream.
    struct SinkInput
    {
        int index = -1;
        std::string sink;
    };
    std::vector<SinkInput> sinkInputs();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Records what a sink plays, as 16-bit stereo at 44100 Hz, from when it is made until stop().
class SinkRecorder
{
public:
    enum class Tool
    {
        Parecord, // "parecord --raw -d <sink>.monitor": works on both servers
        PwRecord  // "pw-record -P '{ stream.capture.sink=true }' --target <sink>": PipeWire only
    };

    explicit SinkRecorder(std::string const& sink, Tool tool = Tool::Parecord);
    // Stops it when it still runs.
    ~SinkRecorder();
    SinkRecorder(SinkRecorder const&) = delete;
    SinkRecorder& operator=(SinkRecorder const&) = delete;

    // Returns once the recorder's stream is connected (the tool's process runs and has written its first bytes),
    // false when that did not happen within timeoutMs.
    bool waitStarted(int timeoutMs = 5000);
    // Ends the tool (SIGINT, so that it finishes its file), reaps it and returns the interleaved samples.
    std::vector<std::int16_t> stop();
    // The tool's output, for failure messages.
    std::string log() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// What an application hears from `target` (a source or a node, by name) when it records it with pw-record at
// 48000 Hz in stereo: `frames` frames after the first `settleFrames`, in which the recorder's stream settles,
// interleaved, full scale 1.0. It waits until that much is in the recorder's file, not for a set time, so that a
// recorder slow to start on a loaded machine still records it all; `pump` runs between looks (an event loop the
// code under test needs turned). After timeoutMs it ends the recorder anyway and returns what came, shorter.
std::vector<float> recordNode(std::string const& target, std::size_t frames, std::size_t settleFrames = 24000,
                              std::function<void()> const& pump = {}, int timeoutMs = 20000);

// The frequency (Hz) of the strongest bin of a DFT of one channel of interleaved stereo samples at 44100 Hz,
// taken over `frames` frames from `firstFrame` on, Hann-windowed; 0 when there are not enough samples. `level`
// receives the RMS of that stretch (full scale 1.0).
double dominantFrequency(std::vector<std::int16_t> const& interleaved, std::size_t firstFrame, std::size_t frames,
                         int channel = 0, double* level = nullptr);

} // namespace test_support
