#pragma once

// The process's standard output and standard error written into a file while the object holds them, for a test
// that checks what a run printed (a secret must not be among it). Header only.

#include <QString>

#include <cstdio>
#include <unistd.h>

namespace test_support {

class CapturedStreams
{
public:
    explicit CapturedStreams(QString const& path)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::fopen(path.toLocal8Bit().constData(), "w");
        if (!file_)
            return;
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    ~CapturedStreams() { restore(); }
    CapturedStreams(CapturedStreams const&) = delete;
    CapturedStreams& operator=(CapturedStreams const&) = delete;

    bool isValid() const { return file_ != nullptr; }

    // Gives the streams back and closes the file; later calls do nothing.
    void restore()
    {
        if (!file_)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
        std::fclose(file_);
        file_ = nullptr;
    }

private:
    FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

} // namespace test_support
