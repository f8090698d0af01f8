#pragma once

#include <QObject>

#include <memory>

namespace core::error {

class IError;

// The one process-wide queue of error records, oldest first. Any thread may post and any thread may pop.
class ErrorNotificationQueue : public QObject
{
    Q_OBJECT

public:
    // Created on first use, from any thread; lives until the program ends.
    static ErrorNotificationQueue& instance();

    ~ErrorNotificationQueue() override;

    // Appends the record and then emits errorEnqueued() on the calling thread, outside the lock, so a directly
    // connected reader may pop at once. An empty pointer is ignored.
    void enqueueError(std::shared_ptr<IError> error);

    // The oldest record, taken out of the queue; an empty pointer when the queue is empty.
    std::shared_ptr<IError> popError();

signals:
    // One emission per posted record. It carries nothing: a reader pops until it gets an empty pointer.
    void errorEnqueued();

private:
    ErrorNotificationQueue();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::error
