#pragma once

#include "libcore/video/presentation/converting_info.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace core::video::presentation {

// Converts presentations into slide images one at a time, in the order they were added. Every job added ends with
// exactly one finished(), whatever happens to it, and a job that fails or hangs past the conversion time-out never
// holds up the ones behind it. Destroying the queue stops a running conversion and drops the waiting jobs without
// reporting them.
//
// Thread of the queue (the UI thread); it needs an event loop.
class ConvertingQueue : public QObject
{
    Q_OBJECT

public:
    explicit ConvertingQueue(QObject* parent = nullptr);
    ~ConvertingQueue() override;

    // Starts the job at once when the queue is idle.
    void add(ConvertingInfo const& info);

    // How long one conversion may run before it is stopped and ends with UnknownError; applies from the next job.
    void setConversionTimeout(std::chrono::milliseconds timeout);

signals:
    void finished(core::video::presentation::ConvertingInfo const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::presentation
