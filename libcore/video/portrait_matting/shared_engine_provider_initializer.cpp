#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"

#include "libcore/video/portrait_matting/async_engine_creator.h"
#include "libcore/video/portrait_matting/engine_factory.h"
#include "libcore/video/portrait_matting/engine_future.h"
#include "libcore/video/portrait_matting/i_engine.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"

#include <QDateTime>
#include <QFileInfo>

namespace core::video::portrait_matting {

namespace {

ModelType wantedModel(ModelType model)
{
    return model == ModelType::None ? ModelType::Auto : model;
}

// The installed weights of the model as a stamp that changes when the file is replaced; empty when none are.
QString weightsStamp(ModelType model)
{
    QString const path = EngineFactory::installedWeights(model);
    if (path.isEmpty())
        return {};
    QFileInfo const info(path);
    return QStringLiteral("%1|%2|%3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

SharedEngineProviderInitializer::SharedEngineProviderInitializer(AsyncEngineCreator* creator,
                                                                 SharedEngineProvider* provider,
                                                                 EngineParams const& current)
    : m_creator(creator), m_provider(provider), m_currentParams(current)
{
    registerMetaTypes();
    connect(m_provider, &SharedEngineProvider::waitingEngineChanged, this,
            &SharedEngineProviderInitializer::onWaitingEngineChanged);
    if (m_provider->isWaitingEngine() && !m_initializingParams.isValid())
        initializeAsync(m_currentParams);
}

// The pending creations run on; their results go with their futures.
SharedEngineProviderInitializer::~SharedEngineProviderInitializer() = default;

bool SharedEngineProviderInitializer::isInitializing(EngineParams const& params) const
{
    return m_pendingCreations.count(params) != 0;
}

bool SharedEngineProviderInitializer::componentsMissing() const
{
    return !missingComponentsText().isEmpty();
}

QString SharedEngineProviderInitializer::missingComponentsText() const
{
    if (m_provider->engineParams().isValid())
        return {};
    ModelType const model =
        wantedModel(m_initializingParams.isValid() ? m_initializingParams.modelType : m_currentParams.modelType);
    QString const stamp = weightsStamp(model);
    if (stamp.isEmpty())
        return EngineFactory::missingWeightsText(model);
    if (m_failure.model == model && m_failure.weights == stamp)
        return m_failure.text.isEmpty() ? QStringLiteral("An unknown error has occurred.") : m_failure.text;
    return {};
}

void SharedEngineProviderInitializer::onWaitingEngineChanged()
{
    if (m_provider->isWaitingEngine() && !m_initializingParams.isValid())
        initializeAsync(m_currentParams);
}

void SharedEngineProviderInitializer::switchEngine(EngineParams const& params)
{
    if (!params.isValid())
        return;
    EngineParams const live = m_provider->engineParams();
    if (m_provider->isWaitingEngine() || (live.isValid() && live != params)) {
        initializeAsync(params);
        return;
    }
    // No engine is needed now, or the right one is already live: a creation under way for other parameters is
    // no longer wanted, and its result is dropped when it arrives.
    bool const wasInitializing = m_initializingParams.isValid();
    m_initializingParams = EngineParams();
    EngineParams const former = m_currentParams;
    m_currentParams = params;
    if (wasInitializing)
        emit initializingChanged();
    if (params != former)
        emit currentChanged();
}

void SharedEngineProviderInitializer::initializeAsync(EngineParams const& params)
{
    if (params == m_initializingParams)
        return;
    m_initializingParams = params;
    if (isInitializing(params)) {
        // Its result is taken when it finishes.
        emit initializingChanged();
        return;
    }
    std::shared_ptr<EngineFuture> const future = m_creator->createAsync(params);
    m_pendingCreations[params] = future;
    connect(future.get(), &EngineFuture::finished, this, &SharedEngineProviderInitializer::onFutureFinished,
            Qt::QueuedConnection);
    if (future->isFinished())
        onFutureFinished();
    // A creation that finished at once has already been handled, and may have started the next one: the signal
    // says where things stand now.
    emit initializingChanged();
}

void SharedEngineProviderInitializer::onFutureFinished()
{
    auto it = m_pendingCreations.begin();
    while (it != m_pendingCreations.end()) {
        if (!it->second->isFinished()) {
            ++it;
            continue;
        }
        EngineParams const params = it->first;
        std::shared_ptr<EngineFuture> const future = it->second;
        m_pendingCreations.erase(it);
        onFinished(params, future);
        // onFinished may have started creations or handled finished ones itself: go on after the key, which stays
        // a valid place in the map whatever it holds now.
        it = m_pendingCreations.upper_bound(params);
    }
}

void SharedEngineProviderInitializer::onFinished(EngineParams const& params,
                                                 std::shared_ptr<EngineFuture> const& future)
{
    // A newer choice superseded it; the engine, if any, goes with the future.
    if (params != m_initializingParams)
        return;
    Error const error = future->error();
    m_lastErrorText = error == Error::NoError ? QString() : future->errorText();
    if (error == Error::NoError)
        m_failure = Failure();
    else if (error == Error::UnsupportedDevice || error == Error::CreationFailed)
        m_failure = {wantedModel(params.modelType), weightsStamp(wantedModel(params.modelType)), m_lastErrorText};
    emit initializationFinished(params, error);
    if (error != Error::NoError) {
        if (!m_provider->isWaitingEngine()) {
            // A switch of a live engine failed: its holders keep the old one.
            m_initializingParams = EngineParams();
            emit initializingChanged();
            return;
        }
        if (params.engineType != EngineType::Auto) {
            initializeAsync({EngineType::Auto, params.modelType});
            return;
        }
        m_initializingParams = EngineParams();
    } else {
        m_currentParams = params;
        m_initializingParams = EngineParams();
        emit currentChanged();
    }
    emit initializingChanged();
    m_provider->share(future->result(), params, error, future->errorText());
}

} // namespace core::video::portrait_matting

#include "moc_shared_engine_provider_initializer.cpp"
