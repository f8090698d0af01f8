/*
 * Drains a list of jobs through a single SlideConversion. add() appends a job, and startNext()
 * takes the front one unless busy says that one is running. Every end, a refused start included,
 * goes through finishCurrent(), which reports the job and calls startNext() again. current holds
 * the job that the next result belongs to.
 */
#include "libcore/video/presentation/converting_queue.h"

#include "libcore/log/log_wrapper.h"
#include "platform/presentation/slide_conversion.h"

#include <QQueue>
#include <QTextStream>

namespace core::video::presentation {

namespace {

using platform::presentation::ConversionResult;

// A crash, a time-out and a run without slides have no error code of their own here and all end as
// UnknownError.
Error errorOf(ConversionResult::Status status)
{
    switch (status) {
    case ConversionResult::Converted:
        return NoError;
    case ConversionResult::ConverterNotStarted:
        return ConverterNotStarted;
    case ConversionResult::PresentationNotConverted:
        return PresentationNotOpened;
    case ConversionResult::ConverterCrashed:
    case ConversionResult::TimedOut:
    case ConversionResult::NoSlides:
        break;
    }
    return UnknownError;
}

} // namespace

class ConvertingQueue::Impl : public QObject
{
public:
    explicit Impl(ConvertingQueue* owner) : owner(owner)
    {
        connect(&conversion, &platform::presentation::SlideConversion::finished, this,
                [this](ConversionResult const& result) { onConversionFinished(result); });
    }

    void startNext()
    {
        if (busy || jobs.isEmpty())
            return;
        // Set before start(), because finishCurrent() reports current even when start() returns
        // false.
        current = jobs.dequeue();
        busy = true;
        if (!conversion.start(current.presentationPath, current.destinationPath)) {
            // The conversion is only ever started from here, after the last one ended.
            VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "The presentation conversion could not be started";
            finishCurrent(UnknownError);
        }
    }

    void onConversionFinished(ConversionResult const& result)
    {
        Error const error = errorOf(result.status);
        if (error != NoError)
            VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "Presentation conversion failed " << result.details;
        finishCurrent(error);
    }

    void finishCurrent(Error error)
    {
        current.error = error;
        // A slot may call add() from inside finished(), as PresentationConverter does to repeat an
        // upload. With busy already false that call starts the next job and overwrites current, so
        // the slots get a copy. The startNext() below then finds busy set and returns.
        ConvertingInfo const done = current;
        busy = false;
        emit owner->finished(done);
        startNext();
    }

    ConvertingQueue* const owner;
    QQueue<ConvertingInfo> jobs;
    ConvertingInfo current;
    bool busy = false;
    // Last, so that it goes first: a running conversion is stopped before the jobs go.
    platform::presentation::SlideConversion conversion;
};

ConvertingQueue::ConvertingQueue(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ConvertingQueue::~ConvertingQueue()
{
    // Without this, a finished() sent while the conversion is torn down would reach
    // finishCurrent(), which emits from the dying owner and starts the next job.
    d->conversion.disconnect(d.get());
}

void ConvertingQueue::add(ConvertingInfo const& info)
{
    d->jobs.enqueue(info);
    d->startNext();
}

void ConvertingQueue::setConversionTimeout(std::chrono::milliseconds timeout)
{
    d->conversion.setTimeout(timeout);
}

} // namespace core::video::presentation

#include "moc_converting_queue.cpp"
