#include "ui/dialogs/mobile_connect/dialog.h"

#include "core/facade/service.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/mobile_connect/pages.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui::dialogs::mobile_connect {

namespace {

constexpr int kPageSlideMs = 300;

} // namespace

class Dialog::Impl : public QObject
{
public:
    Impl(Dialog* owner, core::facade::Service* service, bool loginIsMandatory)
        : owner(owner), service(service), loginIsMandatory(loginIsMandatory)
    {}

    void build()
    {
        header = new ui::dialogs::Header(owner);
        QString suffix;
        if (core::feature::FeatureManager const* const features = core::feature::manager())
            if (auto const ui = features->uiFeatureManager())
                suffix = ui->applicationIconNameSuffix();
        header->addIcon(QStringLiteral("vezmora_logo_with_text") + suffix);
        header->setTextVisible(false);
        connect(header, &ui::dialogs::Header::closeClicked, this, [this] { onCloseClicked(); });

        createInviteQrPage();
        createShowQrPage();
        createErrorInvitationPage();
        createDevicePairedPage();

        stack = new ui::controls::StackedWidget(Qt::Horizontal, owner);
        stack->setObjectName(QStringLiteral("pairingPages"));
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(0, invitePage);
        stack->addWidget(1, showPage);
        stack->addWidget(2, errorPage);
        stack->addWidget(3, pairedPage);
        stack->setCurrentWidget(invitePage, 0);

        separator = new ui::controls::Separator(owner);
        separator->setFixedHeight(1_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        layout->addWidget(separator);
        // As wide as the dialog, so that the pages' wrapped texts give the height they need; each page centres its
        // own content.
        layout->addWidget(stack);
    }

    void createInviteQrPage()
    {
        invitePage = new InviteQrPage(owner);
        connect(invitePage, &InviteQrPage::continueClicked, this, [this] { show(showPage); });
        connect(invitePage, &InviteQrPage::skipClicked, this, [this] { owner->close(); });
    }

    // Built, the page asks for the baseline list; its two answers switch the page whatever page is current.
    void createShowQrPage()
    {
        showPage = new ShowQrPage(service, owner);
        connect(showPage, &ShowQrPage::continueClicked, this, [this](QString const& name) {
            pairedPage->setDeviceName(name);
            show(pairedPage);
        });
        connect(showPage, &ShowQrPage::deviceNotFound, this, [this] { show(errorPage); });
    }

    // Retry only shows the code again: no request, and the code is the one shown before.
    void createErrorInvitationPage()
    {
        errorPage = new ErrorInvitationPage(owner);
        connect(errorPage, &ErrorInvitationPage::retryClicked, this, [this] { show(showPage); });
    }

    void createDevicePairedPage()
    {
        pairedPage = new DevicePairedPage(owner);
        connect(pairedPage, &DevicePairedPage::continueClicked, this, [this] { owner->close(); });
    }

    void show(QWidget* page) { stack->setCurrentWidget(page, kPageSlideMs); }

    void onCloseClicked() { owner->close(); }

    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme())
            separator->setFillColor(theme->backgroundDark());
        owner->update();
    }

    Dialog* const owner;
    core::facade::Service* const service;
    ui::controls::StackedWidget* stack = nullptr;
    ui::dialogs::Header* header = nullptr;
    ui::controls::Separator* separator = nullptr;
    InviteQrPage* invitePage = nullptr;
    ShowQrPage* showPage = nullptr;
    ErrorInvitationPage* errorPage = nullptr;
    DevicePairedPage* pairedPage = nullptr;
    bool const needShowLogin = false;
    bool const loginIsMandatory;
};

Dialog::Dialog(core::facade::Service* service, bool loginIsMandatory)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, service, loginIsMandatory))
{
    setObjectName(QStringLiteral("mobileConnectDialog"));
    setFixedWidth(320_dpx);
    d->build();
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); },
            Qt::QueuedConnection);
    d->onThemeChanged();
}

Dialog::~Dialog() = default;

bool Dialog::needShowLogin() const
{
    return d->needShowLogin;
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

} // namespace ui::dialogs::mobile_connect

#include "moc_dialog.cpp"
