/*
 * Builds a dark column with a list of entries above a switch that loads the day or the night
 * theme. LeftMenu is a thin shell: Impl makes the child widgets, lays them out and answers the
 * switch, while addItem and language changes are passed on to it. The theme manager is looked up
 * through the application at each use and may be null.
 */
#include "ui/profile/left_menu.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/list.h"
#include "ui/profile/left_menu_item.h"
#include "ui/profile/view_id.h"
#include "ui/settings/view/dark_mode_switcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QVBoxLayout>

// The menu's icons live in this library's own resources; a static library's initialiser is not linked in unless
// something names it.
static void initProfileResources()
{
    // The macro declares a function at the place where it is used, so this helper has to stay
    // outside the namespaces.
    Q_INIT_RESOURCE(profile_images);
}

namespace ui::profile {

namespace {

ui::common::theme::ThemeManager* themeManager()
{
    return ui::app() ? ui::app()->themeManager() : nullptr;
}

bool nightThemeIsCurrent()
{
    auto* const manager = themeManager();
    auto const theme = manager ? manager->currentTheme() : nullptr;
    // Themes are matched by name. With no manager or no current theme the result is false, and the
    // switch starts as day.
    return theme && theme->name() == ui::common::theme::standardThemeName(ui::common::theme::StandardTheme::night);
}

} // namespace

class LeftMenu::Impl : public QObject
{
public:
    explicit Impl(LeftMenu* owner)
        : widget(owner), list(new ui::controls::List(owner)),
          darkModeCheckBox(new ui::controls::CheckBox(
              new ui::settings::view::DarkModeSwitcher(QStringLiteral(":images/settings_dialog/general/")), owner))
    {
        // Set before any entry is added, so that the first one is selected as it arrives.
        list->setSelectionMode(ui::controls::SelectionMode::ForcedSingleSelection);

        QColor const white(Qt::white);
        darkModeCheckBox->setTextColor(ui::common::ColorTable(white, white, white, QColor(QStringLiteral("#94A2A8"))));
        darkModeCheckBox->setContentsMargins(int(ui::common::types::DPIX(16)), 0, 0, 0);
        // Read once: a theme chosen elsewhere later does not move the switch.
        darkModeCheckBox->setChecked(nightThemeIsCurrent());
        // Connected after the initial state is set, so that setting it cannot load a theme.
        connect(darkModeCheckBox, &ui::controls::CheckBox::clicked, this, [this] { onDarkModeCheckBoxClicked(); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, int(ui::common::types::DPIY(18)));
        layout->addWidget(list);
        layout->addStretch();
        layout->addWidget(darkModeCheckBox, 0, Qt::AlignLeft);

        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#313537")));
        owner->setPalette(palette);
        // A plain child widget does not fill its own ground; without this the Window colour set
        // above would not show.
        owner->setAutoFillBackground(true);

        retranslateUI();
    }

    void retranslateUI() { darkModeCheckBox->setText(QCoreApplication::translate("SettingsDialog", "Dark Mode")); }

    void onDarkModeCheckBoxClicked()
    {
        auto* const manager = themeManager();
        if (!manager)
            return;
        auto const theme = darkModeCheckBox->isChecked() ? ui::common::theme::StandardTheme::night
                                                         : ui::common::theme::StandardTheme::day;
        manager->load(ui::common::theme::standardThemePath(theme));
    }

    LeftMenu* const widget;
    ui::controls::List* const list;
    ui::controls::CheckBox* const darkModeCheckBox;
};

LeftMenu::LeftMenu() : QWidget(nullptr)
{
    // Has to run before any addItem call, whose icon paths lead into these resources.
    initProfileResources();
    d = new Impl(this);
}

LeftMenu::~LeftMenu()
{
    // Impl has no QObject parent, so it is deleted by hand. The list is a child of the widget and
    // goes later, with the QWidget base.
    delete d;
}

void LeftMenu::addItem(ViewId, QString const& iconPath, QString const& text)
{
    d->list->addItem(new LeftMenuItem(iconPath, text, nullptr));
}

void LeftMenu::changeEvent(QEvent* event)
{
    // Setting the palette in Impl's constructor already sends a change event here, before d is
    // assigned, so d may be used for the language change only.
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::profile

#include "moc_left_menu.cpp"
