// The gallery program itself: it starts as a user would start it, writes a picture and a manifest for every page,
// and the manifest says truly where each control and each of its labels is, at both scales.

#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/tools/widget_gallery/gallery_run.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

namespace {

using gallery_test::Page;
using gallery_test::Shown;

Shown const* find(QVector<Page> const& pages, QString const& page, QString const& control, QString const& state)
{
    for (Page const& p : pages)
        if (p.name == page)
            for (Shown const& shown : p.controls)
                if (shown.control == control && shown.state == state)
                    return &shown;
    return nullptr;
}

// The pointing tool tip is pictured beside the help mark it points at, as a person would see it: the tip of its
// arrow (the middle of the window's upper edge, the arrow pointing up) stands at the middle of the mark's lower
// edge, the window under the mark.
void expectTheToolTipPointsAtItsMark(QVector<Page> const& pages)
{
    Shown const* const tip = find(pages, "popups", "pointing tooltip", "open");
    ASSERT_NE(tip, nullptr);
    ASSERT_FALSE(tip->anchor.isNull()) << "the picture does not show the mark the tool tip points at";
    Page const& page = *std::find_if(pages.begin(), pages.end(), [](Page const& p) { return p.name == "popups"; });
    EXPECT_TRUE(page.image.rect().contains(tip->anchor));
    EXPECT_FALSE(tip->rect.intersects(tip->anchor)) << "the tool tip covers its mark";
    int const arrowX = tip->rect.x() + tip->rect.width() / 2;
    int const markMiddle = tip->anchor.x() + tip->anchor.width() / 2;
    EXPECT_LE(std::abs(arrowX - markMiddle), 1) << "arrow at " << arrowX << ", the mark's middle at " << markMiddle;
    EXPECT_GE(tip->rect.top(), tip->anchor.bottom() + 1);
    EXPECT_LE(tip->rect.top(), tip->anchor.bottom() + 2);
}

// Every page is written; every control and label lies inside its picture, each label inside its control (a
// popup's inside its window), and the labelled controls of the button page each have their text found.
TEST(WidgetGallery, WritesEveryPageWithTrueRectangles)
{
    QString error;
    QVector<Page> const pages = gallery_test::runGallery(
        QStringLiteral("standard-night"), 100, test_support::picturesFolder() + QStringLiteral("/night-100"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QSet<QString> names;
    for (Page const& page : pages) {
        names.insert(page.name);
        SCOPED_TRACE(page.name.toStdString());
        ASSERT_FALSE(page.image.isNull());
        EXPECT_EQ(page.theme, QStringLiteral("standard-night"));
        EXPECT_EQ(page.scale, 100);
        EXPECT_FALSE(page.controls.isEmpty());
        for (Shown const& shown : page.controls) {
            std::string const at = gallery_test::where(page, shown);
            EXPECT_TRUE(page.image.rect().contains(shown.rect)) << at;
            for (auto const& label : shown.labels) {
                EXPECT_TRUE(shown.rect.adjusted(-2, -2, 2, 2).contains(label.rect)) << at;
                EXPECT_TRUE(label.kind == QLatin1String("text") || label.kind == QLatin1String("icon")) << at;
            }
        }
    }
    EXPECT_EQ(names, (QSet<QString>{"buttons", "sliders", "inputs", "lists", "menus", "popups", "colour", "indicators",
                                    "dialogs"}));

    for (QString const style :
         {"Accent", "Second", "Transparent", "Controls", "Toggle", "TransparentToggle", "Link", "SecondLeft"})
        for (QString const state : {"normal", "hover", "pressed", "disabled"}) {
            Shown const* const button = find(pages, "buttons", "flat button " + style, state);
            ASSERT_NE(button, nullptr) << style.toStdString() << " " << state.toStdString();
            ASSERT_EQ(button->labels.size(), 1) << style.toStdString() << " " << state.toStdString();
            // The text is found where it is: narrower than the button, and with ink in it.
            EXPECT_LT(button->labels[0].rect.width(), button->rect.width());
            Page const& page =
                *std::find_if(pages.begin(), pages.end(), [](Page const& p) { return p.name == "buttons"; });
            EXPECT_GT(test_support::measureTextContrast(page.image, button->labels[0].rect).inkPixels, 20);
        }
    Shown const* const menu = find(pages, "menus", "menu with a sub-menu", "open");
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->labels.size(), 5) << "the menu's entries are labels";
    EXPECT_NE(find(pages, "menus", "menu with a sub-menu (window 2)", "open"), nullptr) << "the sub-menu is open";
    expectTheToolTipPointsAtItsMark(pages);
}

// At 200 % the same controls are twice as large, since the interface lays itself out in its DPI units.
TEST(WidgetGalleryScale, DoubleScaleDoublesTheControls)
{
    QString error;
    QVector<Page> const small = gallery_test::runGallery(
        QStringLiteral("standard-day"), 100, test_support::picturesFolder() + QStringLiteral("/day-100"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QVector<Page> const large = gallery_test::runGallery(
        QStringLiteral("standard-day"), 200, test_support::picturesFolder() + QStringLiteral("/day-200"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (QString const control : {"flat button Accent", "check box (switch)", "line edit (text)"}) {
        SCOPED_TRACE(control.toStdString());
        Shown const* const one = find(small, control == "line edit (text)" ? "inputs" : "buttons", control, "normal");
        Shown const* const two = find(large, control == "line edit (text)" ? "inputs" : "buttons", control, "normal");
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_NEAR(two->rect.width(), 2 * one->rect.width(), 2);
        EXPECT_NEAR(two->rect.height(), 2 * one->rect.height(), 2);
        ASSERT_FALSE(one->labels.isEmpty());
        ASSERT_FALSE(two->labels.isEmpty());
        // The text grows with the control (its font is in points), not only its frame.
        EXPECT_NEAR(two->labels[0].rect.height(), 2 * one->labels[0].rect.height(), 6);
    }
    expectTheToolTipPointsAtItsMark(large);
}

// A scale the interface has no layout for is refused before anything is drawn.
TEST(WidgetGallery, RefusesAnUnknownScale)
{
    QProcess process;
    process.start(qEnvironmentVariable("VZ_WIDGET_GALLERY"),
                  {QStringLiteral("--out"), QDir::tempPath(), QStringLiteral("--scale"), QStringLiteral("150")});
    ASSERT_TRUE(process.waitForFinished(10000)) << "still running";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
}

} // namespace
