// The virtual camera from the main program's driver to a desktop reader, timed on a PipeWire session of the bench's
// own with the real camera-extension program:
//  - latency from ExtensionDriver::push() of a composed frame to the same frame in a raw pw_stream reader (a frame
//    number is drawn into the first rows of every frame and read back), p50 / p99, at 1280x720 and 1920x1080, 30 fps;
//  - a plain memcpy of the same bytes, the floor of one copy;
//  - PipeWire's own figures for the node and the reader, as pw-top shows them (read from the daemon's profiler);
//  - the first frame of a new reader while frames are pushed (median of several readers);
//  - CPU of the extension process and of the pushing side at rest and while streaming to one reader.
//
//     vz_virtual_camera_bench [extension program] [seconds of streaming per size, default 10]
//
// Without a path the extension built with the tree is used (next to this program's build, or the path it was built
// with). Prints one table.

#include "bench/application_main.h"
#include "bench/camera_extension_program.h"
#include "bench/percentile.h"
#include "core/video/driver/extension_driver.h"
#include "libcore/media/image_sample.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/process_cpu.h"
#include "tests/support/raw_video_reader.h"

#include <pipewire/extensions/profiler.h>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <spa/param/profiler.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/pod/parser.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef VZ_BENCH_EXTENSION_PROGRAM
#define VZ_BENCH_EXTENSION_PROGRAM ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFps = 30;
constexpr int kReaders = 5;
constexpr int kRestSeconds = 5;
constexpr int kProfileSeconds = 3;
constexpr char const* kReaderName = "vz-bench-reader";

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double ms(std::int64_t ns)
{
    return double(ns) / 1e6;
}

// --- the frame number in the picture ------------------------------------------------------------------------------

// 24 bits of the number and their complement, one 8 x 8 block each along the top of the frame: white is 1. The
// complement keeps the extension's waiting picture, or a scaled frame, from reading as a number.
constexpr int kBits = 24;
constexpr int kBlock = 8;

void drawNumber(QImage& image, std::uint32_t number)
{
    for (int bit = 0; bit < 2 * kBits; ++bit) {
        bool const one = bit < kBits ? (number >> bit) & 1u : !((number >> (bit - kBits)) & 1u);
        std::uint32_t const pixel = one ? 0xFFFFFFFFu : 0xFF000000u;
        for (int y = 0; y < kBlock; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + bit * kBlock;
            std::fill(row, row + kBlock, pixel);
        }
    }
}

// BGRx / BGRA bytes; the centre of each block, green channel.
std::optional<std::uint32_t> readNumber(std::uint8_t const* data, std::size_t stride, int width, int height)
{
    if (width < 2 * kBits * kBlock || height < kBlock)
        return std::nullopt;
    std::uint8_t const* row = data + stride * (kBlock / 2);
    auto bitAt = [&](int bit) { return row[std::size_t(bit * kBlock + kBlock / 2) * 4 + 1] >= 128; };
    std::uint32_t number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        bool const one = bitAt(bit);
        if (one == bitAt(bit + kBits))
            return std::nullopt;
        number |= std::uint32_t(one) << bit;
    }
    return number;
}

// --- /proc ---------------------------------------------------------------------------------------------------------

using test_support::cpuTicks;
using test_support::percentOfACore;

std::set<int> ownThreads()
{
    std::set<int> threads;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(std::atoi(entry.path().filename().c_str()));
    return threads;
}

long long threadsTicks(std::set<int> const& threads)
{
    long long total = 0;
    for (int tid : threads) {
        long long const ticks = cpuTicks("/proc/self/task/" + std::to_string(tid) + "/stat");
        if (ticks > 0)
            total += ticks;
    }
    return total;
}

// --- the pushing side ----------------------------------------------------------------------------------------------

// Pushes numbered frames of one size at 30 fps from a thread of its own, noting when each number was pushed.
class Pusher
{
public:
    Pusher(core::video::driver::ExtensionDriver& driver, int width, int height, std::uint32_t firstNumber,
           std::vector<std::atomic<std::int64_t>>& pushedAt)
        : m_driver(driver), m_pushedAt(pushedAt), m_next(firstNumber)
    {
        // A small ring: by the time a picture comes round again the driver has long let go of it, so that drawing
        // the number never makes Qt copy the whole picture.
        for (auto& picture : m_ring) {
            picture = QImage(width, height, QImage::Format_ARGB32);
            picture.fill(QColor(90, 110, 130));
        }
        m_thread = std::thread([this] { run(); });
        while (m_tid.load() == 0)
            std::this_thread::yield();
    }
    ~Pusher()
    {
        m_stop = true;
        m_thread.join();
    }

    int tid() const { return m_tid.load(); }
    std::uint32_t next() const { return m_next.load(); }

private:
    void run()
    {
        m_tid = int(::syscall(SYS_gettid));
        auto const period = std::chrono::nanoseconds(1000000000 / kFps);
        auto due = Clock::now();
        std::size_t slot = 0;
        while (!m_stop) {
            std::uint32_t const number = m_next.load();
            if (number >= m_pushedAt.size())
                break;
            QImage& picture = m_ring[slot++ % m_ring.size()];
            drawNumber(picture, number);
            auto sample = std::make_shared<core::media::ImageSample>(picture);
            m_pushedAt[number] = nowNs();
            m_driver.push(sample);
            m_next = number + 1;
            due += period;
            std::this_thread::sleep_until(due);
        }
    }

    core::video::driver::ExtensionDriver& m_driver;
    std::vector<std::atomic<std::int64_t>>& m_pushedAt;
    std::atomic<std::uint32_t> m_next;
    std::array<QImage, 6> m_ring;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_tid{0};
    std::thread m_thread;
};

// --- the reader ----------------------------------------------------------------------------------------------------

// A raw pw_stream reader of one size (the tests' own, on a PipeWire loop thread of its own): notes when each frame
// number first arrives, and when the first numbered frame came after its start. It reads the number in the node's
// buffer and copies nothing.
class Reader
{
public:
    Reader(std::string const& nodeName, int width, int height)
    {
        test_support::RawVideoReader::Options options;
        options.readerName = kReaderName;
        options.keepFrames = false;
        options.onFrame = [this](std::uint8_t const* pixels, std::size_t stride, QSize size, Clock::time_point at) {
            std::optional<std::uint32_t> const number = readNumber(pixels, stride, size.width(), size.height());
            if (!number)
                return;
            std::int64_t const arrival =
                std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_arrivals.emplace(*number, arrival);
            if (m_firstAt == 0) {
                m_firstAt = arrival;
                m_changed.notify_all();
            }
        };
        m_reader = std::make_unique<test_support::RawVideoReader>(nodeName, width, height, nullptr, options);
        m_started =
            std::chrono::duration_cast<std::chrono::nanoseconds>(m_reader->started().time_since_epoch()).count();
    }

    // Nanoseconds from the start to the first numbered frame; -1 when none came in time.
    std::int64_t waitFirstFrame(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_firstAt != 0; });
        return m_firstAt != 0 ? m_firstAt - m_started : -1;
    }

    // Arrival of each number seen, by number.
    std::map<std::uint32_t, std::int64_t> arrivals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

private:
    std::int64_t m_started = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_firstAt = 0;
    std::map<std::uint32_t, std::int64_t> m_arrivals;
    // Last, so that it goes first: no frame reaches the hook once the members it fills are gone.
    std::unique_ptr<test_support::RawVideoReader> m_reader;
};

// --- the daemon's profiler, as pw-top reads it -----------------------------------------------------------------------

struct ProfileFigures
{
    int samples = 0;
    // The driver's quantum and rate (for a follower, the latency it asks for), and the medians of WAIT and BUSY.
    long long quantum = 0;
    int rate = 0;
    double waitUs = 0;
    double busyUs = 0;
};

// Listens to the daemon's profiler (module-profiler, which pw-top reads) and keeps, per node name, the WAIT
// (awake - signal) and BUSY (finish - awake) of each cycle.
class Profiler
{
public:
    Profiler()
    {
        m_loop = pw_thread_loop_new("vz-bench-profiler", nullptr);
        if (!m_loop || pw_thread_loop_start(m_loop) < 0)
            throw std::runtime_error("cannot start a PipeWire loop for the profiler");
        pw_thread_loop_lock(m_loop);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        // The client side of the profiler's protocol comes with the module, as for pw-top.
        if (m_context)
            pw_context_load_module(m_context, PW_EXTENSION_MODULE_PROFILER, nullptr, nullptr);
        m_core = m_context ? pw_context_connect(m_context, nullptr, 0) : nullptr;
        if (m_core) {
            static pw_registry_events const registryEvents = [] {
                pw_registry_events e{};
                e.version = PW_VERSION_REGISTRY_EVENTS;
                e.global = &Profiler::onGlobal;
                return e;
            }();
            m_registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
            pw_registry_add_listener(m_registry, &m_registryHook, &registryEvents, this);
        }
        pw_thread_loop_unlock(m_loop);
        if (!m_core)
            throw std::runtime_error("cannot connect the profiler to the PipeWire daemon");
    }

    ~Profiler()
    {
        pw_thread_loop_lock(m_loop);
        if (m_profiler) {
            spa_hook_remove(&m_profilerHook);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_profiler));
        }
        if (m_registry) {
            spa_hook_remove(&m_registryHook);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
        }
        if (m_core)
            pw_core_disconnect(m_core);
        if (m_context)
            pw_context_destroy(m_context);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        pw_thread_loop_destroy(m_loop);
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cycles.clear();
    }

    bool available() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bound;
    }

    ProfileFigures figures(std::string const& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ProfileFigures f;
        auto const found = m_cycles.find(name);
        if (found == m_cycles.end())
            return f;
        std::vector<double> wait, busy;
        for (Cycle const& c : found->second) {
            if (c.signal <= 0 || c.awake < c.signal || c.finish < c.awake)
                continue;
            wait.push_back(double(c.awake - c.signal) / 1000.0);
            busy.push_back(double(c.finish - c.awake) / 1000.0);
            f.quantum = c.quantum;
            f.rate = c.rate;
        }
        f.samples = int(wait.size());
        f.waitUs = bench::percentile(wait, 0.5);
        f.busyUs = bench::percentile(busy, 0.5);
        return f;
    }

private:
    struct Cycle
    {
        std::int64_t signal = 0;
        std::int64_t awake = 0;
        std::int64_t finish = 0;
        long long quantum = 0;
        int rate = 0;
    };

    static void onGlobal(void* data, std::uint32_t id, std::uint32_t, char const* type, std::uint32_t, spa_dict const*)
    {
        auto* self = static_cast<Profiler*>(data);
        if (self->m_profiler || std::strcmp(type, PW_TYPE_INTERFACE_Profiler) != 0)
            return;
        static pw_profiler_events const profilerEvents = [] {
            pw_profiler_events e{};
            e.version = PW_VERSION_PROFILER_EVENTS;
            e.profile = &Profiler::onProfile;
            return e;
        }();
        self->m_profiler = static_cast<pw_profiler*>(
            pw_registry_bind(self->m_registry, id, PW_TYPE_INTERFACE_Profiler, PW_VERSION_PROFILER, 0));
        if (!self->m_profiler)
            return;
        pw_profiler_add_listener(self->m_profiler, &self->m_profilerHook, &profilerEvents, self);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_bound = true;
    }

    // One block: Struct(Int id, String name, Long prev_signal, Long signal, Long awake, Long finish, Int status,
    // Fraction latency).
    static bool parseBlock(spa_pod const* pod, std::string& name, Cycle& cycle, spa_fraction& latency)
    {
        spa_pod_parser parser;
        spa_pod_frame frame;
        spa_pod_parser_pod(&parser, pod);
        if (spa_pod_parser_push_struct(&parser, &frame) < 0)
            return false;
        std::int32_t id = 0, status = 0;
        char const* text = nullptr;
        std::int64_t previous = 0;
        if (spa_pod_parser_get_int(&parser, &id) < 0 || spa_pod_parser_get_string(&parser, &text) < 0 ||
            spa_pod_parser_get_long(&parser, &previous) < 0 || spa_pod_parser_get_long(&parser, &cycle.signal) < 0 ||
            spa_pod_parser_get_long(&parser, &cycle.awake) < 0 || spa_pod_parser_get_long(&parser, &cycle.finish) < 0 ||
            spa_pod_parser_get_int(&parser, &status) < 0)
            return false;
        latency = {0, 0};
        spa_pod_parser_get_fraction(&parser, &latency);
        name = text ? text : "";
        return true;
    }

    static void onProfile(void* data, spa_pod const* pod)
    {
        auto* self = static_cast<Profiler*>(data);
        if (!pod || !spa_pod_is_struct(const_cast<spa_pod*>(pod)))
            return;
        void const* const body = SPA_POD_BODY_CONST(pod);
        std::uint32_t const size = SPA_POD_BODY_SIZE(pod);
        for (auto* object = static_cast<spa_pod*>(const_cast<void*>(body)); spa_pod_is_inside(body, size, object);
             object = static_cast<spa_pod*>(spa_pod_next(object))) {
            if (!spa_pod_is_object_type(object, SPA_TYPE_OBJECT_Profiler))
                continue;
            long long duration = 0;
            int rate = 0;
            spa_pod_prop* prop = nullptr;
            SPA_POD_OBJECT_FOREACH(reinterpret_cast<spa_pod_object*>(object), prop)
            {
                if (prop->key == SPA_PROFILER_clock) {
                    spa_pod_parser parser;
                    spa_pod_frame frame;
                    spa_pod_parser_pod(&parser, &prop->value);
                    std::int32_t flags = 0, id = 0;
                    char const* name = nullptr;
                    std::int64_t nsec = 0, position = 0, clockDuration = 0;
                    spa_fraction clockRate{0, 0};
                    if (spa_pod_parser_push_struct(&parser, &frame) >= 0 &&
                        spa_pod_parser_get_int(&parser, &flags) >= 0 && spa_pod_parser_get_int(&parser, &id) >= 0 &&
                        spa_pod_parser_get_string(&parser, &name) >= 0 &&
                        spa_pod_parser_get_long(&parser, &nsec) >= 0 &&
                        spa_pod_parser_get_fraction(&parser, &clockRate) >= 0 &&
                        spa_pod_parser_get_long(&parser, &position) >= 0 &&
                        spa_pod_parser_get_long(&parser, &clockDuration) >= 0) {
                        duration = clockDuration;
                        rate = int(clockRate.denom);
                    }
                } else if (prop->key == SPA_PROFILER_driverBlock || prop->key == SPA_PROFILER_followerBlock) {
                    std::string name;
                    Cycle cycle;
                    spa_fraction latency{0, 0};
                    if (!parseBlock(&prop->value, name, cycle, latency))
                        continue;
                    if (prop->key == SPA_PROFILER_driverBlock) {
                        cycle.quantum = duration;
                        cycle.rate = rate;
                    } else {
                        cycle.quantum = latency.num;
                        cycle.rate = int(latency.denom);
                    }
                    std::lock_guard<std::mutex> lock(self->m_mutex);
                    self->m_cycles[name].push_back(cycle);
                }
            }
        }
    }

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_registry* m_registry = nullptr;
    spa_hook m_registryHook{};
    pw_profiler* m_profiler = nullptr;
    spa_hook m_profilerHook{};
    mutable std::mutex m_mutex;
    bool m_bound = false;
    std::map<std::string, std::vector<Cycle>> m_cycles;
};

// --- the extension process -----------------------------------------------------------------------------------------

class ExtensionProcess
{
public:
    // Its output goes to the log file, out of the bench's table.
    ExtensionProcess(std::string const& program, std::string const& log)
    {
        m_pid = ::fork();
        if (m_pid < 0)
            throw std::runtime_error("cannot fork for the extension");
        if (m_pid == 0) {
            // Gone with the bench, also when it crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            int const output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (output >= 0) {
                ::dup2(output, STDOUT_FILENO);
                ::dup2(output, STDERR_FILENO);
                ::close(output);
            }
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            std::perror("exec of the extension");
            ::_exit(127);
        }
    }
    ~ExtensionProcess()
    {
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }
    bool running() { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

std::string findExtension(int argc, char** argv)
{
    if (argc > 1)
        return argv[1];
    return bench::builtCameraExtension();
}

// --- one run --------------------------------------------------------------------------------------------------------

struct SizeFigures
{
    int width = 0;
    int height = 0;
    std::size_t pushed = 0;
    std::size_t seen = 0;
    double latencyP50 = 0, latencyP99 = 0;
    double memcpyP50 = 0, memcpyP99 = 0;
    double firstFrameMedian = 0;
    std::vector<double> firstFrames;
    ProfileFigures node, reader;
    double extensionCpu = 0, pushingCpu = 0, readerCpu = 0;
};

void measureMemcpy(SizeFigures& figures)
{
    std::size_t const bytes = std::size_t(figures.width) * std::size_t(figures.height) * 4;
    // Several sources, so that a copy does not find the last one's bytes in the cache.
    std::vector<std::vector<std::uint8_t>> sources(4, std::vector<std::uint8_t>(bytes, 0x5a));
    std::vector<std::uint8_t> target(bytes);
    std::vector<double> times;
    for (int i = 0; i < 120; ++i) {
        auto const start = Clock::now();
        std::memcpy(target.data(), sources[std::size_t(i) % sources.size()].data(), bytes);
        auto const took = Clock::now() - start;
        if (i >= 20)
            times.push_back(std::chrono::duration<double, std::milli>(took).count());
    }
    // Keeps the copy from being optimised away.
    if (target[bytes / 2] != 0x5a)
        std::fputs("memcpy went wrong\n", stderr);
    figures.memcpyP50 = bench::percentile(times, 0.5);
    figures.memcpyP99 = bench::percentile(times, 0.99);
}

void measureSize(SizeFigures& figures, core::video::driver::ExtensionDriver& driver, std::set<int> const& driverThreads,
                 std::string const& nodeName, pid_t extension, Profiler& profiler,
                 std::vector<std::atomic<std::int64_t>>& pushedAt, std::uint32_t& nextNumber, double seconds)
{
    auto pusher = std::make_unique<Pusher>(driver, figures.width, figures.height, nextNumber, pushedAt);

    // New readers while frames are pushed; each goes before the next comes, so that every one starts the stream.
    for (int i = 0; i < kReaders; ++i) {
        std::int64_t delay = -1;
        {
            Reader reader(nodeName, figures.width, figures.height);
            delay = reader.waitFirstFrame(5000);
        }
        if (delay >= 0)
            figures.firstFrames.push_back(ms(delay));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    figures.firstFrameMedian = bench::percentile(figures.firstFrames, 0.5);

    std::set<int> const beforeReader = ownThreads();
    auto reader = std::make_unique<Reader>(nodeName, figures.width, figures.height);
    if (reader->waitFirstFrame(5000) < 0)
        std::fprintf(stderr, "%dx%d: the reader got no frame\n", figures.width, figures.height);
    std::set<int> readerThreads;
    for (int tid : ownThreads())
        if (!beforeReader.count(tid))
            readerThreads.insert(tid);
    std::set<int> pushing = driverThreads;
    pushing.insert(pusher->tid());

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::uint32_t const first = pusher->next();
    long long const extensionBefore = cpuTicks("/proc/" + std::to_string(extension) + "/stat");
    long long const pushingBefore = threadsTicks(pushing);
    long long const readerBefore = threadsTicks(readerThreads);
    auto const start = Clock::now();
    // pw-top's figures from the middle of the window.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, (seconds - kProfileSeconds) / 2)));
    profiler.clear();
    std::this_thread::sleep_for(std::chrono::seconds(kProfileSeconds));
    figures.node = profiler.figures(nodeName);
    figures.reader = profiler.figures(kReaderName);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
    double const elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::uint32_t const last = pusher->next();
    figures.extensionCpu =
        percentOfACore(cpuTicks("/proc/" + std::to_string(extension) + "/stat") - extensionBefore, elapsed);
    figures.pushingCpu = percentOfACore(threadsTicks(pushing) - pushingBefore, elapsed);
    figures.readerCpu = percentOfACore(threadsTicks(readerThreads) - readerBefore, elapsed);

    // The last frames may still be on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto const arrivals = reader->arrivals();
    reader.reset();
    pusher.reset();
    nextNumber = last + 1;

    std::vector<double> latencies;
    for (std::uint32_t number = first; number < last; ++number) {
        auto const found = arrivals.find(number);
        if (found != arrivals.end())
            latencies.push_back(ms(found->second - pushedAt[number].load()));
    }
    figures.pushed = last - first;
    figures.seen = latencies.size();
    figures.latencyP50 = bench::percentile(latencies, 0.5);
    figures.latencyP99 = bench::percentile(latencies, 0.99);
    measureMemcpy(figures);
}

std::string profileText(ProfileFigures const& f)
{
    if (f.samples == 0)
        return "no cycles";
    char text[96];
    std::snprintf(text, sizeof text, "%lld / %d / %.1f / %.1f", f.quantum, f.rate, f.waitUs, f.busyUs);
    return text;
}

int run(int argc, char** argv)
{
    std::string const extensionProgram = findExtension(argc, argv);
    double const seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (extensionProgram.empty() || !std::filesystem::exists(extensionProgram) || seconds < kProfileSeconds) {
        std::fprintf(stderr, "usage: %s [camera-extension program] [seconds of streaming per size >= %d]\n", argv[0],
                     kProfileSeconds);
        return 2;
    }

    // A home of the bench's own: the runtime folder, wireplumber's state and the extension's settings go there.
    std::string homePattern = (std::filesystem::temp_directory_path() / "vz-camera-bench.XXXXXX").string();
    if (!::mkdtemp(homePattern.data()))
        throw std::runtime_error("cannot make a temporary home");
    std::string const home = homePattern;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    std::string const tag = std::to_string(::getpid());
    std::string const nodeName = "vezmora-bench-camera-" + tag;
    ::setenv("VZ_CAMERA_EXTENSION_ID", ("bench.vezmora.camera-" + tag).c_str(), 1);
    ::setenv("VZ_CAMERA_NODE_NAME", nodeName.c_str(), 1);

    std::vector<SizeFigures> sizes(2);
    sizes[0].width = 1280, sizes[0].height = 720;
    sizes[1].width = 1920, sizes[1].height = 1080;
    double restExtension = 0, restPushing = 0;
    {
        test_support::PipeWireStack stack;
        pw_init(nullptr, nullptr);
        ExtensionProcess extension(extensionProgram, home + "/extension.log");

        // The driver finds the extension through VZ_CAMERA_EXTENSION_ID; it answers once it has started.
        std::set<int> const beforeDriver = ownThreads();
        std::unique_ptr<core::video::driver::ExtensionDriver> driver;
        auto const deadline = Clock::now() + std::chrono::seconds(15);
        while (!driver && Clock::now() < deadline) {
            try {
                driver = std::make_unique<core::video::driver::ExtensionDriver>(false);
            } catch (core::video::driver::ExtensionDriver::ExtensionDriverException const&) {
                if (!extension.running())
                    throw std::runtime_error("the extension program ended at its start");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!driver)
            throw std::runtime_error("the extension did not answer within 15 s");
        std::set<int> driverThreads;
        for (int tid : ownThreads())
            if (!beforeDriver.count(tid))
                driverThreads.insert(tid);
        Profiler profiler;

        // At rest: linked, nothing pushed, nobody reading.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long long const extensionBefore = cpuTicks("/proc/" + std::to_string(extension.pid()) + "/stat");
        long long const pushingBefore = threadsTicks(driverThreads);
        std::this_thread::sleep_for(std::chrono::seconds(kRestSeconds));
        restExtension = percentOfACore(cpuTicks("/proc/" + std::to_string(extension.pid()) + "/stat") - extensionBefore,
                                       kRestSeconds);
        restPushing = percentOfACore(threadsTicks(driverThreads) - pushingBefore, kRestSeconds);

        std::vector<std::atomic<std::int64_t>> pushedAt(std::size_t(kFps * (seconds + 20) * 2 + 1000));
        std::uint32_t nextNumber = 1;
        for (SizeFigures& figures : sizes)
            measureSize(figures, *driver, driverThreads, nodeName, extension.pid(), profiler, pushedAt, nextNumber,
                        seconds);
        if (!profiler.available())
            std::fputs("the daemon has no profiler (module-profiler): no PipeWire figures\n", stderr);
        driver.reset();
    }
    std::filesystem::remove_all(home);

    std::printf("virtual camera: ExtensionDriver::push to a raw pw_stream reader, %d fps, %.0f s per size\n", kFps,
                seconds);
    std::printf("extension: %s\n\n", extensionProgram.c_str());
    std::printf("%-52s %10s %28s %28s\n", "", "at rest", "1280x720", "1920x1080");
    auto row = [&](char const* name, std::string const& rest, std::string const& a, std::string const& b) {
        std::printf("%-52s %10s %28s %28s\n", name, rest.c_str(), a.c_str(), b.c_str());
    };
    auto number = [](char const* format, double a, double b = -1) {
        char text[64];
        if (b < 0)
            std::snprintf(text, sizeof text, format, a);
        else
            std::snprintf(text, sizeof text, format, a, b);
        return std::string(text);
    };
    row("a. push to reader latency p50 / p99, ms", "", number("%.2f / %.2f", sizes[0].latencyP50, sizes[0].latencyP99),
        number("%.2f / %.2f", sizes[1].latencyP50, sizes[1].latencyP99));
    row("   frames seen by the reader / pushed", "",
        std::to_string(sizes[0].seen) + " / " + std::to_string(sizes[0].pushed),
        std::to_string(sizes[1].seen) + " / " + std::to_string(sizes[1].pushed));
    row("b. memcpy of one frame p50 / p99, ms", "", number("%.2f / %.2f", sizes[0].memcpyP50, sizes[0].memcpyP99),
        number("%.2f / %.2f", sizes[1].memcpyP50, sizes[1].memcpyP99));
    row("c. pw-top, our node: QUANT / RATE / WAIT / BUSY us", "", profileText(sizes[0].node),
        profileText(sizes[1].node));
    row("   pw-top, the reader: QUANT / RATE / WAIT / BUSY us", "", profileText(sizes[0].reader),
        profileText(sizes[1].reader));
    auto firstFrames = [&number](SizeFigures const& f) {
        return number("%.1f", f.firstFrameMedian) + " (" + std::to_string(f.firstFrames.size()) + " of " +
               std::to_string(kReaders) + ")";
    };
    row("d. first frame of a new reader, median ms", "", firstFrames(sizes[0]), firstFrames(sizes[1]));
    row("e. CPU, extension process, % of a core", number("%.1f", restExtension), number("%.1f", sizes[0].extensionCpu),
        number("%.1f", sizes[1].extensionCpu));
    row("   CPU, pushing side (pusher + driver), % of a core", number("%.1f", restPushing),
        number("%.1f", sizes[0].pushingCpu), number("%.1f", sizes[1].pushingCpu));
    row("   CPU, the raw reader, % of a core", "", number("%.1f", sizes[0].readerCpu),
        number("%.1f", sizes[1].readerCpu));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The driver's logging and image types want an application object; no event loop runs.
    return bench::runWithApplication(argc, argv, "vz_virtual_camera_bench", run);
}
