/*
 * Runs the stamp panel against the engine's real stamp library and checks its tiles, the import
 * through the file dialog and directly, the refusal of unfit files and the hover frame. SetUp()
 * empties the stamp folder and then starts the engine, and tests add stamps before makePanel()
 * when the panel should open with tiles. An accepted file passes from the temporary folder into
 * the library as a copy, gains a tile and is reported as the selected stamp. Results are read in
 * three places: the tiles, the reported stamps and the files on disk.
 */
#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/file_dialog_answer.h"
#include "ui/controls/base_button.h"
#include "ui/desktop/drawing/panels/stamp_panel.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using core::video::paint::StampSettings;
using ui::desktop::drawing::StampPanel;

// The stamps a panel reported, in order.
struct Picks : QVector<StampSettings>
{
    explicit Picks(StampPanel* panel)
    {
        // The receiver is the connection's context. It is destroyed before the vector base, which
        // cuts the connection while the list that the lambda appends to still exists.
        QObject::connect(panel, &StampPanel::stampSelected, &receiver,
                         [this](StampSettings const& stamp) { append(stamp); });
    }
    QObject receiver;
};

// The stamp panel over a real engine's stamp library, on an X display, with a private stamp folder emptied first.
class StampPanelTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The folder outlives a test, so stamps of the previous one are removed before the engine
        // starts.
        QDir(core::misc::stampPath()).removeRecursively();
        root = std::make_unique<test_support::FacadedRoot>();
    }
    void TearDown() override
    {
        // The panel was given a pointer to the engine's objects, so it has to go before the root
        // that owns them.
        panel.reset();
        root.reset();
        PanelsTest::TearDown();
    }

    core::facade::Objects* objects() const { return &root->facades.objects(); }
    void makePanel()
    {
        // Not part of SetUp(), so that a test can fill the library first. The panel must not
        // outlive root, from which objects() is taken.
        panel = std::make_unique<StampPanel>(objects());
        showTopLevel(panel.get());
    }
    QList<QWidget*> tiles() const { return panel->findChildren<QWidget*>(QStringLiteral("stamp")); }
    QWidget* addTile() const { return panel->findChild<QWidget*>(QStringLiteral("addStamp")); }
    QString file(QString const& name, QByteArray const& bytes) const
    {
        QString const path = files.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Counts the copies on disk, so a test can tell a stamp that was stored from one that merely
    // got a tile.
    static int libraryFiles() { return QDir(core::misc::stampPath()).entryList(QDir::Files).size(); }

    QTemporaryDir files;
    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<StampPanel> panel;
};

TEST_F(StampPanelTest, TheLibraryShowsBehindTheAddTileAndATileGivesItsStamp)
{
    ASSERT_TRUE(objects()->addStampFile(file(QStringLiteral("a_red.svg"), squareSvg("red"))));
    ASSERT_TRUE(objects()->addStampFile(file(QStringLiteral("b_blue.svg"), squareSvg("blue"))));
    makePanel();

    QList<QWidget*> const shown = tiles();
    ASSERT_EQ(shown.size(), 2);
    ASSERT_NE(addTile(), nullptr);
    // The same y with a smaller x means that the add tile shares the first line with the stamps
    // and stands before them.
    EXPECT_EQ(addTile()->pos().y(), shown[0]->pos().y());
    EXPECT_LT(addTile()->pos().x(), shown[0]->pos().x()) << "the add tile leads";
    EXPECT_LT(shown[0]->pos().x(), shown[1]->pos().x());

    Picks selected(panel.get());
    click(shown[1]);
    ASSERT_EQ(selected.count(), 1);
    // The stamp carries the bytes of the file, so comparing them tells the blue tile's stamp from
    // the red one's.
    EXPECT_EQ(selected.at(0).icon(0), squareSvg("blue"));
}

TEST_F(StampPanelTest, TheAddTileImportsTheChosenSvgAndReportsIt)
{
    makePanel();
    ASSERT_TRUE(tiles().isEmpty());
    QString const logo = file(QStringLiteral("logo.svg"), squareSvg("#17C0FF"));
    Picks selected(panel.get());

    test_support::FileDialogAnswer answer;
    // Arranged before the click and held until the test ends, because the dialog is answered while
    // click() is still running.
    auto const typing = test_support::answerFileDialog(logo, answer);
    click(addTile());
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.openedIn, QDir::currentPath());
    EXPECT_EQ(answer.nameFilters, QStringList{QStringLiteral("Stamp (*.svg *mbr)")});

    ASSERT_EQ(selected.count(), 1);
    StampSettings const stamp = selected.at(0);
    EXPECT_EQ(stamp.icon(0), squareSvg("#17C0FF"));
    ASSERT_EQ(tiles().size(), 1) << "the copy's tile, there when the import returned";
    EXPECT_EQ(libraryFiles(), 1);

    // A second import of the same name: the library keeps both, and the new tile comes last.
    Picks again(panel.get());
    // file() writes logo.svg anew in the temporary folder, now in black, and the import goes past
    // the dialog. The library's copy of the first logo must stay as it was.
    ASSERT_TRUE(panel->importStampFile(file(QStringLiteral("logo.svg"), squareSvg("black"))));
    ASSERT_EQ(tiles().size(), 2);
    ASSERT_EQ(libraryFiles(), 2);
    // The new tile needs its place in the layout before a click can be aimed at it.
    settle();
    // An import reports its stamp too, so the click is counted by a list of its own, started
    // afterwards.
    Picks fromTile(panel.get());
    click(tiles().last());
    ASSERT_EQ(fromTile.count(), 1);
    EXPECT_EQ(fromTile.at(0).icon(0), squareSvg("black"));
}

TEST_F(StampPanelTest, ACancelledDialogImportsNothing)
{
    makePanel();
    Picks selected(panel.get());
    test_support::FileDialogAnswer answer;
    auto const typing = test_support::answerFileDialog(QString(), answer);
    click(addTile());
    // Without this check the test would also pass if no dialog had opened at all.
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(libraryFiles(), 0);
}

// Stamp files are anyone's: what would read another file, grow without bound or is no stamp gets no tile, reports
// nothing and stays out of the library.
TEST_F(StampPanelTest, HostileAndForeignFilesAreRefusedWithoutATile)
{
    makePanel();
    // The picture the SVG refers to really exists, so the refusal comes from the reference and not
    // from a missing file.
    QString const green = files.filePath(QStringLiteral("green.png"));
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(green));
    QByteArray const namesAFile = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                  "width='10' height='10'><image width='10' height='10' xlink:href='" +
                                  green.toUtf8() + "'/></svg>";

    struct Case
    {
        char const* name;
        QString path;
    };
    // The two cases about suffixes hold a valid square, so the name alone can be the reason for
    // refusing them. x.MBR shows that the suffix is compared case-sensitively.
    Case const cases[] = {
        {"names a local picture", file(QStringLiteral("names.svg"), namesAFile)},
        {"entities", file(QStringLiteral("entities.svg"), entitiesSvg())},
        {"300 deep", file(QStringLiteral("deep.svg"), deepSvg())},
        {"250000 elements", file(QStringLiteral("many.svg"), manyElementsSvg())},
        {"a suffix in capitals", file(QStringLiteral("x.MBR"), squareSvg("red"))},
        {"another suffix", file(QStringLiteral("square.txt"), squareSvg("red"))},
        {"a damaged package", file(QStringLiteral("broken.mbr"), "PK\x03\x04 not a zip")},
        {"no such file", files.filePath(QStringLiteral("missing.svg"))},
    };
    // One list spans all the cases and is checked after the loop: a single report from any of them
    // fails the test.
    Picks selected(panel.get());
    for (Case const& c : cases) {
        EXPECT_FALSE(panel->importStampFile(c.path)) << c.name;
        // Gives a tile that might arrive late the time to appear before the panel is searched.
        settle();
        EXPECT_TRUE(tiles().isEmpty()) << c.name;
        EXPECT_EQ(libraryFiles(), 0) << c.name;
    }
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(StampPanelTest, TheFilterTakesEveryNameEndingInMbr)
{
    // The filter's second pattern has no dot; the library then decides by the suffix, case-sensitively.
    for (char const* name : {"x.mbr", "xmbr", "stamp.svg"})
        EXPECT_TRUE(QDir::match(QStringLiteral("*.svg *mbr"), QString::fromLatin1(name))) << name;
    // QDir::match() ignores case, so x.MBR would pass this filter although the import refuses it.
    EXPECT_FALSE(QDir::match(QStringLiteral("*.svg *mbr"), QStringLiteral("x.png")));
}

TEST_F(StampPanelTest, AHoveredTileFadesInABlueFrameAndLosesItOnLeaving)
{
    // A white stamp has a red share of 255, so isBlue() cannot take the stamp's own picture for
    // the frame.
    ASSERT_TRUE(objects()->addStampFile(file(QStringLiteral("white.svg"), squareSvg("white"))));
    makePanel();
    QWidget* const tile = tiles().value(0);
    ASSERT_NE(tile, nullptr);
    // The frame is 2 px inside the tile's edge; the middle of the left edge shows it.
    auto edge = [&] { return tile->grab().toImage().pixelColor(0, tile->height() / 2); };
    // The limits leave room for smoothing at the frame's edge and for blending with what lies
    // beneath it.
    auto isBlue = [](QColor const& c) { return c.blue() > 200 && c.red() < 120; };
    settle();
    EXPECT_FALSE(isBlue(edge())) << "no frame before the first hover";

    // The X server reports the pointer's arrival and departure in its own time.
    auto* const button = dynamic_cast<ui::controls::BaseButton*>(tile);
    ASSERT_NE(button, nullptr);
    // Waits for the button to enter the state, and the caller asserts the result. Without the wait
    // the clock could be stepped before the hover has begun.
    auto looks = [&](ui::common::VisualState state) {
        return waitFor([&] { return button->currentState().visualState() == state; });
    };
    test_support::moveCursorTo(tile, tile->rect().center());
    ASSERT_TRUE(looks(ui::common::VisualState::hover));
    // The fade runs on the test's clock, so a step of 70 stops it part of the way; settle() then
    // takes it to its end.
    stepAt(m_now + 70);
    QColor const halfway = edge();
    settle();
    EXPECT_TRUE(isBlue(edge()));
    EXPECT_NE(halfway, edge()) << "faded in, not switched";

    // 100 px beyond the panel's lower right corner, so that the pointer leaves the panel as well
    // as the tile.
    QPoint const away = panel->mapToGlobal(QPoint(panel->width() + 100, panel->height() + 100));
    QCursor::setPos(away);
    ASSERT_TRUE(looks(ui::common::VisualState::normal));
    // The button is back to normal before the frame has gone, so the fade-out is run to its end
    // before the edge is read.
    settle();
    EXPECT_FALSE(isBlue(edge()));
}

TEST_F(StampPanelTest, APanelWithoutTheEngineShowsTheAddTileAlone)
{
    // A local panel that is never shown, since finding children needs no window. The fixture's own
    // panel stays null, which its reset() accepts.
    StampPanel alone(nullptr);
    Picks selected(&alone);
    // The file is a valid SVG, so the refusal is due to the missing library and not to the
    // content.
    EXPECT_FALSE(alone.importStampFile(file(QStringLiteral("ok.svg"), squareSvg("red"))));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_NE(alone.findChild<QWidget*>(QStringLiteral("addStamp")), nullptr);
    EXPECT_TRUE(alone.findChildren<QWidget*>(QStringLiteral("stamp")).isEmpty());
}

} // namespace drawing_test
