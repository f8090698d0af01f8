#include "libcore/video/portrait_matting/engine_future.h"

#include "libcore/video/portrait_matting/i_engine.h"

namespace core::video::portrait_matting {

std::shared_ptr<IEngine> EngineFuture::result() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_engine;
}

Error EngineFuture::error() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_error;
}

QString EngineFuture::errorText() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_errorText;
}

bool EngineFuture::isFinished() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_finished;
}

void EngineFuture::setResult(std::shared_ptr<IEngine> const& engine, Error error, QString const& errorText)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // A second answer would tell the waiters something else than what they already took.
        if (m_finished)
            return;
        m_engine = engine;
        m_error = error;
        m_errorText = errorText;
        m_finished = true;
    }
    emit finished();
}

void EngineFuture::release()
{
    std::shared_ptr<IEngine> engine;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        engine = std::move(m_engine);
    }
}

std::shared_ptr<EngineFuture> createEngineFuture()
{
    return std::shared_ptr<EngineFuture>(new EngineFuture, [](EngineFuture* future) {
        // The engine goes with its last holder, not when the event loop comes round to the object.
        future->release();
        future->deleteLater();
    });
}

} // namespace core::video::portrait_matting

#include "moc_engine_future.cpp"
