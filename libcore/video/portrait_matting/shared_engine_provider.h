#pragma once

#include "libcore/video/portrait_matting/engine_params.h"
#include "libcore/video/portrait_matting/i_engine.h"
#include "libcore/video/portrait_matting/i_engine_provider.h"

#include <QObject>

#include <memory>
#include <mutex>

namespace core::video::portrait_matting {

// One matting engine for every layer. Requesters get a future that resolves to one shared proxy; the engine inside
// the proxy can be swapped, which switches every holder at once. The provider never keeps the proxy alive itself:
// when the last holder lets go, the proxy and its engine go, and the next request waits for a new engine, which the
// initializer builds when waitingEngineChanged() says so.
//
// Threads: any. One mutex guards the proxy reference and the waiting future; it is never held while emitting, while
// setting a future or while taking a proxy's mutex.
class SharedEngineProvider : public QObject, public IEngineProvider
{
    Q_OBJECT

public:
    // What every layer holds: matte() goes to the current engine under the proxy's mutex, which serialises all
    // calls into the shared engine and the swap of it.
    class EngineProxy : public IEngine
    {
    public:
        std::shared_ptr<IMatte> matte(std::shared_ptr<media::IVideoSample> const& sample, QRect const& roi,
                                      std::shared_ptr<IMatte> const& previous, render::IContext* context) override;
        EngineParams params() const;
        // Waits for a matte() call in progress, which finishes on the old engine. The old engine goes when its last
        // user lets go, here or later.
        void setEngine(std::shared_ptr<IEngine> engine, EngineParams const& params);

    private:
        mutable std::mutex m_mutex;
        std::shared_ptr<IEngine> m_engine;
        EngineParams m_params;
    };

    SharedEngineProvider() = default;
    // A future still waiting is resolved with no engine and Error::Cancelled.
    ~SharedEngineProvider() override;

    std::shared_ptr<EngineFuture> provideAsync() override;
    // Delivers the outcome of a creation: a non-empty engine goes into the live proxy (or a new one), and a waiting
    // future is resolved with the proxy, or with nothing and the error. An empty engine never touches the live
    // proxy: its holders keep the engine they have.
    void share(std::shared_ptr<IEngine> const& engine, EngineParams const& params, Error error,
               QString const& errorText = QString());
    bool isWaitingEngine() const;
    // The parameters of the engine in the live proxy; {None, None} while no proxy is alive.
    EngineParams engineParams() const;

    static std::shared_ptr<EngineProxy> createProxy();

signals:
    void waitingEngineChanged();

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<EngineProxy> m_proxy;
    std::shared_ptr<EngineFuture> m_waitingFuture;
};

} // namespace core::video::portrait_matting
