#include "libcore/misc/error_queue/error_notification_queue.h"

#include "libcore/misc/error_queue/error.h"

#include <QCoreApplication>

#include <deque>
#include <mutex>

namespace core::error {

struct ErrorNotificationQueue::Impl
{
    explicit Impl(ErrorNotificationQueue* queue) : q(queue) {}

    ErrorNotificationQueue* q;
    // A standard mutex rather than a Qt one, so that ThreadSanitizer sees the list guarded.
    std::mutex mutex;
    std::deque<std::shared_ptr<IError>> errors;
};

ErrorNotificationQueue& ErrorNotificationQueue::instance()
{
    // A function-local static is initialised exactly once even when several threads arrive together.
    static ErrorNotificationQueue queue;
    return queue;
}

ErrorNotificationQueue::ErrorNotificationQueue() : QObject(nullptr), d(std::make_unique<Impl>(this))
{
    // The first poster may be a worker thread that ends long before the program does; the queue belongs with the
    // application instead.
    if (auto* application = QCoreApplication::instance()) {
        moveToThread(application->thread());
    }
}

ErrorNotificationQueue::~ErrorNotificationQueue() = default;

void ErrorNotificationQueue::enqueueError(std::shared_ptr<IError> error)
{
    if (!error) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->errors.push_back(std::move(error));
    }
    emit d->q->errorEnqueued();
}

std::shared_ptr<IError> ErrorNotificationQueue::popError()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->errors.empty()) {
        return {};
    }
    std::shared_ptr<IError> oldest = std::move(d->errors.front());
    d->errors.pop_front();
    return oldest;
}

} // namespace core::error

#include "moc_error_notification_queue.cpp"
