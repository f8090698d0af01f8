// Full-screen capture of a 1920 x 1080 display at 30 and 60 frames per second: the display capturer (shared-memory
// grabs into its ring, the cursor drawn in, each frame wrapped in an image sample as the area capturer does)
// against ffmpeg's x11grab reading the same display into the null muxer, in the same run.
//
//     vz_desktop_capture_bench [seconds per run, default 5]
//
// The program starts its own Xvfb (1920x1080x24) so that the display is the same for both, and reports per rate
// the frames achieved per second and the CPU time per frame of the capturing process and of the X server (which
// does the copying of every grab), and the ratios to ffmpeg's figures.

#include "libcore/media/desktop/x11/display_capturer.h"
#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/media/image_sample.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    double seconds = 0;
    long frames = 0;
    double clientCpu = 0;
    double serverCpu = 0;

    double fps() const { return seconds > 0 ? frames / seconds : 0; }
    double clientMsPerFrame() const { return frames > 0 ? clientCpu * 1000.0 / frames : 0; }
    double serverMsPerFrame() const { return frames > 0 ? serverCpu * 1000.0 / frames : 0; }
};

double selfCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of another process, from /proc.
double processCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t const close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0;
    unsigned long stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stoul(field);
        if (index == 15)
            stime = std::stoul(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

pid_t startServer(std::string* display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t const pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string const fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(fds[0]);
    if (number.empty())
        return -1;
    *display = ":" + number;
    return pid;
}

Figures runCapturer(int fps, double seconds, pid_t server)
{
    core::media::desktop::x11::DisplayCapturer capturer(nullptr);
    std::atomic<long> frames{0};
    core::media::desktop::x11::DisplayCapturer::StreamDesc desc;
    desc.displayId = core::media::desktop::x11::mainDisplay();
    desc.minFrameTimeMs = 1000 / fps;
    desc.showCursor = true;
    auto callback = [&frames](std::shared_ptr<core::media::desktop::x11::IDisplayFrame> const& frame) {
        auto sample = std::make_shared<core::media::ImageSample>(frame->image());
        if (!sample->image().isNull())
            ++frames;
    };
    if (!capturer.start(desc, callback)) {
        std::fprintf(stderr, "the display capturer did not start\n");
        return {};
    }
    // The first frames pay for the set-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Figures figures;
    long const frames0 = frames.load();
    double const cpu0 = selfCpuSeconds();
    double const server0 = processCpuSeconds(server);
    Clock::time_point const begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    figures.frames = frames.load() - frames0;
    figures.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    figures.clientCpu = selfCpuSeconds() - cpu0;
    figures.serverCpu = processCpuSeconds(server) - server0;
    capturer.waitFinished();
    return figures;
}

Figures runFfmpeg(int fps, double seconds, std::string const& display, pid_t server)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::string const rate = std::to_string(fps);
    std::string const duration = std::to_string(seconds);
    double const server0 = processCpuSeconds(server);
    Clock::time_point const begin = Clock::now();
    pid_t const pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "fatal", "-nostdin", "-f", "x11grab", "-framerate",
               rate.c_str(), "-video_size", "1920x1080", "-draw_mouse", "1", "-i", display.c_str(), "-t",
               duration.c_str(), "-f", "null", "-progress", "pipe:1", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    figures.clientCpu =
        usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.serverCpu = processCpuSeconds(server) - server0;
    // The last "frame=" line of the progress report.
    std::size_t const at = output.rfind("frame=");
    if (at != std::string::npos)
        figures.frames = std::atol(output.c_str() + at + 6);
    // ffmpeg's own time includes its start; the frames it was asked for span the requested time.
    figures.seconds = seconds;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "ffmpeg ended with status %d\n", status);
    return figures;
}

void print(char const* who, Figures const& f)
{
    std::printf("  %-22s %7.2f fps   client %6.3f ms CPU/frame   server %6.3f ms CPU/frame\n", who, f.fps(),
                f.clientMsPerFrame(), f.serverMsPerFrame());
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace

int main(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    std::string display;
    pid_t const server = startServer(&display);
    if (server <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    std::printf("Full-screen capture of a 1920x1080x24 Xvfb display (%s), %.1f s per run\n", display.c_str(), seconds);
    int result = 0;
    for (int fps : {30, 60}) {
        Figures const ours = runCapturer(fps, seconds, server);
        Figures const ffmpeg = runFfmpeg(fps, seconds, display, server);
        std::printf("%d fps requested\n", fps);
        print("DisplayCapturer", ours);
        print("ffmpeg -f x11grab", ffmpeg);
        std::printf("  ratio to ffmpeg: rate %.3f, client CPU/frame %.3f, server CPU/frame %.3f, total CPU/frame "
                    "%.3f\n",
                    ratio(ours.fps(), ffmpeg.fps()), ratio(ours.clientMsPerFrame(), ffmpeg.clientMsPerFrame()),
                    ratio(ours.serverMsPerFrame(), ffmpeg.serverMsPerFrame()),
                    ratio(ours.clientMsPerFrame() + ours.serverMsPerFrame(),
                          ffmpeg.clientMsPerFrame() + ffmpeg.serverMsPerFrame()));
        if (ours.frames == 0 || ffmpeg.frames == 0)
            result = 1;
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return result;
}
