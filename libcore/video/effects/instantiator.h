#pragma once

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace core::video::effects {

class AbstractEffect;

// The live effect of an effect file of any package format, tried as vzv2, then vzv1, then vze. The data bytes are
// what an earlier instance's saveSettings() gave (empty for a fresh effect). Null, with a warning in the log, when no
// file is at the path; throws std::runtime_error with a report of every format's refusal when none accepts the file.
// Keeps no state: any thread.
std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& data);

// Builds effects away from the caller's thread, one file after another in the order asked, on a thread of its own.
// Each result is kept under the id asyncCreate gave until takeEffect hands it out (once); effectCreated announces
// it, queued to the factory's thread. A file no reader accepts gives a DummyEffect (the report goes to std::clog), a
// missing file a null effect.
//
// Threads: asyncCreate and takeEffect from any thread; the factory's one lock guards only the id counter and the
// results, and is held for one map operation at a time, never while an effect is built. Destruction drops the work
// not yet started and waits for the one in progress.
class Factory : public QObject
{
    Q_OBJECT

public:
    explicit Factory(QObject* parent = nullptr);
    ~Factory() override;

    // The id is written before the work is queued, so the caller can file it before the result can arrive.
    void asyncCreate(QString const& path, QByteArray const& data, int& id);
    // Null when the work has not finished, or its result was taken already.
    QSharedPointer<AbstractEffect> takeEffect(int id);

signals:
    void effectCreated(int id);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
