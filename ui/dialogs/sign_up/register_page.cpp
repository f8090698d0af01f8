#include "ui/dialogs/sign_up/register_page.h"

#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/bracket_link.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::dialogs::sign_up {

namespace {

constexpr unsigned kRegisterFieldMaxLength = 100;
// A server's message longer than this is cut short: the form must stay on screen, whatever the server sends.
constexpr int kFieldMessageMaxLength = 300;

QString signUpTr(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

class RegisterPage::Impl : public QObject
{
public:
    Impl(RegisterPage* page, bool guest);

    void retranslateUI();
    void onThemeChanged();
    void onEditsTextChanged();
    void layOut();

    // A word-wrapped message in a box that keeps the gap above it; hidden until there is something to say.
    QWidget* makeErrorBox(controls::PlainText*& text, int gap, char const* name);
    void showFieldError(controls::PlainText* text, QWidget* box, controls::LineEdit* edit, QString const& message);

    RegisterPage* page;
    controls::PlainText* firstNameLabel = nullptr;
    controls::LineEdit* firstNameEdit = nullptr;
    controls::PlainText* lastNameLabel = nullptr;
    controls::LineEdit* lastNameEdit = nullptr;
    controls::PlainText* mailLabel = nullptr;
    controls::LineEdit* mailEdit = nullptr;
    controls::PlainText* mailErrorText = nullptr;
    QWidget* mailErrorBox = nullptr;
    controls::PlainText* passwordLabel = nullptr;
    controls::LineEdit* passwordEdit = nullptr;
    controls::PlainText* passwordErrorText = nullptr;
    QWidget* passwordErrorBox = nullptr;
    controls::CheckBox* newsletterBox = nullptr;
    controls::FlatButton* registerButton = nullptr;
    QLabel* termsLabel = nullptr;
    controls::PlainText* haveAccountText = nullptr;
    controls::FlatButton* logInLink = nullptr;
    controls::PlainText* networkErrorText = nullptr;
    QWidget* networkErrorBox = nullptr;
    controls::FlatButton* guestLink = nullptr;
    bool guest = false;
};

RegisterPage::Impl::Impl(RegisterPage* page, bool guest) : QObject(page), page(page), guest(guest)
{
    auto const makeEdit = [page](char const* name) {
        auto* const edit = new controls::LineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(kRegisterFieldMaxLength);
        edit->setPasteCutToMaxLength(true);
        return edit;
    };
    firstNameLabel = new controls::PlainText(page);
    firstNameEdit = makeEdit("firstNameField");
    firstNameEdit->setFixedSize(142_dpx, 32_dpy);
    lastNameLabel = new controls::PlainText(page);
    lastNameEdit = makeEdit("lastNameField");
    lastNameEdit->setFixedSize(142_dpx, 32_dpy);
    mailLabel = new controls::PlainText(page);
    mailEdit = makeEdit("mailField");
    mailEdit->setFixedHeight(32_dpy);
    mailErrorBox = makeErrorBox(mailErrorText, 3_dpy, "mailError");
    passwordLabel = new controls::PlainText(page);
    passwordEdit = makeEdit("passwordField");
    passwordEdit->setFixedHeight(32_dpy);
    passwordEdit->setEchoMode(controls::EchoMode::Password);
    passwordErrorBox = makeErrorBox(passwordErrorText, 3_dpy, "passwordError");

    newsletterBox = new controls::CheckBox(nullptr, true, controls::CheckBox::SwitcherStyle);
    newsletterBox->setParent(page);
    newsletterBox->setObjectName(QStringLiteral("newsletterBox"));
    newsletterBox->setChecked(true);
    newsletterBox->setMaximumWidth(288_dpx);
    newsletterBox->setWordWrap(true);

    registerButton = controls::createActionButton(QString());
    registerButton->setParent(page);
    registerButton->setObjectName(QStringLiteral("registerButton"));
    registerButton->setFixedHeight(32_dpy);
    connect(registerButton, &controls::BaseButton::clicked, page, &RegisterPage::signUpClicked);

    termsLabel = new QLabel(page);
    termsLabel->setObjectName(QStringLiteral("termsLabel"));
    termsLabel->setOpenExternalLinks(true);
    termsLabel->setWordWrap(true);
    termsLabel->setTextFormat(Qt::RichText);
    termsLabel->setAlignment(Qt::AlignHCenter);

    haveAccountText = new controls::PlainText(page);
    logInLink = controls::createLinkButton(QString(), 10, QString());
    logInLink->setParent(page);
    logInLink->setObjectName(QStringLiteral("logInLink"));
    connect(logInLink, &controls::BaseButton::clicked, page, &RegisterPage::logInClicked);

    networkErrorBox = makeErrorBox(networkErrorText, 8_dpy, "networkError");

    guestLink = controls::createLinkButton(QString(), 10, QString());
    guestLink->setParent(page);
    guestLink->setObjectName(QStringLiteral("guestLink"));
    guestLink->setCursor(Qt::PointingHandCursor);
    connect(guestLink, &controls::BaseButton::clicked, page, &RegisterPage::continueClicked);
    // Made either way; only a caller that offers it has it placed and shown.
    guestLink->setVisible(guest);

    for (controls::LineEdit* const edit : {firstNameEdit, lastNameEdit, mailEdit, passwordEdit})
        connect(edit, &controls::LineEdit::textChanged, this, &Impl::onEditsTextChanged);

    retranslateUI();
    layOut();
    firstNameEdit->setFocus(Qt::OtherFocusReason);
    onEditsTextChanged();
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    onThemeChanged();
}

QWidget* RegisterPage::Impl::makeErrorBox(controls::PlainText*& text, int gap, char const* name)
{
    auto* const box = new QWidget(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(288_dpx);
    text = new controls::PlainText(box);
    text->setWordWrap(true);
    auto* const column = new QVBoxLayout(box);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(gap);
    column->addWidget(text);
    box->hide();
    return box;
}

void RegisterPage::Impl::retranslateUI()
{
    firstNameLabel->setText(signUpTr("SignUpDialog", "First name"));
    firstNameEdit->setPlaceholderText(signUpTr("SignUpDialog", "First name"));
    lastNameLabel->setText(signUpTr("SignUpDialog", "Last name"));
    lastNameEdit->setPlaceholderText(signUpTr("SignUpDialog", "Last name"));
    mailLabel->setText(signUpTr("AboutDialog", "E-mail"));
    mailEdit->setPlaceholderText(signUpTr("AboutDialog", "E-mail"));
    passwordLabel->setText(signUpTr("IPCameraDialog", "Password"));
    passwordEdit->setPlaceholderText(signUpTr("IPCameraDialog", "Password"));
    newsletterBox->setText(signUpTr("SignUpDialog", "Keep me updated with Vezmora news and promo"));
    registerButton->setText(signUpTr("SignUpDialog", "Register"));
    haveAccountText->setText(signUpTr("SignUpDialog", "Already have an account?"));
    logInLink->setText(signUpTr("SignUpDialog", "Log in"));
    networkErrorText->setText(
        signUpTr("SettingsDialog", "Cannot reach server.\nPlease check your internet connection."));
    guestLink->setText(signUpTr("LoginDialog", "Continue as a Guest"));
    // The terms sentence carries its link colour: the theme builds it.
    onThemeChanged();
}

void RegisterPage::Impl::layOut()
{
    auto* const names = new QGridLayout();
    names->setHorizontalSpacing(8_dpx);
    names->setVerticalSpacing(4_dpy);
    names->setContentsMargins(0, 0, 0, 0);
    names->addWidget(firstNameLabel, 0, 0);
    names->addWidget(lastNameLabel, 0, 1);
    names->addWidget(firstNameEdit, 1, 0);
    names->addWidget(lastNameEdit, 1, 1);

    auto* const form = new QVBoxLayout();
    form->setSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->addLayout(names);
    form->addSpacing(16_dpy);
    form->addWidget(mailLabel);
    form->addSpacing(4_dpy);
    form->addWidget(mailEdit);
    form->addWidget(mailErrorBox, 0, Qt::AlignLeft);
    form->addSpacing(16_dpy);
    form->addWidget(passwordLabel);
    form->addSpacing(4_dpy);
    form->addWidget(passwordEdit);
    form->addWidget(passwordErrorBox, 0, Qt::AlignLeft);
    form->addSpacing(16_dpy);
    form->addWidget(newsletterBox, 0, Qt::AlignLeft);
    form->addSpacing(23_dpy);
    form->addWidget(registerButton);
    form->addSpacing(15_dpy);
    form->addWidget(termsLabel);
    form->addWidget(networkErrorBox, 0, Qt::AlignLeft);
    form->addSpacing(8_dpy);

    auto* const links = new QHBoxLayout();
    links->setSpacing(0);
    links->setContentsMargins(0, 0, 0, 0);
    links->addStretch();
    links->addWidget(haveAccountText, 0, Qt::AlignVCenter);
    links->addWidget(logInLink, 0, Qt::AlignVCenter);
    links->addStretch();

    auto* const column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    column->addLayout(form);
    column->addLayout(links);
    if (guest) {
        column->addSpacing(8_dpy);
        column->addWidget(guestLink, 0, Qt::AlignHCenter);
    }
}

void RegisterPage::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    if (!theme)
        return;
    page->setColor(theme->backgroundLight());

    common::ColorTable const text = theme->text();
    QFont labelFont = theme->titleFont();
    labelFont.setPixelSize(12_dpy);
    labelFont.setWeight(QFont::Medium);
    for (controls::PlainText* const label : {firstNameLabel, lastNameLabel, mailLabel, passwordLabel}) {
        label->setFont(labelFont);
        label->setTextColor(text.pressed(0));
    }
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    for (controls::PlainText* const message : {mailErrorText, passwordErrorText, networkErrorText}) {
        message->setFont(textFont);
        message->setTextColor(theme->errorColor());
    }
    haveAccountText->setFont(textFont);
    haveAccountText->setTextColor(text.pressed(0));
    termsLabel->setFont(textFont);
    termsLabel->setStyleSheet(QStringLiteral("color: %1;").arg(text.normal(0).name()));

    // The sentence is the program's own, but it goes into a rich-text label: its words are escaped, then the bold
    // "Register" and the two links go in as markup.
    QString sentence =
        signUpTr("SignUpDialog", "By creating an account you agree to the [Terms of use] and our [Privacy policy].")
            .toHtmlEscaped();
    if (sentence.contains(QLatin1String("%1")))
        sentence = sentence.arg(QStringLiteral("<b>%1</b>").arg(signUpTr("SignUpDialog", "Register").toHtmlEscaped()));
    QColor const linkColor = theme->accent().normal(0);
    sentence = ui::dialogs::withBracketLink(sentence, core::misc::urls::termsOfService(), linkColor.name());
    sentence = ui::dialogs::withBracketLink(sentence, core::misc::urls::privacyPolicy(), linkColor.name());
    termsLabel->setText(sentence);
    page->update();
}

void RegisterPage::Impl::onEditsTextChanged()
{
    // Nothing else is checked here: the server judges the address and the password.
    registerButton->setEnabled(!mailEdit->text().isEmpty() && !passwordEdit->text().isEmpty());
}

void RegisterPage::Impl::showFieldError(controls::PlainText* text, QWidget* box, controls::LineEdit* edit,
                                        QString const& message)
{
    if (message.isEmpty())
        return;
    text->setText(message.size() > kFieldMessageMaxLength ? message.left(kFieldMessageMaxLength - 1) + QChar(0x2026)
                                                          : message);
    // At the width the box gets in the page, not at whatever width a hidden label has before its first layout.
    text->setFixedHeight(text->heightForWidth(box->maximumWidth()));
    box->show();
    edit->setError(true);
}

RegisterPage::RegisterPage(QWidget* parent, bool guest) : SimpleColoredWidget(parent)
{
    d = std::make_unique<Impl>(this, guest);
}

RegisterPage::~RegisterPage()
{
    // The Impl is a child of this page: it goes first, while the widgets its slots reach still exist.
    d.reset();
}

RegisterInfo RegisterPage::getRegisterInfo() const
{
    return {d->firstNameEdit->text(), d->lastNameEdit->text(), d->mailEdit->text(), d->passwordEdit->text(),
            d->newsletterBox->isChecked()};
}

void RegisterPage::setErrors(QString const& mailError, QString const& passwordError)
{
    d->showFieldError(d->mailErrorText, d->mailErrorBox, d->mailEdit, mailError);
    d->showFieldError(d->passwordErrorText, d->passwordErrorBox, d->passwordEdit, passwordError);
}

void RegisterPage::resetErrors()
{
    d->mailEdit->setError(false);
    d->passwordEdit->setError(false);
    d->mailErrorText->setText(QString());
    d->passwordErrorText->setText(QString());
    d->mailErrorBox->hide();
    d->passwordErrorBox->hide();
    d->networkErrorBox->hide();
}

void RegisterPage::setNetworkError()
{
    d->networkErrorText->setFixedHeight(d->networkErrorText->heightForWidth(d->networkErrorBox->maximumWidth()));
    d->networkErrorBox->show();
}

void RegisterPage::setEditFocus()
{
    d->firstNameEdit->setFocus(Qt::OtherFocusReason);
}

void RegisterPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::sign_up

#include "moc_register_page.cpp"
