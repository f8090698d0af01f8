#pragma once

#include "libcore/video/portrait_matting/engine_params.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace core::video::portrait_matting {

class AsyncEngineCreator;
class EngineFuture;
class SharedEngineProvider;

// Decides which engine to build and feeds the provider: it builds the current parameters when the provider starts
// waiting, builds a newly chosen engine beside the live one and swaps it in, drops results that a newer choice
// superseded, and falls back to the "auto" engine type when a chosen type fails while layers wait.
//
// Threads: the thread that made it (the UI thread), and no lock; finished creations reach it queued.
class SharedEngineProviderInitializer : public QObject
{
    Q_OBJECT

public:
    // Neither the creator nor the provider is owned; both must outlive the initializer.
    SharedEngineProviderInitializer(AsyncEngineCreator* creator, SharedEngineProvider* provider,
                                    EngineParams const& current);
    ~SharedEngineProviderInitializer() override;

    // The user's choice. Invalid parameters are ignored. With layers waiting, or an engine of other parameters
    // live, builds them; otherwise only records them (the next request builds them).
    void switchEngine(EngineParams const& params);
    void initializeAsync(EngineParams const& params);

    // The parameters last built successfully, or last chosen while no engine was needed.
    EngineParams currentParams() const { return m_currentParams; }
    // The parameters of the creation whose result is wanted now; {None, None} when none is.
    EngineParams initializingParams() const { return m_initializingParams; }
    // A creation for exactly these parameters is pending.
    bool isInitializing(EngineParams const& params) const;
    // What the user is told about the last finished creation that failed (set before initializationFinished is
    // emitted for it); empty after a success.
    QString lastErrorText() const { return m_lastErrorText; }

    // Whether the engine that enabling a layer's matting would bring cannot run here: no engine is live, and the
    // weights of the model wanted (the one being built, else the current one) are installed nowhere, or the last
    // creation for that model failed as unsupported here (Error::UnsupportedDevice) or unusable
    // (Error::CreationFailed) with the weights file that is installed now. Weights put in place, or replaced, since
    // that failure are tried again.
    bool componentsMissing() const;
    // What a user is told about them: the weights file and its folder, or why the last creation failed; empty when
    // none are missing.
    QString missingComponentsText() const;

public slots:
    void onFutureFinished();
    void onWaitingEngineChanged();

signals:
    void currentChanged();
    void initializingChanged();
    void initializationFinished(core::video::portrait_matting::EngineParams const& params,
                                core::video::portrait_matting::Error error);

private:
    void onFinished(EngineParams const& params, std::shared_ptr<EngineFuture> const& future);

    AsyncEngineCreator* const m_creator;
    SharedEngineProvider* const m_provider;
    EngineParams m_initializingParams;
    EngineParams m_currentParams;
    std::map<EngineParams, std::shared_ptr<EngineFuture>> m_pendingCreations;
    QString m_lastErrorText;
    // The last creation that failed as unsupported or unusable, with the weights file it read (its path, size and
    // time), so that componentsMissing can tell whether the file changed since; cleared by a success.
    struct Failure
    {
        ModelType model = ModelType::None;
        QString weights;
        QString text;
    };
    Failure m_failure;
};

} // namespace core::video::portrait_matting
