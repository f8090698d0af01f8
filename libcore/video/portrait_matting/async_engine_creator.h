#pragma once

#include "libcore/video/portrait_matting/engine_factory.h"

#include <QFutureSynchronizer>

#include <functional>
#include <memory>
#include <mutex>

namespace core::video::portrait_matting {

class EngineFuture;

// Builds engines on Qt's global thread pool. A task whose future nobody holds any more by the time it runs builds
// nothing; the others run to their end (nothing cancels a creation) and set their future, which emits finished()
// on the worker.
//
// Threads: createAsync on the owner's thread; the tasks on workers. Destruction waits for every task started.
class AsyncEngineCreator
{
public:
    // What a task calls to build an engine: EngineFactory::create unless another is given (the tests build
    // engines of their own).
    using CreateFunction =
        std::function<std::pair<Error, std::shared_ptr<IEngine>>(EngineCreationDesc const&, QString* errorText)>;

    // The render context of the video thread, which the engines are used with (not owned; it must outlive the
    // creator).
    explicit AsyncEngineCreator(render::IContext* context, CreateFunction create = {});
    ~AsyncEngineCreator();

    AsyncEngineCreator(AsyncEngineCreator const&) = delete;
    AsyncEngineCreator& operator=(AsyncEngineCreator const&) = delete;

    // Returns at once with an unfinished future.
    std::shared_ptr<EngineFuture> createAsync(EngineParams const& params);
    // Blocks until every task started has returned.
    void waitFinished();

private:
    // Shared between the caller and one task.
    struct Data
    {
        EngineParams params;
        std::weak_ptr<EngineFuture> future;
    };

    void create(std::shared_ptr<Data> const& data) const;

    render::IContext* const m_context;
    CreateFunction const m_create;
    std::mutex m_mutex;
    QFutureSynchronizer<void> m_synchronizer;
};

} // namespace core::video::portrait_matting
