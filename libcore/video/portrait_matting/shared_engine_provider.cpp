/*
 * Gives everyone who asks the same engine proxy, through futures. A request is answered at once
 * while a proxy is alive; otherwise it waits on m_waitingFuture until share() brings an engine or
 * an error. State is read and changed under m_mutex, but futures are resolved and signals emitted
 * after unlocking, so a slot that calls back into the provider does not deadlock.
 */
#include "libcore/video/portrait_matting/shared_engine_provider.h"

#include "libcore/video/portrait_matting/engine_future.h"

#include <utility>

namespace core::video::portrait_matting {

std::shared_ptr<IMatte> SharedEngineProvider::EngineProxy::matte(std::shared_ptr<media::IVideoSample> const& sample,
                                                                 QRect const& roi,
                                                                 std::shared_ptr<IMatte> const& previous,
                                                                 render::IContext* context)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // True for a proxy from createProxy() until its first setEngine(); the caller then gets an
    // empty matte.
    if (!m_engine)
        return {};
    return m_engine->matte(sample, roi, previous, context);
}

EngineParams SharedEngineProvider::EngineProxy::params() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_params;
}

void SharedEngineProvider::EngineProxy::setEngine(std::shared_ptr<IEngine> engine, EngineParams const& params)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        std::swap(m_engine, engine);
        m_params = params;
    }
    // The old engine, when this held the last reference to it, goes here, after the lock: its destruction may
    // take a while, and a layer's matte() call would wait for it.
}

SharedEngineProvider::~SharedEngineProvider()
{
    std::shared_ptr<EngineFuture> waiting;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        waiting = std::move(m_waitingFuture);
    }
    if (waiting)
        waiting->setResult(nullptr, Error::Cancelled);
}

std::shared_ptr<EngineFuture> SharedEngineProvider::provideAsync()
{
    std::shared_ptr<EngineProxy> live;
    std::shared_ptr<EngineFuture> waiting;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // Everyone who asks while no engine exists shares one future.
        if (m_waitingFuture)
            return m_waitingFuture;
        // The strong reference keeps the proxy alive until the future below has it, even if the
        // last holder lets go meanwhile.
        live = m_proxy.lock();
        if (!live) {
            waiting = createEngineFuture();
            m_waitingFuture = waiting;
        }
    }
    if (live) {
        // Finished before it is returned.
        std::shared_ptr<EngineFuture> future = createEngineFuture();
        future->setResult(live, Error::NoError);
        return future;
    }
    // Only the call that made the future gets here. The local copy is returned because a directly
    // connected slot may call share(), which empties m_waitingFuture.
    emit waitingEngineChanged();
    return waiting;
}

void SharedEngineProvider::share(std::shared_ptr<IEngine> const& engine, EngineParams const& params, Error error,
                                 QString const& errorText)
{
    std::shared_ptr<EngineProxy> proxy;
    std::shared_ptr<EngineFuture> waiting;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (engine) {
            proxy = m_proxy.lock();
            if (!proxy) {
                proxy = createProxy();
                // Only a weak reference is kept: with nobody waiting, a new proxy goes when this
                // call returns, unless a request takes it first.
                m_proxy = proxy;
            }
        }
        // Moving it out means one outcome resolves it once, and isWaitingEngine() is already false
        // when the signal below is emitted.
        waiting = std::move(m_waitingFuture);
    }
    // The engine goes in before the future is resolved, so whoever that wakes finds it there.
    if (proxy)
        proxy->setEngine(engine, params);
    if (waiting) {
        waiting->setResult(proxy, error, errorText);
        emit waitingEngineChanged();
    }
}

bool SharedEngineProvider::isWaitingEngine() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_waitingFuture != nullptr;
}

EngineParams SharedEngineProvider::engineParams() const
{
    std::shared_ptr<EngineProxy> live;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        live = m_proxy.lock();
    }
    // params() may wait for a matte() in progress, so it is called with m_mutex released.
    return live ? live->params() : EngineParams();
}

std::shared_ptr<SharedEngineProvider::EngineProxy> SharedEngineProvider::createProxy()
{
    return std::make_shared<EngineProxy>();
}

} // namespace core::video::portrait_matting

#include "moc_shared_engine_provider.cpp"
