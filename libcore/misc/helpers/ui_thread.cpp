#include "libcore/misc/helpers/ui_thread.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/tsan_annotations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace core::misc::helpers {

namespace {

// A posted event that carries one function; the function goes with the event.
class FuncEvent : public QEvent
{
public:
    explicit FuncEvent(std::function<void()> function)
        : QEvent(static_cast<QEvent::Type>(eventType())), m_function(std::move(function))
    {}

    static int eventType()
    {
        static int const type = QEvent::registerEventType();
        return type;
    }

    void run() const { m_function(); }

private:
    std::function<void()> m_function;
};

// The hidden receiver of FuncEvents, living on the thread of the application object.
class UIThreadObject : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Qt's event queue orders the post before the delivery, but ThreadSanitizer cannot see inside Qt.
        tsan::acquire(event);
        if (event->type() != FuncEvent::eventType()) {
            return QObject::event(event);
        }
        // An exception must not unwind through Qt's event dispatch; the function broke its contract, so the
        // failure is logged and the UI thread goes on.
        try {
            static_cast<FuncEvent*>(event)->run();
        } catch (std::exception const& e) {
            P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
                << "An exception in a function run on the UI thread: " << e.what();
        } catch (...) {
            P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
                << "An exception in a function run on the UI thread.";
        }
        return true;
    }
};

std::mutex g_objectMutex;
std::atomic<UIThreadObject*> g_object{nullptr};

// Destroys the hidden object at program exit.
struct ObjectOwner
{
    ~ObjectOwner() { delete g_object.exchange(nullptr); }
} g_objectOwner;

UIThreadObject* uiThreadObject()
{
    if (UIThreadObject* object = g_object.load(std::memory_order_acquire)) {
        return object;
    }
    std::lock_guard<std::mutex> lock(g_objectMutex);
    if (UIThreadObject* object = g_object.load(std::memory_order_relaxed)) {
        return object;
    }
    // Nothing is created without the application: a later call, once it exists, tries again.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        throw std::runtime_error("Object must not be created until QCoreApplication is created");
    }
    auto* object = new UIThreadObject;
    object->moveToThread(application->thread());
    g_object.store(object, std::memory_order_release);
    return object;
}

struct SyncJob
{
    std::function<void()> function;
    std::promise<void> done;
};

} // namespace

bool isMainThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void runInUIThread(std::function<void()> function)
{
    if (!function) {
        return;
    }
    UIThreadObject* receiver = uiThreadObject();
    auto* event = new FuncEvent(std::move(function));
    tsan::release(event);
    QCoreApplication::postEvent(receiver, event, Qt::NormalEventPriority);
}

void runInUIThreadSync(std::function<void()> function)
{
    if (!function) {
        return;
    }
    if (isMainThread()) {
        function();
        return;
    }

    auto job = std::make_shared<SyncJob>();
    job->function = std::move(function);
    std::future<void> finished = job->done.get_future();
    // Only the posted job keeps the record: should the event be dropped unrun, the promise goes with it and the
    // wait below ends with a broken-promise error instead of lasting for ever.
    runInUIThread([job] {
        try {
            job->function();
            job->done.set_value();
        } catch (...) {
            try {
                job->done.set_exception(std::current_exception());
            } catch (std::exception const& e) {
                P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
                    << "An exception during promise.set_exception: " << e.what();
            } catch (...) {
                P7::LogWrapper(P7::Error, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
                    << "An exception during promise.set_exception.";
            }
        }
    });
    job.reset();
    finished.get();
}

} // namespace core::misc::helpers
