/*
 * Builds the pairing panel and keeps its QR code, texts and colours in step with the service, the
 * language and the theme. The constructor creates the child widgets first, as each later step uses
 * them, then connects the signals and brings the panel to its first state. From there a click on
 * the code asks the service for a new token, and the service's change signal leads back to
 * updateQrCode, which swaps spinner and code. The click itself changes no widget.
 */
#include "ui/dialogs/mobile_connect/qr_connect_widget.h"

#include "core/facade/service.h"
#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/qr_code_widget.h"
#include "ui/controls/spinner_animation.h"
#include "ui/dialogs/bracket_link.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::dialogs::mobile_connect {

// The link carries the invite token: it goes to the code only, never to a log.
class MobileQrConnectWidget::Impl : public QObject
{
public:
    Impl(MobileQrConnectWidget* owner, core::facade::Service* service) : owner(owner), service(service) {}

    void build()
    {
        title = new ui::controls::PlainText(owner);
        title->setObjectName(QStringLiteral("qrTitle"));
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);

        explanation = new ui::controls::PlainText(owner);
        explanation->setObjectName(QStringLiteral("qrExplanation"));
        explanation->setWordWrap(true);
        explanation->setAlignment(Qt::AlignCenter);

        spinnerArea = new QWidget(owner);
        spinnerArea->setObjectName(QStringLiteral("qrSpinnerArea"));
        spinnerArea->setContentsMargins(0, 0, 0, 0);
        auto* const spinnerLayout = new QVBoxLayout(spinnerArea);
        spinnerLayout->setContentsMargins(0, 0, 0, 0);
        spinnerLayout->setSpacing(0);
        // Made without a parent: addWidget hands it to spinnerArea, so hiding that area hides the
        // spinner together with the spacing around it.
        spinner = new ui::controls::SpinnerAnimation;
        spinner->setLineThickness(4_dpx);
        spinner->setFixedSize(45_dpx, 45_dpy);
        spinnerLayout->addSpacing(35_dpy);
        spinnerLayout->addWidget(spinner);
        spinnerLayout->addSpacing(35_dpy);

        code = new ui::controls::QRCodeWidget(15_dpx, 8_dpx, owner);
        code->setObjectName(QStringLiteral("qrCode"));
        code->setFixedSize(133_dpx, 133_dpy);
        code->setClickable(true);
        connect(code, &ui::controls::QRCodeWidget::clicked, this, [this] { resetQrCode(); });

        helpLink = new QLabel(owner);
        helpLink->setObjectName(QStringLiteral("qrHelpLink"));
        helpLink->setOpenExternalLinks(true);
        helpLink->setWordWrap(true);
        helpLink->setTextFormat(Qt::RichText);
        helpLink->setAlignment(Qt::AlignHCenter);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(13_dpx, 16_dpy, 15_dpx, 16_dpy);
        layout->setSpacing(15_dpy);
        layout->addWidget(title);
        layout->addWidget(explanation);
        layout->addWidget(spinnerArea, 0, Qt::AlignHCenter);
        layout->addWidget(code, 0, Qt::AlignHCenter);
        layout->addWidget(helpLink);
    }

    void retranslate()
    {
        title->setText(QCoreApplication::translate("LoginDialog", "Use your smart phone as a webcam!"));
        explanation->setText(QCoreApplication::translate(
            "LoginDialog",
            "We\u2019ve created a unique QR code below to download the Vezmora app and pair your device."));
        updateHelpLink();
    }

    // The accent colour is written into the link's HTML, so a new theme has to build the text
    // again just as a new language does. Without a theme a fixed accent is used.
    void updateHelpLink()
    {
        auto const theme = ui::common::currentTheme();
        QString const accent = theme ? theme->accent().normal(0).name() : QStringLiteral("#4094f7");
        // The label reads rich text, so the translation is escaped before the link goes in: an
        // ampersand or angle bracket shows as typed, while the square brackets pass through
        // unchanged and still mark the link.
        helpLink->setText(ui::dialogs::withBracketLink(
            QCoreApplication::translate("LoginDialog", "Stuck on this page? [Troubleshoot device pairing]")
                .toHtmlEscaped(),
            core::misc::urls::mobileQrCodeConnectionHelpUrl(), accent));
    }

    // Without a theme the fonts and colours stay as they were, yet the link is still built.
    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (theme) {
            owner->setColor(theme->backgroundLight());
            QFont titleFont = theme->titleFont();
            titleFont.setPixelSize(24_dpy);
            titleFont.setWeight(57);
            title->setFont(titleFont);
            QFont textFont = theme->textFont();
            textFont.setPixelSize(12_dpy);
            explanation->setFont(textFont);
            helpLink->setFont(textFont);
            QColor const textColor = theme->text().pressed(0);
            title->setTextColor(textColor);
            explanation->setTextColor(textColor);
            helpLink->setStyleSheet(QStringLiteral("color: %1;").arg(theme->text().normal(0).name()));
        }
        updateHelpLink();
        owner->update();
    }

    // Exactly one of spinner and code shows: the code while a token is held, built from it and the last login name.
    void updateQrCode()
    {
        QString const token = service ? service->pairingInviteToken() : QString();
        if (token.isEmpty()) {
            code->hide();
            spinnerArea->show();
            return;
        }
        // A token that is not empty came from the service, so service is not null here. The code
        // is set before it is shown, so one for an earlier token does not appear first.
        code->updateQRCode(core::misc::urls::mobileAutoLoginLink(token, service->lastLoginName()));
        spinnerArea->hide();
        code->show();
    }

    // The token is dropped at once (the spinner shows); a fresh one comes while signed in and brings the new code.
    void resetQrCode()
    {
        if (service)
            service->renewPairingInviteToken(true);
    }

    MobileQrConnectWidget* const owner;
    core::facade::Service* const service;
    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* explanation = nullptr;
    QWidget* spinnerArea = nullptr;
    ui::controls::SpinnerAnimation* spinner = nullptr;
    ui::controls::QRCodeWidget* code = nullptr;
    QLabel* helpLink = nullptr;
};

MobileQrConnectWidget::MobileQrConnectWidget(core::facade::Service* service, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this, service))
{
    d->build();
    // The connections use d as their context, so they end with it and a queued call still pending
    // is dropped. The theme call is queued and runs from the event loop, after the emitting code
    // has returned.
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); },
            Qt::QueuedConnection);
    if (service)
        connect(service, &core::facade::Service::pairingInviteTokenChanged, d.get(), [this] { d->updateQrCode(); });
    // The signals tell of later changes only, so the present language, theme and token are applied
    // here once.
    d->retranslate();
    d->onThemeChanged();
    d->updateQrCode();
}

// Defaulted here, where Impl is a complete type, as unique_ptr needs that to delete it.
MobileQrConnectWidget::~MobileQrConnectWidget() = default;

// The text lasts until updateQrCode next runs with a token held, which puts the login link in its
// place.
void MobileQrConnectWidget::showEncodedText(QString const& text)
{
    d->code->updateQRCode(text);
}

void MobileQrConnectWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_qr_connect_widget.cpp"
