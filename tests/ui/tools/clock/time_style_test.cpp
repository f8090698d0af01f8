// The skin button and its list on an X display of their own: which previews take the theme's text colour, the list
// as given, and which pointer presses pick a row.
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/ui/interface_engine.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/clock/time_style.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace time_style_test {

using ui::tools::clock::StyleElement;
using ui::tools::clock::TimeStyle;

class TimeStyleTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        button = std::make_unique<TimeStyle>();
        button->setGeometry(900, 200, int(268_dpx), int(30_dpy));
        button->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        button.reset();
        settle();
        stopInterface();
    }

    // A picture of red digits on nothing, and one with a dark plate behind them.
    static QImage digits(bool plate)
    {
        QImage image(114, 78, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (plate)
            painter.fillRect(QRect(0, 10, 114, 58), QColor(30, 30, 30));
        painter.fillRect(QRect(20, 20, 70, 38), QColor(220, 0, 0));
        return image;
    }

    // The colour of the preview's pixel at the middle of the digits.
    QColor previewDigit() const
    {
        auto* const label = button->findChild<QLabel*>();
        if (!label || !label->pixmap() || label->pixmap()->isNull())
            return QColor();
        QImage const shown = label->pixmap()->toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

    QColor textHover() const { return application->themeManager()->currentTheme()->text().hover(0); }

    std::unique_ptr<TimeStyle> button;
};

// Only the two one-colour skins, named exactly, take the theme's text colour, and only when drawn in one colour;
// a theme change recolours them again.
TEST_F(TimeStyleTest, OnlyTheOneColourSkinsTakeTheTextColour)
{
    struct Row
    {
        char const* id;
        bool plate;
        bool tinted;
    };
    Row const rows[] = {
        {":plugins/clocks/clock1.svg", false, true},  {":plugins/clocks/clock2.svg", false, true},
        {":plugins/clocks/clock2.svg", true, false},  {":/plugins/clocks/clock1.svg", false, false},
        {":plugins/clocks/Clock1.svg", false, false}, {":plugins/clocks/clock3.svg", false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        button->setStyle(QString::fromLatin1(row.id), digits(row.plate));
        EXPECT_EQ(button->currentStyle(), QString::fromLatin1(row.id));
        QColor const shown = previewDigit();
        if (row.tinted)
            EXPECT_EQ(shown.rgb(), textHover().rgb());
        else
            EXPECT_EQ(shown.rgb(), QColor(220, 0, 0).rgb());
    }

    button->setStyle(QStringLiteral(":plugins/clocks/clock1.svg"), digits(false));
    QColor const before = textHover();
    for (auto const theme : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        settle(50);
        if (textHover().rgb() != before.rgb())
            break;
    }
    ASSERT_NE(textHover().rgb(), before.rgb()) << "the themes' text colours differ";
    EXPECT_EQ(previewDigit().rgb(), textHover().rgb()) << "recoloured with the new theme";

    button->setStyle(QStringLiteral(":plugins/clocks/clock3.svg"), QImage());
    EXPECT_FALSE(previewDigit().isValid()) << "a null picture shows no preview";
}

// The list shows the skins given, in order, the current one marked; an empty map opens an empty list. A left press
// and release picks a row, also when released outside it, and closes the list; the right button picks nothing.
TEST_F(TimeStyleTest, TheListPicksWithTheLeftButton)
{
    button->activatedStyleChoice({});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() != nullptr; }));
    EXPECT_TRUE(button->styleList()->findChildren<StyleElement*>().isEmpty());

    QMap<QString, QImage> skins;
    for (char const* id : {"b.svg", "a.svg", "c.svg"})
        skins.insert(QString::fromLatin1(id), digits(false));
    button->setStyle(QStringLiteral("b.svg"), digits(false));
    button->activatedStyleChoice(skins);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() != nullptr; }));
    settle(200);
    QList<StyleElement*> const rows = button->styleList()->findChildren<StyleElement*>();
    ASSERT_EQ(rows.size(), 3);
    QStringList order;
    for (StyleElement* const row : rows)
        order << row->skinId();
    EXPECT_EQ(order, (QStringList{"a.svg", "b.svg", "c.svg"}));
    EXPECT_NE(rows[1]->backgroundColor(), rows[0]->backgroundColor()) << "the current skin is marked";

    QSignalSpy chosen(button.get(), &TimeStyle::styleChosen);
    QTest::mouseClick(rows[2], Qt::RightButton);
    settle();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_NE(button->styleList(), nullptr);

    QTest::mousePress(rows[2], Qt::LeftButton);
    QTest::mouseRelease(rows[2], Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    settle(100);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().at(0).toString(), QStringLiteral("c.svg"));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() == nullptr; }));
    EXPECT_EQ(button->currentStyle(), QStringLiteral("b.svg")) << "the button shows only what it is told";
}

} // namespace time_style_test
