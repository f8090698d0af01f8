#include "ui/dialogs/login/login_dialog.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/exit_dialog.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/login/login_widget.h"
#include "ui/services.h"
#include "ui/settings/settings.h"

#include <QVBoxLayout>

namespace ui::dialogs {

class LoginDialog::Impl : public QObject
{
public:
    Impl(LoginDialog* owner, Services const& services) : QObject(owner), owner(owner), services(services) {}

    void onThemeChanged()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        separatorColor = theme->backgroundDark();
        separator->setFillColor(separatorColor);
        owner->update();
    }

    void onCloseClicked()
    {
        if (!owner->isMandatory()) {
            owner->close();
            return;
        }
        if (services.settings && services.settings->skipExitDialog()) {
            if (services.application)
                services.application->exit();
            return;
        }
        // Its "Exit" quits the application; its Cancel leaves this dialog as it was.
        ExitDialog question(services.settings, services.application);
        question.showDialog(-1);
    }

    void onShowSignUp()
    {
        owner->close();
        emit owner->showSignUp();
    }

    LoginDialog* owner;
    Services const services;
    Header* header = nullptr;
    controls::Separator* separator = nullptr;
    login::LoginWidget* loginWidget = nullptr;
    QColor separatorColor;
};

LoginDialog::LoginDialog(core::facade::Service* service, Services const& services, bool autoLogin)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1))
{
    d = new Impl(this, services);

    d->header = new Header(this);
    QString suffix;
    if (auto const features = core::feature::manager()->uiFeatureManager())
        suffix = features->applicationIconNameSuffix();
    d->header->addIcon(QStringLiteral("vezmora_logo_with_text") + suffix);
    d->header->setTextVisible(false);
    connect(d->header, &Header::closeClicked, d, &Impl::onCloseClicked);

    core::feature::IHiddenFeatures const* hidden = services.hiddenFeatures;
    if (!hidden && services.application)
        hidden = services.application->hiddenFeatures();
    d->loginWidget = new login::LoginWidget(service, hidden, this, autoLogin);
    connect(d->loginWidget, &login::LoginWidget::loginComplete, this, &QWidget::close);
    connect(d->loginWidget, &login::LoginWidget::showSignUp, d, &Impl::onShowSignUp);

    d->separator = new controls::Separator(this);
    d->separator->setFixedHeight(1_dpy);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->header);
    layout->addWidget(d->separator);
    layout->addWidget(d->loginWidget);

    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, d, &Impl::onThemeChanged);
    d->onThemeChanged();
}

LoginDialog::~LoginDialog()
{
    delete d;
}

void LoginDialog::accept()
{
    d->loginWidget->clickLoginButton();
}

bool LoginDialog::needShowSignUp() const
{
    return d->loginWidget->needShowSignUp();
}

} // namespace ui::dialogs

#include "moc_login_dialog.cpp"
