/*
 * Measures whether the texts of the colour panel and of the colour combo box stand out enough from
 * their ground, in both themes. Each test starts an application in the wanted theme, shows the
 * widget as its owners do, takes one picture and reads the contrast ratio of every text from it.
 * The pictures are also kept under names that tell the theme and the surface or state. The
 * application, the icon renderer and the settings folder are set up and taken down around each
 * test in a fixed order.
 */
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/color/hsv_panel.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

VZ_USE_TEST_MAIN(color_widgets);

namespace {

using test_support::Reading;

// Where owners show a colour panel: in a popup of its own, or as the widget of a menu entry under a colour combo
// box.
enum class Surface
{
    popup,
    menu
};

// The result goes into both the picture names and the test names, so it has to be a plain word
// without spaces or dashes.
char const* surfaceName(Surface surface)
{
    return surface == Surface::popup ? "popup" : "menu";
}

// A real application object in one of the two themes, the stored user colours in a folder of the test's own.
class ThemedColours
{
protected:
    // QSettings::setPath does not affect QSettings objects that already exist, so it comes before
    // the application is created. The theme comes last because it needs the application.
    void start(QString const& theme)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.str()));
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        test_support::useTheme(*application, theme);
    }

    // Objects waiting for deleteLater are destroyed while the application still exists. The icon
    // renderer goes after the application, the reverse of the order in start().
    void stop()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    // Declared before the application, so that the folder is destroyed after it.
    test_support::TempFolder home;
    std::unique_ptr<ui::Application> application;
};

// The parameter holds the theme first and the surface second. ThemedColours itself knows nothing
// of parameters, which lets both fixtures share it with different parameter types.
class ColourPanelLegibility : public ThemedColours, public ::testing::TestWithParam<std::tuple<QString, Surface>>
{
protected:
    void SetUp() override { start(std::get<0>(GetParam())); }
    void TearDown() override { stop(); }
};

class ColourComboBoxLegibility : public ThemedColours, public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override { start(GetParam()); }
    void TearDown() override { stop(); }
};

// The hue panel's title and the colour's name are PlainText labels; which is which follows from their text.
struct PanelTexts
{
    // The panel needs a colour before this runs, since a label counts as the name only by its
    // leading '#'. A text that is not found leaves its pointer null, for the caller to check.
    explicit PanelTexts(ui::controls::ColorPanel& panel)
    {
        auto* const hsv = panel.findChild<ui::controls::HSVPanel*>();
        for (auto* label : hsv->findChildren<ui::controls::PlainText*>())
            (label->text().startsWith(QLatin1Char('#')) ? name : title) = label;
        add = panel.findChild<ui::controls::FlatButton*>();
    }

    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* name = nullptr;
    ui::controls::FlatButton* add = nullptr;
};

TEST_P(ColourPanelLegibility, TitleNameAndButtonTextReadOnTheirGround)
{
    auto const [theme, surface] = GetParam();
    QWidget window;
    window.resize(400, 360);
    auto* const anchor = new QWidget(&window);
    anchor->setGeometry(20, 20, 192, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* const panel = new ui::controls::ColorPanel(true);
    panel->setCurrentColor(QColor(QStringLiteral("#00D1FF")));
    PanelTexts const texts(*panel);
    ASSERT_TRUE(texts.title && texts.name && texts.add);

    // Both hosts exist in every run, but only the one chosen by the parameter receives the panel.
    ui::controls::Popup popup(false, nullptr);
    ui::controls::menu::Menu menu;
    QWidget* shown = nullptr;
    if (surface == Surface::popup) {
        popup.setContent(panel);
        panel->showInPopup(&popup, anchor, anchor, panel->currentColor());
        shown = popup.popupWidget();
    } else {
        auto* const entry = new ui::controls::menu::Action(&menu);
        entry->setDefaultWidget(panel);
        menu.addAction(entry);
        // QMenu::popup returns at once; exec would wait in the menu's own loop until it closed,
        // and no picture could be taken.
        static_cast<QMenu*>(menu.qMenu())->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
        shown = menu.qMenu();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QApplication::processEvents();
    QImage const picture = test_support::widgetPicture(*shown);
    test_support::keepPicture(picture, QStringLiteral("color_panel_in_%1_%2").arg(surfaceName(surface), theme));

    // The button's text stands right of its icon and the gap after it.
    QRect const buttonText(texts.add->mapTo(shown, QPoint(26, 0)), texts.add->size() - QSize(26, 0));
    // All three readings come from the same picture, in the coordinates of the shown host. A text
    // that fails does not keep the others from being checked.
    for (auto const& [what, reading] :
         {std::make_pair("title", test_support::readWidget(picture, shown, texts.title)),
          std::make_pair("colour name", test_support::readWidget(picture, shown, texts.name)),
          std::make_pair("add button", test_support::readArea(picture, buttonText))})
        EXPECT_GE(reading.ratio, 4.5) << what << ": " << reading;

    popup.hide();
    static_cast<QMenu*>(menu.qMenu())->hide();
}

// The colour combo box that opens the panel: the colour's name on its field, at rest and while its chooser is open.
TEST_P(ColourComboBoxLegibility, NameReadsOnItsField)
{
    QWidget window;
    auto* const combo = new ui::controls::ColorComboBox(&window);
    combo->setGeometry(10, 10, 192, 30);
    combo->setColor(QColor(QStringLiteral("#00D1FF")));
    window.resize(212, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ui::controls::PlainText* const name = combo->findChild<ui::controls::PlainText*>();
    ASSERT_NE(name, nullptr);
    // The states are set directly, 0 for resting and 1 for open, so neither a click nor a chooser
    // is needed.
    for (int const state : {0, 1}) {
        combo->activateState(state);
        QApplication::processEvents();
        QImage const picture = test_support::widgetPicture(window);
        test_support::keepPicture(picture,
                                  QStringLiteral("color_combo_box_%1_%2").arg(state ? "open" : "resting", GetParam()));
        // The picture is of the whole window, so the label's place is taken relative to the window
        // and not to the combo box.
        Reading const reading = test_support::readWidget(picture, &window, name);
        EXPECT_GE(reading.ratio, 4.5) << (state ? "open: " : "resting: ") << reading;
    }
}

// Combine pairs each theme with both surfaces, so every theme is tested twice.
INSTANTIATE_TEST_SUITE_P(BothThemes, ColourPanelLegibility,
                         ::testing::Combine(test_support::bothThemes(),
                                            ::testing::Values(Surface::popup, Surface::menu)),
                         [](auto const& info) {
                             QString name = std::get<0>(info.param) + QLatin1Char('_') +
                                            QLatin1String(surfaceName(std::get<1>(info.param)));
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so dashes are replaced: a theme named "a-b" in the popup
                             // would become "a_b_popup".
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

INSTANTIATE_TEST_SUITE_P(BothThemes, ColourComboBoxLegibility, test_support::bothThemes(),
                         test_support::themeParameterName);

} // namespace
