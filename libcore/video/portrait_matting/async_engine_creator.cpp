#include "libcore/video/portrait_matting/async_engine_creator.h"

#include "libcore/video/portrait_matting/engine_future.h"
#include "libcore/video/portrait_matting/i_engine.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

namespace core::video::portrait_matting {

AsyncEngineCreator::AsyncEngineCreator(render::IContext* context, CreateFunction create)
    : m_context(context), m_create(create ? std::move(create) : CreateFunction(&EngineFactory::create))
{
    m_synchronizer.setCancelOnWait(false);
}

AsyncEngineCreator::~AsyncEngineCreator()
{
    waitFinished();
}

std::shared_ptr<EngineFuture> AsyncEngineCreator::createAsync(EngineParams const& params)
{
    std::shared_ptr<EngineFuture> future = createEngineFuture();
    auto data = std::make_shared<Data>();
    data->params = params;
    data->future = future;
    QFuture<void> task = QtConcurrent::run(QThreadPool::globalInstance(), [this, data] { create(data); });
    std::lock_guard<std::mutex> locker(m_mutex);
    m_synchronizer.addFuture(task);
    return future;
}

void AsyncEngineCreator::waitFinished()
{
    QList<QFuture<void>> tasks;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        tasks = m_synchronizer.futures();
        m_synchronizer.clearFutures();
    }
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
}

void AsyncEngineCreator::create(std::shared_ptr<Data> const& data) const
{
    // Every requester and the initializer let go of the future: nobody wants the engine any more.
    std::shared_ptr<EngineFuture> const future = data->future.lock();
    if (!future)
        return;
    QString text;
    std::pair<Error, std::shared_ptr<IEngine>> result;
    try {
        result = m_create({data->params.engineType, data->params.modelType, m_context}, &text);
    } catch (...) {
        // A creation function of a test, or memory running out: the waiters must hear of it all the same.
        result = {Error::CreationFailed, nullptr};
        text = QStringLiteral("An unknown error has occurred.");
    }
    if (result.first != Error::NoError)
        result.second.reset();
    else if (!result.second)
        result.first = Error::CreationFailed;
    future->setResult(result.second, result.first, text);
}

} // namespace core::video::portrait_matting
