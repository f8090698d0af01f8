#pragma once

#include "libcore/settings/types/render_type.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {
class Core;
}

namespace core::video {
class BroadcastRenderer;
}

namespace core::facade {

// The full-screen output's picture: the program's own virtual camera read back as any camera application reads it,
// for as long as the object lives; while it does, the virtual camera takes every composed frame (see
// core::video::BroadcastRenderer). Made by Outputs::startFullScreenBroadcast.
class FullScreenBroadcast
{
public:
    ~FullScreenBroadcast();
    FullScreenBroadcast(FullScreenBroadcast const&) = delete;
    FullScreenBroadcast& operator=(FullScreenBroadcast const&) = delete;

    // The newest frame of the camera (RGB32); null before the first, while the camera cannot be found and once it
    // stopped sending.
    QImage currentFrame() const;
    // Whether the camera was found and is being read.
    bool isReading() const;

private:
    friend class Outputs;
    explicit FullScreenBroadcast(std::unique_ptr<core::video::BroadcastRenderer> renderer);
    std::unique_ptr<core::video::BroadcastRenderer> m_renderer;
};

// A recording's state; the values are the recorder's own.
enum class RecordingState : std::int32_t
{
    Starting = 0,
    Recording = 1,
    Stopping = 2,
    Stopped = 3,
    Paused = 4,
};

// The causes of a failed recording that the user is told apart, as the recordingFailed signal gives them; the values
// are the engine's media error values. Any other value is a failure of the format or the encoder.
enum class RecordingFailure : std::int32_t
{
    DiskFull = 2,
    InvalidOutputFilePath = 10,
    MaximumFileSizeReached = 18,
    NoWritePermission = 26,
    OutputFolderMissing = 27,
};

// The state of one RTMP destination, and of the broadcast as a whole (the most advanced of its streams'); the values
// are the broadcaster's own.
enum class BroadcastState : std::int32_t
{
    Opening = 0,
    Opened = 1,
    Closing = 2,
    Closed = 3,
};

// How much media waits to be sent: Critical is over the queue limit, and the broadcast is held while it lasts.
enum class BroadcastQueueState : std::int32_t
{
    Normal = 0,
    Warning = 1,
    Alarm = 2,
    Critical = 3,
};

// One RTMP destination of the broadcast, named by its server's uid.
struct BroadcastStreamInfo
{
    QString uid;
    QString name;
    BroadcastState state = BroadcastState::Closed;
    // Milliseconds live; 0 unless Opened.
    qint64 durationMs = 0;
};

// One application that has the virtual camera open, as its driver reported it. Sizes the driver did not know are 0.
struct CameraClient
{
    int pid = 0;
    int width = 0;
    int height = 0;
    float fps = 0.f;
};

// The streaming services whose sign-in the broadcast offers.
enum class StreamingService : std::int32_t
{
    YouTube,
    Facebook,
    Twitch,
};

// The interface's way to the outputs: the virtual camera, recording, RTMP, NDI and snapshots.
//
// Every command is applied through the engine object's own setter on the interface thread, where those objects
// live; a command the present state does not allow (a pause while nothing records, a stream that is not listed) is
// refused without effect. The signals carry plain values; what an engine object reports from another thread
// reaches them queued.
//
// Interface thread only. The engine root outlives it.
class Outputs : public QObject
{
    Q_OBJECT

public:
    explicit Outputs(core::Core& root, QObject* parent = nullptr);
    ~Outputs() override;

    // The virtual camera.
    bool isCameraExtensionEnabled() const;
    // Asks the system to install the camera extension; cameraExtensionInstalling follows while it does.
    void installCameraExtension();
    QVector<CameraClient> cameraClients() const;
    // The name camera applications list the virtual camera by. A new name is taken whole or not at all: false,
    // with the name unchanged, for one isValidCameraName refuses or one that cannot be stored; the camera follows
    // a stored one within two seconds.
    QString cameraName() const;
    bool setCameraName(QString const& name);
    // 1 to 30 ASCII letters, digits and inner blanks.
    static bool isValidCameraName(QString const& name);
    // While off, no frame and no sound leave the engine for any output.
    bool isStreamingEnabled() const;
    void enableStreaming(bool enabled);
    // Whether the engine keeps composing (and its sources connected) while the window is hidden.
    bool isRenderWhileHidden() const;
    void setRenderWhileHidden(bool enabled);
    // The render back-end the engine runs on now, which may be the software one where the stored choice could not
    // start.
    core::video::RenderType renderTypeInForce() const;

    // Recording.
    RecordingState recordingState() const;
    // In Stopped only: a recording of the live output's present frame size. False when refused.
    bool startRecording();
    // In Starting, Recording or Paused only.
    bool stopRecording();
    // Pausing in Recording, resuming in Paused only.
    bool pauseRecording(bool paused);
    // The file of the current or last recording; empty before the first.
    QString recordedFile() const;
    QString recordingsFolder() const;

    // RTMP broadcasting.
    BroadcastState broadcastState() const;
    QVector<BroadcastStreamInfo> broadcastStreams() const;
    // False while the broadcast is held by the user.
    bool isBroadcastEnabled() const;
    // Holds or releases a broadcast that is live; refused while no stream is Opened.
    bool enableBroadcast(bool enabled);
    // Closes every stream that is opening or live.
    void stopAllBroadcasts();
    // The stream of that server uid (any letter case): opened when Closed, closed when opening or live.
    bool openBroadcast(QString const& uid);
    bool closeBroadcast(QString const& uid);
    // Lists a closed stream for the stored custom server of that uid (any letter case) when none is listed; true
    // when a stream of that uid is listed afterwards. A uid the stored list lacks lists nothing.
    bool registerBroadcastServer(QString const& uid);
    BroadcastQueueState broadcastQueueState() const;

    // NDI output.
    bool isNdiStarted() const;
    // Nothing while started; a failed start reports ndiFailed.
    void startNdi(QString const& sourceName);
    void stopNdi();
    // The NDI receivers connected to the output now; 0 while it is stopped.
    int ndiConnectionsCount() const;

    // Snapshots.
    // Starts the countdown of a snapshot; false while one is under way.
    bool takeSnapshot();
    bool isSnapshotRunning() const;
    QString snapshotsFolder() const;

    // The applications that read the virtual camera, for the stream menu: the running ones among the camera's
    // clients with their executables' file names (empty where it cannot be read), an application's icon (a generic
    // one where it has none), and bringing a client's window forward (refused for a process that is not a client).
    QList<QPair<std::uint32_t, QString>> cameraClientProcesses() const;
    QIcon applicationIcon(int pid) const;
    bool activateCameraClient(int pid);

    // The full-screen output window (outputs_fullscreen.cpp).
    // Whether this process may open the camera: 1 granted, 0 asked (`answer` called later on another thread with
    // the user's choice), -1 refused. Outside a sandbox always 1, `answer` never called.
    static int requestFullScreenBroadcast(std::function<void(bool)> answer);
    // Starts reading the program's own virtual camera at the engine's frame size, following its changes;
    // `frameArrived` is called on the reader's thread for each new frame (and when the picture went), and must
    // only post to the interface thread. A camera that cannot be found leaves a reader without a picture (logged).
    std::unique_ptr<FullScreenBroadcast> startFullScreenBroadcast(std::function<void()> frameArrived);

signals:
    void cameraClientsChanged();
    void cameraExtensionInstalling();
    // Another program fed the virtual camera as this one connected (cutOff) or asked for it while this one had it.
    void cameraContested(int pid, QString executable, bool cutOff);
    void streamingEnabledChanged(bool enabled);

    void recordingStateChanged(core::facade::RecordingState state);
    void recordingTimeChanged(qint64 milliseconds);
    // `error` is a RecordingFailure value or another cause; `kept` tells that `file` holds what was recorded up to the
    // failure.
    void recordingFailed(qint32 error, QString file, bool kept);
    // The recorded file first, then its copies.
    void recordingSaved(QStringList files);

    void broadcastStateChanged(core::facade::BroadcastState state);
    void broadcastStreamsChanged();
    // One listed stream went to another state; `uid` is its server's uid as listed.
    void broadcastStreamStateChanged(QString uid, core::facade::BroadcastState state);
    void broadcastEnabledChanged(bool enabled);
    // A stream failed; `serverName` is its server's name as the user gave it.
    void broadcastFailed(QString serverName);
    void broadcastQueueStateChanged(core::facade::BroadcastQueueState state);
    // A streaming service's sign-in asks for the connect dialog; its request failed; its stream went live.
    void streamingServiceConnectRequested(core::facade::StreamingService service);
    void streamingServiceFailed(QString message, bool networkError, QString url);
    void streamingServiceStreamOpened();

    void ndiStateChanged(bool started);
    void ndiFailed(QString sourceName);
    void ndiConnectionsCountChanged(int count);

    void snapshotTaken(QString file);
    void snapshotFailed(QString file, QString cause);

private:
    core::Core& m_root;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::RecordingState)
Q_DECLARE_METATYPE(core::facade::BroadcastState)
Q_DECLARE_METATYPE(core::facade::BroadcastQueueState)
Q_DECLARE_METATYPE(core::facade::StreamingService)
