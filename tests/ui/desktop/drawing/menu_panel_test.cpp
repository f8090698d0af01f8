/*
 * Checks how the menu panel turns its opacity slider into fractions, reports clicks on its
 * entries, hides and shows them, follows the language and highlights the entry under the mouse. A
 * test without a panel checks that the whiteboard settings clamp an opacity and report real
 * changes. The fixture builds the panel after the base set-up and finds its controls in the widget
 * tree by type or object name, so the tests depend on those names.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/desktop/drawing/panels/menu_panel.h"
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::MenuPanel;

TEST(WhiteboardSettings, TheOpacityIsHeldToZeroToOneAndOnlyChangesAreReported)
{
    ui::desktop::drawing::whiteboard::Settings settings;
    QSignalSpy changed(&settings, &ui::desktop::drawing::whiteboard::Settings::opacityChanged);
    struct Case
    {
        double given;
        double stored;
        int reports; // after this step, in all
    };
    Case const cases[] = {
        {1.7, 1.0, 0},                           // already 1
        {-0.2, 0.0, 1},  {std::nan(""), 0.0, 1}, // not a number is 0, which it is
        {0.25, 0.25, 2}, {0.25, 0.25, 2},        {INFINITY, 1.0, 3},
    };
    // One settings object and one spy serve all the steps, so a row depends on those before it:
    // -0.2 stores 0.0 and brings the count to 1, then NaN gives 0.0 again and leaves it at 1.
    for (Case const& c : cases) {
        settings.setOpacity(c.given);
        EXPECT_EQ(settings.opacity(), c.stored) << c.given;
        EXPECT_EQ(changed.count(), c.reports) << c.given;
    }
}

class MenuPanelTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        panel = std::make_unique<MenuPanel>();
        slider = panel->findChild<ui::controls::Slider*>();
        // A fatal failure here makes the framework skip the test body, so no test goes on with a
        // null slider.
        ASSERT_NE(slider, nullptr);
    }
    void TearDown() override
    {
        // Left to the unique_ptr, the panel would live until the fixture is destroyed, which is
        // after the base's TearDown. The slider belongs to the panel and dangles from here on.
        panel.reset();
        PanelsTest::TearDown();
    }

    MenuPanel::MenuButton* entry(char const* name) const
    {
        // Null both for a name that no child carries and for a child of another class.
        return dynamic_cast<MenuPanel::MenuButton*>(panel->findChild<QWidget*>(QString::fromLatin1(name)));
    }

    std::unique_ptr<MenuPanel> panel;
    ui::controls::Slider* slider = nullptr;
};

TEST_F(MenuPanelTest, TheSliderReportsItsPositionAsAFractionOfTheByte)
{
    QSignalSpy selected(panel.get(), &MenuPanel::opacitySelected);
    slider->setValue(128);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_DOUBLE_EQ(selected.at(0).at(0).toDouble(), 128 / 255.0);

    // 255 x 0.5 = 127.5, truncated.
    panel->setOpacityValue(0.5);
    EXPECT_EQ(slider->value(), 127);
    ASSERT_EQ(selected.count(), 2);
    // The report is worked out from the slider's whole step, so the 0.5 passed in comes back as
    // 127 / 255, about 0.498.
    EXPECT_DOUBLE_EQ(selected.at(1).at(0).toDouble(), 127 / 255.0);

    panel->setOpacityValue(1.0);
    EXPECT_EQ(slider->value(), 255);
    EXPECT_DOUBLE_EQ(selected.last().at(0).toDouble(), 1.0);
}

TEST_F(MenuPanelTest, EntriesReportClicksAndHideOnRequest)
{
    // isVisible() is true only while the ancestors are shown too, so the checks below need a panel
    // on the screen.
    showTopLevel(panel.get());
    QSignalSpy opened(panel.get(), &MenuPanel::openFileClicked);
    QSignalSpy saved(panel.get(), &MenuPanel::saveFileClicked);
    click(entry("openFile"));
    click(entry("saveFile"));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(saved.count(), 1);

    panel->setSaveFileVisible(false);
    panel->setOpacityControlVisible(false);
    EXPECT_FALSE(entry("saveFile")->isVisible());
    EXPECT_FALSE(slider->isVisible());
    EXPECT_TRUE(entry("openFile")->isVisible());
    panel->setSaveFileVisible(true);
    panel->setOpacityControlVisible(true);
    EXPECT_TRUE(entry("saveFile")->isVisible());
    EXPECT_TRUE(slider->isVisible());
}

TEST_F(MenuPanelTest, TheTextsFollowTheLanguage)
{
    EXPECT_EQ(entry("openFile")->text(), QStringLiteral("Open File"));
    test_support::TextsTranslator german({{"VideoOverlay|Open File", "Datei öffnen"},
                                          {"VideoOverlay|Save File", "Datei speichern"},
                                          {"VideoOverlay|Whiteboard opacity", "Deckkraft der Tafel"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    // The panel was built before the translator was installed, so its entries have to take the new
    // text while they live.
    EXPECT_EQ(entry("openFile")->text(), QStringLiteral("Datei öffnen"));
    EXPECT_EQ(entry("saveFile")->text(), QStringLiteral("Datei speichern"));
    QStringList captions;
    for (auto* const text : panel->findChildren<ui::controls::PlainText*>())
        captions.append(text->text());
    EXPECT_TRUE(captions.contains(QStringLiteral("Deckkraft der Tafel"))) << captions.join(", ").toStdString();
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(entry("openFile")->text(), QStringLiteral("Open File"));
}

TEST_F(MenuPanelTest, AnEntryUnderTheMouseIsFaintlyHighlighted)
{
    showTopLevel(panel.get());
    MenuPanel::MenuButton* const open = entry("openFile");
    // A corner of the entry, away from its text.
    auto corner = [&] { return test_support::paintedAlone(*open).pixelColor(open->width() - 2, 1); };
    EXPECT_EQ(corner().alpha(), 0) << "nothing painted: the balloon shows through";
    test_support::moveCursorTo(open);
    QColor const lit = corner();
    EXPECT_EQ(lit.rgb() | 0xff000000u, QColor(Qt::white).rgb());
    // 26 of 255 is about a tenth; the tolerance admits 25 to 27.
    EXPECT_NEAR(lit.alpha(), 26, 1);
    test_support::moveCursorAway();
    EXPECT_EQ(corner().alpha(), 0);
}

} // namespace drawing_test
