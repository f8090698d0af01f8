#pragma once

#include "libcore/im/contact.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// One viewer's attachment to a contact's call line (a call window, the chat's preview of the call): the call's state
// and outcome, its sound's mute, and the peer's latest pictures. It keeps the line alive while it lives; hanging up
// through it ends the call for the peer.
//
// Made and destroyed on the interface thread, where its signals come, always one turn of the event loop after the
// engine's report (the engine reports under its line's lock, and from other threads too), so that a receiver may
// hang up or call again at once. The picture readers may be called on any thread; each takes the line's own lock
// for the moment of the read, never across anything else.
class CallView : public QObject
{
    Q_OBJECT

public:
    // The call's states and outcomes, as the engine's call line has them; a hang-up still in progress is Ended
    // already.
    enum State
    {
        NoCall = 0,
        Connecting = 1,
        Connected = 2,
        Ended = 4,
    };
    enum Status
    {
        NoError = 0,
        NoAnswer = 1,
        Failed = 2,
        Declined = 3,
    };

    ~CallView() override;

    int contactId() const;
    // One of State; the state is kept as the engine last reported it to this view.
    int state() const;
    // One of Status.
    int status() const;
    // Connecting or connected.
    bool isRunning() const;

    // Places a new call to the contact (ending any call of the line first); false when nothing was started.
    bool startCall();
    // Ends the call (the peer's session ends too); nothing without one.
    void stopCall();

    bool isMuted() const;
    // Takes the peer's voice out of the program's sound, or brings it back; mutedChanged follows a change.
    void setMuted(bool muted);

    // Whether the view wants the CPU picture of each of the peer's frames (a view that paints with QPainter); on a
    // GPU back-end the line then also keeps the picture each texture was made from.
    void setNeedImage(bool need);
    // The peer's latest picture while the call is connected without a failure and the peer's pictures come (one
    // that came more than two seconds ago is no longer current: the peer stopped sending), else empty: as a CPU
    // picture (only while setNeedImage(true), or on the software back-end), and as the engine made it (a texture
    // frame of the GPU back-end the video core runs on, or the CPU picture on the software one).
    std::shared_ptr<core::media::ImageSample> currentImage() const;
    std::shared_ptr<core::media::IVideoSample> currentFrame() const;

signals:
    // Every change the engine reports, with the state it reported and the outcome as it is when told (an outcome
    // comes before the end it causes); a report that changes neither (the hang-up going from in progress to done)
    // is not told again.
    void stateChanged(int state, int status);
    void mutedChanged(bool muted);

private:
    friend class Calls;
    class Impl;
    explicit CallView(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// The program's own composed picture for a call window: while one exists the video core keeps composing and hands
// it each composed frame; the latest one is kept. On the software and OpenGL back-ends that is the composed CPU
// frame itself. On Vulkan, whose call renderers draw only the back-end's textures, each composed frame is converted
// on the render task thread into one of four pooled textures of the video core's interface context, and the
// converted texture becomes the latest; a frame that comes while all four are in use (shown, held or still
// converting) is dropped, never waited for.
//
// Its destruction takes it out of the video core first, so that no frame arrives after the destructor returns,
// and then out of the render task thread, so that no converted texture arrives either.
//
// Made and destroyed on the interface thread; latest() on any thread (an atomic load).
class ProgramPicture
{
public:
    virtual ~ProgramPicture() = default;
    // The last composed frame since this object was made (on Vulkan its texture); empty before the first.
    virtual std::shared_ptr<core::media::IVideoSample> latest() const = 0;
};

// What a call renderer draws: a frame into a rectangle, or the noise picture shown where no frame is there yet.
// A rectangle whose width or height is not greater than 0 means the whole renderer; items are drawn in list order.
struct CallPictureItem
{
    enum Kind
    {
        Sample = 0,
        Noise = 1,
    };
    int kind = Sample;
    std::shared_ptr<core::media::IVideoSample> sample;
    QRectF rect;
};

// Draws call pictures offscreen on the GPU back-end (core/facade/call_painter.h).
class CallPainter;

// The interface's way to the video calls: each contact's call line, the invitations that ring, and the engine's
// render type, which decides how the call windows draw.
//
// Interface thread only; the call manager's signals come on it.
class Calls : public QObject
{
    Q_OBJECT

public:
    // The video core's render types the call windows tell apart.
    enum RenderType
    {
        Software = 1,
        OpenGL = 2,
        // The GPU back-end on Vulkan.
        Vulkan = 5,
    };

    explicit Calls(core::Core& root, QObject* parent = nullptr);
    ~Calls() override;

    // The render type the video core runs with (one of RenderType); Software without a video core.
    int renderType() const;

    // A new viewer of the contact's call line; null for a contact the messaging core does not list, or without a
    // call manager.
    std::unique_ptr<CallView> attach(int contactId);
    // The contact's call is connecting or connected.
    bool isRunning(int contactId) const;
    // Starts a call to the contact, or ends the one running: the call button of a chat. false when nothing could
    // be started (an unknown contact, no call manager, the request refused).
    bool toggleCall(int contactId);

    // Answers the contact's ringing invitation; nothing when none rings.
    void acceptIncomingCall(int contactId);
    void rejectIncomingCall(int contactId);

    // The program's own picture for a call window; null without a video core.
    std::unique_ptr<ProgramPicture> programPicture();
    // An offscreen painter of call pictures on the Vulkan back-end, logging its failures under the name; null
    // unless the render type is Vulkan.
    std::unique_ptr<CallPainter> createPainter(QString const& logName);

signals:
    // An invitation rings, is withdrawn (by the caller or after a minute unanswered), or was answered here.
    void incomingCallRequested(std::shared_ptr<core::im::Contact> const& contact);
    void incomingCallCancelled(std::shared_ptr<core::im::Contact> const& contact);
    void incomingCallAccepted(std::shared_ptr<core::im::Contact> const& contact);
    // A call (placed or answered) connected.
    void callConnected();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::CallPictureItem)
