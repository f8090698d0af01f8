/*
 * Puts a sign-in check in front of the messaging window and creates that window on first need.
 * ImWindow is the object callers hold; its Impl is the real window, which contains the MainWidget
 * and stores geometry and list state in the settings. show() offers the sign-in if necessary,
 * brings the window up and then runs the required-information dialog. Sign-in and dialog may run
 * event loops in which the ImWindow is destroyed, so code after them checks a QPointer before
 * touching members. Hiding keeps the window and its contents for the next show().
 */
#include "ui/im/im_window.h"

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/im/main_widget/main_widget.h"
#include "ui/window/base_window.h"

#include <QByteArray>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::im {

namespace {

// Names of the stored values. Renaming one leaves the value saved under the old name unread, and
// the default applies.
QString const windowGeometryKey = QStringLiteral("window_geometry");
QString const leftPanelMinimizedKey = QStringLiteral("left_panel_is_minimized");

bool isSignedIn(core::facade::Facades* facades)
{
    return facades && facades->service().accountStatus() == core::facade::AccountStatus::SignedIn;
}

} // namespace

class ImWindow::Impl : public window::BaseWindow, public common::AppSettingsObject
{
public:
    Impl(ImWindow* owner, core::facade::Facades* facades) : owner(owner), facades(facades)
    {
        // The widgets must exist before the settings are read, because loadFromSettings() passes
        // the stored list state to mainWidget.
        setWantsLayer(true);
        createWidgets();
        if (facades)
            connect(&facades->service(), &core::facade::Service::accountStatusChanged, this,
                    &Impl::onAuthorizationStatusChanged);
        initFromUIRoot(QStringLiteral("im_window_settings"));
    }

    ~Impl() override
    {
        // Before the widgets go: the collapsed list is read from them.
        save(true);
    }

    void createWidgets()
    {
        auto* const background = new controls::SimpleColoredWidget;
        background->setColor(QColor(QStringLiteral("#C9CFD2")));
        mainWidget = new MainWidget(facades ? &facades->messaging() : nullptr, facades ? &facades->calls() : nullptr);
        // A request to close just hides the window; it is destroyed together with its ImWindow.
        connect(mainWidget, &MainWidget::requiredCloseWindow, this, [this] { hide(); });
        auto* const layout = new QVBoxLayout(background);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(mainWidget);
        setMainWidget(background);
    }

    void loadFromSettings() override
    {
        // A value that is not a geometry Qt wrote leaves the window where the window system puts it.
        QByteArray const geometry = getValue(windowGeometryKey, QByteArray()).toByteArray();
        if (geometry.isEmpty() || !restoreGeometry(geometry))
            resize(sizeHint());
        // Only a stored bool collapses the list; anything else reads as the expanded list.
        QVariant const minimized = getValue(leftPanelMinimizedKey, false);
        // A stored string "true" would pass toBool(), but its type is String, so the list stays
        // expanded.
        mainWidget->setLeftPanelMinimized(minimized.type() == QVariant::Bool && minimized.toBool());
    }

    bool saveToSettings(bool) override
    {
        // Both values are written before the results are combined, so a failure of the first does
        // not skip the second.
        bool const geometrySaved = setValue(windowGeometryKey, saveGeometry());
        bool const panelSaved = setValue(leftPanelMinimizedKey, mainWidget->isLeftPanelMinimized());
        return geometrySaved && panelSaved;
    }

    // A sign-out (or a new sign-in under way) while the window is shown hides it and offers the sign-in again,
    // which shows it again only when the user signs in.
    void onAuthorizationStatusChanged(core::facade::AccountStatus status)
    {
        if (status == core::facade::AccountStatus::SignedIn || !isVisible())
            return;
        // Hidden before the sign-in is offered: status changes during the sign-in then find the
        // window invisible and return above, instead of offering it a second time. The ImWindow
        // may be gone when show() returns, so nothing follows it.
        hide();
        owner->show();
    }

protected:
    bool event(QEvent* event) override
    {
        // Closing a visible window can bring both events, so a listener must cope with the signal
        // arriving twice.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            emit owner->windowHidded();
        return BaseWindow::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // Escape without a modifier clears the selected contact and leaves the window open.
            mainWidget->selectContact(nullptr);
            event->accept();
            return;
        }
        event->ignore();
    }

public:
    ImWindow* const owner;
    core::facade::Facades* const facades;
    MainWidget* mainWidget = nullptr;
};

ImWindow::ImWindow(core::facade::Facades* facades, SignInOffer offerSignIn, QObject* parent)
    : QObject(parent), m_facades(facades), m_offerSignIn(std::move(offerSignIn))
{}

// Destroying the window here also saves its settings, through the destructor of Impl.
ImWindow::~ImWindow() = default;

ImWindow::Impl* ImWindow::ensureWindow()
{
    if (!m_window)
        m_window = std::make_unique<Impl>(this, m_facades);
    return m_window.get();
}

void ImWindow::show()
{
    if (!isSignedIn(m_facades)) {
        QPointer<ImWindow> const alive(this);
        if (m_offerSignIn)
            m_offerSignIn();
        // The offer returns no result, so the account status is asked again; a cancelled sign-in
        // ends here without creating a window.
        if (!alive || !isSignedIn(m_facades))
            return;
    }
    Impl* const window = ensureWindow();
    // Only the minimized flag is removed: a window that was maximized before it was minimized
    // comes back maximized.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();

    // A dialog may run here in a loop of its own, and hide the window when it is not completed.
    QPointer<ImWindow> const alive(this);
    window->mainWidget->showRequiredInfoDialog();
    if (alive)
        emit windowShowed();
}

void ImWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void ImWindow::selectContact(std::shared_ptr<core::im::Contact> const& contact)
{
    ensureWindow()->mainWidget->selectContact(contact);
}

void ImWindow::passToChat(std::shared_ptr<core::im::Contact> const& contact)
{
    Impl* const window = ensureWindow();
    // A hidden or minimized window takes the full path through show(), with sign-in and dialog;
    // one already on screen is just brought to the front.
    if (!window->isVisible() || window->isMinimized()) {
        QPointer<ImWindow> const alive(this);
        show();
        if (!alive)
            return;
    } else {
        window->raise();
        window->activateWindow();
    }
    // The window pointer is still valid here, as m_window is kept for the whole life of the
    // ImWindow. The contact is passed on even when the sign-in was declined and the window stayed
    // hidden.
    window->mainWidget->passToChat(contact);
}

bool ImWindow::isVisible() const
{
    // Asking does not create the window, and a minimized one counts as not visible, matching the
    // test in passToChat().
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

QWidget* ImWindow::widget() const
{
    return m_window.get();
}

MainWidget* ImWindow::mainWidget() const
{
    return m_window ? m_window->mainWidget : nullptr;
}

} // namespace ui::im

#include "moc_im_window.cpp"
