// The drawing panel's controls against a real drawing object of the live scene: which tool button is lit, the
// steps, colour, opacity and weight as the tools report them, the shape, pen, stamp and overlay menus, the
// application shortcuts, and the drawing leaving its scene while the panel and one of its menus are open.
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/draw_widget_fixture.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/shortcuts/shortcut.h"

#include <QFile>

#include <initializer_list>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using draw_widget_fixture::DrawWidgetTest;
using ui::tools::draw::ToolsItem;

// The menus, the shortcuts and the drawing leaving: a suite of its own, so that each stays well within its time.
class DrawWidgetMenus : public DrawWidgetTest
{
};

// The nine buttons that light up for a tool.
char const* const toolButtons[] = {"drawPen",         "drawStamp",      "drawShape", "drawEraser",        "drawFill",
                                   "drawMoveOverlay", "drawMoveLayers", "drawBlur",  "drawBlurMoveLayers"};

// Gives an empty string when the file cannot be opened or is written only in part. The file is
// closed on leaving the function, so its data is on disk before the caller uses the path.
QString writeFile(QTemporaryDir const& dir, QString const& name, QByteArray const& data)
{
    QString const path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

// A small whole stamp. The refusal cases are made from it, cut to its first 40 bytes or followed
// by a mass of spaces.
QByteArray const dotSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><circle cx='4' cy='4' r='4' fill='blue'/></svg>";

TEST_F(DrawWidgetTest, ToolButtonsLightWhatTheToolsReport)
{
    QString const stamp = writeFile(files, QStringLiteral("dot.svg"), dotSvg);
    // The stamp has to be there before the panel opens, since opening makes the first one current
    // and the stamp button needs a current one.
    ASSERT_TRUE(objects().addStampFile(stamp));
    open();
    struct Case
    {
        char const* clicked;
        // The tool and whether drawing is on afterwards; -1 for no drawing tool.
        int tool;
        std::vector<char const*> lit;
    };
    // The clicks run in order on one panel, so each starts from the tool before it. The cursor is
    // reached once from drawing, after the shape, and once from blur editing, after the blur; both
    // of its buttons light each time.
    std::vector<Case> const cases = {
        {"drawEraser", 3, {"drawEraser"}},
        {"drawFill", 2, {"drawFill"}},
        {"drawMoveOverlay", 5, {"drawMoveOverlay"}},
        {"drawStamp", 6, {"drawStamp"}},
        {"drawShape", 4, {"drawShape"}},
        {"drawMoveLayers", -1, {"drawMoveLayers", "drawBlurMoveLayers"}},
        {"drawPen", 0, {"drawPen"}},
        {"drawBlur", -1, {"drawBlur"}},
        {"drawBlurMoveLayers", -1, {"drawMoveLayers", "drawBlurMoveLayers"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.clicked);
        // The stamp and shape buttons hold their arrow at the right: the click goes left of it.
        ASSERT_TRUE(clickOn(button(c.clicked), QPoint(6, button(c.clicked)->height() / 2)));
        settle(50);
        auto const state = objects().paintToolState();
        EXPECT_EQ(state.enabled, c.tool >= 0);
        // With drawing off the tool number is left unchecked, as only the enabled flag counts
        // then.
        if (c.tool >= 0)
            EXPECT_EQ(state.tool, c.tool);
        // All nine buttons are looked at, not only the lit ones, so a button that stays lit from
        // the tool before fails too.
        for (char const* const name : toolButtons) {
            // The names are compared as text through QByteArray; two pointers to equal literals
            // need not be equal.
            bool const expected = std::find_if(c.lit.begin(), c.lit.end(),
                                               [&](char const* lit) { return QByteArray(lit) == name; }) != c.lit.end();
            EXPECT_EQ(active(name), expected) << name;
        }
    }
}

TEST_F(DrawWidgetTest, ShowingThePanelAgainPicksThePenAndHidingItEndsDrawing)
{
    open();
    EXPECT_TRUE(active("drawPen")) << "showing picks the pen";
    // Another tool than the pen is picked, so that finding the pen after the second showing proves
    // a new choice.
    ASSERT_TRUE(clickOn(button("drawEraser")));
    settle(50);
    ASSERT_EQ(objects().paintToolState().tool, 3);
    panel->hide();
    settle(50);
    EXPECT_FALSE(objects().paintToolState().enabled);
    EXPECT_TRUE(active("drawMoveLayers")) << "with drawing off the cursor is the tool";
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    settle(50);
    EXPECT_TRUE(objects().paintToolState().enabled);
    EXPECT_EQ(objects().paintToolState().tool, 0);
    EXPECT_TRUE(active("drawPen"));
    EXPECT_FALSE(active("drawEraser"));
}

TEST_F(DrawWidgetTest, UndoAndRedoFollowTheSteps)
{
    open();
    auto* const undo = part<ui::controls::IconedButton>("drawUndo");
    auto* const redo = part<ui::controls::IconedButton>("drawRedo");
    // With no step in either direction the buttons are hidden, not merely disabled. Once there is
    // a step both show, and their enabled state tells which way is open.
    EXPECT_FALSE(undo->isVisible());
    EXPECT_FALSE(redo->isVisible());

    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QString const path = files.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    // The load starts the history anew, which makes the click on clear below its first step.
    ASSERT_TRUE(objects().loadDrawing(id, path));
    settle();
    ASSERT_TRUE(clickOn(part<QWidget>("drawClear")));
    settle(50);
    ASSERT_TRUE(objects().drawingHasPrevStep(id));
    EXPECT_TRUE(undo->isVisible());
    EXPECT_TRUE(redo->isVisible());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    ASSERT_TRUE(clickOn(undo));
    settle(50);
    EXPECT_TRUE(objects().drawingHasNextStep(id));
    EXPECT_TRUE(redo->isEnabled());
    // Ctrl+Shift+Z steps forward again.
    panel->activateWindow();
    // The keys go through the X server to the window that has the focus, which is why the panel is
    // activated just before.
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+shift+z")}));
    settle(50);
    // The one step taken back has been made again, so nothing is left ahead.
    EXPECT_FALSE(objects().drawingHasNextStep(id));
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(DrawWidgetTest, AnInvalidColourShowsWhiteAtFullOpacity)
{
    open();
    objects().setPaintColor(QColor());
    settle();
    // Whether an invalid colour survives is up to the tools. If they put a valid one in its place,
    // there is nothing to check here.
    if (objects().paintToolState().color.isValid())
        GTEST_SKIP() << "the tools keep no invalid colour";
    EXPECT_EQ(part<ui::controls::ColorComboBox>("drawColor")->color(), QColor(Qt::white));
    EXPECT_EQ(part<ui::controls::NumberEdit>("drawOpacity")->value(), 100);
}

// The alpha is kept in 16 bits: 15 % comes back as 14 %, the others as typed.
TEST_F(DrawWidgetTest, TypedOpacityComesBackAsTheToolsKeepIt)
{
    open();
    auto* const field = part<ui::controls::NumberEdit>("drawOpacity");
    struct Case
    {
        QString typed;
        int shown;
    };
    // For 15 %, 0.15 of 65535 is 9830.25 and is kept as 9830, which reads back as 14.9996 % and is
    // cut to 14. For 25 %, 16383.75 is kept as 16384, a little above the quarter, so 25 remains.
    for (Case const& c : std::vector<Case>{{"15", 14}, {"25", 25}, {"30", 30}, {"50", 50}, {"100", 100}}) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(field, c.typed);
        settle(50);
        QColor const kept = objects().paintToolState().color;
        // rgb() leaves the alpha out, so this compares the colour alone with the one SetUp gave
        // the tools.
        EXPECT_EQ(kept.rgb(), QColor(200, 40, 40).rgb()) << "the colour stays";
        // The tolerance covers the rounding to 16 bits, which is far smaller than one percent.
        EXPECT_NEAR(kept.alphaF(), c.typed.toInt() / 100.0, 0.001);
        EXPECT_EQ(field->value(), c.shown);
    }
}

TEST_F(DrawWidgetTest, TheWeightIsHeldToOneToTwenty)
{
    open();
    auto* const field = part<ui::controls::NumberEdit>("drawWeight");
    auto* const slider = part<ui::controls::Slider>("drawWeightSlider");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 20);
    struct Case
    {
        QString typed;
        float kept;
    };
    // 7 and 20 lie in the range and stay, 0 is raised to 1 and 35 lowered to 20. The field is
    // rewritten to the weight kept, so it never goes on showing the 35 that was typed.
    for (Case const& c : std::vector<Case>{{"7", 7.f}, {"0", 1.f}, {"35", 20.f}, {"20", 20.f}}) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(field, c.typed);
        settle(50);
        // Whole numbers this small are exact as floats, so a plain comparison is enough.
        EXPECT_EQ(objects().paintToolState().weight, c.kept);
        EXPECT_EQ(field->value(), int(c.kept));
        EXPECT_EQ(slider->value(), int(c.kept));
    }
    // A weight from elsewhere moves both.
    objects().setPaintWeight(12.f);
    settle();
    EXPECT_EQ(field->value(), 12);
    EXPECT_EQ(slider->value(), 12);
}

TEST_F(DrawWidgetMenus, TheShapeMenuListsRectangleArrowEllipseAndPicksOne)
{
    open();
    // Filled inside the menu's loop and compared after it, because the items can only be asked
    // while the menu is open.
    std::vector<int> listed;
    ASSERT_TRUE(inMenu(part<QWidget>("drawShapeArrow"), [&](QMenu* menu) {
        std::vector<ToolsItem*> const items = itemsOf(menu);
        for (ToolsItem* const item : items)
            listed.push_back(item->itemId());
        // With another number of items nothing is clicked, and the comparison below reports the
        // list instead of the index running past its end.
        if (items.size() == 3)
            clickOn(items[2]);
    }));
    // The grid order is not the order of the numbers: the arrow, 10, stands between the rectangle,
    // 8, and the ellipse, 9.
    EXPECT_EQ(listed, (std::vector<int>{8, 10, 9}));
    settle(50);
    auto const state = objects().paintToolState();
    // The menu's item 9 arrives as shape 1. The tool number is separate and is 4 for the shape
    // tool.
    EXPECT_EQ(state.shape, 1) << "the ellipse";
    EXPECT_EQ(state.tool, 4);
    EXPECT_TRUE(active("drawShape"));
    EXPECT_EQ(button("drawShape")->property("icon").toString(), QStringLiteral("draw_tools/ellipse"));
}

TEST_F(DrawWidgetMenus, APenStyleAddedFromTheMenuIsOfferedAndReapplied)
{
    // These settings are what the new style will be made of, so they are in place before the menu
    // is used.
    objects().setPaintColor(QColor(10, 160, 30));
    objects().setPaintWeight(9.f);
    settle();
    open();
    bool addShown = false;
    // Starts at a number that is not expected, so that the check for 0 also shows that the menu
    // was really counted.
    std::size_t before = 99;
    std::size_t after = 0;
    ASSERT_TRUE(inMenu(part<QWidget>("drawPenArrow"), [&](QMenu* menu) {
        before = itemsOf(menu).size();
        auto* const add = menu->findChild<QWidget*>(QStringLiteral("addItemButton"));
        addShown = add && add->isVisible();
        if (add)
            clickOn(add);
        // The click comes through the X server, so the menu's loop has to run before the new item
        // can be counted.
        settle(50);
        after = itemsOf(menu).size();
    }));
    // SetUp removed all pen styles, including those left by earlier tests in the shared home
    // folder.
    EXPECT_EQ(before, 0u) << "no pens yet";
    EXPECT_TRUE(addShown) << "\"Add new style\" is there";
    EXPECT_EQ(after, 1u) << "the new pen shows in the open menu";
    ASSERT_EQ(objects().penStyles().size(), 1);

    // Colour, weight and tool are all moved away from the style, so that the checks at the end can
    // hold only if the click applied it.
    objects().setPaintColor(QColor(250, 250, 0));
    objects().setPaintWeight(2.f);
    ASSERT_TRUE(clickOn(button("drawEraser")));
    settle();
    std::size_t offered = 0;
    ASSERT_TRUE(inMenu(part<QWidget>("drawPenArrow"), [&](QMenu* menu) {
        std::vector<ToolsItem*> const items = itemsOf(menu);
        offered = items.size();
        // front() needs an item; an empty menu is reported by the count below.
        if (!items.empty())
            clickOn(items.front());
    }));
    EXPECT_EQ(offered, 1u);
    settle(50);
    auto const state = objects().paintToolState();
    EXPECT_EQ(state.tool, 0);
    EXPECT_EQ(state.color.rgb(), QColor(10, 160, 30).rgb());
    EXPECT_EQ(state.weight, 9.f);
    EXPECT_EQ(part<ui::controls::NumberEdit>("drawWeight")->value(), 9);
    EXPECT_TRUE(active("drawPen"));
}

TEST_F(DrawWidgetMenus, AStampFileIsOfferedFromTheNextMenuAndWrongFilesAreRefused)
{
    open();
    // 33 times 1048576 spaces follow a whole SVG. Its content is a proper picture, which leaves
    // the size as the reason to refuse it.
    QByteArray huge(int(33) << 20, ' ');
    huge.prepend(dotSvg);
    struct Case
    {
        char const* name;
        QString path;
        int added;
    };
    // An empty path makes answerFileDialog cancel. The three wrong files after it fail on content,
    // completeness and size, and only the last file adds a stamp.
    std::vector<Case> const cases = {
        {"cancelled", QString(), 0},
        {"not a picture", writeFile(files, QStringLiteral("words.svg"), "just some words"), 0},
        {"damaged", writeFile(files, QStringLiteral("cut.svg"), dotSvg.left(40)), 0},
        {"too large", writeFile(files, QStringLiteral("huge.svg"), huge), 0},
        {"a stamp", writeFile(files, QStringLiteral("dot.svg"), dotSvg), 1},
    };
    // Counted from what is there already, since the tests share one home folder and stamps from
    // another test may still be in it.
    int stamps = objects().stampPreviews().size();
    int const first = stamps;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // writeFile also gives an empty path when it fails. That would cancel the dialog and let
        // the case pass without testing its file, so only the cancelled case may have one.
        ASSERT_TRUE(c.path.isEmpty() == (QByteArray(c.name) == "cancelled"));
        ASSERT_TRUE(answerFileDialog(
            [&] {
                // The dialog opens from a click inside the menu, so its loop runs within the
                // menu's. A failed assertion here leaves only this lambda; the outer check then
                // reports the missing dialog.
                ASSERT_TRUE(inMenu(part<QWidget>("drawStampArrow"), [&](QMenu* menu) {
                    if (auto* const add = menu->findChild<QWidget*>(QStringLiteral("addItemButton")))
                        clickOn(add);
                }));
            },
            c.path))
            << "no file dialog";
        settle(50);
        stamps += c.added;
        EXPECT_EQ(objects().stampPreviews().size(), stamps);
    }
    std::size_t offered = 0;
    ASSERT_TRUE(inMenu(part<QWidget>("drawStampArrow"), [&](QMenu* menu) { offered = itemsOf(menu).size(); }));
    // One item for each stamp there was and one for the good file; the refused ones leave nothing
    // in the menu.
    EXPECT_EQ(int(offered), first + 1);
}

TEST_F(DrawWidgetMenus, TheOverlayMenuAlwaysOffersSaveAndLoad)
{
    open();
    // Opens the menu anew at each call and returns its texts and whether it has grid items, copied
    // out because the menu is closed by then.
    auto const entries = [&] {
        QStringList texts;
        bool grid = false;
        // EXPECT and not ASSERT, because the lambda returns a value and ASSERT can only be used
        // where nothing is returned.
        EXPECT_TRUE(inMenu(part<QWidget>("drawMore"), [&](QMenu* menu) {
            for (QAction* const action : menu->actions())
                if (!action->text().isEmpty())
                    texts << action->text();
            grid = !itemsOf(menu).empty();
        }));
        return std::make_pair(texts, grid);
    };
    auto const [none, noGrid] = entries();
    EXPECT_TRUE(none.contains(QStringLiteral("Save overlay"))) << none.join(", ").toStdString();
    EXPECT_TRUE(none.contains(QStringLiteral("Load overlay")));
    EXPECT_FALSE(noGrid) << "nothing saved yet";

    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QString const path = files.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    // Added while the panel is open: the next menu has to list it without the panel being opened
    // again.
    objects().addRecentDrawing(path);
    auto const [some, grid] = entries();
    EXPECT_TRUE(some.contains(QStringLiteral("Save overlay")));
    EXPECT_TRUE(some.contains(QStringLiteral("Load overlay")));
    EXPECT_TRUE(grid);
}

TEST_F(DrawWidgetTest, ApplicationShortcutsActLikeTheirButtons)
{
    QString const stamp = writeFile(files, QStringLiteral("dot.svg"), dotSvg);
    ASSERT_TRUE(objects().addStampFile(stamp));
    open();
    // A map sorted by shortcut number, so that its first and last keys give the range.
    std::map<int, ui::shortcuts::Shortcut*> shortcuts;
    for (auto* const shortcut : panel->findChildren<ui::shortcuts::Shortcut*>())
        shortcuts[int(shortcut->shortcut())] = shortcut;
    // Six distinct numbers from 20 to 25 leave no gap. This also matters for the lookups below, as
    // operator[] would give a null pointer for a missing number.
    ASSERT_EQ(shortcuts.size(), 6u);
    ASSERT_EQ(shortcuts.begin()->first, 20);
    ASSERT_EQ(shortcuts.rbegin()->first, 25);

    struct Case
    {
        int shortcut;
        // The tool after it, -1 for drawing off.
        int tool;
        char const* lit;
    };
    // Shortcut 23 follows the cursor, so it has to turn drawing on again, while 20 comes with the
    // pen already on. Number 21 is left for the end because it changes the drawing and not the
    // tool.
    for (Case const& c : std::vector<Case>{{24, 6, "drawStamp"},
                                           {25, 4, "drawShape"},
                                           {22, -1, "drawMoveLayers"},
                                           {23, 0, "drawPen"},
                                           {20, 0, "drawPen"}}) {
        SCOPED_TRACE(c.shortcut);
        // The signal is emitted directly, so this covers what the panel does on a shortcut and not
        // the keys that set it off.
        emit shortcuts[c.shortcut]->triggered();
        settle(50);
        EXPECT_EQ(objects().paintToolState().enabled, c.tool >= 0);
        if (c.tool >= 0)
            EXPECT_EQ(objects().paintToolState().tool, c.tool);
        EXPECT_TRUE(active(c.lit));
    }

    QImage picture(32, 18, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QString const path = files.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    ASSERT_TRUE(objects().loadDrawing(id, path));
    settle();
    // The load left no step, so the one found afterwards can only come from the shortcut.
    ASSERT_FALSE(objects().drawingHasPrevStep(id));
    emit shortcuts[21]->triggered();
    settle(50);
    EXPECT_TRUE(objects().drawingHasPrevStep(id)) << "the drawing was cleared as a step";
}

TEST_F(DrawWidgetMenus, TheDrawingLeavingItsSceneDisablesThePanelAndClosesItsMenu)
{
    open();
    bool closed = false;
    ASSERT_TRUE(inMenu(part<QWidget>("drawPenArrow"), [&](QMenu* menu) {
        // Turns null when the menu is deleted, so a deleted menu and a hidden one both count as
        // closed.
        QPointer<QMenu> const shown(menu);
        ASSERT_TRUE(objects().removeObject(id));
        // Waits inside the menu's loop. inMenu closes a menu that is still open once this returns,
        // so a later look could not tell whether the panel had closed it.
        closed = video_panel_fixture::waitUntil([&] { return !shown || !shown->isVisible(); }, 5000);
    }));
    EXPECT_TRUE(closed) << "the menu closes with the drawing gone";
    settle(50);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(objects().paintToolState().enabled);
    // Nothing of the panel acts any more.
    panel->hide();
    // Showing the panel normally picks the pen and turns drawing on; without its drawing it must
    // leave the tools alone.
    panel->show();
    settle(50);
    EXPECT_FALSE(objects().paintToolState().enabled);
}

} // namespace
