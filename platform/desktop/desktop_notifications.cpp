#include "platform/desktop/desktop_notifications.h"

#include "libcore/log/log_wrapper.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtConcurrent>

#include <vector>

namespace {

QString const serviceName = QStringLiteral("org.freedesktop.Notifications");
QString const objectPath = QStringLiteral("/org/freedesktop/Notifications");
QString const interfaceName = QStringLiteral("org.freedesktop.Notifications");
constexpr vz::log::Channel logModule = vz::log::Channel::Platform;

// The "image-data" hint: (iiibiiay) width, height, row stride, alpha, bits per sample, channels, the rows of
// RGBA bytes.
struct ImageData
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

QDBusArgument& operator<<(QDBusArgument& argument, ImageData const& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

QDBusArgument const& operator>>(QDBusArgument const& argument, ImageData& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ImageData)

namespace {

ImageData imageData(QImage const& picture)
{
    // The hint's bytes are straight (not premultiplied) R, G, B, A whatever the machine's byte order.
    QImage const rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    ImageData image;
    image.width = rgba.width();
    image.height = rgba.height();
    image.rowStride = rgba.bytesPerLine();
    image.data = QByteArray(reinterpret_cast<char const*>(rgba.constBits()), int(rgba.sizeInBytes()));
    return image;
}

QString uniqueConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("vz-desktop-notifications-%1").arg(++counter);
}

} // namespace

namespace platform::desktop {

class DesktopNotifications::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(DesktopNotifications* owner) : owner(owner), name(uniqueConnectionName())
    {
        qDBusRegisterMetaType<ImageData>();
        QString const connectionName = name;
        // libdbus reads the session bus's address once per process; the variable is read here on every start.
        QString const address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        // Connecting says hello to the daemon and waits for its answer: not on the interface's thread.
        connecting.setFuture(QtConcurrent::run([connectionName, address] {
            QDBusConnection const bus = address.isEmpty()
                                            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)
                                            : QDBusConnection::connectToBus(address, connectionName);
            return bus.isConnected();
        }));
        connect(&connecting, &QFutureWatcher<bool>::finished, this, &Impl::onConnected);
    }

    ~Impl() override
    {
        connecting.disconnect(this);
        // Only at shutdown, and only while a connection is still being made: the name must not outlive us.
        connecting.waitForFinished();
        // The signal hooks hold a bare pointer to us, and the connection's thread delivers through them until they
        // are gone: they go here, while we are whole, not in a race with our own destruction and the connection's.
        if (hooked) {
            bus.disconnect(QString(), objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                           SLOT(onActionInvoked(quint32, QString)));
            bus.disconnect(QString(), objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                           SLOT(onNotificationClosed(quint32, quint32)));
        }
        // Closing the connection ends the calls still unanswered, and their watchers must go before it: left to our
        // own destruction, after the close, they reached the call records the close had already freed, and the heap
        // came apart ("unaligned tcache chunk") whenever a client went with notifications unanswered.
        qDeleteAll(findChildren<QDBusPendingCallWatcher*>(QString(), Qt::FindDirectChildrenOnly));
        QDBusConnection::disconnectFromBus(name);
    }

    void send(quint64 request, QDBusMessage const& message)
    {
        if (state == State::failed) {
            if (request == 0)
                return;
            QMetaObject::invokeMethod(
                owner, [owner = owner, request] { emit owner->failed(request); }, Qt::QueuedConnection);
            return;
        }
        if (state == State::connecting) {
            queued.push_back({request, message});
            return;
        }
        call(request, message);
    }

    void call(quint64 request, QDBusMessage message)
    {
        // A server that reads markup in bodies would take a "<" of the text for a tag and an "&" for an entity.
        if (bodyMarkup && message.member() == QLatin1String("Notify")) {
            QList<QVariant> arguments = message.arguments();
            arguments[bodyArgument] = arguments[bodyArgument].toString().toHtmlEscaped();
            message.setArguments(arguments);
        }
        auto* const watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(message, DesktopNotifications::callTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            if (request == 0) // a call whose answer nobody waits for
                return;
            QDBusPendingReply<quint32> const reply = *call;
            if (reply.isError()) {
                if (!callFailureLogged)
                    VZ_LOG(P7::Warning, logModule)
                        << "The notification server refused or did not answer: " << reply.error().name() << " "
                        << reply.error().message();
                callFailureLogged = true;
                emit owner->failed(request);
                return;
            }
            callFailureLogged = false;
            emit owner->shown(request, reply.value());
        });
    }

    void onConnected()
    {
        // The connection the worker made, found by its name.
        bus = QDBusConnection(name);
        std::vector<Queued> waiting;
        waiting.swap(queued);
        if (!bus.isConnected()) {
            state = State::failed;
            VZ_LOG(P7::Warning, logModule)
                << "No session bus, desktop notifications are off: " << bus.lastError().message();
            for (Queued const& item : waiting)
                emit owner->failed(item.request);
            return;
        }
        // Any sender: the server's unique name is what the signals carry.
        bus.connect(QString(), objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(quint32, QString)));
        bus.connect(QString(), objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(quint32, quint32)));
        hooked = true;
        // The notifications wait (still queued) for the capabilities, which say how their bodies are read; a server
        // that does not answer in time is taken to read plain text.
        queued.swap(waiting);
        QDBusMessage const ask =
            QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
        auto* const watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(ask, DesktopNotifications::callTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            QDBusPendingReply<QStringList> const reply = *answer;
            bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
            state = State::connected;
            std::vector<Queued> ready;
            ready.swap(queued);
            for (Queued const& item : ready)
                call(item.request, item.message);
        });
    }

public slots:
    void onActionInvoked(quint32 id, QString const& action) { emit owner->actionInvoked(id, action); }
    void onNotificationClosed(quint32 id, quint32 reason) { emit owner->closed(id, reason); }

public:
    enum class State
    {
        connecting,
        connected,
        failed,
    };
    struct Queued
    {
        quint64 request;
        QDBusMessage message;
    };

    DesktopNotifications* const owner;
    QString const name;
    QFutureWatcher<bool> connecting;
    QDBusConnection bus{QString()};
    State state = State::connecting;
    std::vector<Queued> queued;
    quint64 lastRequest = 0;
    bool callFailureLogged = false;
    // Whether the two signal hooks are in place.
    bool hooked = false;
    // The server reads notification bodies as markup.
    bool bodyMarkup = false;
    // Where the body is among Notify's arguments.
    static constexpr int bodyArgument = 4;
};

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

DesktopNotifications::~DesktopNotifications() = default;

quint64 DesktopNotifications::notify(QString const& title, QString const& body, QImage const& picture, quint32 replaces)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!picture.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(imageData(picture)));
    QString const application = QCoreApplication::applicationName();
    message << application << replaces << QString() << title << body
            << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
    quint64 const request = ++d->lastRequest;
    d->send(request, message);
    return request;
}

void DesktopNotifications::close(quint32 id)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"));
    message << id;
    d->send(0, message);
}

} // namespace platform::desktop

#include "desktop_notifications.moc"

#include "moc_desktop_notifications.cpp"
