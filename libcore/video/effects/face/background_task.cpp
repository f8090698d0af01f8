#include "libcore/video/effects/face/background_task.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>

namespace core::video::effects::face_modifications {

namespace {

// Every task is counted here with release order once it is built, and read with acquire order before it runs, so
// that everything the caller did before handing the task over is seen by the thread that runs it.
std::atomic<unsigned long> handedOver{0};

class Task : public QRunnable
{
public:
    explicit Task(std::function<void()> work) : m_work(std::move(work)) {}

    void run() override
    {
        handedOver.load(std::memory_order_acquire);
        m_work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

void runInBackground(std::function<void()> work)
{
    auto* task = new Task(std::move(work));
    handedOver.fetch_add(1, std::memory_order_release);
    QThreadPool::globalInstance()->start(task);
}

} // namespace core::video::effects::face_modifications
