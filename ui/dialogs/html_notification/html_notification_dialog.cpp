#include "ui/dialogs/html_notification/html_notification_dialog.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/dialog_widget_indents.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/web_address.h"
#include "ui/helpers/widget_position.h"

#include <QHBoxLayout>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebView>

namespace ui::dialogs {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Ui;

// Scheme, host and port: what a page's script may reach of another page.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;

    bool operator==(Origin const& other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
    bool operator!=(Origin const& other) const { return !(*this == other); }
};

Origin originOf(QUrl const& url)
{
    QString const scheme = url.scheme().toLower();
    return {scheme, url.host().toLower(), url.port(ui::helpers::webDefaultPort(scheme))};
}

Origin originOf(QWebSecurityOrigin const& origin)
{
    QString const scheme = origin.scheme().toLower();
    return {scheme, origin.host().toLower(), origin.port() > 0 ? origin.port() : ui::helpers::webDefaultPort(scheme)};
}

// The desktop's opener, whatever the platform plugin: some (offscreen) open nothing through QDesktopServices.
void openInBrowser(QUrl const& url)
{
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
        VZ_LOG(P7::Warning, logModule) << "xdg-open could not be started";
}

// Clicked links go to the system browser; the frame itself stays with the notification's origin.
class RedirectedWebPage : public QWebPage
{
public:
    explicit RedirectedWebPage(QObject* parent) : QWebPage(parent) {}

    Origin allowed;

protected:
    bool acceptNavigationRequest(QWebFrame* frame, QNetworkRequest const& request, NavigationType type) override
    {
        if (type == NavigationTypeLinkClicked) {
            QUrl const url(request.url().toString(), QUrl::TolerantMode);
            // Whatever else a page may name (file:, javascript:, a custom handler) would have the system run it.
            if (ui::helpers::isWebAddress(url))
                openInBrowser(url);
            else
                VZ_LOG(P7::Warning, logModule) << "A link that is not a web address was not opened: " << url.scheme();
            return false;
        }
        // Frames inside the page may show what they like: the same-origin rule keeps them from the main frame's
        // window, and so from the bridge.
        if (frame && frame != mainFrame())
            return true;
        if (frame && originOf(request.url()) == allowed)
            return true;
        VZ_LOG(P7::Warning, logModule) << "A navigation to another origin was refused: "
                                       << request.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        return false;
    }
};

} // namespace

class HtmlNotificationDialog::Impl : public QObject
{
public:
    explicit Impl(HtmlNotificationDialog* owner) : owner(owner)
    {
        loadTimer.setSingleShot(true);
        connect(&loadTimer, &QTimer::timeout, this, &Impl::onLoadTimedOut);
    }

    void onWebPageLoaded(bool ok)
    {
        if (shown || dropped)
            return;
        loadTimer.stop();
        if (!ok || closedEarly || !fromAllowedOrigin()) {
            drop(ok ? "the page came from another origin or closed itself" : "the page did not load");
            return;
        }
        shown = true;
        owner->showInMainWindow(position, -1);
        owner->deleteLater();
    }

    void onJavaScriptWindowObjectCleared()
    {
        // A new document: it gets the bridge only when it has the notification address's origin, which a
        // redirect may have led the frame away from.
        if (originOf(page->mainFrame()->securityOrigin()) == allowed)
            page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("qt_object"), owner);
    }

    void onUrlChanged(QUrl const& url)
    {
        if (originOf(url) == allowed)
            return;
        VZ_LOG(P7::Warning, logModule) << "The notification was led to another origin and is closed";
        if (shown)
            owner->close();
        else
            drop("the page was redirected to another origin");
    }

    void onLoadTimedOut()
    {
        if (shown)
            return;
        page->triggerAction(QWebPage::Stop);
        drop("the page did not load in time");
    }

    bool fromAllowedOrigin() const { return originOf(page->mainFrame()->url()) == allowed; }

    void drop(char const* why)
    {
        if (dropped)
            return;
        dropped = true;
        VZ_LOG(P7::Warning, logModule) << "An HTML notification was dropped: " << why;
        owner->deleteLater();
    }

    HtmlNotificationDialog* const owner;
    Origin allowed;
    RedirectedWebPage* page = nullptr;
    QByteArray data;
    bool shown = false;
    ui::common::DialogWidgetIndents position;
    QTimer loadTimer;
    int loadTimeoutMs = defaultLoadTimeoutMs;
    bool dropped = false;
    // Closed by the page before it had loaded: it is not shown at all.
    bool closedEarly = false;
};

HtmlNotificationDialog::HtmlNotificationDialog()
    : DialogWidget(nullptr, false, ui::common::DialogWidgetIndents()), d(std::make_unique<Impl>(this))
{
    setFixedSize(ui::helpers::considerDpi(QSize(640, 480)));

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const view = new QWebView(this);
    view->setZoomFactor(ui::helpers::zoomFactor(this));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(view);

    d->page = new RedirectedWebPage(this);
    connect(d->page, &QWebPage::loadFinished, d.get(), &Impl::onWebPageLoaded, Qt::QueuedConnection);
    view->setPage(d->page);
    connect(d->page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, d.get(),
            &Impl::onJavaScriptWindowObjectCleared);
    connect(d->page->mainFrame(), &QWebFrame::urlChanged, d.get(), &Impl::onUrlChanged);
}

HtmlNotificationDialog::~HtmlNotificationDialog()
{
    // The page goes with the dialog's children, after the private part: its last signals must find nothing.
    disconnect(d->page, nullptr, d.get(), nullptr);
    disconnect(d->page->mainFrame(), nullptr, d.get(), nullptr);
}

void HtmlNotificationDialog::loadUrl(QString const& url, QByteArray const& data)
{
    d->data = data;
    d->position = ui::helpers::parsePositionfromUrl(url);
    QUrl const address(url, QUrl::TolerantMode);
    d->allowed = originOf(address);
    d->page->allowed = d->allowed;
    d->loadTimer.start(d->loadTimeoutMs);
    d->page->mainFrame()->load(address);
}

void HtmlNotificationDialog::setLoadTimeoutMs(int milliseconds)
{
    d->loadTimeoutMs = milliseconds;
}

QString HtmlNotificationDialog::getData() const
{
    int const end = d->data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? d->data : d->data.left(end));
}

void HtmlNotificationDialog::closeNotification()
{
    if (!d->shown)
        d->closedEarly = true;
    close();
}

} // namespace ui::dialogs

#include "moc_html_notification_dialog.cpp"
