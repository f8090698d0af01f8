/*
 * Checks a combo box's list in three layers: the row model, the proxy that puts pinned rows first,
 * and the view that paints rows and takes the pointer. The model and proxy tests work on bare
 * objects and compare return values, texts and the recorded dataChanged signals. The view tests
 * share a fixture with an application, a theme and stepped animations, and judge the list by the
 * pixels of a picture taken of it, by its signals and by what its clicks write into the model.
 * Pixel checks depend on the row geometry, on the theme held in the fixture and on events having
 * been processed beforehand.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_bar.h"
#include "ui/controls/combo_box/combo_box_item_delegate.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/controls/combo_box/combo_box_view.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(combo_list_widgets)
{
    // Fonts and widgets need a QApplication, so it is built before the first test and lives until
    // the last one has run.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::ComboBoxItemDelegate;
using ui::controls::ComboBoxModel;
using ui::controls::ComboBoxView;
using ui::controls::ProxyPinModel;
using Item = ComboBoxModel::Item;

// Appends enabled, unpinned rows, each with its own row number as data and a default font. An
// ASSERT that fails here leaves this helper alone; the calling test carries on.
void addRows(ComboBoxModel& model, QStringList const& texts)
{
    for (QString const& text : texts) {
        int const row = model.rowCount();
        ASSERT_TRUE(model.insertRows(row, 1));
        // Without a role setData takes Qt::EditRole, the one that replaces a whole row with an
        // Item.
        ASSERT_TRUE(model.setData(model.index(row), QVariant::fromValue(Item(text, row, true, false, QFont()))));
    }
}

QStringList texts(QAbstractItemModel const& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data().toString();
    return result;
}

// The rows and the roles of every dataChanged, one entry per signal.
struct Announcements
{
    // The connection captures this and has no context object to end it. Declare the recorder after
    // the model, do not copy it, and change nothing in the model once the recorder is gone.
    explicit Announcements(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](QModelIndex const& from, QModelIndex const& to, QVector<int> const& roles) {
                             EXPECT_EQ(from, to) << "one row at a time";
                             rows << from.row();
                             // The parameter hides the member of the same name, hence this->.
                             this->roles << roles;
                         });
    }
    QList<int> rows;
    QList<QVector<int>> roles;
};

// An insertion row may run from 0 up to and including rowCount(), so with three rows 3 is accepted
// and 4 refused. A removal needs at least one row and must end inside the model: row 2 with count
// 2 would reach 4 and is refused whole, not cut to the one row that exists.
TEST(ComboBoxModelTest, InsertsAndRemovesOnlyInsideTheRowRange)
{
    struct Case
    {
        char const* what;
        bool insert;
        int row, count;
        bool accepted;
        QStringList after;
    } const cases[] = {
        {"insert before the first", true, 0, 1, true, {"", "a", "b", "c"}},
        {"insert after the last", true, 3, 2, true, {"a", "b", "c", "", ""}},
        {"insert below 0", true, -1, 1, false, {"a", "b", "c"}},
        {"insert past the end", true, 4, 1, false, {"a", "b", "c"}},
        {"remove the middle", false, 1, 1, true, {"a", "c"}},
        {"remove all", false, 0, 3, true, {}},
        {"remove nothing", false, 0, 0, false, {"a", "b", "c"}},
        {"remove below 0", false, -1, 1, false, {"a", "b", "c"}},
        {"remove beyond the end", false, 2, 2, false, {"a", "b", "c"}},
    };
    for (Case const& c : cases) {
        // A new model for each case, so that no case starts from the rows another one left behind.
        ComboBoxModel model;
        addRows(model, {"a", "b", "c"});
        bool const accepted = c.insert ? model.insertRows(c.row, c.count) : model.removeRows(c.row, c.count);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(texts(model), c.after) << c.what;
    }

    ComboBoxModel empty;
    EXPECT_FALSE(empty.removeRows(0, 1)) << "an empty model has nothing to remove";
    EXPECT_TRUE(empty.insertRows(0, 1));
    // Qt::UserRole hands out the whole Item. A row that was inserted but not yet written is empty,
    // without data, unpinned and enabled.
    ComboBoxModel::Item const fresh = empty.index(0).data(Qt::UserRole).value<Item>();
    EXPECT_TRUE(fresh.text().isEmpty());
    EXPECT_FALSE(fresh.data().isValid());
    EXPECT_FALSE(fresh.isPinned());
    EXPECT_TRUE(fresh.isEnabled());
}

TEST(ComboBoxModelTest, ClearRemovesEveryRowAndIsHarmlessWhenEmpty)
{
    ComboBoxModel model;
    addRows(model, {"a", "b"});
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ComboBoxModelTest, TheEditRoleWritesAWholeRowAndThePinnedRoleOnlyTheFlag)
{
    ComboBoxModel model;
    addRows(model, {"a", "b"});
    Announcements announced(model);

    QFont bold;
    bold.setBold(true);
    ASSERT_TRUE(model.setData(model.index(1), QVariant::fromValue(Item("Bee", 42, false, true, bold)), Qt::EditRole));
    Item const written = model.index(1).data(Qt::UserRole).value<Item>();
    EXPECT_EQ(written.text(), "Bee");
    EXPECT_EQ(written.data(), QVariant(42));
    EXPECT_FALSE(written.isEnabled());
    EXPECT_TRUE(written.isPinned());
    EXPECT_TRUE(written.font().bold());
    EXPECT_EQ(model.index(1).data(Qt::DisplayRole).toString(), "Bee");

    // Row 0 was not pinned in the first place, yet the write is accepted and announced like a real
    // change: the model does not compare with the old flag.
    ASSERT_TRUE(model.setData(model.index(0), false, ComboBoxModel::PinnedRole));
    ASSERT_TRUE(model.setData(model.index(1), false, ComboBoxModel::PinnedRole));
    EXPECT_FALSE(model.index(1).data(Qt::UserRole).value<Item>().isPinned());
    EXPECT_EQ(model.index(1).data(Qt::UserRole).value<Item>().text(), "Bee") << "only the flag changes";

    // Anything that is no row resets the row rather than leaving a half-written one.
    ASSERT_TRUE(model.setData(model.index(1), QStringLiteral("just text"), Qt::EditRole));
    // The string is not an Item, so the row ends up as a default one: its text is gone and it is
    // enabled again, though "Bee" was disabled.
    EXPECT_EQ(model.index(1).data().toString(), "");
    EXPECT_TRUE(model.index(1).data(Qt::UserRole).value<Item>().isEnabled());

    // One entry for each of the four writes above, in their order. A write of the pinned flag
    // carries 258 as its single role, so listeners can tell it from a rewritten row; a changed
    // number fails here.
    EXPECT_EQ(announced.rows, (QList<int>{1, 0, 1, 1}));
    EXPECT_EQ(announced.roles, (QList<QVector<int>>{{Qt::EditRole}, {258}, {258}, {Qt::EditRole}}));
}

TEST(ComboBoxModelTest, RefusesInvalidIndexesAndForeignRolesWithoutAChange)
{
    ComboBoxModel model;
    addRows(model, {"a"});
    Announcements announced(model);
    ComboBoxModel other;
    addRows(other, {"x", "y"});

    EXPECT_FALSE(model.setData(QModelIndex(), QVariant::fromValue(Item()), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(5), true, ComboBoxModel::PinnedRole));
    EXPECT_FALSE(model.setData(other.index(1), true, ComboBoxModel::PinnedRole)) << "another model's index";
    // These roles are refused for writing although some can be read: the highlight, for one, is
    // read through HighlightedRole but set through setHighlightItem.
    for (int role : {int(Qt::DisplayRole), int(Qt::UserRole), int(ComboBoxModel::HighlightedRole), 300})
        EXPECT_FALSE(model.setData(model.index(0), QStringLiteral("b"), role)) << role;
    EXPECT_EQ(texts(model), QStringList{"a"});
    // A refused write must also be silent, or a view would repaint for nothing.
    EXPECT_TRUE(announced.rows.isEmpty());

    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::EditRole).isValid()) << "the edit role is written, never read";
}

TEST(ComboBoxModelTest, OnlyEnabledRowsCanBeSelected)
{
    ComboBoxModel model;
    addRows(model, {"a", "b"});
    model.setData(model.index(1), QVariant::fromValue(Item("b", {}, false, false, QFont())));

    EXPECT_EQ(model.flags(model.index(0)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // A disabled row has no flags at all, which is what keeps the view's selection away from it.
    EXPECT_EQ(model.flags(model.index(1)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
}

// findText wants the whole text in the same case, while findSubtext takes the first row that
// starts with the text in any case. So "arial" is found exactly in row 2, but as a prefix already
// in row 1, "Arial Black". "lack" sits inside "Black" without starting it and is not found, and an
// empty text is a prefix of row 0 yet equal to no row.
TEST(ComboBoxModelTest, FindsTextExactlyPrefixesInAnyCaseAndData)
{
    ComboBoxModel model;
    addRows(model, {"Roboto", "Arial Black", "arial", "Black"});

    struct Case
    {
        QString text;
        int exact, prefix;
    } const cases[] = {
        {"arial", 2, 1},    {"ARIAL", -1, 1}, {"Black", 3, 3},         {"black", -1, 3},
        {"arial b", -1, 1}, {"lack", -1, -1}, {"Roboto Mono", -1, -1}, {"", -1, 0},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(model.findText(c.text), c.exact) << c.text.toStdString();
        EXPECT_EQ(model.findSubtext(c.text), c.prefix) << c.text.toStdString();
    }
    // addRows stored the row number as data, so the value 2 belongs to row 2.
    EXPECT_EQ(model.findData(2), 2);
    EXPECT_EQ(model.findData(QStringLiteral("2")), 2) << "QVariant equality converts";
    EXPECT_EQ(model.findData(7), -1);
}

TEST(ComboBoxModelTest, MovingTheHighlightAnnouncesOnlyTheNewRowAndClearingTheOldOne)
{
    ComboBoxModel model;
    addRows(model, {"a", "b", "c"});
    Announcements announced(model);

    EXPECT_FALSE(model.itemIsHighlight());
    model.setHighlightItem(model.index(0));
    model.setHighlightItem(model.index(2));
    EXPECT_TRUE(model.itemIsHighlight());
    EXPECT_FALSE(model.index(0).data(ComboBoxModel::HighlightedRole).toBool());
    EXPECT_TRUE(model.index(2).data(ComboBoxModel::HighlightedRole).toBool());
    model.setHighlightItem(QModelIndex());
    EXPECT_FALSE(model.itemIsHighlight());
    EXPECT_FALSE(model.index(2).data(ComboBoxModel::HighlightedRole).toBool());
    model.setHighlightItem(QModelIndex());

    // Setting row 0 announces 0, moving on to row 2 announces 2 alone, and clearing announces 2
    // once more. The second clearing finds nothing lit and is silent. Row 0 gets no signal when it
    // loses the highlight, so a view has to repaint it by itself.
    EXPECT_EQ(announced.rows, (QList<int>{0, 2, 2}));
    EXPECT_EQ(announced.roles, (QList<QVector<int>>{{Qt::EditRole}, {Qt::EditRole}, {Qt::EditRole}}));

    // The highlight stays on its row when rows before it go, and goes with its row.
    model.setHighlightItem(model.index(2));
    // Row 2 becomes row 1 when row 0 goes, and the highlight has to move along with it.
    model.removeRows(0, 1);
    EXPECT_TRUE(model.index(1).data(ComboBoxModel::HighlightedRole).toBool());
    model.removeRows(1, 1);
    EXPECT_FALSE(model.itemIsHighlight());
}

TEST(ProxyPinModelTest, ListsPinnedRowsFirstInModelOrderAndSortsBack)
{
    ComboBoxModel model;
    addRows(model, {"a", "b", "c", "d", "e"});
    ProxyPinModel proxy;
    proxy.setSourceModel(&model);
    // Without dynamic sorting the pin changes below leave the order alone until sort() is called.
    proxy.setDynamicSortFilter(false);
    // Row 3 is pinned before row 1, yet the sorted list starts with b and then d: the order among
    // pinned rows is the model's, not the order of pinning.
    model.setData(model.index(3), true, ComboBoxModel::PinnedRole);
    model.setData(model.index(1), true, ComboBoxModel::PinnedRole);

    proxy.sort(0);
    EXPECT_EQ(texts(proxy), (QStringList{"b", "d", "a", "c", "e"}));
    EXPECT_EQ(proxy.mapToSource(proxy.index(1, 0)).row(), 3) << "a pinned row keeps its model index";

    // Column -1 makes a sort proxy go back to the order of its source model.
    proxy.sort(-1);
    EXPECT_EQ(texts(proxy), (QStringList{"a", "b", "c", "d", "e"}));
}

// A themed list of the given rows, shown at its own size hint and 200 wide; at 72 DPI a point is a pixel.
class ComboBoxViewTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        // The base goes first, so that the stepped animations are in place before the application
        // and the widgets are made.
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
        // A copy of the pointer to the theme of this moment; the colour helpers below read from
        // it. A test that loads another theme has to fetch it again.
        theme = ui::common::currentTheme();
        ASSERT_TRUE(theme);
    }

    void TearDown() override
    {
        // Taken down in reverse: the view before the model it was given as a raw pointer, then the
        // application, and the animation base last.
        view.reset();
        model.reset();
        application.reset();
        SteppedAnimations::TearDown();
    }

    // Can be called repeatedly in one test. It replaces both the model and the view, so pointers
    // and rectangles taken from the former list must be fetched again.
    void makeView(bool pinning, QStringList const& rows)
    {
        model = std::make_unique<ComboBoxModel>();
        addRows(*model, rows);
        view = std::make_unique<ComboBoxView>(pinning, model.get());
        showAtHint();
    }

    void showAtHint()
    {
        // The height follows the hint, so a short list shows without scrolling and a long one
        // stops at the cap; pixel positions further down count on the width of 200.
        view->resize(200, view->sizeHint().height());
        view->show();
        QCoreApplication::processEvents();
    }

    // Takes a new picture at each call. An image kept from earlier does not show a later hover,
    // selection or model change.
    QImage picture() { return test_support::widgetPicture(*view); }

    // Counts rows in the model the view currently shows. The result is in viewport coordinates and
    // is used directly on pictures of the whole view, which requires the viewport to start at the
    // view's top left corner.
    QRect rowRect(int row) const { return view->visualRect(view->model()->index(row, 0)); }

    // A font whose glyph pixels are exactly the pen's colour.
    static QFont crispFont()
    {
        QFont font;
        font.setPixelSize(16);
        font.setStyleStrategy(QFont::NoAntialias);
        return font;
    }

    // Counts exact matches, leaving alpha aside. Both bounds are inclusive because QRect::right()
    // and bottom() are the last column and row inside, so a plain area yields width times height.
    // The area must lie within the image.
    static int pixelsOf(QImage const& image, QRect const& area, QColor const& color)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y).rgb() == color.rgb();
        return count;
    }

    // The night theme's look, in which these tests run: the light accent texts on the theme's light ground (its
    // dark one is the header's black, on which a list read as a hole), and a lit row in the first accent shade on
    // which its white text reads.
    QColor background() const { return theme->backgroundLight(); }
    QColor hover() const
    {
        ui::common::ColorTable const accent = theme->accent();
        return ui::common::firstReadableOn({theme->textAccent().hover(0)}, {accent.hover(0), accent.pressed(0)},
                                           ui::common::thinTextContrast);
    }
    QColor text() const { return theme->textAccent().normal(0); }
    QColor disabledText() const { return theme->textAccent().disabled(0); }

    // Moves the real pointer position and lets the view handle it before the caller looks. A move
    // to the place where the pointer already rests may bring no event.
    void hoverOver(int row)
    {
        QTest::mouseMove(view->viewport(), rowRect(row).center());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ui::Application> application;
    std::shared_ptr<ui::common::theme::Theme> theme;
    std::unique_ptr<ComboBoxModel> model;
    std::unique_ptr<ComboBoxView> view;
};

// A row is 24 high: 11 rows take 264 and fit, while 12 would take 288 and are cut to 268, which
// brings out the slider. Forty rows get the same 268, and an empty list has no height.
TEST_F(ComboBoxViewTest, IsAsTallAsItsRowsUpToElevenAndAHalf)
{
    struct Case
    {
        int rows;
        int height;
        bool slider;
    } const cases[] = {{0, 0, false}, {1, 24, false}, {11, 264, false}, {12, 268, true}, {40, 268, true}};
    for (Case const& c : cases) {
        QStringList rows;
        for (int i = 0; i < c.rows; ++i)
            rows << QStringLiteral("Row %1").arg(i);
        makeView(false, rows);
        // The width of -1 leaves the width open: the hint speaks for the height alone.
        EXPECT_EQ(view->sizeHint(), QSize(-1, c.height)) << c.rows;
        EXPECT_EQ(view->minimumSizeHint(), QSize(-1, c.height)) << c.rows;
        EXPECT_EQ(!view->overlayScrollBar()->isSliderHidden(), c.slider) << c.rows;
        if (c.rows == 12)
            test_support::keepWidgetPicture(*view, QStringLiteral("list_twelve_rows"));
    }
}

TEST_F(ComboBoxViewTest, CountsTheSourceRowsAlsoBehindAProxy)
{
    makeView(true, {"a", "b", "c"});
    ProxyPinModel proxy;
    proxy.setSourceModel(model.get());
    // The filter leaves a single row visible, but the hint still reckons with the three source
    // rows: 3 * 24 = 72.
    proxy.setFilterFixedString(QStringLiteral("a"));
    view->setModel(&proxy);
    EXPECT_EQ(view->sizeHint().height(), 72);
    // The proxy is a local and ends with this test, while the view lives until TearDown, so the
    // view is given back its lasting model.
    view->setModel(model.get());
}

TEST_F(ComboBoxViewTest, LightsTheRowUnderThePointerUnlessItIsDisabled)
{
    makeView(false, {"First", "Second"});
    // Both rows are rewritten with the crisp font, since the pixel counts below need text in
    // exactly the pen's colour and antialiased edges would be blends.
    model->setData(model->index(1), QVariant::fromValue(Item("Second", {}, false, false, crispFont())));
    model->setData(model->index(0), QVariant::fromValue(Item("First", {}, true, false, crispFont())));

    // The right end of a row holds no text: its colour is the row's background.
    auto rowColour = [this](int row) { return picture().pixelColor(195, rowRect(row).center().y()).rgb(); };
    EXPECT_EQ(rowColour(0), background().rgb());

    hoverOver(0);
    EXPECT_EQ(rowColour(0), hover().rgb());
    EXPECT_EQ(rowColour(1), background().rgb());
    test_support::keepWidgetPicture(*view, QStringLiteral("list_row_hovered"));

    hoverOver(1);
    EXPECT_EQ(rowColour(1), background().rgb()) << "a disabled row never lights under the pointer";
    EXPECT_EQ(rowColour(0), background().rgb());

    // The pointer is on the disabled row by now, so row 0 is unlit and shows its normal text
    // colour. Each row is also checked for the absence of the other's text colour.
    QImage const image = picture();
    EXPECT_GT(pixelsOf(image, rowRect(0), text()), 0);
    EXPECT_EQ(pixelsOf(image, rowRect(0), disabledText()), 0);
    EXPECT_GT(pixelsOf(image, rowRect(1), disabledText()), 0) << "a disabled row's text is greyed";
    EXPECT_EQ(pixelsOf(image, rowRect(1), text()), 0);

    // The search may point at a disabled row all the same.
    model->setHighlightItem(model->index(1));
    // Disabled rows are closed to the pointer's light but not to the model's highlight, which is
    // drawn in the same colour.
    EXPECT_EQ(rowColour(1), hover().rgb());
}

TEST_F(ComboBoxViewTest, APointerMoveTakesTheLightFromTheSearch)
{
    makeView(false, {"a", "b", "c"});
    model->setHighlightItem(model->index(2));
    // The two lights live in different places: the search's in the model, the pointer's in the
    // view. The move has to clear the model's, or two rows would be lit at once.
    hoverOver(0);
    EXPECT_FALSE(model->itemIsHighlight());
}

TEST_F(ComboBoxViewTest, RepaintsTheRowAHighlightLeaves)
{
    makeView(false, {"a", "b", "c"});
    QRegion repainted;
    // Adds up the regions of the paint events it sees and returns false, so that the painting
    // itself still takes place.
    struct RegionFilter : QObject
    {
        explicit RegionFilter(QRegion& region) : region(region) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QRegion& region;
    } filter(repainted);
    // The rows are painted on the viewport, so its paint events are the ones to watch, not the
    // view's own.
    view->viewport()->installEventFilter(&filter);

    model->setHighlightItem(model->index(0));
    QCoreApplication::processEvents();
    // Forgets the painting for the first highlight, so that what is collected from here on comes
    // from the move alone.
    repainted = QRegion();
    model->setHighlightItem(model->index(2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(repainted.contains(rowRect(2))) << "the new row";
    // The model announces just row 2 for this move, so the repaint of row 0 must be the view's own
    // doing. QRegion::contains is true as soon as the rectangle overlaps the region.
    EXPECT_TRUE(repainted.contains(rowRect(0))) << "the row that lost the highlight";
}

TEST_F(ComboBoxViewTest, ElidesLongTextBeforeThePinAndMarksTheSelectedRow)
{
    // Sixty wide letters at 16 pixels are far more than a 200 wide row can take, so the text has
    // to be elided.
    QString const longText(60, QLatin1Char('W'));
    makeView(true, {longText, "Short"});
    model->setData(model->index(0), QVariant::fromValue(Item(longText, {}, true, false, crispFont())));
    model->setData(model->index(1), QVariant::fromValue(Item("Short", {}, true, false, crispFont())));

    // Check marks, pin and text keep to their columns: text from 16 points past the check mark's column to 20
    // points before the pin's.
    QRect const row = rowRect(0);
    int const pinWidth = view->itemDelegate()->pinRect(row).width();
    // The strip at the row's right end that covers the pin and the 20 before it. With a last
    // column of 199 and a pin 16 wide it starts at 199 - 20 - 16 + 1 = 164 and is 36 wide, up to
    // and including column 199.
    QRect const beyondText(row.right() - 20 - pinWidth + 1, row.top(), 20 + pinWidth, row.height());
    QImage image = picture();
    EXPECT_GT(pixelsOf(image, row, text()), 0);
    EXPECT_EQ(pixelsOf(image, beyondText, text()), 0) << "the elided text stops short of the pin";

    QRect const checkColumn(row.left(), row.top(), 16, row.height());
    // The column is untouched if every pixel in it is background: 16 * 24 = 384 for a row 24 high.
    // Any lower count means that something was drawn there.
    EXPECT_EQ(pixelsOf(image, checkColumn, background()), checkColumn.width() * checkColumn.height())
        << "no check mark while nothing is selected";
    view->selectionModel()->select(model->index(0), QItemSelectionModel::Select);
    image = picture();
    EXPECT_LT(pixelsOf(image, checkColumn, background()), checkColumn.width() * checkColumn.height())
        << "the selected row has its check mark";
    // The same column one row further down: the mark belongs to the selected row and must not
    // appear beside its neighbour.
    QRect const otherCheck = checkColumn.translated(0, row.height());
    EXPECT_EQ(pixelsOf(image, otherCheck, background()), otherCheck.width() * otherCheck.height());
    test_support::keepWidgetPicture(*view, QStringLiteral("list_selected_and_elided"));
}

TEST_F(ComboBoxViewTest, ShowsThePinOfAPinnedRowAlwaysAndOfAnOtherRowUnderThePointer)
{
    makeView(true, {"Pinned", "Plain", "Other"});
    model->setData(model->index(0), true, ComboBoxModel::PinnedRole);
    QRect const pinBox = view->itemDelegate()->pinRect(rowRect(0));
    // With an empty rectangle the comparison in drawn would be 0 < 0, and each check for a missing
    // pin would pass without having looked at anything.
    ASSERT_FALSE(pinBox.isEmpty()) << "the pin icon loads";
    auto drawn = [this, pinBox](int row, QColor const& rowBackground) {
        // Moves row 0's pin box down by the distance between the two rows, 48 for row 2 with rows
        // 24 high.
        QRect const box = pinBox.translated(0, rowRect(row).top() - rowRect(0).top());
        return pixelsOf(picture(), box, rowBackground) < box.width() * box.height();
    };
    EXPECT_TRUE(drawn(0, background()));
    EXPECT_FALSE(drawn(1, background()));
    hoverOver(1);
    // The ground passed in must be the one the row has at this moment. Against a wrong colour no
    // pixel would match, and the answer would be true with or without a pin.
    EXPECT_TRUE(drawn(1, hover()));
    EXPECT_FALSE(drawn(2, background()));
    test_support::keepWidgetPicture(*view, QStringLiteral("list_pins"));

    // A list without pins draws none, pinned rows included.
    makeView(false, {"Pinned"});
    model->setData(model->index(0), true, ComboBoxModel::PinnedRole);
    // drawn reaches the new view and model through this, but keeps its own copy of the first
    // list's pin box, which still fits because the row geometry is the same.
    EXPECT_FALSE(drawn(0, background()));
}

TEST_F(ComboBoxViewTest, APressOnThePinTogglesItWithoutChoosingTheRow)
{
    makeView(true, {"a", "b", "c"});
    QSignalSpy chosen(view.get(), &ComboBoxView::updateSelection);
    // Recorded from here on, after the rows were filled in, so that the list holds nothing but
    // what the clicks write.
    Announcements announced(*model);

    QPoint const pin = view->itemDelegate()->pinRect(rowRect(1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_TRUE(model->index(1).data(Qt::UserRole).value<Item>().isPinned());
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_FALSE(model->index(1).data(Qt::UserRole).value<Item>().isPinned());
    // Two clicks make two announcements with the pinned role alone: the press toggles the flag and
    // does not rewrite the row.
    EXPECT_EQ(announced.roles, (QList<QVector<int>>{{258}, {258}}));

    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, pin);
    EXPECT_FALSE(model->index(1).data(Qt::UserRole).value<Item>().isPinned()) << "only the left button pins";

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
    ASSERT_EQ(chosen.count(), 1) << "a press beside the pin chooses the row";
    // The signal carries the selection itself; it must hold the one row that was pressed.
    QItemSelection const selected = chosen.at(0).at(0).value<QItemSelection>();
    ASSERT_EQ(selected.indexes().size(), 1);
    EXPECT_EQ(selected.indexes().first().row(), 1);
    EXPECT_FALSE(model->index(1).data(Qt::UserRole).value<Item>().isPinned());
}

TEST_F(ComboBoxViewTest, ADisabledRowCannotBeChosenAndAListWithoutPinsHasNoPinToPress)
{
    makeView(false, {"a", "b"});
    model->setData(model->index(1), QVariant::fromValue(Item("b", {}, false, false, QFont())));
    QSignalSpy chosen(view.get(), &ComboBoxView::updateSelection);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
    EXPECT_EQ(chosen.count(), 0);
    // pinRect still gives the place where a pin would be, though this list was built without pins,
    // so the click lands on ordinary row ground.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->itemDelegate()->pinRect(rowRect(0)).center());
    EXPECT_FALSE(model->index(0).data(Qt::UserRole).value<Item>().isPinned());
    EXPECT_EQ(chosen.count(), 1) << "where a pin would be, the row is chosen";
}

TEST_F(ComboBoxViewTest, TheOverlaySliderAndTheListFollowEachOther)
{
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    makeView(false, rows);
    QScrollBar* const native = view->verticalScrollBar();
    ui::containers::scrolling::ScrollBar* const bar = view->overlayScrollBar();
    // Makes sure that there is something to scroll; further down the slider position is worked out
    // by dividing by this maximum.
    ASSERT_GT(native->maximum(), 0);
    // The length is the visible share of the list: 268 of 30 * 24 = 720, about 0.37.
    EXPECT_NEAR(bar->sliderLength(), 268.0 / (30 * 24), 1e-9);
    // The bar lies over the list, 2 in from its right edge and over its full height, and does not
    // take any width from the rows.
    EXPECT_EQ(bar->geometry(), QRect(200 - bar->currentThickness() - 2, 0, bar->currentThickness(), 268));

    // A wheel notch over the list moves the slider.
    QWheelEvent wheel(QPointF(100, 100), view->viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_GT(native->value(), 0);
    // The slider's position is a fraction from 0 to 1, the native value over its maximum.
    EXPECT_NEAR(bar->sliderPos(), double(native->value()) / native->maximum(), 1e-9);

    // Dragging the slider to the bottom of the bar scrolls to the end.
    QPoint const top(bar->width() / 2, 2);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, top);
    QPoint const bottom(top.x(), bar->height() - 1);
    // A move with a button held: no button changes with this event, so the left one appears among
    // the held buttons only.
    QMouseEvent drag(QEvent::MouseMove, bottom, bar->mapToGlobal(bottom), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&drag);
    // Sent through notify because sendEvent would reset the spontaneous mark, and the bar would no
    // longer take the move for one from the window system.
    qApp->notify(bar, &drag);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bottom);
    QCoreApplication::processEvents();
    EXPECT_EQ(native->value(), native->maximum());
    test_support::keepWidgetPicture(*view, QStringLiteral("list_scrolled_to_the_end"));
}

TEST_F(ComboBoxViewTest, AListThatFitsHidesItsSlider)
{
    makeView(false, {"a", "b", "c"});
    EXPECT_TRUE(view->overlayScrollBar()->isSliderHidden());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    // Asks for the far end although three rows leave an empty range, so the value has to stay at
    // 0.
    view->overlayScrollBar()->moveSliderTo(1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->value(), 0) << "nothing to scroll, and no division by an empty range";
}

// The list belongs to the theme it is shown in: the theme's own text colour reads on its ground, so a light theme
// gets no black list. Every kind of row reads on its own ground in both themes: a plain row, the row under the
// pointer, the chosen row with its check mark; a disabled row is dimmer than a plain one but still seen.
TEST_F(ComboBoxViewTest, RowsReadInBothThemes)
{
    for (auto const& c : test_support::standardThemes()) {
        SCOPED_TRACE(c.name);
        // Loaded before the list is made, so that view and delegate start out in this theme; the
        // fixture's own pointer still holds the former one and is renewed next.
        application->themeManager()->load(ui::common::theme::standardThemePath(c.theme));
        theme = ui::common::currentTheme();
        makeView(true, {"Plain row", "Row under the pointer", "Disabled row", "Chosen row"});
        model->setData(model->index(2), QVariant::fromValue(Item("Disabled row", {}, false, false, QFont())));
        view->selectionModel()->select(model->index(3), QItemSelectionModel::Select);
        // Pinned because the pointer will rest on row 1: an unpinned row 3 would show no pin to
        // measure.
        model->setData(model->index(3), true, ComboBoxModel::PinnedRole);
        // By way of another row: the pointer may rest where an earlier list had it.
        hoverOver(0);
        hoverOver(1);
        QImage const image = picture();
        test_support::keepPicture(image, QStringLiteral("list_rows_%1").arg(c.name));

        // Read from the picture near the row's right edge, where no text is drawn, so the contrast
        // is measured against what was really painted.
        QColor const ground = image.pixelColor(rowRect(0).right() - 2, rowRect(0).center().y());
        EXPECT_GE(test_support::contrastRatio(theme->text().hover(0), ground), 4.5)
            << "the theme's text on the list's ground " << ground.name().toStdString();

        // The text's column alone: clear of the check mark's and of the pin's.
        auto const textOf = [&](int row) {
            // In a row 200 wide the area starts at 30 and is 200 - 70 = 130 wide, so it ends
            // before 160 and leaves the last 40 to the pin.
            QRect const r = rowRect(row);
            return test_support::inkOnGround(image, QRect(r.left() + 30, r.top(), r.width() - 70, r.height()));
        };
        test_support::InkOnGround const plain = textOf(0);
        test_support::InkOnGround const lit = textOf(1);
        test_support::InkOnGround const disabled = textOf(2);
        test_support::InkOnGround const chosen = textOf(3);
        EXPECT_GE(plain.ratio, 4.5) << "plain " << plain.describe();
        EXPECT_GE(lit.ratio, 4.5) << "under the pointer " << lit.describe();
        EXPECT_NE(lit.ground, plain.ground) << "the row under the pointer is lit";
        EXPECT_GE(chosen.ratio, 4.5) << "chosen " << chosen.describe();
        // Two bounds: dimmer than a plain row, so that it looks disabled, but with a ratio of at
        // least 2 so that it can still be made out.
        EXPECT_LT(disabled.ratio, plain.ratio) << "disabled " << disabled.describe();
        EXPECT_GE(disabled.ratio, 2.0) << "disabled " << disabled.describe();

        QRect const r = rowRect(3);
        test_support::InkOnGround const check =
            test_support::inkOnGround(image, QRect(r.left(), r.top(), 28, r.height()), ground);
        EXPECT_GE(check.ratio, 3.0) << "check mark " << check.describe();
        QRect const pin = view->itemDelegate()->pinRect(r);
        test_support::InkOnGround const pinInk = test_support::inkOnGround(image, pin, ground);
        EXPECT_GE(pinInk.ratio, 3.0) << "pin " << pinInk.describe();
    }
    // The colour helpers of this fixture describe the night theme, so it is put back at the end.
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

// A row whose item brings no font of its own, as most callers leave it, is drawn in the theme's text font, not in
// the system's; a row with a font of its own keeps it.
TEST_F(ComboBoxViewTest, RowsWithoutAFontOfTheirOwnTakeTheThemesFont)
{
    QString const words = QStringLiteral("Wide words here");
    // No pins, no selection and no hover in this list: whatever differs from the ground is text,
    // which the width measurement relies on.
    makeView(false, {words, words});
    model->setData(model->index(1), QVariant::fromValue(Item(words, {}, true, false, crispFont())));
    int const themeWidth = QFontMetrics(theme->textFont()).horizontalAdvance(words);
    int const systemWidth = QFontMetrics(QFont()).horizontalAdvance(words);
    int const ownWidth = QFontMetrics(crispFont()).horizontalAdvance(words);
    // The ink starts and ends a little inside the advance, by the glyphs' side bearings.
    int const bearings = 5;
    // The tolerances around the two widths must not meet, or row 0 could pass in the wrong font.
    // With widths of 120 and 108 the ranges are 115 to 125 and 103 to 113, and a measured width
    // fits one of them at most.
    ASSERT_GT(std::abs(themeWidth - systemWidth), 2 * bearings) << "the fonts must tell apart for this test";

    QImage const image = picture();
    test_support::keepPicture(image, QStringLiteral("list_row_fonts"));
    QColor const ground = background();
    // From the first to the last column that holds ink.
    auto const inkWidth = [&](int row) {
        QRect const r = rowRect(row);
        // -1 stands for no ink found so far; a row without any yields a width of 0.
        int left = -1;
        int right = -1;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (image.pixelColor(x, y).rgb() != ground.rgb()) {
                    if (left < 0)
                        left = x;
                    right = x;
                    // One inked pixel is enough for a column, so this leaves the scan down the
                    // column and goes on with the next x.
                    break;
                }
        // Both ends are inked columns, hence the 1: ink from column 30 to 49 is 20 wide.
        return left < 0 ? 0 : right - left + 1;
    };
    EXPECT_NEAR(inkWidth(0), themeWidth, bearings) << "system font: " << systemWidth;
    EXPECT_NEAR(inkWidth(1), ownWidth, bearings);
}

} // namespace
