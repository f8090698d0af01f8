#include "ui/dialogs/sign_up/dialog.h"

#include "core/facade/service.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/exit_dialog.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/sign_up/register_page.h"
#include "ui/dialogs/sign_up/thanks_page.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::dialogs::sign_up {

namespace {

constexpr int kRegisterPageId = 0;
constexpr int kThanksPageId = 1;

QString headerLogoName()
{
    QString suffix;
    if (core::feature::FeatureManager const* const features = core::feature::manager())
        if (auto const interface = features->uiFeatureManager())
            suffix = interface->applicationIconNameSuffix();
    return QStringLiteral("vezmora_logo_with_text") + suffix;
}

} // namespace

class Dialog::Impl : public QObject
{
public:
    Impl(Dialog* dialog, core::facade::Service* service, bool guest, settings::Settings* settings,
         Application* application);

    void onThemeChanged();
    void onCloseClicked();
    void registerPageSignUp();
    void loginClick();
    void onRequestFinished(core::facade::AccountError error, QString const& mailError, QString const& passwordError);
    void enableRegisterPage();

    Dialog* dialog;
    core::facade::Service* service;
    settings::Settings* settings;
    Application* application;
    controls::StackedWidget* pages = nullptr;
    Header* header = nullptr;
    controls::Separator* separator = nullptr;
    RegisterPage* registerPage = nullptr;
    ThanksPage* thanksPage = nullptr;
    bool loginRequested = false;
    bool guest = false;
    // Only the answer to this dialog's own request counts: another part of the program may sign up meanwhile.
    bool waitingForAnswer = false;
};

Dialog::Impl::Impl(Dialog* dialog, core::facade::Service* service, bool guest, settings::Settings* settings,
                   Application* application)
    : QObject(dialog), dialog(dialog), service(service), settings(settings), application(application), guest(guest)
{
    dialog->setFixedWidth(320_dpx);

    header = new Header(dialog);
    header->addIcon(headerLogoName());
    header->setTextVisible(false);
    connect(header, &Header::closeClicked, this, &Impl::onCloseClicked);

    registerPage = new RegisterPage(dialog, guest);
    connect(registerPage, &RegisterPage::signUpClicked, this, &Impl::registerPageSignUp);
    connect(registerPage, &RegisterPage::logInClicked, this, &Impl::loginClick);
    connect(registerPage, &RegisterPage::continueClicked, dialog, &QWidget::close);

    thanksPage = new ThanksPage(dialog);
    connect(thanksPage, &ThanksPage::continueClicked, dialog, &QWidget::close);

    pages = new controls::StackedWidget(Qt::Horizontal, dialog);
    pages->setObjectName(QStringLiteral("signUpPages"));
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(kRegisterPageId, registerPage);
    pages->addWidget(kThanksPageId, thanksPage);
    pages->setCurrentIndex(0, 0);

    separator = new controls::Separator(dialog);
    separator->setFixedHeight(1_dpy);
    auto* const column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(separator);
    column->addWidget(pages, 0, Qt::AlignHCenter);

    // The page takes the focus at once; once more when the dialog is up, since showing it may move the focus.
    QTimer::singleShot(500, registerPage, &RegisterPage::setEditFocus);

    if (service)
        connect(service, &core::facade::Service::signUpFinished, this, &Impl::onRequestFinished);
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    onThemeChanged();
}

void Dialog::Impl::onThemeChanged()
{
    if (auto const theme = common::currentTheme())
        separator->setFillColor(theme->backgroundDark());
    dialog->update();
}

void Dialog::Impl::onCloseClicked()
{
    if (!dialog->isMandatory()) {
        dialog->close();
        return;
    }
    if (settings && settings->skipExitDialog()) {
        if (application)
            application->exit();
        return;
    }
    // "Exit" quits from inside the question; "Cancel" leaves this dialog as it was.
    ExitDialog question(settings, application);
    question.showDialog(-1);
}

void Dialog::Impl::registerPageSignUp()
{
    registerPage->setEnabled(false);
    registerPage->resetErrors();
    pages->updateGeometry();
    RegisterInfo const info = registerPage->getRegisterInfo();
    waitingForAnswer = true;
    // A request that could not be sent brings no answer: the form comes back at once instead of staying off.
    if (!service || !service->signUp(info.firstName, info.lastName, info.mail, info.password, info.newsletter))
        onRequestFinished(core::facade::AccountError::NoAnswer, QString(), QString());
}

void Dialog::Impl::onRequestFinished(core::facade::AccountError error, QString const& mailError,
                                     QString const& passwordError)
{
    if (!waitingForAnswer)
        return;
    waitingForAnswer = false;
    switch (error) {
    case core::facade::AccountError::NoAnswer:
        registerPage->setNetworkError();
        enableRegisterPage();
        return;
    case core::facade::AccountError::None:
        break;
    default:
        // Without a message from the server only the form's return shows the refusal.
        registerPage->setErrors(mailError, passwordError);
        enableRegisterPage();
        return;
    }
    pages->setCurrentIndex(pages->indexById(kThanksPageId), 300);
    RegisterInfo const info = registerPage->getRegisterInfo();
    // The dialog does not wait for the sign-in: the account's status tells every part of the program. A client
    // that is not signed out refuses it; the thanks page stays all the same.
    if (service && service->signIn(info.mail, info.password))
        loginRequested = false;
}

void Dialog::Impl::enableRegisterPage()
{
    registerPage->setEnabled(true);
    pages->updateGeometry();
}

void Dialog::Impl::loginClick()
{
    loginRequested = true;
    dialog->close();
    emit dialog->showLogin();
}

Dialog::Dialog(core::facade::Service* service, bool guest, Services const& services) : DialogWidget(nullptr, true)
{
    d = std::make_unique<Impl>(this, service, guest, services.settings, services.application);
}

Dialog::~Dialog()
{
    d.reset();
}

bool Dialog::needShowLogin() const
{
    return d->loginRequested;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (isMandatory()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ui::dialogs::sign_up

#include "moc_dialog.cpp"
