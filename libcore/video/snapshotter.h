#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::settings {
class Snapshots;
}

namespace core::video {

class ICore;

namespace gallery {
class Explorer;
}

// Still pictures of the composed live output: after the countdown of the snapshot settings the current live frame
// is written as a JPEG file into the snapshot folder and copied into each duplicate folder, and the first file is
// entered into the gallery. One snapshot at a time; the encoding and the copies run on the global thread pool.
//
// Threads: everything but the saving job runs on the thread that owns the snapshotter (the UI thread).
class Snapshotter : public QObject
{
    Q_OBJECT

public:
    // None of the three is owned; all must outlive the snapshotter.
    Snapshotter(ICore* core, core::settings::Snapshots* settings, gallery::Explorer* explorer);
    ~Snapshotter() override;

    // Starts the countdown; does nothing while a snapshot is under way.
    void take();
    // From take() until the snapshot was entered into the gallery, or until its save failed; false again when
    // either signal comes.
    bool isRunning() const;

signals:
    // A snapshot file was written and entered into the gallery; `file` is its path in the snapshot folder (the
    // copies in the duplicate folders are not named).
    void onCreated(QString const& file);
    // The snapshot could not be written: `file` is the path it was to have in the snapshot folder, `cause` the
    // system's text for the failure ("Permission denied", "Not a directory"). A failed copy costs only that copy
    // and is not reported here.
    void onFailed(QString const& file, QString const& cause);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
