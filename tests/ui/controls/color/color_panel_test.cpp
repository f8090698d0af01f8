/*
 * Tests the colour panel as a whole: its layout, the agreement between its pickers, the user
 * colours it stores, and its use in a popup. Each fixture test points QSettings at a temporary
 * folder and builds its own application, then finds the panel's parts by walking the widget tree
 * and drives them with simulated mouse events. Stored colours are checked through the settings
 * rather than the panel, so a panel has to be destroyed before its changes can be seen there. One
 * test hands its folder to a child process, which runs the disabled test here to check that
 * colours reach another run.
 */
#include "tests/support/child_process.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/color/mouse.h"
#include "tests/ui/language_change.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/color/color_channel.h"
#include "ui/controls/color/color_item.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/color/color_store.h"
#include "ui/controls/color/hsv_panel.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/popup.h"
#include "ui/controls/separator.h"

#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

VZ_USE_TEST_MAIN(color_widgets);

// Readable failure messages: the colour's name with its alpha.
inline void PrintTo(QColor const& colour, std::ostream* os)
{
    *os << colour.name(QColor::HexArgb).toStdString();
}

namespace {

using ui::controls::ColorChannel;
using ui::controls::ColorItem;
using ui::controls::ColorPanel;
using ui::controls::ColorStore;
using ui::controls::HSVPanel;

// The settings array that holds the user colours. Tests seed it before a panel opens and read it
// after one closes, so it has to equal the key the panel itself uses.
QString const panelStoreKey = QStringLiteral("ui/tools/text/color_store/");

// The swatches of a store in their grid order.
QList<ColorItem*> swatches(ColorStore* store)
{
    // A store without a grid gives an empty list, because the loop condition tests the pointer
    // before each use.
    QList<ColorItem*> list;
    auto* grid = store->findChild<QGridLayout*>();
    for (int i = 0; grid && i < grid->count(); ++i) {
        // A layout item without a widget, or with another kind of widget, casts to null and is
        // skipped.
        if (auto* item = qobject_cast<ColorItem*>(grid->itemAt(i)->widget()))
            list.append(item);
    }
    // A layout lists its items in the order they were put into it, which need not be their order
    // on screen. Sorting by id makes index 0 the earliest swatch, so the tests can address
    // swatches by position.
    std::sort(list.begin(), list.end(), [](ColorItem* a, ColorItem* b) { return a->id() < b->id(); });
    return list;
}

// Reads the stored list through a QSettings of its own, so the result is what was written and not
// what an open panel holds in memory. A missing array has the count 0 and gives an empty list.
// Entries are not filtered: one without a valid colour would appear as an invalid QColor and make
// a comparison fail.
QList<QColor> storedColours()
{
    QList<QColor> list;
    QSettings settings;
    int const count = settings.beginReadArray(panelStoreKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        list.append(settings.value(QStringLiteral("color")).value<QColor>());
    }
    settings.endArray();
    return list;
}

// Gives each test empty settings and a fresh application. Panels are created in the test bodies,
// so they are gone before TearDown runs and before the application is destroyed.
class ColorPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path only applies to QSettings objects created after this call, so it is set before
        // the application and any panel exist.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.str()));
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }

    // Swatches removed with deleteLater wait for an event loop that these tests never enter.
    // Delivering the deletions here destroys them while the application still exists, since the
    // fixture's members go only after TearDown.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The panel's parts, found as a user of the panel sees them.
    struct Parts
    {
        // Pointers borrowed from the panel's widget tree. They stay null when a part is not found,
        // and they dangle once the panel is destroyed.
        HSVPanel* hsv = nullptr;
        ColorChannel* opacity = nullptr;
        ColorStore* defaults = nullptr;
        ColorStore* user = nullptr;
        ui::controls::FlatButton* add = nullptr;
        QList<ui::controls::Separator*> separators;
    };

    // Sorts the panel's children into the roles the tests need. Children are told apart by type
    // and content, not by object name, so a change to the palette's size or to the removable flag
    // also changes what is found here.
    static Parts parts(ColorPanel& panel)
    {
        Parts found;
        found.hsv = panel.findChild<HSVPanel*>();
        // This search goes through all levels, and the HSV panel contains a hue channel of the
        // same class. Only the type check keeps that one from being taken for the opacity slider.
        for (auto* channel : panel.findChildren<ColorChannel*>()) {
            if (channel->type() == ui::controls::ColorChannelType::Alpha)
                found.opacity = channel;
        }
        auto const stores = panel.findChildren<ColorStore*>(QString(), Qt::FindDirectChildrenOnly);
        for (auto* store : stores) {
            auto const list = swatches(store);
            // The palette is the store with exactly 27 swatches whose first is not removable.
            // Anything else counts as the user store, also an empty one, which is why emptiness is
            // tested before first() is called. A user store with 27 removable colours is still
            // told apart by the flag.
            if (!list.isEmpty() && !list.first()->isRemovable() && list.size() == 27)
                found.defaults = store;
            else
                found.user = store;
        }
        found.add = panel.findChild<ui::controls::FlatButton*>();
        // The separator has no meta-object of its own, so qobject_cast would take any widget for one.
        for (auto* widget : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (auto* separator = dynamic_cast<ui::controls::Separator*>(widget))
                found.separators.append(separator);
        }
        return found;
    }

    // A picture of the widget in the day and in the night theme; the theme it had is put back.
    void keepInBothThemes(QWidget& widget, QString const& name)
    {
        using ui::common::theme::StandardTheme;
        // The theme belongs to the application, so loading one affects every open panel. Events
        // are processed after each load so that the widgets can take in the change before the
        // picture is made.
        auto* manager = application->themeManager();
        QString const before = manager->currentTheme()->name();
        for (StandardTheme const theme : {StandardTheme::day, StandardTheme::night}) {
            manager->load(ui::common::theme::standardThemePath(theme));
            QApplication::processEvents();
            test_support::keepWidgetPicture(widget,
                                            name + QLatin1Char('_') + ui::common::theme::standardThemeName(theme));
        }
        // Only the day theme is recognised by name; any other earlier theme is put back as night.
        bool const wasDay = before == ui::common::theme::standardThemeName(StandardTheme::day);
        manager->load(ui::common::theme::standardThemePath(wasDay ? StandardTheme::day : StandardTheme::night));
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the application goes first and the settings
    // folder outlives it.
    test_support::TempFolder home;
    std::unique_ptr<ui::Application> application;
};

TEST_F(ColorPanelTest, StacksTheChoosersWithNothingStoredYet)
{
    ColorPanel panel(true);
    Parts const p = parts(panel);
    // The pointers are asserted, not just expected, because the rest of the test dereferences
    // them.
    ASSERT_TRUE(p.hsv);
    ASSERT_TRUE(p.opacity);
    ASSERT_TRUE(p.defaults);
    ASSERT_TRUE(p.user);
    ASSERT_TRUE(p.add);
    EXPECT_TRUE(swatches(p.user).isEmpty());
    EXPECT_EQ(p.add->text(), QStringLiteral("Add new color"));
    ASSERT_EQ(p.separators.size(), 3);
    // The expected colour comes from the theme in use, so the check holds whichever theme the
    // application starts with.
    auto const theme = application->themeManager()->currentTheme();
    for (auto* separator : p.separators) {
        EXPECT_EQ(separator->height(), 1);
        EXPECT_EQ(separator->fillColor(), theme->backgroundLight());
    }
    EXPECT_EQ(panel.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    EXPECT_EQ(p.opacity->toolTip(), QStringLiteral("Opacity"));

    // Top to bottom: hue panel, opacity, palette, user colours, button.
    panel.show();
    // Geometry is only meaningful once the panel is shown and its layout has run.
    QApplication::processEvents();
    EXPECT_LT(p.hsv->geometry().bottom(), p.opacity->geometry().top());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With the hue
    // panel's bottom at 99 and the slider's top at 110, the gap is 110 - 99 - 1 = 10.
    EXPECT_EQ(p.opacity->geometry().top() - p.hsv->geometry().bottom() - 1, 10);
    EXPECT_LT(p.opacity->geometry().bottom(), p.defaults->geometry().top());
    EXPECT_LT(p.defaults->geometry().bottom(), p.user->geometry().top());
    EXPECT_LT(p.user->geometry().bottom(), p.add->geometry().top());
    // The button starts right at the 8-point left margin checked above, so it is neither centred
    // nor pushed to the right.
    EXPECT_EQ(p.add->geometry().left(), 8) << "the button sits left";
    test_support::keepWidgetPicture(panel, QStringLiteral("color_panel"));

    // The constructor's flag decides the margins: true gives 8 on each side, false gives none.
    ColorPanel bare(false);
    EXPECT_EQ(bare.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST_F(ColorPanelTest, SetCurrentColorReachesBothPickersSilently)
{
    ColorPanel panel(true);
    Parts const p = parts(panel);
    // The spy is connected before the colour is set, so a signal sent during the call would be
    // counted.
    QSignalSpy spy(&panel, &ColorPanel::colorChanged);
    QColor const colour(10, 200, 30, 77);
    panel.setCurrentColor(colour);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel.currentColor(), colour);
    EXPECT_EQ(p.hsv->currentColor(), colour);
    EXPECT_EQ(p.opacity->currentColor(), colour);
}

// Pressing "Add new color" twice adds two equal swatches, which the next panel finds again.
TEST_F(ColorPanelTest, AddedColoursOutliveThePanel)
{
    QColor const colour(0, 0, 255, 100);
    {
        ColorPanel panel(true);
        panel.show();
        QApplication::processEvents();
        // The add button stores the panel's current colour, alpha included, so it is set before
        // the clicks.
        panel.setCurrentColor(colour);
        Parts const p = parts(panel);
        test_support::click(*p.add);
        test_support::click(*p.add);
        auto const list = swatches(p.user);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0]->color(), colour);
        EXPECT_EQ(list[1]->color(), colour);
        EXPECT_TRUE(list[0]->isRemovable());
        // Both swatches are already in the grid, yet the settings are still empty: adding a colour
        // changes only the open panel. The end of this block destroys the panel and brings the
        // write.
        EXPECT_TRUE(storedColours().isEmpty()) << "written when the panel goes";
    }
    EXPECT_EQ(storedColours(), (QList<QColor>{colour, colour}));
    // A new panel loads the stored list while it is constructed; it is never shown here.
    ColorPanel again(true);
    auto const list = swatches(parts(again).user);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1]->color(), colour);
}

TEST_F(ColorPanelTest, RemovedUserColourLeavesTheSettingsWhenThePanelCloses)
{
    {
        // Seeds the list before the panel exists, since the panel reads it on construction. Red is
        // added first and so becomes list[0] below.
        ColorStore writer;
        writer.addColor(QColor(Qt::red), true);
        writer.addColor(QColor(Qt::green), true);
        writer.save(panelStoreKey);
    }
    {
        ColorPanel panel(true);
        panel.show();
        QApplication::processEvents();
        Parts const p = parts(panel);
        auto const list = swatches(p.user);
        ASSERT_EQ(list.size(), 2);
        // The badge of a user colour is hidden until its swatch is hovered. A hand-made Enter
        // event shows it without moving the real pointer.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(list[0], &enter);
        auto* badge = list[0]->findChild<ui::controls::IconedButton*>();
        ASSERT_TRUE(badge);
        test_support::click(*badge);
        // The removed swatch leaves the grid at once, although its deletion is still pending. The
        // palette is counted too, to show that the removal touched only the user store.
        EXPECT_EQ(swatches(p.user).size(), 1);
        EXPECT_EQ(swatches(p.defaults).size(), 27);
    }
    EXPECT_EQ(storedColours(), QList<QColor>{QColor(Qt::green)});
    ColorPanel again(true);
    EXPECT_EQ(swatches(parts(again).defaults).size(), 27) << "the palette never changes";
}

// Two panels open at once (two tool panels' menus) change the one shared list: each writes only its own additions
// and removals when it closes, into what the other may have written meanwhile. Closing in either order keeps every
// added colour and keeps a removed one out.
TEST_F(ColorPanelTest, TwoOpenPanelsKeepEachOthersChangesWhicheverClosesLast)
{
    QColor const red(Qt::red);
    QColor const green(Qt::green);
    QColor const blue(0, 0, 255, 100);
    QColor const cyan(Qt::cyan);
    // One closing order with the list it should leave behind. The orders differ only in where blue
    // and cyan land, because each panel appends its additions when it closes.
    struct Case
    {
        char const* label;
        bool firstClosesFirst;
        QList<QColor> stored;
    };
    // Both cases start from red, green. If the first panel closes first, it leaves green, blue and
    // the second appends cyan. If the second closes first, it leaves red, green, cyan, and then
    // the first drops red and appends blue.
    Case const cases[] = {
        {"first panel closes first", true, {green, blue, cyan}},
        {"second panel closes first", false, {green, cyan, blue}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // Seeds the list anew for each case, replacing what the previous case left there.
            ColorStore writer;
            writer.addColor(red, true);
            writer.addColor(green, true);
            writer.save(panelStoreKey);
        }
        // Both panels are built before either changes anything, so each starts from red, green and
        // learns nothing of the other's later edits.
        auto first = std::make_unique<ColorPanel>(true);
        auto second = std::make_unique<ColorPanel>(true);
        for (auto* panel : {first.get(), second.get()}) {
            panel->setFixedWidth(228);
            panel->show();
        }
        QApplication::processEvents();

        // The first panel adds blue and removes red; the second adds cyan and leaves red alone.
        Parts const one = parts(*first);
        first->setCurrentColor(blue);
        test_support::click(*one.add);
        // In id order these are red, green and the new blue, so index 0 is the colour to remove.
        QList<ColorItem*> const mine = swatches(one.user);
        ASSERT_EQ(mine.size(), 3);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(mine[0], &enter);
        auto* badge = mine[0]->findChild<ui::controls::IconedButton*>();
        ASSERT_TRUE(badge);
        test_support::click(*badge);
        ASSERT_EQ(swatches(one.user).size(), 2);

        Parts const two = parts(*second);
        second->setCurrentColor(cyan);
        test_support::click(*two.add);
        // Red, green and cyan: the second panel still shows red, although the first has already
        // removed it.
        ASSERT_EQ(swatches(two.user).size(), 3);
        // Destroys the removed red swatch now, so that it is gone before the pictures are made and
        // the panels close.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.firstClosesFirst) {
            keepInBothThemes(*first, QStringLiteral("color_panel_two_open_first"));
            keepInBothThemes(*second, QStringLiteral("color_panel_two_open_second"));
        }

        if (c.firstClosesFirst) {
            first.reset();
            // The first panel has written its removal and its addition; cyan is missing because
            // the second panel is still open.
            EXPECT_EQ(storedColours(), (QList<QColor>{green, blue}));
            second.reset();
        } else {
            second.reset();
            // Red is still stored, since the second panel never removed it and the first has not
            // closed yet.
            EXPECT_EQ(storedColours(), (QList<QColor>{red, green, cyan}));
            first.reset();
        }
        EXPECT_EQ(storedColours(), c.stored);

        // A panel opened afterwards shows the merged list.
        ColorPanel again(true);
        again.setFixedWidth(228);
        QList<QColor> shown;
        for (auto* swatch : swatches(parts(again).user))
            shown.append(swatch->color());
        EXPECT_EQ(shown, c.stored);
        // The picture names do not include the case, so pictures are kept for one case only.
        if (c.firstClosesFirst) {
            again.show();
            QApplication::processEvents();
            keepInBothThemes(again, QStringLiteral("color_panel_merged"));
        }
    }
}

// A panel that changed nothing leaves the list as another panel stored it, also when it closes last.
TEST_F(ColorPanelTest, APanelWithoutChangesLeavesTheStoredListAlone)
{
    {
        ColorStore writer;
        writer.addColor(QColor(Qt::red), true);
        writer.save(panelStoreKey);
    }
    // The idle panel loads red alone, before yellow is stored. If it wrote its whole list when
    // closing last, yellow would be lost.
    auto idle = std::make_unique<ColorPanel>(true);
    {
        // The inner block closes this panel, and so stores yellow, while the idle one is still
        // open.
        ColorPanel busy(true);
        busy.setCurrentColor(QColor(Qt::yellow));
        test_support::click(*parts(busy).add);
    }
    EXPECT_EQ(storedColours(), (QList<QColor>{QColor(Qt::red), QColor(Qt::yellow)}));
    idle.reset();
    EXPECT_EQ(storedColours(), (QList<QColor>{QColor(Qt::red), QColor(Qt::yellow)}));
}

// What two panels of one run stored together, the next run shows: a second process of this program opens a panel
// and finds the merged list, in order.
TEST_F(ColorPanelTest, MergedColoursReachTheNextRun)
{
    {
        auto first = std::make_unique<ColorPanel>(true);
        auto second = std::make_unique<ColorPanel>(true);
        // Half-transparent red has alpha 128, which is 0x80, so its name in the child's list below
        // is #80ff0000. The opaque blue becomes #ff0080ff.
        first->setCurrentColor(QColor(255, 0, 0, 128));
        test_support::click(*parts(*first).add);
        second->setCurrentColor(QColor(0, 128, 255));
        test_support::click(*parts(*second).add);
        first.reset();
        second.reset();
    }
    // QSettings::setPath holds only within this process, so the child is led to the same folder
    // through XDG_CONFIG_HOME. Both panels have to be closed before this call, because that is
    // when their colours are written.
    test_support::runChild("PanelShowsStoredColours",
                           {{QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.str())},
                            {QStringLiteral("VZ_EXPECTED_COLORS"), QStringLiteral("#80ff0000,#ff0080ff")}});
}

// The child's half of the test above. The DISABLED_ prefix keeps it out of ordinary runs, where
// neither the stored colours nor the expected list would exist. It does not use the fixture, which
// would point the settings at a new, empty folder.
TEST(Child, DISABLED_PanelShowsStoredColours)
{
    ui::common::initSvgIconRendererChacher();
    ui::Application application;
    QList<QColor> expected;
    for (auto const& name : qEnvironmentVariable("VZ_EXPECTED_COLORS").split(QLatin1Char(',')))
        expected.append(QColor(name));
    ColorPanel panel(true);
    ColorStore* user = nullptr;
    for (auto* store : panel.findChildren<ColorStore*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto const list = swatches(store);
        // Here the user store is known by being empty or by having a removable first swatch; the
        // palette is neither.
        if (list.isEmpty() || list.first()->isRemovable())
            user = store;
    }
    ASSERT_TRUE(user);
    QList<QColor> shown;
    for (auto* swatch : swatches(user))
        shown.append(swatch->color());
    EXPECT_EQ(shown, expected);
}

TEST_F(ColorPanelTest, DraggingTheOpacityReportsIntermediateChanges)
{
    ColorPanel panel(true);
    panel.setFixedWidth(228);
    panel.show();
    QApplication::processEvents();
    panel.setCurrentColor(QColor(Qt::red));
    Parts const p = parts(panel);
    QSignalSpy spy(&panel, &ColorPanel::colorChanged);
    // The slider's track leaves 6 points free at each end, so a fraction f lies at x = 6 + span *
    // f. With a width of 212, span is 200 and a quarter lies at x = 56.
    int const span = p.opacity->width() - 12;
    test_support::press(*p.opacity, QPointF(6 + span, 6));
    test_support::moveHeld(*p.opacity, QPointF(6 + span * 0.5, 6));
    test_support::moveHeld(*p.opacity, QPointF(6 + span * 0.25, 6));
    test_support::release(*p.opacity, QPointF(6 + span * 0.25, 6));

    ASSERT_EQ(spy.count(), 4);
    // The signal's second argument marks a change as intermediate. The press and the release
    // report false and the two moves in between report true, so a listener can tell a drag in
    // progress from a settled colour.
    bool const flags[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(spy.at(i).at(1).toBool(), flags[i]) << i;
    QColor const last = spy.at(3).at(0).value<QColor>();
    EXPECT_NEAR(last.alphaF(), 0.25, 0.01);
    EXPECT_EQ(last.rgb(), QColor(Qt::red).rgb()) << "only the alpha changes";
    EXPECT_EQ(p.hsv->currentColor(), last) << "both pickers hold the same colour";
    EXPECT_EQ(panel.currentColor(), last);

    // A hue change keeps the alpha the slider gave.
    QSignalSpy hueSpy(&panel, &ColorPanel::colorChanged);
    // Searching inside the HSV panel finds its hue channel and leaves out the opacity slider,
    // which is the panel's own child.
    auto* hue = p.hsv->findChild<ColorChannel*>();
    ASSERT_TRUE(hue);
    test_support::press(*hue, QPointF(6 + (hue->width() - 12) * 0.5, 6));
    test_support::release(*hue, QPointF(6 + (hue->width() - 12) * 0.5, 6));
    // A press and a release without a move still report twice.
    ASSERT_EQ(hueSpy.count(), 2);
    EXPECT_EQ(panel.currentColor().alpha(), last.alpha());
    // Half of the track is hue 0.5, or 180 degrees, where red has hue 0. This shows that the hue
    // really moved while the alpha stayed.
    EXPECT_NEAR(panel.currentColor().hsvHueF(), 0.5, 0.01);
}

TEST_F(ColorPanelTest, PickingAPaletteSwatchMakesTheColourOpaqueAgain)
{
    ColorPanel panel(true);
    panel.setCurrentColor(QColor(0, 0, 0, 40));
    Parts const p = parts(panel);
    QSignalSpy spy(&panel, &ColorPanel::colorChanged);
    // Index 1 is the second swatch of the palette's first row.
    ColorItem* orange = swatches(p.defaults).at(1);
    test_support::press(*orange, QPointF(10, 10));
    ASSERT_EQ(spy.count(), 1);
    // A colour built from #RRGGBB has alpha 255, so this comparison also shows that the earlier
    // alpha of 40 is gone.
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor(QStringLiteral("#FF5C00")));
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(panel.currentColor(), QColor(QStringLiteral("#FF5C00")));
    EXPECT_EQ(p.hsv->currentColor(), QColor(QStringLiteral("#FF5C00")));
}

TEST_F(ColorPanelTest, LanguageChangeSetsTheTooltipAgainAndKeepsTheButtonText)
{
    ColorPanel panel(true);
    Parts const p = parts(panel);
    // Both texts are replaced with markers first. The tooltip's marker has to give way to the
    // translated text, while the button's has to survive, which shows that the panel leaves that
    // text alone.
    p.opacity->setToolTip(QStringLiteral("something else"));
    p.add->setText(QStringLiteral("kept"));
    test_support::postLanguageChange();
    EXPECT_EQ(p.opacity->toolTip(), QStringLiteral("something else")) << "posted: applied from the event loop";
    test_support::deliverLanguageChange();
    EXPECT_EQ(p.opacity->toolTip(), QStringLiteral("Opacity"));
    EXPECT_EQ(p.add->text(), QStringLiteral("kept"));
}

TEST_F(ColorPanelTest, ShowsInAPopupBelowTheAnchor)
{
    QWidget window;
    window.resize(400, 300);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(20, 20, 192, 30);
    window.show();
    QApplication::processEvents();

    // Declared after its parent window, so it is destroyed first and the parent never tries to
    // delete an object on the stack.
    ui::controls::Popup popup(false, &window);
    auto* panel = new ColorPanel(true);
    popup.setContent(panel);
    QSignalSpy shown(&popup, &ui::controls::Popup::popupShown);
    QColor const colour(1, 2, 3, 4);
    panel->showInPopup(&popup, anchor, anchor, colour);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(popup.isVisible());
    // The panel is 10 points narrower than the widget it is shown under: 192 - 10 = 182 for the
    // anchor, and 400 - 10 = 390 for the window in the second call.
    EXPECT_EQ(panel->width(), 182);
    EXPECT_EQ(panel->currentColor(), colour);
    // The popup and the anchor need not share a parent's coordinates, so both points are compared
    // on the screen.
    EXPECT_GE(panel->mapToGlobal(QPoint(0, 0)).y(), anchor->mapToGlobal(QPoint(0, anchor->height())).y())
        << "below the anchor";
    test_support::keepWidgetPicture(*panel->window(), QStringLiteral("color_panel_in_popup"));
    popup.hide();

    panel->showInPopupUnderWidget(&popup, &window, anchor, QColor(Qt::red));
    // The spy is not cleared between the two calls, so the second showing brings the count to 2.
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(panel->width(), 390);
    EXPECT_EQ(panel->currentColor(), QColor(Qt::red));
    popup.hide();
}

} // namespace
