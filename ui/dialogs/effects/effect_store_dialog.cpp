/*
 * Shows a web store in its own window and turns its download links into installed effects. A load
 * passes from the dialog through the window to EffectStore::Impl, which checks the address, starts
 * a timeout and hands it to the web view. The view, the timeout and the check on the frame's
 * address all report to onLoadFinished, which picks the page to show. StorePage judges each
 * navigation and diverts download links to StoreDownload objects, whose delivered bodies go to the
 * effects facade. Limits are kept in the dialog, so a window made later gets them too.
 */
#include "ui/dialogs/effects/effect_store_dialog.h"

#include "core/facade/effects.h"
#include "libcore/log/log_wrapper.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/effects/failed_message.h"
#include "ui/dialogs/effects/loading_widget.h"
#include "ui/dialogs/effects/store_address.h"
#include "ui/dialogs/effects/store_download.h"
#include "ui/helpers/web_address.h"

#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace ui::dialogs::effects {

namespace {

constexpr vz::log::Channel storeLog = vz::log::Channel::Ui;
constexpr int slideMs = 300;

// The store's page: download links become downloads, the main frame and its frames stay on the store's origin,
// and what the page would open in a new window goes to the desktop's browser.
class StorePage : public QWebPage
{
public:
    explicit StorePage(QObject* parent) : QWebPage(parent)
    {
        // createWindow is not told which address is wanted, so the link last hovered is remembered
        // for it.
        connect(this, &QWebPage::linkHovered, this, [this](QString const& link) { onLinkHovered(link); });
        connect(this, &QWebPage::loadStarted, this, [this] {
            loading = true;
            redirectsInLoad = 0;
        });
        connect(this, &QWebPage::loadFinished, this, [this] { loading = false; });
    }

    // The page shares ownership, so the manager lives at least as long as the page does.
    void setNetworkAccessManager(std::shared_ptr<QNetworkAccessManager> manager) { downloads = std::move(manager); }

    // Tells the page that the download of the link with this index has ended.
    void stopLoadingAnimation(std::optional<int> index)
    {
        // Index 7 gives the script "Effect.onDownloadEnding(7);"; without an index the call has no
        // argument.
        QString const argument = index ? QString::number(*index) : QString();
        mainFrame()->evaluateJavaScript(QStringLiteral("Effect.onDownloadEnding(%1);").arg(argument));
    }

    std::function<void(QNetworkRequest const&)> onDownload;
    // Set before each load. While it is invalid, isOnOrigin refuses every address.
    QUrl origin;
    int maxRedirects = 5;

protected:
    bool acceptNavigationRequest(QWebFrame* frame, QNetworkRequest const& request, NavigationType type) override
    {
        QUrl const url = request.url();
        // Tested before the origin: an address with a whole number in its "i" query item never
        // becomes a navigation. The origin is passed on to the StoreDownload instead.
        if (downloadIndex(url)) {
            if (onDownload)
                onDownload(request);
            return false;
        }
        // This address has no host, so the origin test below would refuse it.
        if (url == QUrl(QStringLiteral("about:blank")))
            return true;
        if (!isOnOrigin(url, origin)) {
            // A click on a link elsewhere is the user's wish to see it: the browser shows it, the store stays.
            if (type == NavigationTypeLinkClicked && ui::helpers::isWebAddress(url))
                QDesktopServices::openUrl(url);
            else
                VZ_LOG(P7::Warning, storeLog) << "The store's page was kept from " << originText(url);
            return false;
        }
        // A request of the main frame while its load runs is a redirect of that load (or a script's move meanwhile).
        if ((!frame || frame == mainFrame()) && loading && type == NavigationTypeOther) {
            // With a limit of 5, the first five such requests pass and the sixth is refused.
            // loadStarted sets the count back to 0.
            if (++redirectsInLoad > maxRedirects) {
                VZ_LOG(P7::Warning, storeLog) << "A store page redirected too often";
                return false;
            }
        }
        return QWebPage::acceptNavigationRequest(frame, request, type);
    }

    QWebPage* createWindow(WebWindowType) override
    {
        if (ui::helpers::isWebAddress(hoveredLink))
            QDesktopServices::openUrl(hoveredLink);
        // Null tells the engine that no window was made, so the page can't open one inside the
        // application.
        return nullptr;
    }

private:
    void onLinkHovered(QString const& link)
    {
        // An empty link means the pointer has left the link; keeping the old one would let a later
        // window request open it.
        if (link.isEmpty()) {
            hoveredLink = QUrl();
            return;
        }
        QUrl const url(link);
        if (url != hoveredLink)
            hoveredLink = url;
    }

    QUrl hoveredLink;
    std::shared_ptr<QNetworkAccessManager> downloads;
    bool loading = false;
    int redirectsInLoad = 0;
};

} // namespace

// ---- the controller ---------------------------------------------------------------------------------------------

EffectStoreDialog::EffectStoreDialog(core::facade::Effects* effects) : m_effects(effects) {}

EffectStoreDialog::~EffectStoreDialog()
{
    // The window has no parent widget, so this object must delete it.
    delete m_window;
}

void EffectStoreDialog::load(QUrl const& url)
{
    if (!m_window) {
        m_window = new EffectStoreWidget(this, m_effects);
        // Limits set before the window existed reach it here, ahead of its first load.
        m_window->store()->setLimits(m_limits);
    }
    m_window->load(url);
}

void EffectStoreDialog::closeImpl()
{
    // Deleted from the event loop, so calls still running in the window can return first. The
    // pointer is cleared at once, and the next load makes a fresh window meanwhile.
    if (m_window)
        m_window->deleteLater();
    m_window = nullptr;
}

EffectStoreWidget* EffectStoreDialog::window() const
{
    return m_window;
}

void EffectStoreDialog::setLimits(StoreLimits const& limits)
{
    m_limits = limits;
    if (m_window)
        m_window->store()->setLimits(limits);
}

// ---- the window -------------------------------------------------------------------------------------------------

EffectStoreWidget::EffectStoreWidget(EffectStoreDialog*, core::facade::Effects* effects) : QWidget(nullptr)
{
    setWindowSettings();
    // Must come before createLayout, which puts m_store into the layout.
    m_store = new EffectStore(effects, this);
    createLayout();
}

EffectStoreWidget::~EffectStoreWidget() = default;

void EffectStoreWidget::setWindowSettings()
{
    setAttribute(Qt::WA_NativeWindow);
    // CustomizeWindowHint turns off the default title bar buttons, leaving only those listed: no
    // maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    // The store's own light ground, whatever the theme: its pages and the failure page are drawn for it.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(237, 246, 250));
    setPalette(ground);
    setAutoFillBackground(true);
    setMaximumWidth(940_dpx);
    // Set once: the title keeps the language the window was made in.
    setWindowTitle(QCoreApplication::translate("EffectStoreDialog", "Vezmora Filters and Effects"));
}

void EffectStoreWidget::createLayout()
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_store);
}

EffectStore* EffectStoreWidget::createStore(core::facade::Effects* effects)
{
    return new EffectStore(effects, this);
}

void EffectStoreWidget::load(QUrl const& url)
{
    m_store->load(url);
    show();
    if (!isActiveWindow())
        activateWindow();
}

// ---- the store's pages ------------------------------------------------------------------------------------------

class EffectStore::Impl : public QObject
{
public:
    Impl(EffectStore* owner, core::facade::Effects* effects) : owner(owner), effects(effects)
    {
        owner->setMinimumSize(640_dpx, 480_dpy);
        loading = new LoadingWidget(owner);
        failure = new FailedMessage(owner);
        pages = new controls::StackedWidget(Qt::Horizontal, owner);
        pages->setMinimumSize(owner->size().boundedTo(QSize(640_dpx, 480_dpy)));
        pages->addWidget(LoadingPageId, loading);
        pages->addWidget(FailurePageId, failure);
        pages->setCurrentId(LoadingPageId);
        connect(pages, &controls::StackedWidget::currentTabChanged, this, [this] { this->owner->update(); });
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(pages);

        pageTimer.setSingleShot(true);
        // stop() may itself lead to onLoadFinished(false) through the view's signal. The direct
        // call covers the case where it doesn't, and a second failed call repeats the same steps.
        connect(&pageTimer, &QTimer::timeout, this, [this] {
            VZ_LOG(P7::Warning, storeLog) << "A store page did not load in time";
            if (view)
                view->stop();
            onLoadFinished(false);
        });
    }

    ~Impl() override
    {
        // The downloads under way go before the manager their replies belong to.
        qDeleteAll(findChildren<StoreDownload*>(QString(), Qt::FindDirectChildrenOnly));
        if (view) {
            // Impl is destroyed as a member of EffectStore, before QWidget deletes its children,
            // so the view still exists here. Its signals are cut first, or deleting it could call
            // back into a half-destroyed Impl.
            view->disconnect(this);
            view->page()->disconnect(this);
            pages->deleteWidget(view);
        }
    }

    void createWebView()
    {
        webViewCreated = true;
        view = new QWebView(owner);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->settings()->setAttribute(QWebSettings::PluginsEnabled, false);
        view->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
        view->settings()->setAttribute(QWebSettings::LocalStorageEnabled, false);
        page = new StorePage(view);
        // Used for the downloads alone: StorePage's setter only stores the pointer, so the page's
        // own requests go through the manager QWebPage has by itself.
        downloads = std::make_shared<QNetworkAccessManager>();
        page->setNetworkAccessManager(downloads);
        page->maxRedirects = limits.maxRedirects;
        page->onDownload = [this](QNetworkRequest const& request) { onDownloadRequested(request); };
        view->setPage(page);
        // The store's pages are drawn at the interface's scale (the window may have no screen yet).
        view->setZoomFactor(int(ui::common::types::DPIX(1000)) / 1000.0);
        connect(view, &QWebView::loadStarted, this, [this] { pageLoading = true; });
        connect(view, &QWebView::loadFinished, this, [this](bool ok) { onLoadFinished(ok); });
        // The page's own moves may not lead its main frame off the store (a redirect that slipped past the
        // navigation check): the load stops there.
        connect(page->mainFrame(), &QWebFrame::urlChanged, this, [this](QUrl const& url) {
            // Blank addresses must pass: setHtml below moves the frame to about:blank, and
            // refusing that would enter this handler again.
            if (url.isEmpty() || url == QUrl(QStringLiteral("about:blank")) || isOnOrigin(url, page->origin))
                return;
            VZ_LOG(P7::Warning, storeLog) << "The store's page was led to " << originText(url) << " and stopped";
            view->stop();
            view->setHtml(QString());
            onLoadFinished(false);
        });
        pages->addWidget(WebViewId, view);
    }

    void load(QUrl const& url)
    {
        if (!webViewCreated)
            createWebView();
        QUrl const origin = storeOrigin();
        // Read anew for each load, so the page's navigation check and the test below use the same
        // origin.
        page->origin = origin;
        pages->setCurrentId(LoadingPageId, slideMs);
        // A refused address fails at once, without the timer or the view being touched. An invalid
        // store origin refuses every address this way.
        if (!isOnOrigin(url, origin)) {
            VZ_LOG(P7::Warning, storeLog)
                << "The store was asked to open " << originText(url) << ", which is not the store's site";
            onLoadFinished(false);
            return;
        }
        // Started before the view, so the timeout covers the whole load. Starting a running timer
        // restarts it, so a new load replaces the old deadline.
        pageTimer.start(limits.pageLoadTimeoutMs);
        view->load(url);
    }

    void onLoadFinished(bool ok)
    {
        // Stopped whichever way the load ended, so a late timeout can't report a failure for a
        // page already loaded.
        pageTimer.stop();
        pageLoading = false;
        if (ok) {
            // Never set back, so the failure page is only for a store that has shown nothing yet.
            pageLoadedOnce = true;
            pages->setCurrentId(WebViewId, slideMs);
        } else if (!pageLoadedOnce) {
            pages->setCurrentId(FailurePageId, slideMs);
        }
    }

    void onDownloadRequested(QNetworkRequest const& request)
    {
        // A direct child of this Impl, which is how the destructor finds the downloads to delete.
        auto* const download = new StoreDownload(downloads.get(), request.url(), page->origin, limits, this);
        ++running;
        // The download may outlast the page; the guarded pointer then turns null and the script
        // call is skipped.
        QPointer<StorePage> const shown(page);
        connect(download, &StoreDownload::ended, this,
                [this, shown, index = download->index()](QByteArray const& body, bool delivered) {
                    // The count and the page's animation are settled for failed downloads too;
                    // only a delivered body goes to the facade, and a null facade drops it.
                    --running;
                    if (shown)
                        shown->stopLoadingAnimation(index);
                    if (delivered && effects)
                        effects->addEffectPackageToStack(body, true);
                });
        // Started last, so an end reported during start() already finds the count raised and the
        // handler connected.
        download->start();
    }

    EffectStore* const owner;
    core::facade::Effects* const effects;
    std::shared_ptr<QNetworkAccessManager> downloads;
    LoadingWidget* loading = nullptr;
    controls::StackedWidget* pages = nullptr;
    FailedMessage* failure = nullptr;
    QWebView* view = nullptr;
    StorePage* page = nullptr;
    bool pageLoadedOnce = false;
    bool webViewCreated = false;
    bool pageLoading = false;
    StoreLimits limits;
    QTimer pageTimer;
    int running = 0;
};

EffectStore::EffectStore(core::facade::Effects* effects, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, effects))
{}

// Defined here because the unique_ptr needs the complete Impl to delete it.
EffectStore::~EffectStore() = default;

void EffectStore::load(QUrl const& url)
{
    d->load(url);
}

void EffectStore::setLimits(StoreLimits const& limits)
{
    // The timeout applies from the next load and the download limits from the next download; only
    // the redirect limit reaches an existing page at once.
    d->limits = limits;
    if (d->page)
        d->page->maxRedirects = limits.maxRedirects;
}

int EffectStore::currentPage() const
{
    return d->pages->currentId();
}

QWebView* EffectStore::webView() const
{
    return d->view;
}

int EffectStore::downloadsRunning() const
{
    return d->running;
}

} // namespace ui::dialogs::effects
