#include "ui/dialogs/login/login_widget.h"

#include "core/facade/service.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/misc/urls.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/main/main_window.h"
#include "ui/settings/account/social_message.h"
#include "ui/settings/account/web_page.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::dialogs::login {

namespace {

using core::facade::AccountStatus;
using core::facade::SocialNetwork;

// Both fields take at most this many characters; of a longer paste, the part that fits.
constexpr unsigned int kFieldMaxLength = 100;
// The focus goes into a field once the dialog that holds the widget has settled on screen.
constexpr int kFocusDelayMs = 200;

// The web service's error numbers the texts single out.
constexpr int kNoAnswer = 1;
constexpr int kAccessDenied = 2;
constexpr int kExpiredToken = 6;

struct SocialLook
{
    SocialNetwork network; // 0 for the single-sign-on button, which starts no sign-in
    char const* objectName;
    char const* icon;
    char const* context;
    char const* text;
    char const* normal;
    char const* hover;
    char const* disabled;
};

SocialLook const kSocialLooks[] = {
    {SocialNetwork::Facebook, "facebookButton", "facebook_logo", "LoginDialog",
     QT_TRANSLATE_NOOP("LoginDialog", "Facebook"), "#3B5998", "#263F72", "#7F3B5998"},
    {SocialNetwork::Twitter, "twitterButton", "twitter_logo", "SettingsDialog",
     QT_TRANSLATE_NOOP("SettingsDialog", "Twitter"), "#00ACEE", "#009CD8", "#7F00ACEE"},
    {SocialNetwork::Google, "googleButton", "google_logo", "SettingsDialog",
     QT_TRANSLATE_NOOP("SettingsDialog", "Google"), "#4E86EC", "#4174D1", "#7F4E86EC"},
    {SocialNetwork(0), "ssoButton", "sso", "SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "SSO"), "#101010",
     "#131313", "#7F4E86EC"},
};

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

QString loginErrorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case kExpiredToken:
        return translated("LoginDialog", "Login session has expired. \nPlease re-login.");
    case kAccessDenied:
        return translated("SettingsDialog",
                          "The login or password you entered is incorrect. Passwords are case-sensitive.");
    case kNoAnswer:
        return translated("SettingsDialog", "Cannot reach server.\nPlease check your internet connection.");
    default:
        return QStringLiteral("Server error: %1").arg(error);
    }
}

class LoginWidget::Impl : public QObject
{
public:
    Impl(LoginWidget* owner, core::facade::Service* service, core::feature::IHiddenFeatures const* hidden,
         bool autoLogin);

    void retranslateUI();
    void layOut();

    controls::LineEdit* createUserNameEdit();
    controls::LineEdit* createPasswordEdit();

    void onClientStatusChanged();
    void onPasswordOrUsernameChanged();
    void onThemeChanged();
    void onSocialButtonClicked(SocialNetwork network);
    void onSsoButtonClicked();
    void onLoginButtonClicked();
    void onEnterPressed(controls::LineEdit* edit);
    void onRecoverPasswordButtonClicked();
    void onRegisterButtonClicked();
    void onAuthorizationFinished(int error);
    void onGetSocialTokensFinished(int error, QString const& loginToken);
    void onWebsocketServiceNotification(QString const& message);
    void loginWithToken(SocialNetwork network);
    void setErrorMessage(QString const& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    LoginWidget* owner;
    core::facade::Service* service;
    bool autoLogin;
    bool signUpRequested = false;
    // Set while this widget waits for an answer of its own: the facade's outcome signals reach every listener, and
    // another page's request must not show its text here.
    bool waitingForLogin = false;
    // A failed sign-in whose answer came while the form was frozen: the password field takes the focus once it is
    // editable again.
    bool focusPasswordWhenEditable = false;
    bool waitingForTokens = false;
    QMetaObject::Connection serviceMessages;

    std::vector<std::pair<SocialLook const*, controls::FlatButton*>> socialButtons;
    controls::FlatButton* ssoButton = nullptr;
    controls::LineEdit* userNameEdit = nullptr;
    controls::LineEdit* passwordEdit = nullptr;
    controls::FlatButton* loginButton = nullptr;
    controls::FlatButton* recoverLink = nullptr;
    controls::PlainText* noAccountText = nullptr;
    controls::FlatButton* registerLink = nullptr;
    controls::PlainText* errorText = nullptr;
    controls::Separator* separator = nullptr;
    QWidget* errorPanel = nullptr;
};

LoginWidget::Impl::Impl(LoginWidget* owner, core::facade::Service* service,
                        core::feature::IHiddenFeatures const* hidden, bool autoLogin)
    : QObject(owner), owner(owner), service(service), autoLogin(autoLogin)
{
    owner->setFixedWidth(320_dpx);

    if (!hidden || !hidden->hideSocialLogin()) {
        for (SocialLook const& look : kSocialLooks) {
            auto* const button = new controls::FlatButton(QStringLiteral("social_networks/") + QLatin1String(look.icon),
                                                          8_dpx, QString(), nullptr, controls::FlatButton::Custom);
            button->setObjectName(QLatin1String(look.objectName));
            button->setFixedHeight(30_dpy);
            button->setEnabledBorder(false);
            QColor const hover(QLatin1String(look.hover));
            button->setBackgroundColors(common::ColorTable(QColor(QLatin1String(look.normal)), hover, hover,
                                                           QColor(QLatin1String(look.disabled))));
            button->setTextColors(common::ColorTable(Qt::white));
            button->setRoundedRadius(6_dpx, controls::FlatButton::All);
            if (look.network == SocialNetwork(0)) {
                ssoButton = button;
                connect(button, &controls::BaseButton::clicked, this, &Impl::onSsoButtonClicked);
            } else {
                SocialNetwork const network = look.network;
                connect(button, &controls::BaseButton::clicked, this,
                        [this, network] { onSocialButtonClicked(network); });
            }
            socialButtons.emplace_back(&look, button);
        }
    }

    userNameEdit = createUserNameEdit();
    passwordEdit = createPasswordEdit();

    loginButton = controls::createActionButton(QString());
    loginButton->setObjectName(QStringLiteral("loginButton"));
    loginButton->setFixedHeight(32_dpy);
    connect(loginButton, &controls::BaseButton::clicked, this, &Impl::onLoginButtonClicked);

    recoverLink = controls::createLinkButton(QString(), 10, QString());
    recoverLink->setObjectName(QStringLiteral("recoverLink"));
    recoverLink->setCursor(Qt::PointingHandCursor);
    connect(recoverLink, &controls::BaseButton::clicked, this, &Impl::onRecoverPasswordButtonClicked);

    noAccountText = new controls::PlainText(owner);
    noAccountText->setObjectName(QStringLiteral("noAccountText"));

    registerLink = controls::createLinkButton(QString(), 10, QString());
    registerLink->setObjectName(QStringLiteral("registerLink"));
    registerLink->setCursor(Qt::PointingHandCursor);
    connect(registerLink, &controls::BaseButton::clicked, this, &Impl::onRegisterButtonClicked);

    errorPanel = new QWidget(owner);
    errorPanel->setObjectName(QStringLiteral("errorPanel"));
    auto* const frame = new controls::Frame(errorPanel);
    QColor errorGround(QStringLiteral("#7D0000"));
    errorGround.setAlphaF(0.2);
    frame->setBackgroundColors(common::ColorTable(errorGround));
    frame->setBorderEnabled(false);
    frame->setBorderRadius(6);
    frame->setFixedWidth(288_dpx);
    errorText = new controls::PlainText(frame);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setWordWrap(true);
    auto* const frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(12_dpx, 8_dpy, 12_dpx, 8_dpy);
    frameLayout->addWidget(errorText);
    auto* const panelLayout = new QVBoxLayout(errorPanel);
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(frame);
    panelLayout->addSpacing(15_dpy);
    errorPanel->hide();

    separator = new controls::Separator(owner);
    separator->setFixedHeight(1_dpy);

    retranslateUI();
    owner->installEventFilter(this);
    layOut();

    onClientStatusChanged();
    onPasswordOrUsernameChanged();
    if (service) {
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::onClientStatusChanged);
        connect(service, &core::facade::Service::logInFinished, this, &Impl::onAuthorizationFinished);
        connect(service, &core::facade::Service::socialLogInReady, this, &Impl::onGetSocialTokensFinished);
    }

    QString const lastName = service ? service->lastLoginName() : QString();
    userNameEdit->setText(lastName);
    QPointer<controls::LineEdit> const focusTarget = lastName.isEmpty() ? userNameEdit : passwordEdit;
    QTimer::singleShot(kFocusDelayMs, this, [focusTarget] {
        if (focusTarget)
            focusTarget->setFocus(Qt::OtherFocusReason);
    });

    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    onThemeChanged();
}

controls::LineEdit* LoginWidget::Impl::createUserNameEdit()
{
    auto* const edit = new controls::LineEdit(owner);
    edit->setObjectName(QStringLiteral("userNameEdit"));
    edit->setFixedHeight(32_dpy);
    edit->setMaxLength(kFieldMaxLength);
    edit->setPasteCutToMaxLength(true);
    connect(edit, &controls::LineEdit::textChanged, this, &Impl::onPasswordOrUsernameChanged);
    connect(edit, &controls::LineEdit::enterPressed, this, [this, edit] { onEnterPressed(edit); });
    return edit;
}

controls::LineEdit* LoginWidget::Impl::createPasswordEdit()
{
    auto* const edit = new controls::LineEdit(owner);
    edit->setObjectName(QStringLiteral("passwordEdit"));
    edit->setFixedHeight(32_dpy);
    edit->setMaxLength(kFieldMaxLength);
    edit->setPasteCutToMaxLength(true);
    edit->setEchoMode(controls::EchoMode::Password);
    connect(edit, &controls::LineEdit::textChanged, this, &Impl::onPasswordOrUsernameChanged);
    connect(edit, &controls::LineEdit::enterPressed, this, [this, edit] { onEnterPressed(edit); });
    return edit;
}

void LoginWidget::Impl::retranslateUI()
{
    for (auto const& [look, button] : socialButtons)
        button->setText(translated(look->context, look->text));
    userNameEdit->setPlaceholderText(translated("SettingsDialog", "Email or username"));
    passwordEdit->setPlaceholderText(translated("LoginDialog", "Enter your password"));
    loginButton->setText(translated("SignUpDialog", "Log in"));
    recoverLink->setText(translated("SettingsDialog", "Forgot password?"));
    noAccountText->setText(translated("SettingsDialog", "Don't have an account yet?"));
    registerLink->setText(translated("SettingsDialog", "Create one now!"));
}

void LoginWidget::Impl::layOut()
{
    auto* const form = new QVBoxLayout();
    form->setSpacing(0);
    form->setContentsMargins(16_dpx, 0, 16_dpx, 0);
    form->addWidget(userNameEdit);
    form->addSpacing(16_dpy);
    form->addWidget(passwordEdit);
    form->addWidget(recoverLink, 0, Qt::AlignRight);
    form->addSpacing(4_dpy);
    form->addWidget(errorPanel);
    form->addWidget(loginButton);

    auto* const links = new QHBoxLayout();
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(0);
    links->addStretch();
    links->addWidget(noAccountText, 0, Qt::AlignVCenter);
    links->addWidget(registerLink, 0, Qt::AlignVCenter);
    links->addStretch();

    auto* const lower = new QVBoxLayout();
    lower->setSpacing(0);
    lower->setContentsMargins(16_dpx, 0, 16_dpx, 0);
    if (!socialButtons.empty()) {
        auto* const grid = new QGridLayout();
        grid->setHorizontalSpacing(8_dpx);
        grid->setVerticalSpacing(8_dpy);
        grid->setContentsMargins(0, 0, 0, 0);
        for (size_t i = 0; i < socialButtons.size(); ++i)
            grid->addWidget(socialButtons[i].second, int(i / 2), int(i % 2));
        lower->addLayout(grid);
        lower->addSpacing(15_dpy);
    }
    lower->addLayout(links);

    auto* const whole = new QVBoxLayout(owner);
    whole->setContentsMargins(0, 16_dpy, 0, 16_dpy);
    whole->setSpacing(15_dpy);
    whole->addLayout(form);
    whole->addWidget(separator);
    whole->addLayout(lower);
}

void LoginWidget::Impl::onClientStatusChanged()
{
    AccountStatus const status = service ? service->accountStatus() : AccountStatus::SignedOut;
    bool const editable = status == AccountStatus::SignedOut;
    for (QWidget* const control : std::initializer_list<QWidget*>{userNameEdit, passwordEdit, loginButton, recoverLink,
                                                                  noAccountText, registerLink})
        control->setEnabled(editable);
    // The single-sign-on button keeps its state: it starts nothing that the status could interrupt.
    for (auto const& entry : socialButtons) {
        if (entry.second != ssoButton)
            entry.second->setEnabled(editable);
    }
    if (editable && focusPasswordWhenEditable) {
        focusPasswordWhenEditable = false;
        passwordEdit->setFocus(Qt::OtherFocusReason);
    }
    if (status == AccountStatus::SignedIn)
        emit owner->loginComplete();
}

void LoginWidget::Impl::onPasswordOrUsernameChanged()
{
    setErrorMessage(QString());
}

void LoginWidget::Impl::onEnterPressed(controls::LineEdit* edit)
{
    if (userNameEdit->text().isEmpty() || passwordEdit->text().isEmpty()) {
        edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    onLoginButtonClicked();
}

void LoginWidget::Impl::onLoginButtonClicked()
{
    if (!loginButton->isEnabled())
        return;
    setErrorMessage(QString());
    // Sent as typed, neither trimmed nor changed. A refused request (the client is not signed out) sends nothing
    // and reports nothing.
    waitingForLogin = service && service->logIn(userNameEdit->text(), passwordEdit->text());
}

void LoginWidget::Impl::onRecoverPasswordButtonClicked()
{
    settings::view::account::openWebPage(core::misc::urls::webAccountRecovery());
}

void LoginWidget::Impl::onRegisterButtonClicked()
{
    signUpRequested = true;
    emit owner->showSignUp();
}

bool LoginWidget::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner && event->type() == QEvent::LanguageChange)
        retranslateUI();
    return QObject::eventFilter(watched, event);
}

void LoginWidget::Impl::onAuthorizationFinished(int error)
{
    if (!waitingForLogin)
        return;
    waitingForLogin = false;
    if (error == 0)
        return; // the status change reports the success
    setErrorMessage(loginErrorText(error));
    // The answer may come before the status is signed out again, while the form is still frozen: a disabled field
    // takes no focus, so it goes there once the form is editable.
    focusPasswordWhenEditable = !passwordEdit->isEnabled();
    if (!focusPasswordWhenEditable)
        passwordEdit->setFocus(Qt::OtherFocusReason);
}

void LoginWidget::Impl::onSocialButtonClicked(SocialNetwork network)
{
    setErrorMessage(QString());
    if (!service)
        return;
    if (service->hasSocialToken(network)) {
        loginWithToken(network);
        return;
    }
    // The token request leaves the status alone: the controls stay on while the user is on the web page.
    if (service->requestSocialLogIn(network))
        waitingForTokens = true;
}

void LoginWidget::Impl::onSsoButtonClicked()
{
    setErrorMessage(QString());
}

void LoginWidget::Impl::onGetSocialTokensFinished(int error, QString const& loginToken)
{
    if (!waitingForTokens)
        return;
    waitingForTokens = false;
    if (error != 0) {
        setErrorMessage(loginErrorText(error));
        return;
    }
    if (!serviceMessages)
        serviceMessages =
            connect(service, &core::facade::Service::serviceMessage, this, &Impl::onWebsocketServiceNotification);
    // The answer comes over the push socket; it must be up while the user is on the page.
    service->connectPushService();
    settings::view::account::openWebPage(core::misc::urls::socialConnectPage(loginToken));
}

void LoginWidget::Impl::onWebsocketServiceNotification(QString const& message)
{
    std::optional<SocialNetwork> const network = settings::view::account::socialNetworkOfMessage(message);
    if (!network || !service->hasSocialToken(*network))
        return;
    Application const* const application = ui::app();
    if (main::MainWindow* const window = application ? application->window() : nullptr)
        window->bringToFront();
    loginWithToken(*network);
}

void LoginWidget::Impl::loginWithToken(SocialNetwork network)
{
    // Later service messages change nothing until the next browser sign-in.
    disconnect(serviceMessages);
    serviceMessages = {};
    waitingForLogin = service->logInWithSocialToken(network);
}

void LoginWidget::Impl::setErrorMessage(QString const& text)
{
    errorText->setText(text);
    if (!text.isEmpty())
        errorText->setFixedHeight(errorText->heightForWidth(errorText->width()));
    errorPanel->setVisible(!text.isEmpty());
    userNameEdit->setError(!text.isEmpty());
    passwordEdit->setError(!text.isEmpty());
}

void LoginWidget::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    if (!theme)
        return;
    owner->setColor(theme->backgroundLight());
    QFont socialFont = theme->titleFont();
    socialFont.setPixelSize(12_dpy);
    socialFont.setWeight(QFont::Medium);
    for (auto const& entry : socialButtons) {
        if (entry.second != ssoButton)
            entry.second->setFont(socialFont);
    }
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    errorText->setFont(textFont);
    noAccountText->setFont(textFont);
    errorText->setTextColor(theme->errorColor());
    noAccountText->setTextColor(theme->text().pressed(0));
    separator->setFillColor(theme->controls().hover(0));
    owner->update();
}

LoginWidget::LoginWidget(core::facade::Service* service, core::feature::IHiddenFeatures const* hiddenFeatures,
                         QWidget* parent, bool autoLogin)
    : SimpleColoredWidget(parent)
{
    d = new Impl(this, service, hiddenFeatures, autoLogin);
}

LoginWidget::~LoginWidget()
{
    // The Impl's connections end here, before the child widgets its slots reach go.
    delete d;
}

void LoginWidget::clickLoginButton()
{
    d->onLoginButtonClicked();
}

bool LoginWidget::needShowSignUp() const
{
    return d->signUpRequested;
}

} // namespace ui::dialogs::login

#include "moc_login_widget.cpp"
