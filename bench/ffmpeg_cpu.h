#pragma once

// ffmpeg run as the peer of a bench: the processor time one run of it takes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

namespace bench {

inline QString shellQuoted(QString const& argument)
{
    QString quoted = argument;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// The processor time (user and system) getrusage counts for who: RUSAGE_SELF, RUSAGE_THREAD or RUSAGE_CHILDREN.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The ffmpeg program: VZ_FFMPEG when it is set, else the one on the path.
inline QString ffmpegProgram()
{
    QString const program = QString::fromLocal8Bit(qgetenv("VZ_FFMPEG"));
    return program.isEmpty() ? QStringLiteral("ffmpeg") : program;
}

// Runs ffmpeg with the arguments and returns the processor time it took (user and system); throws
// std::runtime_error when it fails. On one thread that is its wall time on an idle machine, and unlike the wall time
// it does not grow while other work holds the cores.
//
// ffmpeg's 8 MB frames that come from no pool (overlay's writable copy of its main input, swscale's output) are
// plain malloc blocks. glibc's mmap and trim thresholds move with the history of the heap, so whether such a block
// is reused or handed back to the kernel and faulted in afresh each frame depended on the graph's text and the
// run's length: the same picture-in-picture graph took 9 ms a frame or 25 to 35 (half of it system time, the
// rest cache misses on fresh pages). Our back-ends paint into outputs they keep, so ffmpeg gets fixed thresholds
// above the frame size: its freed frames are reused, and only its filters' work is timed.
inline double ffmpegCpuSeconds(QStringList const& arguments)
{
    QStringList quoted;
    for (QString const& argument : arguments)
        quoted << shellQuoted(argument);
    std::string const command =
        ("GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456 " +
         shellQuoted(ffmpegProgram()) + ' ' + quoted.join(' '))
            .toStdString();
    double const before = cpuSeconds(RUSAGE_CHILDREN);
    int const status = std::system(command.c_str());
    double const after = cpuSeconds(RUSAGE_CHILDREN);
    if (status != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    return after - before;
}

} // namespace bench
