#pragma once

#include "core/media/recorder/state.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace core {
class IOutputConsumers;
namespace settings {
class Recordings;
}
} // namespace core

namespace core::video {

// The engine's recording front end. Per recording it picks the back end by the recording type of the settings
// (a QuickTime movie under ".mp4", or an animated GIF), names the file in the recordings folder ("<pattern>.ext",
// then "<pattern>_1.ext" and so on), registers the back end with the output consumers, counts the recorded time in
// steps of 100 ms (paused time left out) and, once the file is finished, copies it into the duplicate folders and
// announces the recorded file and the copies that were made through filesCreated.
//
// Threads: everything, signals included, on the UI thread (the application object's), which creates the object.
// The movie back end reports its state on the thread that changed it; those reports reach this object only as
// functions posted to the UI thread. The copies are made on a thread of the global pool and their list is posted
// back the same way. No lock of its own: the back ends and the consumer set lock for themselves.
//
// Callers start only in state Stopped, stop in Starting, Recording or Paused, pause in Recording and resume in
// Paused. A back end that refuses a start (a movie still finishing its file, say) is logged and reported with
// failed(). A movie whose file fails is reported with the cause (a full disk, a folder that may not be written or
// does not exist); what it wrote before stays a movie that plays to its end, which is announced as well.
class Recorder : public QObject
{
    Q_OBJECT

public:
    Recorder(core::IOutputConsumers* sender, core::settings::Recordings* settings, QObject* parent = nullptr);
    // Stops a running recording; a movie's file is finished before this returns.
    ~Recorder() override;

    core::media::recorder::State state() const;
    // The movie's output settings for frames of that size; they are taken only while the movie back end is
    // Stopped.
    void setFrameSize(QSize const& size);
    // The size of the movie's output settings, which a GIF recording is started with as well.
    QSize frameSize() const;

    void start();
    void stop();
    void pause(bool paused);

    // The file of the current or last recording.
    QString lastOutputFile() const;
    // The core::media::Error value of the last failed recording; 0 after a start and after a good recording.
    qint32 lastError() const;

signals:
    void timeChanged(qint64 newTime);
    void stateChanged();
    // The recording failed with `error`, a core::media::Error value (Unknown when the cause is not the file's).
    // `file` is the recording's file; `kept` tells that it holds what was recorded up to the failure.
    void failed(qint32 error, QString file, bool kept);
    // The recorded file first, then its copies in the order of the duplicate folders. A copy that could not be
    // made is left out (and logged); a recording that left no file is not announced.
    void filesCreated(QStringList file);

private slots:
    void onFileCreated(QString file);

private:
    class Impl;
    Impl* d;
};

} // namespace core::video
