#include "ui/connect_tab/webkit_browser.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/urls.h"
#include "ui/common/types/dpi.h"
#include "ui/connect_tab/javascript_bridge.h"
#include "ui/connect_tab/my_web_page.h"
#include "ui/controls/waiting_animation.h"

#include <QColor>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include <functional>

namespace ui::connect_tab {

namespace {

constexpr vz::log::Channel kBrowserLog = vz::log::Channel::Ui;
// A connect page whose server sends nothing for so long counts as failed.
constexpr int kTransferTimeoutMs = 15000;

// The connect page as QUrl writes it out, which is how the navigation requests are compared with it.
QString connectPageAddress()
{
    QString const configured = core::misc::urls::connectPage();
    if (configured.isEmpty())
        return QString();
    QUrl const url(configured, QUrl::StrictMode);
    return url.isValid() ? url.toString() : QString();
}

// The page's network, which shows its owner each reply as it is made, so that an answer's status is known before
// the frame makes a document of its body.
class ConnectPageNetwork : public QNetworkAccessManager
{
public:
    explicit ConnectPageNetwork(QObject* parent) : QNetworkAccessManager(parent) {}

    std::function<void(QNetworkReply*)> onReply;

protected:
    QNetworkReply* createRequest(Operation operation, QNetworkRequest const& request, QIODevice* data) override
    {
        QNetworkReply* const reply = QNetworkAccessManager::createRequest(operation, request, data);
        if (onReply)
            onReply(reply);
        return reply;
    }
};

} // namespace

class WebkitBrowser::Impl : public QObject
{
public:
    explicit Impl(WebkitBrowser* browser);
    // The page, and so its network, outlives the Impl by a moment while the browser's children go.
    ~Impl() override { network->onReply = nullptr; }

    void load();
    void onJavaScriptWindowObjectCleared();
    void onLoadFinished(bool ok);
    void onReply(QNetworkReply* reply);

    void showLoading();
    void showLoaded();
    void showFailed(char const* why);

    WebkitBrowser* const browser;
    JavascriptBridge* const bridge;
    QWebView* const view;
    ui::controls::WaitingAnimation* const waiting;
    QLabel* const errorPicture;
    MyWebPage* const page;
    ConnectPageNetwork* const network;
    bool loadFailed = false;
    // The main frame's last answer for the connect page had an error status (its body may still be shown as a page).
    bool errorStatus = false;
    // The main frame's last request for the connect page was answered with the page or with "not modified" (a failed
    // request may leave an empty document at the page's address).
    bool answered = false;
};

WebkitBrowser::Impl::Impl(WebkitBrowser* browser)
    : browser(browser), bridge(new JavascriptBridge(browser)), view(new QWebView(browser)),
      waiting(new ui::controls::WaitingAnimation(QColor(0, 0, 0, 100), browser)), errorPicture(new QLabel(browser)),
      page(new MyWebPage(browser)), network(new ConnectPageNetwork(page))
{
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // The interface scales by its own DPI, not Qt's: the page follows it, as the program's other web views do.
    view->setZoomFactor(int(ui::common::types::DPIX(1000)) / 1000.0);
    // Plug-ins are native code that a page could name; new windows would show pages outside the navigation rule.
    QWebSettings* const settings = page->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    network->setTransferTimeout(kTransferTimeoutMs);
    network->onReply = [this](QNetworkReply* reply) { onReply(reply); };
    page->setNetworkAccessManager(network);

    waiting->setFixedSize(30_dpx, 30_dpy);
    waiting->hide();

    QSize const pictureSize(34_dpx, 32_dpy);
    errorPicture->setPixmap(QPixmap(QStringLiteral(":images/connect_tab/error_icon.png"))
                                .scaled(pictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    errorPicture->setFixedSize(pictureSize);
    errorPicture->hide();

    auto* const layout = new QVBoxLayout(browser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    layout->addWidget(waiting, 0, Qt::AlignCenter);
    layout->addWidget(errorPicture, 0, Qt::AlignCenter);

    connect(page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &Impl::onJavaScriptWindowObjectCleared);
    connect(page, &QWebPage::loadFinished, this, &Impl::onLoadFinished);
}

void WebkitBrowser::Impl::load()
{
    QString const address = connectPageAddress();
    page->setConnectPage(address);
    errorStatus = false;
    answered = false;
    if (address.isEmpty()) {
        showFailed("it has no address: the web site setting is empty or not an https address");
        return;
    }
    showLoading();
    page->mainFrame()->load(QUrl(address));
}

void WebkitBrowser::Impl::onJavaScriptWindowObjectCleared()
{
    // Each new document of the main frame: the bridge only for the connect page itself, never for a document that a
    // redirect, an error answer or a failed load left in the frame.
    QWebFrame* const frame = page->mainFrame();
    if (!answered || errorStatus || page->connectPage().isEmpty() || frame->url().toString() != page->connectPage())
        return;
    frame->addToJavaScriptWindowObject(QStringLiteral("vezmoraapp"), bridge);
}

void WebkitBrowser::Impl::onReply(QNetworkReply* reply)
{
    if (reply->request().originatingObject() != page->mainFrame() || reply->url().toString() != page->connectPage())
        return;
    errorStatus = false;
    answered = false;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        int const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 304: WebKit asked whether its cached copy is still the page.
        answered = (status >= 200 && status < 300) || status == 304;
        if (status >= 400)
            errorStatus = true;
        // A redirect leads the frame away from the connect page, and the refused navigation that follows does not
        // always end the load: it fails here, after the network code has handled the answer.
        if (status >= 300 && status < 400 && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
            errorStatus = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!loadFailed)
                        showFailed("its server sent it elsewhere");
                },
                Qt::QueuedConnection);
        }
    });
}

void WebkitBrowser::Impl::onLoadFinished(bool ok)
{
    if (loadFailed)
        return;
    if (!ok)
        showFailed("the page did not load");
    else if (errorStatus)
        showFailed("its server answered with an error");
    else if (page->mainFrame()->url().toString() != page->connectPage())
        showFailed("its server sent another page");
    else
        showLoaded();
}

void WebkitBrowser::Impl::showLoading()
{
    loadFailed = false;
    view->hide();
    errorPicture->hide();
    waiting->show();
}

void WebkitBrowser::Impl::showLoaded()
{
    waiting->hide();
    errorPicture->hide();
    view->show();
}

void WebkitBrowser::Impl::showFailed(char const* why)
{
    VZ_LOG(P7::Warning, kBrowserLog) << "The connect page is not shown: " << why;
    loadFailed = true;
    page->triggerAction(QWebPage::Stop);
    view->hide();
    waiting->hide();
    errorPicture->show();
}

WebkitBrowser::WebkitBrowser(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    d->load();
}

WebkitBrowser::~WebkitBrowser()
{
    delete d;
}

void WebkitBrowser::showEvent(QShowEvent*)
{
    if (d->loadFailed)
        d->load();
}

} // namespace ui::connect_tab
