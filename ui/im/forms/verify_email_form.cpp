/*
 * Shows where the verification link went, asks for it again on demand and signals once the
 * account's address is confirmed. Impl keeps two separate pieces of state: status, which decides
 * the wording, colour and icon of the status line, and waiting, which ties a facade answer to a
 * click made in this form. A click sends the request and disables the button, the answer sets the
 * status and starts the timer, and the timer enables the button again. Confirmation is read from
 * the facade's own contact, both when that contact changes and when doLogic() asks.
 */
#include "ui/im/forms/verify_email_form.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/forms/form_rules.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// The form's icons; a resource must be registered outside any namespace.
static void initVerifyEmailFormImages()
{
    Q_INIT_RESOURCE(forms_images);
}

namespace ui::im {

namespace {

// What the status line says. ResendFailed uses the form's own wording, ResendRefused the server's;
// Resent is the one state with the success icon and the green text.
enum ResendStatus
{
    ResendIdle = 0,
    NotVerified = 1,
    Resent = 2,
    ResendFailed = 3,
    ResendRefused = 4,
};

} // namespace

class VerifyEmailForm::Impl : public ui::WidgetImplBase
{
public:
    // The address is copied once, so later changes of the account do not alter the text shown.
    // Without a facade it is empty and the facade's signals are not connected.
    Impl(VerifyEmailForm* owner, core::facade::Messaging* facade)
        : q(owner), messaging(facade), email(facade ? facade->myContact().contact()->email() : QString()),
          message(new QLabel(owner)), changeButton(ui::controls::createLinkButton(QString(), 10, QString())),
          resendButton(ui::controls::createLinkButton(QString(), 10, QString())),
          statusText(new ui::controls::PlainText(owner)),
          successIcon(new ui::controls::SvgIconWidget(QStringLiteral(":images/im/contact_dialog/success-icon"),
                                                      std::shared_ptr<ui::common::theme::Theme>(), owner)),
          resendTimer(new QTimer(this))
    {
        statusText->setObjectName(QStringLiteral("status"));
        successIcon->setObjectName(QStringLiteral("success"));
        resendButton->setObjectName(QStringLiteral("resend"));
        changeButton->setObjectName(QStringLiteral("change"));
        message->setTextFormat(Qt::RichText);
        message->setWordWrap(true);
        // Together with the rich text format and the external links this lets a click on the
        // address open the user's mail program.
        message->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        message->setOpenExternalLinks(true);
        message->setFocusPolicy(Qt::NoFocus);
        message->setFont(ui::fonts::regularPx(12_dpy));

        for (ui::controls::FlatButton* const button : {changeButton, resendButton}) {
            // The link buttons are created without a parent; from here on the form owns them.
            button->setParent(q);
            button->setContentsMargins(0, 0, 0, 0);
        }
        statusText->setFont(ui::fonts::regularPx(12_dpy));
        statusText->setAlignment(Qt::AlignLeft);
        statusText->setWordWrap(true);
        successIcon->hide();

        auto* const statusRow = new QHBoxLayout;
        statusRow->setContentsMargins(0, 0, 0, 0);
        statusRow->setSpacing(8_dpx);
        statusRow->addWidget(statusText, 0);
        statusRow->addWidget(successIcon, 1, Qt::AlignLeft);

        auto* const layout = new QVBoxLayout(q);
        layout->setContentsMargins(0, 6_dpy, 0, 15_dpy);
        layout->setSpacing(0);
        layout->addWidget(message);
        layout->addSpacing(16_dpy);
        layout->addStretch(1);
        layout->addWidget(changeButton, 0, Qt::AlignLeft);
        layout->addSpacing(12_dpy);
        layout->addWidget(resendButton, 0, Qt::AlignLeft);
        layout->addSpacing(12_dpy);
        layout->addLayout(statusRow);

        connect(changeButton, &ui::controls::BaseButton::clicked, q, &VerifyEmailForm::requiredChangeEmail);
        connect(resendButton, &ui::controls::BaseButton::clicked, this, [this] { resendLink(); });
        // Single-shot: each start enables the button once. It is started by an answer, not by the
        // click, so the time the server takes does not count towards the delay.
        resendTimer->setSingleShot(true);
        resendTimer->setInterval(kDefaultResendDelayMs);
        connect(resendTimer, &QTimer::timeout, this, [this] { resendButton->setEnabled(true); });
        if (messaging) {
            connect(messaging, &core::facade::Messaging::myContactChanged, this, [this] { onMyContactChanged(); });
            connect(messaging, &core::facade::Messaging::activationLinkResent, this,
                    [this](core::facade::AccountInfoReply const& reply) { onLinkResendCommandFinished(reply); });
        }
        // Sets the first texts and, through applyStatus(), the blank idle status line.
        retranslateUI();
        updateTheme();
    }

    void updateTheme() override
    {
        QPalette palette = message->palette();
        // The label draws plain text in this colour. The link keeps its own, which mailLink()
        // writes into the markup.
        palette.setColor(QPalette::All, QPalette::WindowText, readableOnDialog(QColor(QStringLiteral("#404040"))));
        message->setPalette(palette);
    }

    void retranslateUI() override
    {
        // The translated text is markup as well, so a translation has to keep the line break tag
        // and the %1.
        message->setText(QCoreApplication::translate(
                             "ImWindow", "Please, verify your email account.<br>Your verification link was sent to %1")
                             .arg(mailLink(email)));
        changeButton->setText(QCoreApplication::translate("ImWindow", "Change Email"));
        resendButton->setText(QCoreApplication::translate("ImWindow", "Resend the Verification Email"));
        // Words the current status again in the new language. For ResendRefused the server's
        // message stays as it is, because that case sets no text.
        applyStatus(status);
    }

    // The one place that changes status, so text, colour and icon stay in step. A caller passing
    // ResendRefused must set the text itself afterwards.
    void applyStatus(int newStatus)
    {
        status = newStatus;
        QString const red = QStringLiteral("#e34545");
        switch (status) {
        case NotVerified:
            statusText->setText(QCoreApplication::translate("ImWindow", "This email address is not verified"));
            break;
        case Resent:
            statusText->setText(QCoreApplication::translate("ImWindow", "We've re-sent the verification email"));
            break;
        case ResendFailed:
            statusText->setText(QCoreApplication::translate(
                "ImWindow", "Failed to send the verification email. Check your internet connection."));
            break;
        case ResendRefused:
            // The server's own words, set by the answer.
            break;
        default:
            // One blank keeps the line's height.
            statusText->setText(QStringLiteral(" "));
            break;
        }
        // The idle state gets the red too, which does not show because its text is a blank.
        statusText->setTextColor(QColor(status == Resent ? QStringLiteral("#45c656") : red));
        successIcon->setVisible(status == Resent);
    }

    void resendLink()
    {
        // The result of an earlier attempt goes first, so it cannot be taken for the result of
        // this one.
        applyStatus(ResendIdle);
        // When nothing was sent, waiting stays false and the button stays enabled; no answer is
        // expected that could enable it again.
        if (!messaging || !messaging->resendActivationLink())
            return;
        waiting = true;
        resendButton->setEnabled(false);
    }

    void onLinkResendCommandFinished(core::facade::AccountInfoReply const& reply)
    {
        // The facade's signal reaches every form connected to it. An answer without a click in
        // this form must not change the status or start the timer.
        if (!waiting)
            return;
        waiting = false;
        if (reply.error != 0) {
            // An error without a message, such as a lost connection, gets the form's own wording.
            // With a message the status is applied first and the server's text is put in after it.
            applyStatus(reply.message.isEmpty() ? ResendFailed : ResendRefused);
            if (!reply.message.isEmpty())
                statusText->setText(shownServerMessage(reply.message));
        } else {
            applyStatus(Resent);
        }
        // Runs after success and failure alike. With the default delay of 5000 ms, an answer 800
        // ms after the click enables the button again 5800 ms after it.
        resendTimer->start();
    }

    bool verified() const { return messaging && messaging->myContact().hasConfirmedEmail(); }

    void onMyContactChanged()
    {
        // Every change of the own contact while the address is confirmed emits the signal again,
        // so a receiver must cope with more than one.
        if (verified())
            emit q->emailVerificationSubmitted();
    }

    VerifyEmailForm* const q;
    core::facade::Messaging* const messaging;
    QString const email;
    QLabel* const message;
    ui::controls::FlatButton* const changeButton;
    ui::controls::FlatButton* const resendButton;
    ui::controls::PlainText* const statusText;
    ui::controls::SvgIconWidget* const successIcon;
    QTimer* const resendTimer;
    int status = ResendIdle;
    // A resend this form asked for has not been answered yet.
    bool waiting = false;
};

VerifyEmailForm::VerifyEmailForm(core::facade::Messaging* messaging)
{
    // The icon's resource has to be registered before Impl creates the success icon from it, which
    // is why d is set in the body and not in the initialiser list.
    initVerifyEmailFormImages();
    d = std::make_unique<Impl>(this, messaging);
}

VerifyEmailForm::~VerifyEmailForm() = default;

void VerifyEmailForm::doLogic()
{
    if (d->verified())
        emit emailVerificationSubmitted();
    else
        d->applyStatus(NotVerified);
}

void VerifyEmailForm::setResendDelay(int milliseconds)
{
    d->resendTimer->setInterval(milliseconds);
}

} // namespace ui::im

#include "moc_verify_email_form.cpp"
