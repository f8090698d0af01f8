#include "ui/dialogs/about/about_dialog.h"

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/utm.h"
#include "libcore/misc/version.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/about/support_id.h"
#include "ui/dialogs/header.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace ui::dialogs::about {

namespace {

using core::facade::VersionCheck;

// The shown host name of the web-site link; the link itself comes from the catalogue.
QString const kWebsiteName = QStringLiteral("vezmora.com");
// The product's first year, the start of the copyright range.
int const kFirstYear = 2021;

// The links, the feedback button and the update button all open their pages through here. Tolerant
// mode lets QUrl correct small mistakes, such as an unescaped space, instead of rejecting the
// link.
void openLink(QString const& link)
{
    // An empty link means the site is not set: there is nothing to open.
    if (!link.isEmpty())
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

} // namespace

// The widget pointers are raw because Qt's parent tree owns the widgets. Dialog holds this object
// as a member, so it is destroyed before the QWidget base deletes the children, and the pointers
// stay valid for its whole life. Being a QObject, it also takes its signal connections down with
// it, which matters for a service or theme manager that lives longer than the dialog.
class Dialog::Impl : public QObject
{
public:
    Impl(Dialog* dialog, core::facade::Facades* core);
    ~Impl() override;

    void onFeedbackClicked();
    void onUpdateClicked();
    void startVersionCheck();
    void checkVersionFinished(VersionCheck const& outcome);
    void onThemeChanged();
    void applyTexts();

    Dialog* dialog;
    Header* header = nullptr;
    // Plain coloured areas whose colour follows the theme.
    controls::SimpleColoredWidget* body = nullptr;
    controls::SimpleColoredWidget* footer = nullptr;
    controls::SvgIconWidget* logo = nullptr;
    controls::PlainText* supportIdCaption = nullptr;
    SupportId* supportId = nullptr;
    controls::PlainText* versionText = nullptr;
    controls::FlatButton* feedbackButton = nullptr;
    controls::FlatButton* termsButton = nullptr;
    controls::FlatButton* privacyButton = nullptr;
    controls::FlatButton* websiteButton = nullptr;
    controls::PlainText* copyrightText = nullptr;
    // Enabled only after a check that found a newer version; in every other state it merely shows
    // text.
    controls::FlatButton* updateButton = nullptr;
    controls::Separator* upperSeparator = nullptr;
    controls::Separator* lowerSeparator = nullptr;
    // The service facade that runs the version check; null without an engine root.
    QPointer<core::facade::Service> service;
    // The running check's ticket, cancelled when the dialog goes so that a stalled request does not hold a worker
    // for long; 0 for none.
    int checkTicket = 0;
    QColor separatorColor;

private:
    void createLinks();
    void layOut();
};

// The order counts: the version check may write to the update button at once, and layOut(),
// applyTexts() and onThemeChanged() use the widgets without null checks, so each widget must be
// created before the step that touches it.
Dialog::Impl::Impl(Dialog* dialog, core::facade::Facades* core)
    : dialog(dialog), service(core ? &core->service() : nullptr)
{
    header = new Header(dialog);
    // Queued, so that the dialog closes only once the click has been handled.
    connect(
        header, &Header::closeClicked, dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);

    body = new controls::SimpleColoredWidget(dialog);
    footer = new controls::SimpleColoredWidget(dialog);

    supportIdCaption = new controls::PlainText(dialog);
    supportId = new SupportId(dialog);

    // Stays empty without a UI feature manager, and the plain logo name is then used.
    QString suffix;
    if (auto const features = core::feature::manager()->uiFeatureManager())
        suffix = features->applicationIconNameSuffix();
    logo = new controls::SvgIconWidget(QStringLiteral("vezmora_logo_large") + suffix, dialog);
    logo->setFixedSize(80_dpx, 80_dpy);

    versionText = new controls::PlainText(dialog);
    versionText->setText(QCoreApplication::translate("NewVersionDialog", "Current version") + QStringLiteral(": ") +
                         core::misc::applicationVersion());

    // Made without a label, which applyTexts() supplies, and without a parent, which it gets when
    // layOut() adds it to the footer.
    feedbackButton = controls::createActionButton(QString());
    feedbackButton->setFixedHeight(32_dpy);
    feedbackButton->setMinimumWidth(130_dpx);
    connect(feedbackButton, &controls::BaseButton::clicked, this, &Impl::onFeedbackClicked);

    createLinks();

    copyrightText = new controls::PlainText(dialog);
    int const year = core::feature::manager()->copyRightYear();
    QString const company = core::feature::manager()->companyName();
    // A year of 2024 gives "© 2021–2024" and the company; 2021 or anything earlier gives 2021
    // alone, so the range never runs backwards. The company is filled in last, so a "%1" inside
    // its name would not be taken for a place marker.
    copyrightText->setText(year > kFirstYear ? QStringLiteral("© %1–%2 %3").arg(kFirstYear).arg(year).arg(company)
                                             : QStringLiteral("© %1 %2").arg(kFirstYear).arg(company));

    upperSeparator = new controls::Separator(dialog);
    lowerSeparator = new controls::Separator(dialog);

    updateButton = controls::createActionButton(QString());
    updateButton->setFixedHeight(32_dpy);
    updateButton->setMinimumWidth(152_dpx);
    updateButton->setEnabled(false);
    connect(updateButton, &controls::BaseButton::clicked, this, &Impl::onUpdateClicked);
    // Must follow the creation of the button: without a service this call writes the outcome to it
    // straight away.
    startVersionCheck();

    layOut();
    dialog->setMinimumWidth(460_dpx);
    applyTexts();

    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    // The signal reports later changes only, so the first colours and fonts are applied by hand.
    // This also covers the case of no theme manager.
    onThemeChanged();
}

Dialog::Impl::~Impl()
{
    // The check may still run; its result is dropped.
    if (service && checkTicket != 0)
        service->cancelVersionCheck(checkTicket);
}

void Dialog::Impl::startVersionCheck()
{
    if (!service) {
        // Nothing to ask: without the engine's service the version is not compared, which is not "up to date".
        checkVersionFinished(VersionCheck{});
        return;
    }
    // The ticket picks out this dialog's own check: while 7 is held, a result for 6 is ignored.
    // Naming this object as the context ends the connection when it is destroyed, so the lambda
    // cannot run on a dead dialog.
    connect(service, &core::facade::Service::versionChecked, this, [this](int ticket, VersionCheck const& outcome) {
        if (ticket != checkTicket)
            return;
        // Back to 0, so that the destructor does not cancel a finished check and a second report
        // for the same ticket is ignored.
        checkTicket = 0;
        checkVersionFinished(outcome);
    });
    updateButton->setText(QCoreApplication::translate("AboutDialog", "Checking for updates..."));
    checkTicket = service->checkForNewVersion();
}

// Each handler looks its address up at the click, so the buttons store none. The web-site label is
// a host name and needs no translation, which is why applyTexts() leaves it out.
void Dialog::Impl::createLinks()
{
    termsButton =
        controls::createLinkButton(QString(), 0, QCoreApplication::translate("AboutDialog", "Terms of Service"));
    connect(termsButton, &controls::BaseButton::clicked, this, [] { openLink(core::misc::urls::termsOfService()); });
    privacyButton =
        controls::createLinkButton(QString(), 0, QCoreApplication::translate("AboutDialog", "Privacy Policy"));
    connect(privacyButton, &controls::BaseButton::clicked, this, [] { openLink(core::misc::urls::privacyPolicy()); });
    websiteButton = controls::createLinkButton(QString(), 0, kWebsiteName);
    connect(websiteButton, &controls::BaseButton::clicked, this, [] { openLink(core::misc::urls::vezmora()); });
}

// Runs once, when all the widgets exist. Most of them were created as children of the dialog;
// putting them into the layouts of body and footer moves them under those two areas, so they are
// shown, hidden and deleted with them.
void Dialog::Impl::layOut()
{
    auto* const bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    auto* const upper = new QVBoxLayout();
    upper->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 0);
    upper->setSpacing(16_dpy);
    auto* const versionRow = new QHBoxLayout();
    versionRow->setContentsMargins(0, 0, 0, 0);
    versionRow->setSpacing(0);
    auto* const versionColumn = new QVBoxLayout();
    versionColumn->setSpacing(8_dpx);
    versionColumn->addWidget(versionText);
    versionColumn->addWidget(updateButton);
    versionRow->addLayout(versionColumn);
    // The stretch takes the spare width and so pushes the logo to the right edge.
    versionRow->addStretch(1);
    versionRow->addWidget(logo, 0, Qt::AlignRight | Qt::AlignVCenter);
    upper->addLayout(versionRow);
    upperSeparator->setFixedHeight(1_dpy);
    upper->addWidget(upperSeparator);
    auto* const supportBlock = new QVBoxLayout();
    supportBlock->setSpacing(0);
    supportBlock->addWidget(supportIdCaption);
    supportBlock->addSpacing(4_dpy);
    supportBlock->addWidget(supportId);
    upper->addLayout(supportBlock);
    lowerSeparator->setFixedHeight(1_dpy);
    upper->addWidget(lowerSeparator);
    bodyLayout->addLayout(upper);

    auto* const links = new QHBoxLayout();
    links->setContentsMargins(6_dpx, 8_dpy, 16_dpx, 8_dpy);
    links->setSpacing(4_dpx);
    links->addWidget(websiteButton, 0, Qt::AlignLeft);
    links->addWidget(termsButton, 0, Qt::AlignLeft);
    links->addWidget(privacyButton, 0, Qt::AlignLeft);
    links->addStretch(1);
    bodyLayout->addLayout(links);

    auto* const footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16_dpx, 0, 7_dpx, 0);
    footerLayout->setSpacing(0);
    footerLayout->addWidget(copyrightText, 0, Qt::AlignRight | Qt::AlignVCenter);
    footerLayout->addStretch(1);
    footerLayout->addWidget(feedbackButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    footer->setMinimumHeight(46_dpy);

    auto* const layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // This gap is the division between header, body and footer: the dialog's own background shows
    // through it as a thin line.
    layout->setSpacing(1_dpy);
    layout->addWidget(header);
    layout->addWidget(body);
    layout->addWidget(footer);
}

// Sets texts alone, no fonts or colours, so it can be repeated at any time once the widgets exist.
// The update button is not touched, because its text belongs to the version check.
void Dialog::Impl::applyTexts()
{
    header->setText(QCoreApplication::translate("SettingsDialog", "About Vezmora"));
    supportIdCaption->setText(QCoreApplication::translate("AboutDialog", "Support ID"));
    QString const feedback = QCoreApplication::translate("AboutDialog", "Submit Feedback");
    feedbackButton->setText(feedback);
    feedbackButton->setToolTip(feedback);
    termsButton->setText(QCoreApplication::translate("AboutDialog", "Terms of Service"));
    privacyButton->setText(QCoreApplication::translate("AboutDialog", "Privacy Policy"));
}

// Sets text and enabled state together in each case, so the button can be clicked only when there
// is something to download. The version is read for Newer alone: "2.5" gives "New version: 2.5".
void Dialog::Impl::checkVersionFinished(VersionCheck const& outcome)
{
    switch (outcome.result) {
    case VersionCheck::Result::Newer:
        updateButton->setText(QCoreApplication::translate("AboutDialog", "New version") + QStringLiteral(": ") +
                              outcome.version);
        updateButton->setEnabled(true);
        break;
    case VersionCheck::Result::UpToDate:
        updateButton->setText(QCoreApplication::translate("AboutDialog", "Vezmora is up to date"));
        updateButton->setEnabled(false);
        break;
    case VersionCheck::Result::Failed:
        // Not "up to date": the user would trust a version that nobody compared.
        updateButton->setText(QCoreApplication::translate("AboutDialog", "Could not check for updates"));
        updateButton->setEnabled(false);
        break;
    }
}

// Runs only after a Newer result, since a disabled button sends no clicks.
void Dialog::Impl::onUpdateClicked()
{
    openLink(core::misc::urls::downloadVezmora(core::misc::utm::Term(core::misc::utm::TermId::DownloadAbout)));
}

void Dialog::Impl::onFeedbackClicked()
{
    openLink(core::misc::urls::submitFeedback());
}

void Dialog::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    // Without a theme the widgets keep the colours and fonts they have.
    if (!theme)
        return;
    separatorColor = theme->backgroundDark();
    upperSeparator->setFillColor(separatorColor);
    lowerSeparator->setFillColor(separatorColor);
    body->setColor(theme->backgroundLight());
    footer->setColor(theme->backgroundLight());

    // A copy: the size and weight set below replace the theme's own values for this caption and
    // leave the theme's font unchanged.
    QFont captionFont = theme->titleFont();
    captionFont.setPixelSize(12_dpy);
    captionFont.setWeight(QFont::Medium);
    supportIdCaption->setFont(captionFont);
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    versionText->setFont(textFont);
    copyrightText->setFont(textFont);

    // The texts here do not react to the mouse; the pressed and normal entries serve just as two
    // fixed shades.
    common::ColorTable const text = theme->text();
    versionText->setTextColor(text.pressed(0));
    supportIdCaption->setTextColor(text.pressed(0));
    copyrightText->setTextColor(text.normal(0));
    dialog->update();
}

// The DialogWidget base is complete before Impl is made, so Impl can create children of the
// dialog. d itself is still empty while Impl's constructor runs, so nothing called from there may
// go through it.
Dialog::Dialog(core::facade::Facades* core)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents()), d(std::make_unique<Impl>(this, core))
{}

Dialog::~Dialog() = default;

void Dialog::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed. The widgets stay, and only
    // their texts are fetched again.
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    QWidget::changeEvent(event);
}

namespace {

// The dialog opened by showAboutDialog while it is on screen.
std::unique_ptr<Dialog>& shownDialog()
{
    // Created on the first call and handed out by reference, so the caller can test, fill and
    // empty the same slot.
    static std::unique_ptr<Dialog> dialog;
    return dialog;
}

} // namespace

void showAboutDialog(core::facade::Facades* core)
{
    std::unique_ptr<Dialog>& owner = shownDialog();
    // Set only while showDialog() below is still running, that is, when an event handled inside it
    // asks for the dialog again. The second request is dropped, and the open dialog stays as it
    // is.
    if (owner)
        return;
    owner = std::make_unique<Dialog>(core);
    owner->showDialog(-1);
    // Destroys the dialog, which cancels a check still under way, and empties the slot so that the
    // next call builds a new one with a new check.
    owner.reset();
}

} // namespace ui::dialogs::about

#include "moc_about_dialog.cpp"
