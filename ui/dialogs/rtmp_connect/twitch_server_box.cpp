#include "ui/dialogs/rtmp_connect/twitch_server_box.h"

#include "core/facade/streaming.h"
#include "libcore/log/log_wrapper.h"

#include <QEvent>
#include <QFont>
#include <QInputEvent>
#include <QSet>
#include <QTimer>

namespace ui::dialogs::rtmp_connect {

using TwitchServers = QMap<QString, QString>;

namespace {

// The last server list seen, for the Twitch account it was seen for.
struct TwitchServerCache
{
    QByteArray account;
    TwitchServers servers;
};

// Read through cachedTwitchServers, which forgets a list kept for another account first.
TwitchServerCache& twitchServerCache()
{
    static TwitchServerCache cache;
    return cache;
}

TwitchServers& cachedTwitchServers(core::facade::Streaming const* streaming)
{
    TwitchServerCache& cache = twitchServerCache();
    QByteArray const account = streaming ? streaming->twitchAccountKey() : QByteArray();
    if (account != cache.account) {
        cache.account = account;
        cache.servers.clear();
    }
    return cache.servers;
}

} // namespace

class TwitchServerBox::Impl : public QObject
{
public:
    Impl(TwitchServerBox* box, core::facade::Streaming* streaming, TwitchServers const& given)
        : box(box), streaming(streaming), servers(given), retry(*new QTimer(box))
    {
        // A child of the box, named, so that a test can wait for the window's end.
        retry.setObjectName(QStringLiteral("serverRequestWindow"));
        if (!servers.isEmpty()) {
            cachedTwitchServers(streaming) = servers;
            fill();
        } else {
            servers = cachedTwitchServers(streaming);
            if (!servers.isEmpty())
                fill();
        }
        retry.setSingleShot(true);
        retry.setInterval(1500);
        connect(&retry, &QTimer::timeout, this, [this] {
            if (pending)
                request();
        });
        if (streaming)
            connect(streaming, &core::facade::Streaming::twitchServersReceived, this, &Impl::received);
    }

    void request()
    {
        pending = false;
        if (streaming) {
            int const ticket = streaming->requestTwitchServers();
            if (ticket != 0)
                tickets.insert(ticket);
        }
        retry.start();
    }

    void clicked()
    {
        if (!servers.isEmpty())
            return;
        if (retry.isActive())
            pending = true;
        else
            request();
    }

    void received(int ticket, int error, TwitchServers const& answer)
    {
        if (!tickets.remove(ticket))
            return;
        if (error != 0) {
            VZ_LOG(P7::Error, vz::log::Channel::Streaming) << "Can't get server list by web api: " << error;
            return;
        }
        if (answer.isEmpty()) {
            // Nothing to stream to in it: the list shown stays, and a click on an empty box asks again.
            VZ_LOG(P7::Error, vz::log::Channel::Streaming)
                << "Can't get server list by web api: the answer lists no server";
            return;
        }
        pending = false;
        if (answer == servers)
            return;
        servers = answer;
        fill();
        cachedTwitchServers(streaming) = servers;
    }

    void fill()
    {
        bool const popupWasVisible = box->isPopupVisible();
        box->hidePopup();
        QString const current = box->currentText();
        box->clear();
        for (auto it = servers.cbegin(); it != servers.cend(); ++it)
            box->addItem(it.key(), it.value(), true, false, QFont());
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i) == current) {
                box->setCurrentIndex(i);
                break;
            }
        }
        if (popupWasVisible)
            box->showPopup();
    }

    TwitchServerBox* const box;
    core::facade::Streaming* const streaming;
    TwitchServers servers;
    QTimer& retry;
    bool pending = false;
    // The requests whose answers are awaited.
    QSet<int> tickets;
    bool pressSeen = false;
    ulong lastPress = 0;
};

TwitchServerBox::TwitchServerBox(core::facade::Streaming* streaming, TwitchServers const& servers)
    : ComboBox(false, nullptr), d(std::make_unique<Impl>(this, streaming, servers))
{
    // A click lands on the box's field or arrow rather than on the box itself: they are watched for it too.
    for (QWidget* const part : findChildren<QWidget*>())
        part->installEventFilter(this);
}

TwitchServerBox::~TwitchServerBox()
{
    for (QWidget* const part : findChildren<QWidget*>())
        part->removeEventFilter(this);
}

void TwitchServerBox::requestServers()
{
    d->request();
}

void TwitchServerBox::clickEvent()
{
    d->clicked();
    ComboBox::clickEvent();
}

bool TwitchServerBox::eventFilter(QObject* watched, QEvent* event)
{
    if (d && event->type() == QEvent::MouseButtonPress && isEnabled()) {
        // A press that a part leaves to its parent is seen again there, with the same time stamp.
        auto const stamp = static_cast<QInputEvent*>(event)->timestamp();
        if (!d->pressSeen || stamp != d->lastPress) {
            d->pressSeen = true;
            d->lastPress = stamp;
            d->clicked();
        }
    }
    return ComboBox::eventFilter(watched, event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_twitch_server_box.cpp"
