/*
 * Builds the dialog in which the user chooses a device: a header with title and close button, and
 * below it the device list beside the pairing widget. The close button rejects the dialog, the
 * list's Connect signal accepts it, and selectedDevice passes on the list's choice.
 * DialogPresenter follows the account status of the service and writes the account line of the
 * Help panel through IDialogView, which Dialog::Impl implements. Theme changes arrive by queued
 * signals from the theme manager, language changes through changeEvent.
 */
#include "ui/dialogs/pocket_stage/dialog.h"

#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/dialogs/mobile_connect/qr_connect_widget.h"
#include "ui/dialogs/pocket_stage/device_list.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

// A static library's resources are registered only when something names them.
static void initPocketStageImages()
{
    // This has to stay outside any namespace: the macro declares the resource's initialiser where
    // it is used, and inside a namespace the linker would look for a function of that namespace.
    Q_INIT_RESOURCE(pocket_stage_images);
}

namespace ui::dialogs::pocket_stage {

using core::facade::AccountLogin;
using core::facade::AccountStatus;

namespace {

// The English text is the lookup key and is also what comes back when no translation is found. The
// lookup happens at each call, so calling again after a language change gives the new text.
QString pocketStageText(char const* text)
{
    return QCoreApplication::translate("PocketStageDialog", text);
}

// Strict mode does not repair a malformed address: the QUrl becomes invalid instead of turning
// into a similar address.
void openStorePage(QString const& address)
{
    // The system browser shows the page; a failure to start it is not the dialog's to report.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace

class DialogPresenter::Impl : public QObject
{
public:
    Impl(IDialogView* view, core::facade::Service* service) : view(view), service(service)
    {
        // This return also protects onClientStatusChanged, which uses the service without testing
        // it: with a null service it is neither connected nor called.
        if (!service)
            return;
        // The slot drops the signal's argument and reads the status from the service. That lets
        // the constructor call it directly as well, for an account that signed in before this
        // connection was made.
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::onClientStatusChanged);
        onClientStatusChanged();
    }

    void onClientStatusChanged()
    {
        // For any other status the account line is left as it is.
        if (service->accountStatus() != AccountStatus::SignedIn)
            return;
        AccountLogin const login = service->accountLogin();
        // A password account is shown by its login name. For the other kinds only the kind is
        // passed on, and the view chooses the words.
        if (login == AccountLogin::Password)
            view->setAccountName(service->lastLoginName());
        else
            view->setAuthorizationType(login);
    }

    IDialogView* const view;
    core::facade::Service* const service;
};

DialogPresenter::DialogPresenter(IDialogView* view, core::facade::Service* service)
    : d(std::make_unique<Impl>(view, service))
{}

DialogPresenter::~DialogPresenter() = default;

// Neither store link uses the view or the service, so both work with a null service too.
void DialogPresenter::openAppStore()
{
    openStorePage(core::misc::urls::pocketStageAppInAppStore());
}

void DialogPresenter::openGooglePlay()
{
    openStorePage(core::misc::urls::pocketStageAppInGooglePlay());
}

class Help::Impl : public QObject
{
public:
    explicit Impl(Help* panel) : panel(panel)
    {
        // A local static is initialised once, so the first panel registers the images and later
        // ones skip it. It must come before the pixmap and the store buttons below, whose paths
        // lie in those resources.
        static bool const registered = [] {
            initPocketStageImages();
            return true;
        }();
        Q_UNUSED(registered);
        // Both lengths follow the horizontal scale, as the picture it holds is laid out.
        panel->setFixedSize(295_dpx, 321_dpx);
        background = new controls::SimpleColoredWidget(panel);
        QPixmap pixmap(QStringLiteral(":images/dialogs/pocket_stage/phones.png"));
        pixmap.setDevicePixelRatio(int(panel->devicePixelRatio()));
        picture = new QLabel(background);
        picture->setPixmap(pixmap);
        // The pixmap is stretched to the label's fixed size, whatever its own size is.
        picture->setScaledContents(true);
        picture->setFixedSize(240_dpx, 306_dpy);
        title = new controls::PlainText(background);
        title->setWordWrap(true);
        QString const stores = QStringLiteral(":images/dialogs/pocket_stage/stores");
        appStore = new controls::IconedButton(stores, 0, background);
        appStore->setObjectName(QStringLiteral("appStoreButton"));
        appStore->setCursor(Qt::PointingHandCursor);
        googlePlay = new controls::IconedButton(stores, 1, background);
        googlePlay->setObjectName(QStringLiteral("googlePlayButton"));
        googlePlay->setCursor(Qt::PointingHandCursor);
        connect(appStore, &controls::BaseButton::clicked, panel, &Help::appStoreLinkClicked);
        connect(googlePlay, &controls::BaseButton::clicked, panel, &Help::googlePlayLinkClicked);
        // The loop runs over the addresses of the members, so each new label is stored in the
        // member itself. Looping over the pointers' values would leave the members null.
        for (controls::PlainText** const text : {&step1, &step2, &step3, &accountName, &note}) {
            *text = new controls::PlainText(background);
            (*text)->setWordWrap(true);
        }
        accountName->setObjectName(QStringLiteral("accountName"));
        note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

        auto* const storeRow = new QHBoxLayout();
        storeRow->setContentsMargins(0, 0, 0, 0);
        storeRow->setSpacing(8_dpx);
        storeRow->addWidget(appStore);
        storeRow->addWidget(googlePlay);
        auto* const column = new QVBoxLayout();
        column->setContentsMargins(28_dpx, 50_dpy, 28_dpx, 0);
        column->setSpacing(0);
        column->addWidget(title);
        column->addSpacing(24_dpy);
        column->addWidget(step1);
        column->addSpacing(8_dpy);
        column->addLayout(storeRow);
        column->addSpacing(16_dpy);
        column->addWidget(step2);
        column->addWidget(accountName, 0, Qt::AlignHCenter);
        column->addWidget(note);
        column->addSpacing(16_dpy);
        column->addWidget(step3);
        column->addStretch(1);
        auto* const grid = new QGridLayout(background);
        // The side margins leave the picture exactly its width: at scale 1, 295 - 31 - 24 = 240.
        // The column's own margins of 28 on each side then leave 184 for the texts.
        grid->setContentsMargins(31_dpx, 16_dpy, 24_dpx, 0);
        grid->addWidget(picture, 0, 0);
        // Picture and column share one cell, so the texts lie on top of the picture. Siblings are
        // stacked in the order they are created, so the picture has to be made before the labels
        // and buttons, as it is above.
        grid->addLayout(column, 0, 0);
        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(background);

        // The queued call runs from the event loop, after the code that emitted the signal has
        // gone on. Without a manager the panel keeps the colours it reads just below.
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        retranslate();
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        title->setFont(ui::fonts::regular(14));
        background->setColor(theme->backgroundLight());
        accountName->setTextColor(theme->accent().normal(0));
        // The two loops differ on purpose of their lists: the title is missing here because it has
        // its larger font already, and the account line is missing from the next loop because it
        // has the accent colour.
        for (controls::PlainText* const text : {step1, step2, step3, accountName, note})
            text->setFont(ui::fonts::regular(9));
        for (controls::PlainText* const text : {title, step1, step2, step3, note})
            text->setTextColor(theme->textAccent().normal(0));
    }

    // The account line is not touched here, since its text comes from setAccountName and not from
    // a fixed phrase.
    void retranslate()
    {
        title->setText(pocketStageText("How to add a device?"));
        step1->setText(QStringLiteral("1. ") + pocketStageText("Get the Vezmora App"));
        step2->setText(QStringLiteral("2. ") + pocketStageText("In the app log in with:"));
        step3->setText(QStringLiteral("3. ") +
                       pocketStageText("Refresh the list on the left and select the device to connect to."));
        note->setText(pocketStageText("(Make sure to allow push notifications!)"));
    }

    Help* const panel;
    QLabel* picture = nullptr;
    controls::PlainText* title = nullptr;
    controls::IconedButton* appStore = nullptr;
    controls::IconedButton* googlePlay = nullptr;
    controls::PlainText* step1 = nullptr;
    controls::PlainText* step2 = nullptr;
    controls::PlainText* step3 = nullptr;
    controls::PlainText* accountName = nullptr;
    controls::PlainText* note = nullptr;
    controls::SimpleColoredWidget* background = nullptr;
};

Help::Help(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

Help::~Help() = default;

void Help::setAccountName(QString const& name)
{
    d->accountName->setText(name);
}

QString Help::accountName() const
{
    return d->accountName->text();
}

void Help::changeEvent(QEvent* event)
{
    // Qt does not renew texts that were set from code, so they are fetched again when the
    // application's language changes.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

class Dialog::Impl : public QObject, public IDialogView
{
public:
    // As this runs, the dialog's d is still null: the steps below must use the members of Impl and
    // not methods of the dialog that go through d.
    Impl(Dialog* dialog, core::facade::Service* service) : dialog(dialog), service(service)
    {
        dialog->setFixedSize(600_dpx, 400_dpy);
        background = new controls::SimpleColoredWidget();
        header = new controls::SimpleColoredWidget();

        closeButton = new controls::IconedButton(QStringLiteral("header_close"), dialog);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        closeButton->setFixedSize(30_dpx, 30_dpy);
        closeButton->setIconSize(QSize(12_dpx, 12_dpy));
        closeButton->setBackgroundColor(common::ColorTable(Qt::transparent));
        closeButton->setCursor(Qt::PointingHandCursor);
        connect(closeButton, &controls::BaseButton::clicked, dialog, &Dialog::reject);

        title = new controls::PlainText(dialog);
        title->setObjectName(QStringLiteral("title"));
        title->setWordWrap(true);

        devices = new DeviceListWidget(service);
        devices->setObjectName(QStringLiteral("deviceListWidget"));
        // Connect hands over no device with its signal. Whoever opened the dialog reads the choice
        // through selectedDevice.
        connect(devices, &DeviceListWidget::connectButtonClicked, dialog, &Dialog::accept);

        // Has to come before the body layout, which takes the panel in, and before the presenter,
        // which may write to it at once.
        createHelp();

        pairing = new mobile_connect::MobileQrConnectWidget(service);
        pairing->setObjectName(QStringLiteral("pairingWidget"));
        pairing->setFixedWidth(295_dpx);

        separator = new controls::Separator();
        separator->setFixedHeight(1_dpy);
        auto* const headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(16_dpx, 8_dpy, 8_dpx, 8_dpy);
        headerLayout->setSpacing(0);
        headerLayout->addWidget(title, 0, Qt::AlignVCenter);
        headerLayout->addWidget(closeButton, 0, Qt::AlignRight);
        auto* const body = new QHBoxLayout();
        body->setContentsMargins(0, 0, 0, 0);
        // The widths add up to the dialog's fixed width: at scale 1, 600 less 295 for the pairing
        // widget and 1 for this gap leaves 304, the fixed width of a Device row.
        body->setSpacing(1_dpx);
        body->addWidget(devices);
        body->addWidget(help);
        body->addWidget(pairing);
        auto* const backgroundLayout = new QVBoxLayout(background);
        backgroundLayout->setContentsMargins(0, 0, 0, 0);
        backgroundLayout->setSpacing(0);
        backgroundLayout->addWidget(header);
        backgroundLayout->addWidget(separator);
        backgroundLayout->addLayout(body);
        auto* const layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(background);

        // With this object as the receiver, the connection and any call still queued end when it
        // is destroyed.
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        retranslate();
        // The presenter comes last: its first look at the account may already set the help's account line.
        presenter = std::make_unique<DialogPresenter>(this, service);
    }

    void createHelp()
    {
        // Built for the account line and the store links, but the pairing code takes its place beside the list.
        help = new Help(dialog);
        help->setObjectName(QStringLiteral("help"));
        // A widget hidden explicitly stays hidden when its parent is shown, and the layout gives
        // it neither room nor spacing. The panel can therefore sit in the body row without moving
        // its neighbours.
        help->hide();
        // The lambdas read the presenter at the time of the click. It is still null here, so its
        // value must not be captured instead.
        connect(help, &Help::appStoreLinkClicked, this, [this] { presenter->openAppStore(); });
        connect(help, &Help::googlePlayLinkClicked, this, [this] { presenter->openGooglePlay(); });
    }

    void setAuthorizationType(AccountLogin login) override
    {
        QString text;
        QString const account = pocketStageText("account");
        // With no translation loaded, Google gives "Google account". Password and Other leave the
        // text empty, which clears the account line; the presenter sends a password account
        // through setAccountName instead.
        switch (login) {
        case AccountLogin::Facebook:
            text = QCoreApplication::translate("LoginDialog", "Facebook") + QLatin1Char(' ') + account;
            break;
        case AccountLogin::Twitter:
            text = QCoreApplication::translate("SettingsDialog", "Twitter") + QLatin1Char(' ') + account;
            break;
        case AccountLogin::Google:
            text = QCoreApplication::translate("SettingsDialog", "Google") + QLatin1Char(' ') + account;
            break;
        case AccountLogin::Password:
        case AccountLogin::Other:
            break;
        }
        help->setAccountName(text);
    }

    void setAccountName(QString const& name) override { help->setAccountName(name); }

    // Colours only the dialog's own parts; the help panel has its own connection to the theme
    // manager.
    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        // This colour also shows in the gap of the body row, where it forms the line between the
        // list and the pairing widget.
        background->setColor(theme->backgroundDark());
        header->setColor(theme->backgroundLight());
        title->setFont(theme->textFont());
        title->setTextColor(theme->text().color(common::State(0, common::VisualState::hover)));
        separator->setFillColor(theme->backgroundDark());
        dialog->update();
    }

    // Covers only the close button's tooltip and the title; the help panel fetches its own texts
    // in its changeEvent.
    void retranslate()
    {
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
        title->setText(pocketStageText("Select Device to Stream From."));
    }

    Dialog* const dialog;
    core::facade::Service* const service;
    // Declared among plain pointers to widgets that it does not own. It calls back into this
    // object, so it is created after the widgets it writes to.
    std::unique_ptr<DialogPresenter> presenter;
    Help* help = nullptr;
    mobile_connect::MobileQrConnectWidget* pairing = nullptr;
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* title = nullptr;
    controls::Separator* separator = nullptr;
    DeviceListWidget* devices = nullptr;
    controls::SimpleColoredWidget* header = nullptr;
    controls::SimpleColoredWidget* background = nullptr;
};

Dialog::Dialog(core::facade::Service* service)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents{-1, -1, -1, -1}), d(std::make_unique<Impl>(this, service))
{}

Dialog::~Dialog()
{
    // The presenter and the list's presenter go before the widgets they report to.
    d->presenter.reset();
}

// The answer is looked up at the time of the call, so it follows the current mark; after a refresh
// has emptied the list it is empty until a row is marked again.
std::optional<core::facade::AccountDevice> Dialog::selectedDevice() const
{
    return d->devices->selectedDevice();
}

void Dialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    DialogWidget::changeEvent(event);
}

} // namespace ui::dialogs::pocket_stage

#include "moc_dialog.cpp"
