/*
 * Shows the account in a widget with two faces: a login button, or an account button with a name.
 * Changes of account status and of the user's contact lead to one function that reads the state
 * afresh and picks the face, and a click on either face leaves through the same signal. Both faces
 * take their colours from the current theme, and the account button repaints itself as its
 * background colour changes.
 */
#include "ui/main/account_widget.h"

#include "core/facade/messaging.h"
#include "core/facade/service.h"
#include "libcore/im/my_contact.h"
#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedWidget>

namespace ui::main {

namespace account {

namespace {

constexpr int kAccountColourMs = 200;

} // namespace

class AccountButton::Impl : public QObject
{
public:
    // Runs while the owner's d is not yet set, so nothing here may call an owner's method that
    // uses d. owner->update() can be called, as it only schedules the painting.
    explicit Impl(AccountButton* owner) : owner(owner)
    {
        icon = new ui::controls::SvgIconWidget(QStringLiteral("avatar"), owner);
        name = new ui::controls::PlainText(owner);
        name->setObjectName(QStringLiteral("accountName"));
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setElidedText(true);
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 11_dpy, 16_dpx, 11_dpy);
        layout->setSpacing(12_dpx);
        layout->addWidget(icon);
        // The name takes the width the icon leaves and is elided when it is longer.
        layout->addWidget(name, 1);
        connect(&colour, &ui::common::ColoredState::currentColorChanged, owner, [owner] { owner->update(); });
        // Queued, so the new colours are read after the manager has finished reporting the change;
        // a call still pending is dropped if this object goes first.
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateThemeColors(); },
                Qt::QueuedConnection);
        updateThemeColors();
    }

    void updateThemeColors()
    {
        // Without a theme the colours and the font stay as they were.
        if (auto const theme = ui::common::currentTheme()) {
            colour.setTable(ui::common::ColorTable(theme->backgroundMiddle(), theme->backgroundLight(),
                                                   theme->backgroundLight(), theme->backgroundMiddle()));
            // The button's state has not changed, only the colours for it, so it is set again on
            // the new table without a timed change.
            colour.setState(owner->currentState());
            name->setTextColor(theme->text().hover(0));
            name->setFont(theme->titleFont());
        }
        owner->update();
    }

    AccountButton* const owner;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* name = nullptr;
    ui::common::ColoredState colour;
};

AccountButton::AccountButton() : d(std::make_unique<Impl>(this)) {}

AccountButton::~AccountButton() = default;

void AccountButton::setText(QString const& text)
{
    d->name->setText(text);
}

QString AccountButton::text() const
{
    return d->name->text();
}

void AccountButton::onStateChanged(ui::common::State const& state)
{
    d->icon->transToState(state);
    d->colour.transToState(state, kAccountColourMs);
}

void AccountButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the part that needs painting is filled; icon and name are child widgets and draw
    // themselves on top.
    painter.fillRect(event->rect(), d->colour.currentColor());
}

class LoginWidget::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(LoginWidget* owner) : owner(owner)
    {
        button = new ui::controls::FlatButton(owner, ui::controls::FlatButton::Second);
        button->setObjectName(QStringLiteral("loginButton"));
        button->setFixedHeight(32_dpy);
        connect(button, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->clicked(); });
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        layout->addWidget(button);
        // Gives the first text and colour from here, since a base class constructor could not
        // reach these overrides.
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override { button->setText(QCoreApplication::translate("Mix", "Login to Vezmora")); }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            owner->setColor(theme->backgroundMiddle());
    }

    LoginWidget* const owner;
    ui::controls::FlatButton* button = nullptr;
};

LoginWidget::LoginWidget() : d(std::make_unique<Impl>(this)) {}

LoginWidget::~LoginWidget() = default;

} // namespace account

class AccountWidget::Impl : public QObject
{
public:
    Impl(AccountWidget* owner, core::facade::Messaging* messaging, core::facade::Service* service)
        : owner(owner), messaging(messaging), service(service)
    {
        stack = new QStackedWidget(owner);
        login = new account::LoginWidget;
        login->setObjectName(QStringLiteral("loginFace"));
        button = new account::AccountButton;
        button->setObjectName(QStringLiteral("accountButton"));
        // The stack becomes the parent of both faces, which were made without one, and deletes
        // them with itself.
        stack->addWidget(login);
        stack->addWidget(button);
        connect(login, &account::LoginWidget::clicked, owner, &AccountWidget::clicked);
        connect(button, &account::AccountButton::clicked, owner, [owner] { emit owner->clicked(); });
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        // Either object may be null: without messaging the last login name is shown, without a
        // service the login face stays.
        if (messaging)
            connect(messaging, &core::facade::Messaging::myContactChanged, this, [this] { updateState(); });
        if (service)
            connect(service, &core::facade::Service::accountStatusChanged, this, [this] { updateState(); });
        // The signals tell only of later changes, so the present state is read once here, when the
        // stack and both faces exist.
        updateState();
    }

    // Signed in: the account button with the first name, else the last login name. Otherwise the login face,
    // the name left as it was.
    void updateState()
    {
        // SigningIn takes this branch too, so the account button appears only once the sign-in is
        // complete.
        if (!service || service->accountStatus() != core::facade::AccountStatus::SignedIn) {
            stack->setCurrentWidget(login);
            return;
        }
        // Read anew on each signal, so it does not matter whether the contact or the status
        // arrives first.
        QString name = messaging ? messaging->myContact().firstName() : QString();
        if (name.isEmpty())
            name = service->lastLoginName();
        button->setText(name);
        stack->setCurrentWidget(button);
    }

    AccountWidget* const owner;
    // Neither object is owned, and both must outlive this widget: a contact change reads the
    // service too, not just its sender.
    core::facade::Messaging* const messaging;
    core::facade::Service* const service;
    QStackedWidget* stack = nullptr;
    account::LoginWidget* login = nullptr;
    account::AccountButton* button = nullptr;
};

AccountWidget::AccountWidget(core::facade::Messaging* messaging, core::facade::Service* service)
    : d(std::make_unique<Impl>(this, messaging, service))
{}

AccountWidget::~AccountWidget() = default;

} // namespace ui::main

#include "moc_account_widget.cpp"
