#pragma once

// Writes preset packages (".vzbox") and project packages (".vzpro") in the background, one at a time.
//
// Threads: exportPreset, exportProject and cancel are called on the UI thread (what the documents read of this
// machine, camera hub crops, window captions and the stored IP cameras, is taken there when the export starts);
// the packages are written on the manager's pool of one thread, in start order. A task's mutex guards its flags and
// its progress only: it is never held across disk I/O, a wait or a signal. The task object lives in the thread that
// started it, so receivers there get finished() and progressChanged() queued.

#include "libcore/info/records.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::data {

struct ExportOptions
{
    // Project only: the microphones into "project.json".
    bool exportMicrophones = false;
    // Project only: the audio playlist into "project.json".
    bool exportAudioPlaylist = false;
    bool exportEffects = false;
    // Generic device names; a preset takes its preview from templatePreviewPath.
    bool asTemplate = false;
    // A picture file stored as the template's preview, whatever its format; may be empty.
    QString templatePreviewPath;
    bool includeEffectFiles = false;
    bool includeImageFiles = false;
    bool includeMovieFiles = false;
    bool includePdfFiles = false;
    bool includePresentationFiles = false;
};

// One export, queued or running. After connecting to finished(), ask isFinished() once: a task may end before.
class ExportTask : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        // Waiting in the queue or running.
        Running = 0,
        // Ended without the package after a cancel request.
        Cancelled = 1,
        Failed = 2,
        // The package is written, also when a cancel request came too late to stop it.
        Succeeded = 3,
    };

    ~ExportTask() override;

    virtual State state() const = 0;
    virtual bool isFinished() const = 0;
    // 0..1; moves while media files are packed and is 1 once the package is closed.
    virtual double progress() const = 0;
    // Blocks until the task has finished.
    virtual void wait() = 0;
    // Honoured before the run starts or at the next media file; a run past its last media file ends as it would.
    virtual void cancel() = 0;

signals:
    void finished();
    void progressChanged();

protected:
    ExportTask();
};

class ExportManager
{
public:
    ExportManager();
    // Waits, without a time limit, for every queued and running export to finish.
    ~ExportManager();

    ExportManager(ExportManager const&) = delete;
    ExportManager& operator=(ExportManager const&) = delete;

    // Return at once with the task, already queued.
    std::shared_ptr<ExportTask> exportPreset(core::info::PresetInfo const& preset, QString const& path,
                                             ExportOptions const& options);
    std::shared_ptr<ExportTask> exportProject(core::info::ProjectInfo const& project, QString const& path,
                                              ExportOptions const& options);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::data
