#pragma once

// The process's standard output and error sent into a file for a while, to look at what was written there (a
// secret that must never reach them). Restored when the object goes or when stop() is called.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace test_support {

class StandardStreamsCapture
{
public:
    explicit StandardStreamsCapture(QString const& path) : path_(path)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        file_ = std::fopen(path.toLocal8Bit().constData(), "w");
        if (!file_)
            return;
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    ~StandardStreamsCapture() { stop(); }
    StandardStreamsCapture(StandardStreamsCapture const&) = delete;
    StandardStreamsCapture& operator=(StandardStreamsCapture const&) = delete;

    bool capturing() const { return file_ != nullptr; }

    // Restores the streams and answers everything written meanwhile.
    QByteArray stop()
    {
        if (file_) {
            std::fflush(stdout);
            std::fflush(stderr);
            dup2(savedOut_, 1);
            dup2(savedErr_, 2);
            std::fclose(file_);
            file_ = nullptr;
        }
        if (savedOut_ >= 0)
            ::close(savedOut_);
        if (savedErr_ >= 0)
            ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
        QFile written(path_);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private:
    QString path_;
    FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

} // namespace test_support
