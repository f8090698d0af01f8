/*
 * Builds the sign-in form inside a private Impl and ties it to the account service. A password
 * sign-in goes from the button or Enter to signIn(), and its result returns through
 * onSignInFinished. A social one uses a held token at once; without one it asks for a login token,
 * opens the browser and waits for a service message before it signs in. The account status decides
 * whether the page is on, what the fields hold and when a pending focus is given. Errors share one
 * text, which an edit of either field hides again.
 */
#include "ui/settings/account/login_page.h"

#include "core/facade/service.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/misc/urls.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/fonts.h"
#include "ui/main/main_window.h"
#include "ui/settings/account/social_message.h"
#include "ui/settings/account/web_page.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::account {

namespace {

using core::facade::AccountError;
using core::facade::AccountStatus;
using core::facade::SocialNetwork;

constexpr int kFieldMaxLength = 100;

struct SocialLook
{
    SocialNetwork network;
    char const* objectName;
    char const* icon;
    char const* normal;
    char const* hover;
    // Written as #AARRGGBB: the normal colour with alpha 7F, 127 of 255, so a disabled button is
    // about half transparent.
    char const* disabled;
};

SocialLook const kSocialLooks[] = {
    {SocialNetwork::Facebook, "facebookButton", ":images/settings_dialog/account/facebook", "#3B5998", "#263F72",
     "#7F3B5998"},
    {SocialNetwork::Twitter, "twitterButton", ":images/settings_dialog/account/twitter", "#00ACEE", "#009CD8",
     "#7F00ACEE"},
    {SocialNetwork::Google, "googleButton", ":images/settings_dialog/account/google", "#4E86EC", "#4174D1",
     "#7F4E86EC"},
};

// Without an application or its hidden features the answer is false, so the buttons show. The
// constructor asks once; a later change of the feature does not reach a page already built.
bool socialLoginHidden()
{
    Application const* const application = ui::app();
    core::feature::IHiddenFeatures const* const hidden = application ? application->hiddenFeatures() : nullptr;
    return hidden && hidden->hideSocialLogin();
}

// The context and the source text together are the translation key, down to the space before a
// line break. A text found under no such key is shown untranslated, so the borrowed dialog
// contexts must stay as they are.
QString loginTr(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

// Both a child of the page and held by its d. It is built while d is still empty, so nothing
// called from its constructor may go through the page's own methods.
class LoginPage::Impl : public QObject
{
public:
    Impl(LoginPage* page, core::facade::Service* service);

    void retranslateUI();

    void layOut(bool withSocial);
    void onAccountStatusChanged();
    void onPasswordOrUsernameChanged();
    void onThemeChanged();
    void onReturnPressed(controls::LineEdit* field);
    void onLoginButtonClicked();
    void onSocialButtonClicked(SocialNetwork network);
    void onSignInFinished(AccountError error, bool socialToken);
    void onSocialSignInReady(AccountError error, QString const& loginToken);
    void onServiceMessage(QString const& message);
    void runSocialLogin(SocialNetwork network);
    void showError(QString const& text, bool marks);
    void hideError();

    LoginPage* page;
    // Not owned, and may be null. Slots connected to its signals use it unchecked, since they
    // exist only with a service; handlers of the page's own controls test it first.
    core::facade::Service* service;
    // Set while the page waits for a browser sign-in to be announced, and empty otherwise;
    // runSocialLogin ends the wait.
    QMetaObject::Connection serviceMessages;
    // An ended sign-in's text may arrive while the page is still off (the client turns back to signed out after
    // its other listeners); the user-name field then takes the focus once the page is on again.
    bool focusPending = false;

    controls::PlainText* header = nullptr;
    // In the order of kSocialLooks, which is also their order on the page; empty when social
    // sign-in is hidden.
    std::vector<std::pair<SocialNetwork, controls::FlatButton*>> socialButtons;
    // Null when social sign-in is hidden, so the loops over both separators test each pointer.
    controls::Separator* upperSeparator = nullptr;
    controls::LineEdit* userName = nullptr;
    controls::LineEdit* password = nullptr;
    controls::PlainText* errorText = nullptr;
    controls::FlatButton* recoveryLink = nullptr;
    controls::FlatButton* loginButton = nullptr;
    controls::Separator* lowerSeparator = nullptr;
    controls::PlainText* description = nullptr;
    controls::PlainText* signUpPrompt = nullptr;
    controls::FlatButton* signUpLink = nullptr;
};

// The widgets come first, then texts and layout, then the first state, and the service's signals
// last, so that no slot meets a widget that is not made yet.
LoginPage::Impl::Impl(LoginPage* page, core::facade::Service* service) : QObject(page), page(page), service(service)
{
    header = new controls::PlainText(page);
    header->setObjectName(QStringLiteral("header"));
    signUpPrompt = new controls::PlainText(page);
    description = new controls::PlainText(page);
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    errorText = new controls::PlainText(page);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setWordWrap(true);
    // The gap above the text is part of the label itself, so it goes away with the label when
    // there is no error.
    errorText->setContentsMargins(0, 2_dpy, 0, 0);
    errorText->hide();

    bool const withSocial = !socialLoginHidden();
    if (withSocial) {
        for (SocialLook const& look : kSocialLooks) {
            // The networks' marks are not among the program's pictures yet: a button without one shows its text.
            QString const icon = QString::fromLatin1(look.icon);
            auto* const button = new controls::FlatButton(QFile::exists(icon) ? icon : QString(), 8_dpx, QString(),
                                                          nullptr, controls::FlatButton::Custom);
            button->setObjectName(QString::fromLatin1(look.objectName));
            button->setFixedHeight(30_dpy);
            button->setEnabledBorder(false);
            QColor const hover(QString::fromLatin1(look.hover));
            // The hover colour fills two places of the table, the second and the third.
            button->setBackgroundColors(common::ColorTable(QColor(QString::fromLatin1(look.normal)), hover, hover,
                                                           QColor(QString::fromLatin1(look.disabled))));
            button->setTextColors(common::ColorTable(Qt::white));
            button->setRoundedRadius(4_dpx, controls::FlatButton::All);
            button->setFont(ui::fonts::mediumPx(12_dpy));
            SocialNetwork const network = look.network;
            connect(button, &controls::BaseButton::clicked, this, [this, network] { onSocialButtonClicked(network); });
            socialButtons.emplace_back(network, button);
        }
    } else {
        // The heading belongs to the social block and layOut leaves it out without one; if shown,
        // it would lie unplaced over the form.
        header->hide();
    }

    // Made without a parent, like the login button and the sign-up link; adding them to the page's
    // layout makes them its children.
    recoveryLink = controls::createLinkButton(QString(), 10, QString());
    recoveryLink->setObjectName(QStringLiteral("recoveryLink"));
    connect(recoveryLink, &controls::BaseButton::clicked, this,
            [] { openWebPage(core::misc::urls::webAccountRecovery()); });
    loginButton = controls::createActionButton(QString());
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setFixedHeight(32_dpy);
    connect(loginButton, &controls::BaseButton::clicked, this, &Impl::onLoginButtonClicked);

    userName = new controls::LineEdit(page);
    userName->setObjectName(QStringLiteral("userNameField"));
    userName->setFixedHeight(30_dpx);
    userName->setMaxLength(kFieldMaxLength);
    userName->setText(service ? service->lastLoginName() : QString());
    password = new controls::LineEdit(page);
    password->setObjectName(QStringLiteral("passwordField"));
    password->setFixedHeight(30_dpx);
    password->setMaxLength(kFieldMaxLength);
    password->setEchoMode(controls::EchoMode::Password);
    // Connected only once both fields exist, because the slot reads both: the name set above would
    // otherwise reach it while password is still null.
    for (controls::LineEdit* const field : {userName, password}) {
        connect(field, &controls::LineEdit::textChanged, this, &Impl::onPasswordOrUsernameChanged);
        connect(field, &controls::LineEdit::enterPressed, this, [this, field] { onReturnPressed(field); });
    }

    signUpLink = controls::createLinkButton(QString(), 10, QString());
    signUpLink->setObjectName(QStringLiteral("signUpLink"));
    connect(signUpLink, &controls::BaseButton::clicked, this, [] {
        Application const* const application = ui::app();
        if (main::MainWindow* const window = application ? application->window() : nullptr)
            window->showSignUpDialog(false, false);
    });

    upperSeparator = withSocial ? new controls::Separator(page) : nullptr;
    lowerSeparator = new controls::Separator(page);
    for (controls::Separator* const separator : {upperSeparator, lowerSeparator}) {
        if (separator)
            separator->setFixedHeight(1_dpy);
    }

    retranslateUI();
    layOut(withSocial);
    onAccountStatusChanged();
    // Called directly, so that the button's first state does not depend on a signal: the password
    // starts empty, hence the button starts off.
    onPasswordOrUsernameChanged();

    if (service) {
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::onAccountStatusChanged);
        connect(service, &core::facade::Service::signInFinished, this, &Impl::onSignInFinished);
        connect(service, &core::facade::Service::socialSignInReady, this, &Impl::onSocialSignInReady);
    }
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    // The first colours and fonts are taken here, since the signal tells only of later changes.
    onThemeChanged();
}

// Sets texts only, so it can run again at any time; a shown error keeps the language it was raised
// in.
void LoginPage::Impl::retranslateUI()
{
    loginButton->setText(loginTr("IPCameraDialog", "Login"));
    signUpLink->setText(loginTr("SettingsDialog", "Create one now!"));
    userName->setPlaceholderText(loginTr("SettingsDialog", "Email or username"));
    password->setPlaceholderText(loginTr("IPCameraDialog", "Password"));
    header->setText(loginTr("SettingsDialog", "Use existing account"));
    recoveryLink->setText(loginTr("SettingsDialog", "Forgot password?"));
    signUpPrompt->setText(loginTr("SettingsDialog", "Don't have an account yet?"));
    description->setText(loginTr("SettingsDialog", "To have a lightning-fast access to all of your remote devices use "
                                                   "your Vezmora account. It keeps all your cameras in one place."));
    for (auto const& [network, button] : socialButtons) {
        switch (network) {
        case SocialNetwork::Facebook:
            button->setText(loginTr("LoginDialog", "Facebook"));
            break;
        case SocialNetwork::Twitter:
            button->setText(loginTr("SettingsDialog", "Twitter"));
            break;
        case SocialNetwork::Google:
            button->setText(loginTr("SettingsDialog", "Google"));
            break;
        }
    }
}

// Runs once, from the constructor: a widget takes only one layout. withSocial must be the value
// the widgets were made with, as the upper separator is null otherwise.
void LoginPage::Impl::layOut(bool withSocial)
{
    auto* const column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 0);
    column->setAlignment(Qt::AlignTop);
    if (withSocial) {
        auto* const social = new QVBoxLayout();
        social->setSpacing(8_dpy);
        social->setContentsMargins(0, 0, 0, 0);
        social->addWidget(header, 0, Qt::AlignLeft);
        for (auto const& entry : socialButtons)
            social->addWidget(entry.second);
        social->addSpacing(8_dpy);
        social->addWidget(upperSeparator);
        column->addLayout(social);
        column->addSpacing(18_dpy);
    }
    column->addWidget(userName);
    column->addSpacing(16_dpy);
    column->addWidget(password);
    // A hidden widget takes no room in the layout, so the rows below move down when an error
    // appears.
    column->addWidget(errorText);
    column->addSpacing(2_dpy);
    column->addWidget(recoveryLink, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addSpacing(11_dpy);
    column->addWidget(loginButton);
    column->addSpacing(14_dpy);
    column->addWidget(lowerSeparator);
    column->addSpacing(24_dpy);
    column->addWidget(description);
    column->addSpacing(10_dpy);
    auto* const signUp = new QHBoxLayout();
    signUp->setSpacing(0);
    signUp->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the prompt and its link centred as one line.
    signUp->addStretch();
    signUp->addWidget(signUpPrompt, 0, Qt::AlignLeft | Qt::AlignVCenter);
    signUp->addSpacing(4_dpx);
    signUp->addWidget(signUpLink, 0, Qt::AlignLeft | Qt::AlignVCenter);
    signUp->addStretch();
    column->addLayout(signUp);
    column->addStretch();
}

// Brings the page in line with the client and can run at any status. The name is read again each
// time, so typed text gives way to the client's last login name. Without a service the page counts
// as signed out and stays on.
void LoginPage::Impl::onAccountStatusChanged()
{
    bool const signedOut = !service || service->accountStatus() == AccountStatus::SignedOut;
    page->setEnabled(signedOut);
    if (signedOut)
        password->clear();
    userName->setText(service ? service->lastLoginName() : QString());
    // Has to follow setEnabled above, because a disabled widget does not take the focus.
    if (signedOut && focusPending) {
        focusPending = false;
        userName->setFocus(Qt::OtherFocusReason);
    }
}

void LoginPage::Impl::onPasswordOrUsernameChanged()
{
    // Taken as typed: a name or password of spaces counts as filled.
    loginButton->setEnabled(!userName->text().isEmpty() && !password->text().isEmpty());
    hideError();
}

// With either field empty nothing is sent, and the focus goes to the field where Enter was
// pressed.
void LoginPage::Impl::onReturnPressed(controls::LineEdit* field)
{
    if (userName->text().isEmpty() || password->text().isEmpty()) {
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    onLoginButtonClicked();
}

void LoginPage::Impl::onLoginButtonClicked()
{
    // Enter comes here without a click, so the button's state is tested again. A disabled page
    // disables its children too, which stops a second request while a sign-in runs.
    if (!loginButton->isEnabled() || !service)
        return;
    // The client turns to "signing in", which disables the page; a refused request leaves nothing to show.
    service->signIn(userName->text(), password->text());
}

// With a held token the browser is skipped. Otherwise the request is answered in
// onSocialSignInReady, and the sign-in itself waits for onServiceMessage.
void LoginPage::Impl::onSocialButtonClicked(SocialNetwork network)
{
    hideError();
    if (!service)
        return;
    if (service->hasSocialToken(network))
        runSocialLogin(network);
    else
        service->requestSocialSignIn(network);
}

void LoginPage::Impl::onSocialSignInReady(AccountError error, QString const& loginToken)
{
    switch (error) {
    case AccountError::None:
        break;
    case AccountError::NoAnswer:
        showError(loginTr("SettingsDialog", "Cannot reach server.\nPlease check your internet connection."), false);
        return;
    default:
        showError(
            loginTr("SettingsDialog", "The login or password you entered is incorrect. Passwords are case-sensitive."),
            true);
        return;
    }
    // Connected once however many browser sign-ins are begun: after Facebook and then Google, a
    // second connection would run the slot twice for one message, and the handle of the first
    // would be lost.
    if (!serviceMessages)
        serviceMessages = connect(service, &core::facade::Service::serviceMessage, this, &Impl::onServiceMessage);
    // The slot and the push service come before the browser, so that the page is already listening
    // when the user finishes there.
    service->connectPushService();
    openWebPage(core::misc::urls::socialConnectPage(loginToken));
}

void LoginPage::Impl::onServiceMessage(QString const& message)
{
    std::optional<SocialNetwork> const network = socialNetworkOfMessage(message);
    // The message only names a network; the sign-in goes on only if the client holds that
    // network's token by now.
    if (!network || !service->hasSocialToken(*network))
        return;
    Application const* const application = ui::app();
    // The user is in the browser at this point, so the window is raised; without one the sign-in
    // still goes on.
    if (main::MainWindow* const window = application ? application->window() : nullptr)
        window->bringToFront();
    runSocialLogin(*network);
}

void LoginPage::Impl::runSocialLogin(SocialNetwork network)
{
    // Later service messages do nothing until the next browser sign-in.
    disconnect(serviceMessages);
    // An empty handle tests false, which lets the next onSocialSignInReady connect again. With no
    // wait under way, as after a click with a held token, the disconnect does nothing.
    serviceMessages = {};
    service->signInWithSocialToken(network);
}

// Success shows nothing here, since the status change updates the page. An expired token is
// reported only for a social sign-in; for a password one neither text nor focus changes.
void LoginPage::Impl::onSignInFinished(AccountError error, bool socialToken)
{
    switch (error) {
    case AccountError::None:
        return;
    case AccountError::NoAnswer:
        showError(loginTr("SettingsDialog", "Cannot reach server.\nPlease check your internet connection."), false);
        break;
    case AccountError::ExpiredToken:
        if (!socialToken)
            return;
        showError(loginTr("LoginDialog", "Login session has expired. \nPlease re-login."), true);
        break;
    case AccountError::Refused:
        showError(
            loginTr("SettingsDialog", "The login or password you entered is incorrect. Passwords are case-sensitive."),
            true);
        break;
    }
    if (page->isEnabled())
        userName->setFocus(Qt::OtherFocusReason);
    else
        focusPending = true;
}

// Sets the mark of both fields either way, so a text shown with marks false also clears the marks
// left by an earlier error.
void LoginPage::Impl::showError(QString const& text, bool marks)
{
    errorText->setText(text);
    errorText->show();
    userName->setError(marks);
    password->setError(marks);
}

void LoginPage::Impl::hideError()
{
    errorText->hide();
    userName->setError(false);
    password->setError(false);
}

// Without a theme the widgets keep the look they have.
void LoginPage::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    if (!theme)
        return;
    QFont font = theme->textFont();
    font.setPixelSize(12_dpy);
    for (controls::PlainText* const text : {header, description, signUpPrompt, errorText})
        text->setFont(font);
    common::ColorTable const colors = theme->text();
    header->setTextColor(colors.pressed(0));
    signUpPrompt->setTextColor(colors.pressed(0));
    description->setTextColor(colors.disabled(0));
    errorText->setTextColor(theme->errorColor());
    for (controls::Separator* const separator : {upperSeparator, lowerSeparator}) {
        if (separator)
            separator->setFillColor(theme->backgroundDark());
    }
}

LoginPage::LoginPage(core::facade::Service* service, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, service))
{}

// Deleting a child takes it off its parent's list, so the base destructor, which deletes the
// remaining children, does not delete the Impl twice.
LoginPage::~LoginPage()
{
    // The Impl is this page's child: it goes here, before the widgets its slots reach.
    d.reset();
}

void LoginPage::retranslateUI()
{
    d->retranslateUI();
}

} // namespace ui::settings::view::account

#include "moc_login_page.cpp"
