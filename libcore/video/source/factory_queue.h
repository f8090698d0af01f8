#pragma once

#include "libcore/settings/types/source_type.h"

#include <QObject>
#include <QSharedPointer>

#include <cstdint>
#include <functional>
#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::source::info {
class Info;
}

namespace core::video::source {

class Source;

// Creates sources one at a time on the thread that owns the queue, and hands each over only once it has left the
// loading state, so that the receiver never gets a source that is still loading. At most one source is polled and
// at most one descriptor waits; a newer push replaces the waiting one. Lives on one thread with an event loop.
class FactoryQueue : public QObject
{
    Q_OBJECT

public:
    // A monotonic count of milliseconds.
    using Clock = std::function<std::int64_t()>;
    using Factory = std::function<QSharedPointer<Source>(ICore*, QSharedPointer<info::Info>, int)>;

    // How often a new source is created and polled.
    static constexpr int kPollIntervalMs = 50;
    // A source still loading after this long is given up, so that one that never reports cannot keep its layer
    // loading for good; the receiver gets a failed source for it instead. A phone and a video call load for as long
    // as the other side takes to answer, and tell the user how they stand meanwhile: they are not given up.
    static constexpr std::int64_t kCreationTimeoutMs = 10000;
    static bool waitsForAPeer(info::Type type);

    explicit FactoryQueue(ICore* core);
    ~FactoryQueue() override;

    // Returns at once; the source is made on the next tick. A null descriptor asks for the None source.
    void pushToCreate(QSharedPointer<info::Info> info, int id);
    // The waiting id, else the id of the source being polled, else -1.
    int creatingSourceId() const;
    bool isCreatingSomething() const;
    // Milliseconds since the push that started the current creation; pushes during a creation do not restart it.
    // 0 before the first push.
    std::int64_t elapsedTimeAfterSourceCreationBegining() const;
    // Drops the waiting descriptor and the source being polled; nothing is reported for them.
    void cancel();

    // Reads time from this clock instead of the steady clock.
    void setClock(Clock clock);
    // Makes sources with this function instead of create().
    void setFactory(Factory factory);

public slots:
    void onTimerTick();

signals:
    // The queue keeps no reference: a receiver that wants the source takes one during the signal.
    void sourceCreated(QSharedPointer<core::video::source::Source> source);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
