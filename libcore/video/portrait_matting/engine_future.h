#pragma once

#include "libcore/video/portrait_matting/engine_params.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>

namespace core::video::portrait_matting {

class IEngine;

// A one-shot slot for the result of an engine request: the engine (empty unless the error is NoError), the error,
// and for a failure the text a user is told (for missing model files, which files and the folder they go into).
// Always made by createEngineFuture() and held by std::shared_ptr; the last owner releases it with deleteLater(),
// because queued deliveries of finished() may still refer to it, and lets go of the engine at once.
//
// Threads: any; one mutex guards the fields, and finished() is emitted after it is released, on the thread that
// sets the result.
class EngineFuture : public QObject
{
    Q_OBJECT

public:
    std::shared_ptr<IEngine> result() const;
    Error error() const;
    QString errorText() const;
    bool isFinished() const;
    // Stores the result and marks the future finished, then emits finished(). Only the first call counts.
    void setResult(std::shared_ptr<IEngine> const& engine, Error error, QString const& errorText = QString());

signals:
    void finished();

private:
    EngineFuture() = default;
    // Lets go of the engine: the last owner has let go of the future, and queued deliveries of finished() need
    // only the object.
    void release();
    friend std::shared_ptr<EngineFuture> createEngineFuture();

    mutable std::mutex m_mutex;
    Error m_error = Error::NoError;
    bool m_finished = false;
    std::shared_ptr<IEngine> m_engine;
    QString m_errorText;
};

// A new, unfinished future.
std::shared_ptr<EngineFuture> createEngineFuture();

} // namespace core::video::portrait_matting
