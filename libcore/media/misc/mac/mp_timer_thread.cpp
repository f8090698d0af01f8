#include "libcore/media/misc/mac/mp_timer_thread.h"

#include "libcore/media/misc/mac/movie_player.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <exception>

namespace core::media::misc::mac {

MPTimerThread::MPTimerThread(MoviePlayer* player) : m_player(player) {}

MPTimerThread::~MPTimerThread()
{
    stop();
}

void MPTimerThread::start(int period)
{
    stop();
    m_thread = std::make_shared<QThread>();
    m_thread->setObjectName("Movie player timer");
    if (!m_timer)
        m_timer = std::make_shared<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(period > 0 ? period : 1);
    connect(m_timer.get(), SIGNAL(timeout()), this, SLOT(onFrameTimerTick()));
    // The timer runs on the timer thread, so its ticks reach the slot there directly.
    m_timer->moveToThread(m_thread.get());
    moveToThread(m_thread.get());
    QTimer* const timer = m_timer.get();
    connect(m_thread.get(), &QThread::started, timer, [timer] { timer->start(); });
    m_thread->start(QThread::InheritPriority);
}

void MPTimerThread::stop()
{
    if (!m_thread)
        return;
    if (QThread::currentThread() == m_thread.get()) {
        m_timer->stop();
        return;
    }
    // The timer stops on its own thread, and both objects come back to this thread while theirs still runs:
    // only an object's own thread may hand it on.
    QThread* const caller = QThread::currentThread();
    QTimer* const timer = m_timer.get();
    QMetaObject::invokeMethod(
        timer,
        [this, timer, caller] {
            timer->stop();
            disconnect(timer, nullptr, this, nullptr);
            timer->moveToThread(caller);
            moveToThread(caller);
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

void MPTimerThread::onFrameTimerTick()
{
    try {
        if (m_player)
            m_player->onFrameTimerTick();
    } catch (std::exception const& e) {
        qDebug() << "Movie player tick failed:" << e.what();
    }
}

} // namespace core::media::misc::mac
