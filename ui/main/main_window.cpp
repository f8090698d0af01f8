#include "ui/main/main_window.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/dialog_presenter.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"
#include "ui/main/main_window_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui::main {

namespace {
MainWindow* theMainWindow = nullptr;
}

MainWindow::Host::Host(MainWindow* owner) : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(QCoreApplication::applicationName());
    if (core::feature::FeatureManager* const features = core::feature::manager())
        if (auto const ui = features->uiFeatureManager())
            m_standaloneDialogs = ui->isStandaloneDialogs();

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* const grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_column->addLayout(grid);
    m_pages = new QStackedWidget(this);
    grid->addWidget(m_pages, 0, 0);
    // Made after the pages, so that it lies over them.
    m_layeredBackground = new common::LayeredBackground(this);
    m_layeredBackground->setClientAreaMargins(0, 0, 0, 0);
    grid->addWidget(m_layeredBackground, 0, 0);
    // The presenter raises its parent before the topmost dialog: the window itself, never the pages, which would
    // then cover the layered background.
    m_dialogPresenter = std::make_unique<common::DialogPresenter>(owner, this);
    m_modalDialogs = std::make_unique<common::ModalDialogNotifier>();
}

MainWindow::Host::~Host() = default;

void MainWindow::Host::showWindow()
{
    QWidget::show();
    m_dialogPresenter->showAllModals();
}

void MainWindow::Host::hideWindow()
{
    m_dialogPresenter->hideAllModals();
    QWidget::hide();
}

void MainWindow::Host::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    QWidget::show();
    // Raises the window, then the topmost stand-alone dialog over it.
    m_dialogPresenter->showAllModals();
    // Without a dock to activate the application from, the window takes the keyboard focus itself.
    activateWindow();
}

void MainWindow::Host::showWidgetDialog(common::DialogWidget* dialog)
{
    if (!dialog)
        return;
    common::ModalDialogNotifier::Run const run(m_modalDialogs.get());
    runWidgetDialog(dialog);
}

void MainWindow::Host::showInLayeredBackground(common::DialogWidget* dialog)
{
    if (!dialog)
        return;
    common::ModalDialogNotifier::Run const run(m_modalDialogs.get());
    runInLayeredBackground(dialog);
}

void MainWindow::Host::runWidgetDialog(common::DialogWidget* dialog)
{
    if (m_standaloneDialogs)
        m_dialogPresenter->showModal(dialog);
    else
        runInLayeredBackground(dialog);
}

void MainWindow::Host::runInLayeredBackground(common::DialogWidget* dialog)
{
    // Inside the window a press on the dialog must stop at the dialog; only presses beside it dismiss it.
    bool const skipping = dialog->isSkippingMouseClicks();
    dialog->setSkipUpMouseClicks(false);
    m_layeredBackground->raise();
    // A dialog that deletes itself on close is gone when the wait ends.
    QPointer<common::DialogWidget> alive(dialog);
    m_layeredBackground->showModal(dialog);
    if (alive)
        alive->setSkipUpMouseClicks(skipping);
}

void MainWindow::Host::adjustGeometryLater(int left, int top, int right, int bottom)
{
    bool const pending =
        m_pendingGeometry.left() <= m_pendingGeometry.right() && m_pendingGeometry.top() <= m_pendingGeometry.bottom();
    m_pendingGeometry = (pending ? m_pendingGeometry : QWidget::geometry()).adjusted(left, top, right, bottom);
    updateGeometry();
    // A window has no parent layout that updateGeometry() would wake, so the request is posted here; Qt folds the
    // requests posted before the next pass into one.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

MainWidget* MainWindow::Host::widgetPage() const
{
    return nullptr;
}

void MainWindow::Host::showSettingsDialog(settings::ViewId)
{
    bringToFront();
}

void MainWindow::Host::showLoginDialog(bool, bool) {}

void MainWindow::Host::showSignUpDialog(bool, bool) {}

bool MainWindow::Host::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_pendingGeometry.left() <= m_pendingGeometry.right() &&
        m_pendingGeometry.top() <= m_pendingGeometry.bottom()) {
        QRect const geometry = m_pendingGeometry;
        m_pendingGeometry = QRect();
        setGeometry(geometry);
    }
    return QWidget::event(event);
}

void MainWindow::Host::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Also when the window manager maps the window again: stand-alone dialogs come back with it.
    m_dialogPresenter->showAllModals();
}

void MainWindow::Host::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Also after the window's own close button: stand-alone dialogs do not stay on screen without their window.
    m_dialogPresenter->hideAllModals();
}

void MainWindow::Host::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_dialogPresenter->showAllModals();
}

MainWindow::MainWindow(Adopt, Host* host) : d(host)
{
    if (!theMainWindow)
        theMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (theMainWindow == this)
        theMainWindow = nullptr;
    delete d;
}

std::unique_ptr<MainWindow> MainWindow::createDialogHost()
{
    std::unique_ptr<MainWindow> window(new MainWindow(Adopt(), nullptr));
    window->d = new Host(window.get());
    return window;
}

MainWindow* mainWindow()
{
    return theMainWindow;
}

void MainWindow::show()
{
    d->showWindow();
}

void MainWindow::hide()
{
    d->hideWindow();
}

bool MainWindow::isVisible() const
{
    return d->isVisible();
}

bool MainWindow::isMaximized() const
{
    return d->isMaximized();
}

bool MainWindow::isMinimized() const
{
    return d->isMinimized();
}

void MainWindow::showNormal()
{
    d->showNormal();
}

void MainWindow::bringToFront()
{
    d->bringToFront();
}

void MainWindow::showWidgetDialog(common::DialogWidget* dialog)
{
    d->showWidgetDialog(dialog);
}

void MainWindow::showInLayeredBackground(common::DialogWidget* dialog)
{
    d->showInLayeredBackground(dialog);
}

QRect MainWindow::geometry() const
{
    return d->geometry();
}

void MainWindow::setGeometry(QRect const& geometry)
{
    d->setGeometry(geometry);
}

void MainWindow::adjustGeometryLater(int left, int top, int right, int bottom)
{
    d->adjustGeometryLater(left, top, right, bottom);
}

void MainWindow::showSettingsDialog()
{
    d->showSettingsDialog(settings::ViewId(0));
}

void MainWindow::showSettingsDialog(settings::ViewId view)
{
    d->showSettingsDialog(view);
}

void MainWindow::showLoginDialog(bool mandatory, bool autoLogin)
{
    d->showLoginDialog(mandatory, autoLogin);
}

void MainWindow::showSignUpDialog(bool mandatory, bool autoLogin)
{
    d->showSignUpDialog(mandatory, autoLogin);
}

MainWidget* MainWindow::widget() const
{
    return d->widgetPage();
}

QWidget* MainWindow::windowWidget() const
{
    return d;
}

common::LayeredBackground* MainWindow::layeredBackground() const
{
    return d->layeredBackground();
}

common::DialogPresenter* MainWindow::dialogPresenter() const
{
    return d->dialogPresenter();
}

common::ModalDialogNotifier* MainWindow::modalDialogs() const
{
    return d->modalDialogs();
}

} // namespace ui::main
