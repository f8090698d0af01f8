#include "libcore/video/source/factory_queue.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/source/unavailable_source.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <exception>

namespace core::video::source {
namespace {

FactoryQueue::Clock queueSteadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return std::int64_t(timer->elapsed()); };
}

QString describe(QSharedPointer<info::Info> const& info, int id)
{
    if (!info)
        return QStringLiteral("none (id %1)").arg(id);
    return QStringLiteral("\"%1\" of the kind \"%2\" (id %3)").arg(info->name(), info->typeName()).arg(id);
}

} // namespace

struct FactoryQueue::Impl
{
    ICore* core = nullptr;
    Factory factory = &create;
    Clock clock = queueSteadyClock();
    QTimer* timer = nullptr;

    // The source made on an earlier tick whose state is still being polled, and when it was made.
    QSharedPointer<Source> creating;
    std::int64_t createdAt = 0;

    // A push not yet served. The descriptor alone cannot say so: a null descriptor is a request for none.
    bool waiting = false;
    QSharedPointer<info::Info> pending;
    int pendingId = -1;

    // When the current creation began; not started before the first push.
    std::int64_t startedAt = 0;
    bool started = false;

    // A kind that throws from its constructor must not take the event loop down with it: its request is reported
    // as failed like any source that cannot be shown.
    QSharedPointer<Source> make(QSharedPointer<info::Info> const& info, int id)
    {
        try {
            if (QSharedPointer<Source> source = factory(core, info, id))
                return source;
            VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "No source was made for " << describe(info, id);
        } catch (std::exception const& e) {
            VZ_LOG(P7::Error, vz::log::Channel::Playlist)
                << "The source " << describe(info, id) << " could not be made: " << e.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Playlist)
                << "The source " << describe(info, id) << " could not be made";
        }
        if (!info)
            return QSharedPointer<Source>(new None(core, id));
        return QSharedPointer<Source>(new Unavailable(core, info, id));
    }
};

FactoryQueue::FactoryQueue(ICore* core) : d(std::make_unique<Impl>())
{
    qRegisterMetaType<QSharedPointer<core::video::source::Source>>();
    d->core = core;
    // A child, so that it moves with the queue to another thread.
    d->timer = new QTimer(this);
    d->timer->setInterval(kPollIntervalMs);
    connect(d->timer, &QTimer::timeout, this, &FactoryQueue::onTimerTick);
}

FactoryQueue::~FactoryQueue() = default;

void FactoryQueue::pushToCreate(QSharedPointer<info::Info> info, int id)
{
    // A push during a creation keeps the running tick rhythm and the clock of the first push.
    if (!isCreatingSomething()) {
        d->timer->start();
        d->startedAt = d->clock();
        d->started = true;
    }
    d->waiting = true;
    d->pending = std::move(info);
    d->pendingId = id;
}

int FactoryQueue::creatingSourceId() const
{
    if (d->waiting)
        return d->pendingId;
    if (d->creating)
        return d->creating->id();
    return -1;
}

bool FactoryQueue::isCreatingSomething() const
{
    return d->waiting || d->creating;
}

std::int64_t FactoryQueue::elapsedTimeAfterSourceCreationBegining() const
{
    return d->started ? d->clock() - d->startedAt : 0;
}

void FactoryQueue::cancel()
{
    d->timer->stop();
    // A waiting descriptor is dropped too: left behind with the timer stopped, it would never be made, and no later
    // push would start the timer again.
    d->waiting = false;
    d->pending.reset();
    d->pendingId = -1;
    d->creating.reset();
}

void FactoryQueue::setClock(Clock clock)
{
    d->clock = clock ? std::move(clock) : queueSteadyClock();
    d->started = false;
}

void FactoryQueue::setFactory(Factory factory)
{
    d->factory = factory ? std::move(factory) : Factory(&create);
}

bool FactoryQueue::waitsForAPeer(info::Type type)
{
    return type == info::Type::PocketStage || type == info::Type::VideoCall;
}

void FactoryQueue::onTimerTick()
{
    if (d->waiting) {
        QSharedPointer<info::Info> const info = std::move(d->pending);
        int const id = d->pendingId;
        d->waiting = false;
        d->pending.reset();
        d->pendingId = -1;
        // Replaces, and so releases, a source still being polled: it is never reported.
        d->creating = d->make(info, id);
        d->createdAt = d->clock();
    }
    if (!d->creating) {
        d->timer->stop();
        return;
    }

    QSharedPointer<Source> source;
    if (d->creating->state() != Source::Loading) {
        source = std::move(d->creating);
    } else if (!waitsForAPeer(d->creating->type()) && d->clock() - d->createdAt >= kCreationTimeoutMs) {
        QSharedPointer<Source> const stuck = std::move(d->creating);
        VZ_LOG(P7::Warning, vz::log::Channel::Playlist)
            << "The source " << describe(stuck->info(), stuck->id()) << " was still loading after "
            << kCreationTimeoutMs << " ms and is given up as failed";
        source = QSharedPointer<Source>(new Unavailable(d->core, stuck->info(), stuck->id()));
    } else {
        return;
    }
    d->creating.reset();
    // Stopped before the signal, so that a push from the receiver starts the timer again and is served.
    d->timer->stop();
    emit sourceCreated(source);
}

} // namespace core::video::source

#include "moc_factory_queue.cpp"
