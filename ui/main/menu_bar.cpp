#include "ui/main/menu_bar.h"

#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/dialog_presenter.h"
#include "ui/common/theme_access.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/helpers/translucency.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QUrl>
#include <QVector>

namespace ui::main {

namespace {

// A page whose site is not configured has an empty address: there is nothing to open then.
void openPage(QString const& address)
{
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace

class MenuBar::Impl : public QObject
{
public:
    Impl(MenuBar* owner, core::facade::Facades* core, common::ModalDialogNotifier* modalDialogs)
        : owner(owner), core(core), nativeBar(new QMenuBar)
    {
        QMenu* const application = nativeBar->addMenu(QStringLiteral("Vezmora"));
        settingsAction = application->addAction(QString());
        settingsAction->setMenuRole(QAction::PreferencesRole);
        connect(settingsAction, &QAction::triggered, owner, &MenuBar::needToShowSettings);
        accountAction = application->addAction(QString());
        accountAction->setMenuRole(QAction::ApplicationSpecificRole);
        connect(accountAction, &QAction::triggered, owner, &MenuBar::needToShowAccount);
        aboutAction = application->addAction(QString());
        aboutAction->setMenuRole(QAction::AboutRole);
        connect(aboutAction, &QAction::triggered, this, &Impl::showAboutDialog);
        modalActions = {settingsAction, accountAction, aboutAction};

        QMenu* const help = nativeBar->addMenu(QStringLiteral("Help"));
        helpCenterAction = help->addAction(QString());
        connect(helpCenterAction, &QAction::triggered, this, [] { openPage(core::misc::urls::helpCenter()); });
        videoTutorialsAction = help->addAction(QString());
        connect(videoTutorialsAction, &QAction::triggered, this,
                [] { openPage(core::misc::urls::helpVideoTutorial()); });
        menus = {application, help};

        retranslateUI();
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::followTheme);
        followTheme();

        // Each of the three opens a page or a dialog of its own, which must not come up over a dialog that waits
        // for its answer: they follow every modal run of the window's dialogs, one already running included.
        if (modalDialogs) {
            for (int i = 0; i < modalDialogs->runningCount(); ++i)
                changeModalCount(+1);
            connect(modalDialogs, &common::ModalDialogNotifier::modalDialogStarted, this,
                    [this] { changeModalCount(+1); });
            connect(modalDialogs, &common::ModalDialogNotifier::modalDialogFinished, this,
                    [this] { changeModalCount(-1); });
        }
    }

    // The window that shows the bar may already have taken it down with itself.
    ~Impl() override { delete nativeBar.data(); }

    void retranslateUI()
    {
        settingsAction->setText(QCoreApplication::translate("Mix", "Settings"));
        accountAction->setText(QCoreApplication::translate("SettingsDialog", "Account"));
        aboutAction->setText(QCoreApplication::translate("AboutDialog", "About"));
        // Named, ordered and opening the pages as in the main menu's Help.
        helpCenterAction->setText(QCoreApplication::translate("SettingsDialog", "Help Center"));
        videoTutorialsAction->setText(QCoreApplication::translate("MainMenu", "Video Tutorials"));
    }

    // The bar's menus are the style's own, which paints them in its light palette whatever the theme: they take
    // the colours of the program's menus instead, with an edge that shows on the header's black as on white.
    void followTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        QColor const body = theme->backgroundDark();
        QColor const edge = helpers::frameEdgeColor(theme->windowStrokeColor(), body);
        // The highlight of the program's menus: the first accent the highlighted text reads on.
        QColor const highlightedText = theme->textAccent().hover(0);
        common::ColorTable const accent = theme->accent();
        QColor const highlight = common::firstReadableOn(
            {highlightedText}, {accent.normal(0), accent.hover(0), accent.pressed(0)}, common::thinTextContrast);
        QString const sheet =
            QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0px; }"
                           "QMenu::item { padding: 5px 24px 5px 16px; background: transparent; }"
                           "QMenu::item:selected { background: %4; color: %5; }"
                           "QMenu::item:disabled { color: %6; }")
                .arg(body.name(), theme->text().normal(0).name(), edge.name(), highlight.name(), highlightedText.name(),
                     theme->text().disabled(0).name());
        for (QMenu* const menu : qAsConst(menus))
            if (menu)
                menu->setStyleSheet(sheet);
    }

    void changeModalCount(int delta)
    {
        modalDialogCount += delta;
        for (QAction* const action : qAsConst(modalActions))
            action->setEnabled(modalDialogCount <= 0);
    }

    void showAboutDialog()
    {
        dialogs::about::Dialog dialog(core);
        dialog.showDialog(-1);
    }

    MenuBar* owner;
    core::facade::Facades* const core;
    QPointer<QMenuBar> nativeBar;
    QVector<QAction*> modalActions;
    QVector<QPointer<QMenu>> menus;
    QAction* settingsAction = nullptr;
    QAction* accountAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* helpCenterAction = nullptr;
    QAction* videoTutorialsAction = nullptr;
    int modalDialogCount = 0;
};

MenuBar::MenuBar(core::facade::Facades* core, common::ModalDialogNotifier* modalDialogs)
    : d(new Impl(this, core, modalDialogs))
{}

MenuBar::~MenuBar()
{
    delete d;
}

void MenuBar::retranslateUI()
{
    d->retranslateUI();
}

void MenuBar::onModalDialogShown()
{
    d->changeModalCount(+1);
}

void MenuBar::onModalDialogHidden()
{
    d->changeModalCount(-1);
}

void MenuBar::showAboutDialog()
{
    d->showAboutDialog();
}

QMenuBar* MenuBar::nativeBar() const
{
    return d->nativeBar;
}

} // namespace ui::main

#include "moc_menu_bar.cpp"
