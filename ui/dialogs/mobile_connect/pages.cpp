#include "ui/dialogs/mobile_connect/pages.h"

#include "core/facade/service.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/bracket_link.h"
#include "ui/dialogs/mobile_connect/qr_connect_widget.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

// The pages' pictures live in this library; a static library's resources are registered only when something names
// them.
static void initPairingPictures()
{
    Q_INIT_RESOURCE(mobile_connect);
}

namespace ui::dialogs::mobile_connect {

namespace {

// A picture of the pairing pages, from the compiled-in resources, drawn at the page's pixel ratio.
QLabel* makePairingPicture(QWidget* page, QString const& name, int width, int height)
{
    static bool const registered = (initPairingPictures(), true);
    Q_UNUSED(registered);
    auto* const label = new QLabel(page);
    QPixmap pixmap(QStringLiteral(":images/dialogs/mobile_qr_connect/") + name);
    pixmap.setDevicePixelRatio(page->devicePixelRatioF());
    label->setPixmap(pixmap);
    label->setFixedSize(width, height);
    label->setScaledContents(true);
    return label;
}

ui::common::DialogButtons* makePairingButton(QWidget* page)
{
    auto* const buttons = new ui::common::DialogButtons(page, ui::common::DialogButtons::Ok);
    buttons->setFixedHeight(32_dpy);
    return buttons;
}

ui::controls::PlainText* makePairingText(QWidget* page, char const* name)
{
    auto* const text = new ui::controls::PlainText(page);
    text->setObjectName(QString::fromLatin1(name));
    text->setWordWrap(true);
    return text;
}

// The help links of the error and paired pages, as the pairing panel's.
QLabel* makePairingLink(QWidget* page, char const* name)
{
    auto* const link = new QLabel(page);
    link->setObjectName(QString::fromLatin1(name));
    link->setOpenExternalLinks(true);
    link->setWordWrap(true);
    link->setTextFormat(Qt::RichText);
    link->setAlignment(Qt::AlignHCenter);
    return link;
}

void themePairingLink(QLabel* link, QString const& sentence, char const* what)
{
    auto const theme = ui::common::currentTheme();
    QString accent = QStringLiteral("#4094f7");
    if (theme) {
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        link->setFont(font);
        link->setStyleSheet(QStringLiteral("color: %1;").arg(theme->text().normal(0).name()));
        accent = theme->accent().normal(0).name();
    }
    QString const text = ui::dialogs::withBracketLink(sentence.toHtmlEscaped(),
                                                      core::misc::urls::mobileQrCodeConnectionHelpUrl(), accent);
    link->setText(text);
    VZ_LOG(P7::Debug, vz::log::Channel::Ui) << what << " help text: " << text;
}

QColor pairingTextColor()
{
    auto const theme = ui::common::currentTheme();
    return theme ? theme->text().pressed(0) : QColor(Qt::black);
}

void fillPairingPage(ui::controls::SimpleColoredWidget* page)
{
    if (auto const theme = ui::common::currentTheme())
        page->setColor(theme->backgroundLight());
    page->update();
}

// The host name the paired page names: the web site's, else the help centre's that its link leads to.
QString pairingSiteHost()
{
    QString host = QUrl(core::misc::urls::vezmora()).host();
    if (host.isEmpty())
        host = QUrl(core::misc::urls::mobileQrCodeConnectionHelpUrl()).host();
    return host;
}

template <typename Impl> void followPairingTheme(Impl* impl)
{
    if (auto* const manager = ui::common::themeManager())
        QObject::connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, impl, [impl] { impl->onThemeChanged(); },
            Qt::QueuedConnection);
    impl->onThemeChanged();
}

} // namespace

// --- The introduction

class InviteQrPage::Impl : public QObject
{
public:
    explicit Impl(InviteQrPage* owner) : owner(owner)
    {
        title = makePairingText(owner, "inviteTitle");
        title->setFont(ui::fonts::medium(18));
        title->setAlignment(Qt::AlignCenter);
        picture = makePairingPicture(owner, QStringLiteral("introduction.png"), 320_dpx, 213_dpy);

        skip = new ui::controls::FlatButton(owner, ui::controls::FlatButton::Custom);
        skip->setObjectName(QStringLiteral("skipButton"));
        skip->setStyle(ui::controls::FlatButton::Custom);
        skip->setRoundedRadius(6_dpx, ui::controls::FlatButton::All);
        skip->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        skip->setFixedHeight(32_dpy);
        connect(skip, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->skipClicked(); });

        pair = makePairingButton(owner);
        pair->setObjectName(QStringLiteral("pairButton"));
        connect(pair, &ui::common::DialogButtons::okButtonClicked, owner, [owner] { emit owner->continueClicked(); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 16_dpy, 0, 24_dpy);
        layout->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addSpacing(25_dpy);
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        layout->addSpacing(15_dpy);
        auto* const row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        row->addWidget(skip);
        row->addSpacing(15_dpx);
        row->addWidget(pair);
        layout->addLayout(row);
        retranslate();
    }

    void retranslate()
    {
        title->setText(QCoreApplication::translate("QrConnection", "Use your smart phone as a webcam!"));
        skip->setText(QCoreApplication::translate("QrConnection", "Skip"));
        pair->changeOkButtonText(QCoreApplication::translate("QrConnection", "Pair a Device"));
    }

    void onThemeChanged()
    {
        fillPairingPage(owner);
        title->setTextColor(pairingTextColor());
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        ui::common::ColorTable const accent = theme->accent();
        ui::common::ColorTable text = accent;
        text.setColor(ui::common::State(0, ui::common::VisualState::hover), Qt::white);
        QColor clear = accent.normal(0);
        clear.setAlpha(0);
        ui::common::ColorTable background(clear);
        background.setColor(ui::common::State(0, ui::common::VisualState::hover), accent.normal(0));
        skip->setFont(theme->titleFont());
        skip->setTextColors(text);
        skip->setBorderColors(accent);
        skip->setBackgroundColors(background);
    }

    InviteQrPage* const owner;
    ui::controls::PlainText* title = nullptr;
    QLabel* picture = nullptr;
    ui::controls::FlatButton* skip = nullptr;
    ui::common::DialogButtons* pair = nullptr;
};

InviteQrPage::InviteQrPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{
    followPairingTheme(d.get());
}

InviteQrPage::~InviteQrPage() = default;

void InviteQrPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    SimpleColoredWidget::changeEvent(event);
}

// --- The code, and telling the paired device

class ShowQrPage::Impl : public QObject
{
public:
    Impl(ShowQrPage* owner, core::facade::Service* service) : owner(owner), service(service)
    {
        widget = new MobileQrConnectWidget(service, nullptr);
        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignHCenter);
        layout->addWidget(widget, 0, Qt::AlignHCenter);
        if (!service)
            return;
        connect(service, &core::facade::Service::deviceListReceived, this,
                [this](int ticket, core::facade::AccountError error, QVector<core::facade::AccountDevice> const& list) {
                    if (ticket != 0 && ticket == baselineTicket)
                        onBaselineFinished(error, list);
                    else if (ticket != 0 && ticket == comparisonTicket)
                        onComparisonFinished(error, list);
                });
        connect(service, &core::facade::Service::deviceListChanged, this, [this] { onUpdateDeviceList(); });
        // A page built before the sign-in ended gets its baseline once signed in.
        connect(service, &core::facade::Service::accountStatusChanged, this,
                [this](core::facade::AccountStatus status) {
                    if (status == core::facade::AccountStatus::SignedIn && !haveBaseline && baselineTicket == 0)
                        baselineTicket = this->service->requestDeviceList();
                });
        baselineTicket = service->requestDeviceList();
    }

    // The push service says a phone signed in with a code: the account's list is fetched and compared. Without a
    // baseline there is nothing to compare with, so the baseline is fetched first; a comparison already on its way
    // is asked again once it is in, so that many messages at once end on the latest list.
    void onUpdateDeviceList()
    {
        if (!haveBaseline) {
            comparisonWanted = true;
            if (baselineTicket == 0)
                baselineTicket = service->requestDeviceList();
            // Refused (signed out): nothing is asked and nothing changes.
            if (baselineTicket == 0)
                comparisonWanted = false;
            return;
        }
        requestComparison();
    }

    void requestComparison()
    {
        if (comparisonTicket != 0) {
            comparisonAgain = true;
            return;
        }
        comparisonTicket = service->requestDeviceList();
        // Refused (signed out): nothing is asked and nothing changes.
    }

    void onBaselineFinished(core::facade::AccountError error, QVector<core::facade::AccountDevice> const& list)
    {
        baselineTicket = 0;
        if (error == core::facade::AccountError::None) {
            baseline = list;
            haveBaseline = true;
        }
        if (!comparisonWanted)
            return;
        comparisonWanted = false;
        if (haveBaseline)
            requestComparison();
        else
            emit owner->deviceNotFound();
    }

    void onComparisonFinished(core::facade::AccountError error, QVector<core::facade::AccountDevice> const& fresh)
    {
        comparisonTicket = 0;
        if (comparisonAgain) {
            comparisonAgain = false;
            requestComparison();
            return;
        }
        if (error != core::facade::AccountError::None || fresh.isEmpty()) {
            emit owner->deviceNotFound();
            return;
        }
        // A set of the baseline's ids: an account may list thousands of devices.
        QSet<QString> known;
        known.reserve(baseline.size());
        for (core::facade::AccountDevice const& old : baseline)
            known.insert(old.id);
        QString name;
        bool found = false;
        for (core::facade::AccountDevice const& device : fresh) {
            if (!known.contains(device.id)) {
                name = device.name;
                found = true;
            }
        }
        if (found)
            emit owner->continueClicked(name);
        else
            emit owner->deviceNotFound();
    }

    void onThemeChanged() { fillPairingPage(owner); }

    ShowQrPage* const owner;
    core::facade::Service* const service;
    MobileQrConnectWidget* widget = nullptr;
    // The list fetched when the page was built; every later answer is compared with it.
    QVector<core::facade::AccountDevice> baseline;
    bool haveBaseline = false;
    int baselineTicket = 0;
    int comparisonTicket = 0;
    bool comparisonWanted = false;
    bool comparisonAgain = false;
};

ShowQrPage::ShowQrPage(core::facade::Service* service, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this, service))
{
    followPairingTheme(d.get());
}

ShowQrPage::~ShowQrPage() = default;

// --- Nothing found

class ErrorInvitationPage::Impl : public QObject
{
public:
    explicit Impl(ErrorInvitationPage* owner) : owner(owner)
    {
        picture = makePairingPicture(owner, QStringLiteral("error.png"), 71_dpx, 71_dpy);
        title = makePairingText(owner, "errorTitle");
        body = makePairingText(owner, "errorBody");
        body->setAlignment(Qt::AlignHCenter);
        retry = makePairingButton(owner);
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &ui::common::DialogButtons::okButtonClicked, owner, [owner] { emit owner->retryClicked(); });
        link = makePairingLink(owner, "errorHelpLink");

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addSpacing(45_dpy);
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        layout->addSpacing(14_dpy);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addSpacing(7_dpy);
        layout->addWidget(body, 0, Qt::AlignHCenter);
        layout->addSpacing(62_dpy);
        layout->addWidget(retry, 0, Qt::AlignHCenter);
        layout->addSpacing(56_dpy);
        layout->addWidget(link);
        layout->addSpacing(23_dpy);
        retranslate();
    }

    void retranslate()
    {
        title->setText(QCoreApplication::translate("QrConnection", "Device connection not found"));
        body->setText(
            QCoreApplication::translate("QrConnection", "We could not connect to your device.\nPlease try again"));
        retry->changeOkButtonText(QCoreApplication::translate("QrConnection", "Retry"));
        updateLink();
    }

    void updateLink()
    {
        themePairingLink(
            link, QCoreApplication::translate("LoginDialog", "Stuck on this page? [Troubleshoot device pairing]"),
            "Pairing error page");
    }

    void onThemeChanged()
    {
        fillPairingPage(owner);
        if (auto const theme = ui::common::currentTheme()) {
            QFont header = theme->headerFont();
            header.setPixelSize(13_dpy);
            title->setFont(header);
            QFont text = theme->textFont();
            text.setPixelSize(12_dpy);
            body->setFont(text);
        }
        title->setTextColor(pairingTextColor());
        body->setTextColor(pairingTextColor());
        updateLink();
    }

    ErrorInvitationPage* const owner;
    QLabel* picture = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* body = nullptr;
    ui::common::DialogButtons* retry = nullptr;
    QLabel* link = nullptr;
};

ErrorInvitationPage::ErrorInvitationPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{
    followPairingTheme(d.get());
}

ErrorInvitationPage::~ErrorInvitationPage() = default;

void ErrorInvitationPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    SimpleColoredWidget::changeEvent(event);
}

// --- Paired

class DevicePairedPage::Impl : public QObject
{
public:
    explicit Impl(DevicePairedPage* owner) : owner(owner)
    {
        title = makePairingText(owner, "pairedTitle");
        title->setFont(ui::fonts::medium(18));
        name = makePairingText(owner, "pairedDeviceName");
        name->setFont(ui::fonts::medium(14));
        name->setAlignment(Qt::AlignHCenter);
        picture = makePairingPicture(owner, QStringLiteral("iphone.png"), 87_dpx, 176_dpy);
        link = makePairingLink(owner, "pairedHelpLink");
        proceed = makePairingButton(owner);
        proceed->setObjectName(QStringLiteral("continueButton"));
        connect(proceed, &ui::common::DialogButtons::okButtonClicked, owner,
                [owner] { emit owner->continueClicked(); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(16_dpx, 0, 16_dpx, 24_dpy);
        layout->addSpacing(12_dpy);
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addSpacing(12_dpy);
        layout->addWidget(name, 0, Qt::AlignHCenter);
        layout->addSpacing(9_dpy);
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        layout->addSpacing(13_dpy);
        layout->addWidget(link);
        layout->addSpacing(20_dpy);
        layout->addWidget(proceed, 0, Qt::AlignHCenter);
        retranslate();
    }

    void retranslate()
    {
        title->setText(QCoreApplication::translate("QrConnection", "Device paired!"));
        proceed->changeOkButtonText(QCoreApplication::translate("SignUpDialog", "Continue"));
        updateLink();
    }

    void updateLink()
    {
        QString const sentence =
            QCoreApplication::translate(
                "QrConnection", "You can now use your device as a webcam. Find out how to use this feature at ") +
            QLatin1Char('[') + pairingSiteHost() + QLatin1Char(']');
        themePairingLink(link, sentence, "Pairing success page");
    }

    void onThemeChanged()
    {
        fillPairingPage(owner);
        title->setTextColor(pairingTextColor());
        name->setTextColor(pairingTextColor());
        updateLink();
    }

    DevicePairedPage* const owner;
    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* name = nullptr;
    QLabel* picture = nullptr;
    QLabel* link = nullptr;
    ui::common::DialogButtons* proceed = nullptr;
};

DevicePairedPage::DevicePairedPage(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{
    followPairingTheme(d.get());
}

DevicePairedPage::~DevicePairedPage() = default;

// The name is the phone's own: shown as plain text, never as markup.
void DevicePairedPage::setDeviceName(QString const& name)
{
    d->name->setText(name);
}

QString DevicePairedPage::deviceName() const
{
    return d->name->text();
}

void DevicePairedPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_pages.cpp"
