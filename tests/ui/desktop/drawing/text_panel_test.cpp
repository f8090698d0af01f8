/*
 * Drives the text panel through its three combo boxes and its colour swatches, and checks what the
 * lists show and which font or colour the panel reports. The fixture finds the boxes by object
 * name and plays a user's pick on them. The tests feed a font with setFont, spy on fontSelected
 * and compare the lists with what QFontDatabase answers for the same font. DejaVu Sans and Roboto
 * must be installed where the tests run, since the expectations name them.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/desktop/drawing/panels/palette.h"
#include "ui/desktop/drawing/panels/text_panel.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::controls::ComboBox;
using ui::desktop::drawing::Palette;
using ui::desktop::drawing::TextPanel;

class TextPanelTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        panel = std::make_unique<TextPanel>();
        families = panel->findChild<ComboBox*>(QStringLiteral("families"));
        styles = panel->findChild<ComboBox*>(QStringLiteral("styles"));
        sizes = panel->findChild<ComboBox*>(QStringLiteral("sizes"));
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // list.
        ASSERT_TRUE(families && styles && sizes);
    }
    void TearDown() override
    {
        // The three list pointers refer to children of the panel and dangle from here on.
        panel.reset();
        PanelsTest::TearDown();
    }

    static QStringList texts(ComboBox* list)
    {
        QStringList all;
        for (int i = 0; i < list->count(); ++i)
            all.append(list->itemText(i));
        return all;
    }
    // A pick in the list's popup, as the list reports it.
    static void pick(ComboBox* list, QString const& text)
    {
        // The signal carries the index that was current before the pick, so it is read before
        // setCurrentIndex replaces it.
        int const previous = list->currentIndex();
        int const index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index, previous);
    }

    QFontDatabase fonts;
    std::unique_ptr<TextPanel> panel;
    ComboBox* families = nullptr;
    ComboBox* styles = nullptr;
    ComboBox* sizes = nullptr;
};

TEST_F(TextPanelTest, TheListsShowTheFontSystemsFamiliesAndTheStoredFontsStyleAndSize)
{
    EXPECT_EQ(texts(families), fonts.families());
    QFont const font = fonts.font(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"), 14);
    QSignalSpy picked(panel.get(), &TextPanel::fontSelected);
    panel->setFont(font);
    EXPECT_EQ(picked.count(), 0) << "feeding reports nothing";
    EXPECT_EQ(families->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(texts(styles), fonts.styles(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(styles->currentText(), fonts.styleString(font));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("14"));
    EXPECT_EQ(sizes->itemData(sizes->currentIndex()).toInt(), 14);
}

TEST_F(TextPanelTest, APickRebuildsTheStylesAndSizesForThePickedFont)
{
    panel->setFont(fonts.font(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), 12));
    QSignalSpy picked(panel.get(), &TextPanel::fontSelected);

    pick(families, QStringLiteral("Roboto"));
    ASSERT_EQ(picked.count(), 1);
    QFont const roboto = picked.at(0).at(0).value<QFont>();
    // QFontInfo tells the family that was really matched, not the one asked for, so a substitute
    // for Roboto would show here.
    EXPECT_EQ(QFontInfo(roboto).family(), QStringLiteral("Roboto"));
    EXPECT_EQ(texts(styles), fonts.styles(QStringLiteral("Roboto")));
    EXPECT_EQ(styles->currentText(), fonts.styleString(roboto));
    EXPECT_EQ(sizes->currentText(), QString::number(roboto.pointSize()));

    pick(styles, QStringLiteral("Bold"));
    pick(sizes, QStringLiteral("18"));
    // The count runs on from the family pick: three picks, three signals. Lists that the panel
    // refills after a pick must not report picks of their own.
    ASSERT_EQ(picked.count(), 3);
    QFont const last = picked.at(2).at(0).value<QFont>();
    EXPECT_EQ(QFontInfo(last).family(), QStringLiteral("Roboto"));
    EXPECT_TRUE(QFontInfo(last).bold());
    EXPECT_EQ(last.pointSize(), 18);
    EXPECT_EQ(styles->currentText(), QStringLiteral("Bold"));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("18"));
    EXPECT_EQ(panel->font(), last);
}

TEST_F(TextPanelTest, ASizeOffTheListKeepsTheStoredSize)
{
    panel->setFont(fonts.font(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), 13));
    // The test needs a size that the list lacks. With 13 absent no entry is current, so a size
    // read back from the list would be lost; the style pick below must still report 13 points.
    ASSERT_FALSE(texts(sizes).contains(QStringLiteral("13")));
    EXPECT_LT(sizes->currentIndex(), 0);
    QSignalSpy picked(panel.get(), &TextPanel::fontSelected);
    pick(styles, QStringLiteral("Bold"));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<QFont>().pointSize(), 13);
}

TEST_F(TextPanelTest, AFamilyThatIsNotInstalledShowsTheSubstitutesStyles)
{
    // Roboto goes in first so that the family list has a known entry to stay on when the next
    // family matches none.
    panel->setFont(fonts.font(QStringLiteral("Roboto"), QStringLiteral("Regular"), 12));
    ASSERT_EQ(families->currentText(), QStringLiteral("Roboto"));
    QFont missing(QStringLiteral("No Such Family Here"), 12);
    panel->setFont(missing);
    EXPECT_EQ(families->currentText(), QStringLiteral("Roboto")) << "the family list stays";
    EXPECT_EQ(texts(styles), fonts.styles(QFontInfo(missing).family()));
    QStringList standard;
    for (int const size : QFontDatabase::standardSizes())
        standard.append(QString::number(size));
    EXPECT_EQ(texts(sizes), standard);
}

TEST_F(TextPanelTest, ThePalettesColourReachesTheToolSettingsOpaque)
{
    ui::desktop::drawing::ToolSettings tools;
    // The alpha of 60 differs from the swatch's, so the last check can tell a colour that arrives
    // opaque from one that keeps the old alpha.
    tools.setColor(QColor(10, 20, 30, 60));
    QObject::connect(panel.get(), &TextPanel::colorSelected, &tools, &ui::desktop::drawing::ToolSettings::setColor);
    showTopLevel(panel.get());
    QList<QWidget*> const swatches = panel->findChildren<QWidget*>(QStringLiteral("swatch"));
    ASSERT_EQ(swatches.size(), Palette::swatchColors().size());
    click(swatches.at(6));
    EXPECT_EQ(tools.color(), QColor("#0066FF"));
    EXPECT_EQ(tools.color().alpha(), 255);
}

} // namespace drawing_test
