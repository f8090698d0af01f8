/*
 * Drives the profile page with a simulated pointer and checks its entries, fills, layout, theme
 * switch and translation. Each test builds its page through makePage, which also sets the
 * fixture's menu, list, darkMode and items pointers; these are valid only while that page lives.
 * Fills are read as pixels, so the pointer is first moved to a known place. The theme belongs to
 * the application and outlives a page, so tests that depend on it load it before the page is made.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/profile/profile_view_fixture.h"
#include "ui/common/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QTranslator>

#include <gtest/gtest.h>

VZ_TEST_MAIN(profile_widgets)
{
    // Widgets need the application object before the first of them is built, and it must live
    // until the last test has run.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace profile_view_test {

using profile_view_fixture::ProfileView;
using ui::common::theme::StandardTheme;

QColor const selectedFill(QStringLiteral("#202324"));
QColor const hoveredFill(QStringLiteral("#3E4345"));

// What an entry paints itself at its right end, where neither icon nor label reaches: its fill or nothing.
QColor entryFill(ui::profile::LeftMenuItem& item)
{
    QImage const picture = test_support::paintedAlone(item);
    // An entry without a fill leaves this pixel transparent, so the tests look for alpha 0 there
    // instead of a colour.
    return picture.pixelColor(picture.width() - 3, picture.height() / 2);
}

// A translator of the settings dialog's context only, as a language's file would be.
class GermanSettings : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        if (QLatin1String(context) == QLatin1String("SettingsDialog") && QLatin1String(source) == "Dark Mode")
            return QStringLiteral("Dunkelmodus");
        // Were the entries translated at all, this would show.
        if (QLatin1String(source) == "Log In" || QLatin1String(source) == "Plugins")
            return QStringLiteral("übersetzt");
        // A null string, unlike an empty one, makes Qt fall back to the next translator and at
        // last to the source text.
        return {};
    }
    // The base class counts as empty while no file is loaded; installTranslator would then return
    // false and send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

TEST_F(ProfileView, StartsWithTheFiveEntriesInOrderAndLogInSelected)
{
    makePage({800, 500});
    std::vector<QString> texts;
    for (auto* item : items)
        texts.push_back(item->text());
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Log In"), QStringLiteral("My Projects"),
                                           QStringLiteral("My Gallery"), QStringLiteral("Asset Store"),
                                           QStringLiteral("Plugins")}));
    EXPECT_EQ(list->selectedItemIndeces(), std::vector<int>{0});

    // A pointer resting on an unselected entry would give it the hover fill and break the alpha
    // check below.
    test_support::moveCursorAway();
    EXPECT_EQ(entryFill(*items[0]), selectedFill);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(entryFill(*items[i]).alpha(), 0) << "entry " << i;
    EXPECT_EQ(items[0]->height(), 40);
    EXPECT_EQ(menu->width(), 259);
}

TEST_F(ProfileView, HoverAndSelectionFillTheEntries)
{
    makePage({800, 500});
    test_support::moveCursorTo(items[4]);
    EXPECT_TRUE(items[4]->isHovered());
    EXPECT_EQ(entryFill(*items[4]), hoveredFill) << "a hovered entry";

    test_support::moveCursorTo(items[0]);
    EXPECT_FALSE(items[4]->isHovered());
    EXPECT_EQ(entryFill(*items[4]).alpha(), 0) << "left again";
    EXPECT_EQ(entryFill(*items[0]), selectedFill) << "the selected entry under the pointer keeps its darker fill";

    // The list's own click handling moves the selection; the entries follow it.
    test_support::pointerClick(items[3]);
    EXPECT_EQ(list->selectedItemIndeces(), std::vector<int>{3});
    test_support::moveCursorAway();
    EXPECT_EQ(entryFill(*items[3]), selectedFill);
    EXPECT_EQ(entryFill(*items[0]).alpha(), 0);

    // A disabled entry paints no fill, hovered or selected.
    items[3]->setEnabled(false);
    EXPECT_EQ(entryFill(*items[3]).alpha(), 0);
}

TEST_F(ProfileView, ThePageShowsTheMenuColumnBesideTheContentStack)
{
    makePage({800, 500});
    test_support::moveCursorAway();
    QImage const picture = test_support::widgetPicture(*page);
    EXPECT_EQ(picture.pixelColor(100, 480), QColor(QStringLiteral("#313537"))) << "below the entries";
    EXPECT_EQ(picture.pixelColor(500, 250), QColor(QStringLiteral("#3E4345"))) << "the content stack";
    // The menu is 259 wide and starts at x 0, so 258 is its last column and 259 the first of the
    // stack.
    EXPECT_EQ(picture.pixelColor(258, 250), QColor(QStringLiteral("#313537")));
    EXPECT_EQ(picture.pixelColor(259, 250), QColor(QStringLiteral("#3E4345")));
    EXPECT_GT(darkMode->geometry().top(), items[4]->geometry().bottom()) << "the switch sits at the foot";
    // QRect::bottom() is the last row inside, hence the extra 1: in a menu 500 high, a bottom of
    // 481 leaves 18 free rows.
    EXPECT_EQ(menu->height() - darkMode->geometry().bottom() - 1, 18);
}

TEST_F(ProfileView, DarkModeShowsTheThemeAtStartAndClicksLoadTheOther)
{
    struct Case
    {
        StandardTheme start;
        bool checked;
        StandardTheme afterClick;
    };
    for (Case const& c : {Case{StandardTheme::day, false, StandardTheme::night},
                          Case{StandardTheme::night, true, StandardTheme::day}}) {
        SCOPED_TRACE(ui::common::theme::standardThemeName(c.start).toStdString());
        // The switch takes its state from the theme when the page is made and does not follow
        // later loads, so the order matters.
        loadTheme(c.start);
        makePage({800, 500});
        EXPECT_EQ(darkMode->isChecked(), c.checked);

        test_support::pointerClick(darkMode);
        EXPECT_EQ(darkMode->isChecked(), !c.checked);
        EXPECT_EQ(currentThemeName(), ui::common::theme::standardThemeName(c.afterClick));

        test_support::pointerClick(darkMode);
        EXPECT_EQ(currentThemeName(), ui::common::theme::standardThemeName(c.start)) << "and back";
        // Without this the old page would live through the next loadTheme, as makePage drops it
        // only after building the new one.
        page.reset();
    }
}

TEST_F(ProfileView, ASwitchOfThemeElsewhereLeavesTheSwitchAlone)
{
    loadTheme(StandardTheme::day);
    makePage({800, 500});
    loadTheme(StandardTheme::night);
    EXPECT_FALSE(darkMode->isChecked());
    // The next click checks it, and so asks for the night theme that is already current: nothing changes.
    test_support::pointerClick(darkMode);
    EXPECT_EQ(currentThemeName(), ui::common::theme::standardThemeName(StandardTheme::night));
}

TEST_F(ProfileView, ALanguageChangeTranslatesTheSwitchButNotTheEntries)
{
    makePage({800, 500});
    EXPECT_EQ(darkMode->text(), QStringLiteral("Dark Mode"));
    GermanSettings german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    // The application posts the language change to its top-level windows, so the new text shows
    // only once events have run.
    QApplication::processEvents();
    EXPECT_EQ(darkMode->text(), QStringLiteral("Dunkelmodus"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Log In"));
    EXPECT_EQ(items[4]->text(), QStringLiteral("Plugins"));
    QCoreApplication::removeTranslator(&german);
    QApplication::processEvents();
    EXPECT_EQ(darkMode->text(), QStringLiteral("Dark Mode"));
}

TEST_F(ProfileView, KeepsPicturesOfItsStatesInBothThemes)
{
    for (StandardTheme theme : {StandardTheme::day, StandardTheme::night}) {
        // keepSheet ends with a click on the switch, which leaves the other theme loaded, so each
        // round loads its own. The sheet takes its name before that click: the last picture named
        // after day shows night.
        loadTheme(theme);
        makePage({800, 500});
        keepSheet(QStringLiteral("100"));
        page.reset();
    }
}

} // namespace profile_view_test
