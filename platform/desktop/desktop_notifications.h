#pragma once

#include <QObject>

#include <memory>

class QImage;
class QString;

namespace platform::desktop {

// A client of the desktop's notification server (org.freedesktop.Notifications) on the session bus. It connects
// on a worker thread and sends every call asynchronously, so nothing here waits on the bus: a server that never
// answers costs a request its two seconds and no more, and a missing bus is logged once and then ignored. Once
// connected it asks the server's capabilities, and holds the notifications until they are known.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // The session bus that DBUS_SESSION_BUS_ADDRESS names when the object is made.
    explicit DesktopNotifications(QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // How long a call may wait for the server's answer.
    static constexpr int callTimeoutMs = 2000;

    // Sends a notification with a "default" action (a click on it) and the picture as its "image-data"; a null
    // picture sends none. The body is plain text: for a server that reads bodies as markup ("body-markup" among its
    // capabilities) its "&", "<" and ">" go as entities. A non-zero `replaces` is the id of a notification of ours
    // that this one takes the place of on the screen (the server then answers with that id). Returns the
    // request's number, which shown() or failed() carry back.
    quint64 notify(QString const& title, QString const& body, QImage const& picture, quint32 replaces = 0);
    // Takes a notification off the screen; the answer is not waited for.
    void close(quint32 id);

signals:
    // The server took the request and gave the notification this id.
    void shown(quint64 request, quint32 id);
    // No bus, an error answer or no answer in time.
    void failed(quint64 request);
    // The user chose an action of a notification; "default" is a click on it.
    void actionInvoked(quint32 id, QString const& action);
    void closed(quint32 id, quint32 reason);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::desktop
