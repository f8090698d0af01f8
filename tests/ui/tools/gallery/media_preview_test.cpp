/*
 * Drives the gallery's tiles and the ring layout that places them, over albums filled separately
 * for each test. Most tests fill an album, call makeContext(), choose the current album on the
 * manager and then build tiles under a panel, which read their file from the manager by index.
 * Time comes from a clock the tests set by hand, so the fade and the spinner are checked at exact
 * moments. The ring layout tests use fewer tiles than files and check which cell each tile stands
 * for as the offset moves.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/preview_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/gallery/ring_layout.h"

#include <QEvent>
#include <QPointer>
#include <QWidgetItem>

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_test {

namespace {

using ui::tools::gallery::MediaPreviewThumbnail;
using ui::tools::gallery::RingLayout;

// Renders the widget to an image and samples the middle pixel, so a test sees what is really
// painted, with any blending already applied.
QColor centreOf(QWidget& widget)
{
    QImage const image = test_support::widgetPicture(widget);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compares channel by channel, not by overall distance. The default tolerance of 3 absorbs the
// rounding of blended colours, so 120 matches 123 but not 124.
bool near(QColor const& a, QColor const& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class MediaPreviewTiles : public PreviewFixture
{
};

TEST_F(MediaPreviewTiles, RecordingLengthsReadMinutesAndSeconds)
{
    struct Case
    {
        qint64 seconds;
        // Minutes are not folded into hours: 3725 seconds is 62 * 60 + 5, which reads "62:05".
        // Both parts are padded to two digits.
        char const* text;
    } const cases[] = {{0, "00:00"}, {59, "00:59"}, {65, "01:05"}, {600, "10:00"}, {3725, "62:05"}};
    for (Case const& c : cases)
        EXPECT_EQ(MediaPreviewThumbnail::durationText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

TEST_F(MediaPreviewTiles, PicturesAreCutToTheThumbnailsProportions)
{
    // The crop is the largest centred part of the source with the target's proportions. For
    // 200x100 into 88x60 the full height stays and the width becomes 100 * 88 / 60 = 146, rounded
    // down, starting at (200 - 146) / 2 = 27. The tall 100x200 keeps its width and gets 100 * 60 /
    // 88 = 68 rows from 66 on. An empty source gives an empty crop instead of a division by zero.
    struct Case
    {
        QSize source;
        QSize target;
        QRect crop;
    } const cases[] = {
        {QSize(200, 100), QSize(88, 60), QRect(27, 0, 146, 100)},
        {QSize(100, 200), QSize(88, 60), QRect(0, 66, 100, 68)},
        {QSize(88, 60), QSize(88, 60), QRect(0, 0, 88, 60)},
        {QSize(0, 0), QSize(88, 60), QRect(0, 0, 0, 0)},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MediaPreviewThumbnail::cropFor(c.source, c.target), c.crop)
            << c.source.width() << "x" << c.source.height();
}

// A thumbnail fades in over 300 ms of the steady clock after it arrived, however busy the processor is.
TEST_F(MediaPreviewTiles, AThumbnailFadesInOverThreeHundredMilliseconds)
{
    QColor const colour(40, 120, 200);
    album(QStringLiteral("Trip"))->addMediaFiles({picture(QStringLiteral("a.png"), colour)});
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    // The load has to be finished here, since the load time read next is the zero point of every
    // case below.
    ASSERT_TRUE(thumbnailsSettled());
    qint64 const arrived = manager->mediaInfo(0).loadTime;
    EXPECT_EQ(arrived, clock->now) << "stamped on the animation clock";
    EXPECT_EQ(manager->lastLoadTimeStamp(), arrived);

    panel = std::make_unique<QWidget>();
    MediaPreview* const tile = fileTile(0);
    tile->resize(tile->sizeHint());
    showTopLevel(panel.get());
    // The colour seen at the tile's centre before the picture shows; the fade blends from it to
    // the picture's own colour.
    QColor const placeholder(QStringLiteral("#EDF6FA"));
    struct Case
    {
        // Milliseconds since the thumbnail arrived. The opacity is this divided by 300 and capped
        // at 1, so 150 gives 0.5 and 5000 still gives 1.
        qint64 after;
        double opacity;
    } const cases[] = {{0, 0.0}, {100, 1.0 / 3.0}, {150, 0.5}, {299, 299.0 / 300.0}, {300, 1.0}, {5000, 1.0}};
    for (Case const& c : cases) {
        // Moving the clock is enough to move the fade: the next rendering works out the opacity
        // from the time, so no timer has to run.
        clock->now = arrived + c.after;
        QColor const shown = centreOf(*tile->thumbnail());
        // A linear mix per channel. Red goes from 237 to 40, so at half opacity about 138 is
        // expected.
        QColor const expected =
            QColor::fromRgbF(placeholder.redF() + (colour.redF() - placeholder.redF()) * c.opacity,
                             placeholder.greenF() + (colour.greenF() - placeholder.greenF()) * c.opacity,
                             placeholder.blueF() + (colour.blueF() - placeholder.blueF()) * c.opacity);
        EXPECT_TRUE(near(shown, expected))
            << c.after << " ms: " << shown.name().toStdString() << " not " << expected.name().toStdString();
    }
}

// The spinner's arc turns 506.25 degrees a second of the steady clock.
TEST_F(MediaPreviewTiles, TheSpinnerTurnsOnTheSteadyClock)
{
    makeContext();
    context->setSizeMode(SizeMode::LargeIcons);
    // Tells whether the arc covers a given angle at a given time, by looking at one pixel on the
    // circle the arc runs along.
    auto arcAt = [&](qint64 ms, double degrees) {
        clock->now = ms;
        // The spinner picture is kept in the context and drawn anew on this call; setting the
        // clock alone does not change the picture read next.
        context->updateLoadingSpinner();
        QImage const image = context->loadingSpinner()->toImage();
        double const radius = ui::helpers::considerDpiX(30) / 2.0;
        double const angle = degrees * M_PI / 180.0;
        QPointF const centre(image.width() / 2.0, image.height() / 2.0);
        // Angles run counter-clockwise from three o'clock while image rows grow downwards, hence
        // the minus before the sine.
        QColor const pixel = image.pixelColor(
            QPoint(qRound(centre.x() + radius * std::cos(angle)), qRound(centre.y() - radius * std::sin(angle))));
        // The tolerance is wide because the sampled pixel may be blended with its surroundings,
        // unlike a pixel in a plain filled area.
        return near(pixel, QColor(QStringLiteral("#17C0FF")), 60);
    };
    struct Case
    {
        qint64 ms;
        // An angle well within the arc at that time, paired with one well outside it, so that
        // neither a full circle nor a blank picture can pass. At 1000 ms the arc starts at 506.25
        // - 360 = 146.25 degrees, so 200 is covered and 56 is not.
        double inside;
        double outside;
    } const cases[] = {
        {0, 56, 200},          // the arc covers 0 to 112.5 degrees
        {1000, 200, 56},       // 146.25 to 258.75 degrees
        {2000, 330, 200},      // 292.5 to 405 degrees
        {1000000000, 56, 200}, // whole turns later (turns of 640 s) nothing drifts
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_TRUE(arcAt(c.ms, c.inside));
        EXPECT_FALSE(arcAt(c.ms, c.outside));
    }
    // The start angle is in sixteenths of a degree, as QPainter takes it, and reduced to one turn:
    // 506.25 * 16 = 8100, less a full circle of 360 * 16 = 5760, leaves 2340.
    EXPECT_EQ(SharedPreviewContext::spinnerStartAngle(1000), 8100 - 5760);
}

TEST_F(MediaPreviewTiles, ATileBeyondTheLastFileHides)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 3));
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    panel = std::make_unique<QWidget>();
    MediaPreview* const tile = fileTile(2);
    showTopLevel(panel.get());
    EXPECT_TRUE(tile->isVisible());
    // Three files have indexes 0 to 2, so 3 is the first index without one. Hiding is not final: a
    // valid index brings the same tile back with that file's title.
    tile->setIndex(3);
    EXPECT_FALSE(tile->isVisible());
    tile->setIndex(1);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->title()->text(), QStringLiteral("t00001.png"));
}

TEST_F(MediaPreviewTiles, AlbumTitlesRefuseEmptyAndTakenNames)
{
    album(QStringLiteral("Trip"));
    album(QStringLiteral("Home"));
    makeContext();
    panel = std::make_unique<QWidget>();
    auto* const tile = new MediaPreview(context.get(), QStringLiteral("Trip"), AlbumAccessType::UserAlbum, panel.get());
    QSignalSpy renamed(tile->title(), &ui::tools::gallery::MediaPreviewTitle::albumTitleTextChanged);
    // The album's own name counts as refused too, since nothing would change. It must not be
    // announced as a rename.
    for (QString const& refused : {QStringLiteral("Trip"), QString(), QStringLiteral("Home")}) {
        // The text is set first, as if typed, so that the check below proves the tile puts the old
        // title back.
        tile->title()->setText(refused);
        emit tile->title()->titleTextChanged(refused);
        EXPECT_EQ(tile->title()->text(), QStringLiteral("Trip")) << refused.toStdString();
    }
    EXPECT_EQ(renamed.size(), 0);
    // The order matters as well as the names: an accepted name takes the old one's place in the
    // list and does not move to the end.
    EXPECT_EQ(gallery->albumNames(), (QStringList{"My snapshots", "My recordings", "Trip", "Home"}));

    emit tile->title()->titleTextChanged(QStringLiteral("Journey"));
    EXPECT_EQ(renamed.size(), 1);
    EXPECT_EQ(gallery->albumNames(), (QStringList{"My snapshots", "My recordings", "Journey", "Home"}));
    // The gallery is renamed at once, but the tile keeps its old album name. Code that handles the
    // rename signal can therefore still ask the tile which album was meant.
    EXPECT_EQ(tile->albumName(), QStringLiteral("Trip")) << "until the album list hands the new name on";
}

TEST_F(MediaPreviewTiles, AFileTitleRenamesItsFileInPlace)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 3));
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    panel = std::make_unique<QWidget>();
    MediaPreview* const tile = fileTile(1);
    emit tile->title()->titleTextChanged(QStringLiteral("Sunset"));
    // The new name must reach both the album in the explorer and the manager's entry at the same
    // index; the two are read separately.
    EXPECT_EQ(explorer->album(QStringLiteral("Trip"))->file(1)->name(), QStringLiteral("Sunset"));
    EXPECT_EQ(manager->mediaInfo(1).name, QStringLiteral("Sunset"));
}

TEST_F(MediaPreviewTiles, BuiltInAlbumsHaveNoDeleteButtonAndAReadOnlyTitle)
{
    album(QStringLiteral("Trip"));
    makeContext();
    panel = std::make_unique<QWidget>();
    auto* const system =
        new MediaPreview(context.get(), QStringLiteral("My snapshots"), AlbumAccessType::SystemAlbum, panel.get());
    auto* const user = new MediaPreview(context.get(), QStringLiteral("Trip"), AlbumAccessType::UserAlbum, panel.get());
    // The delete button is found by type alone, as the only kind of IconedButton looked for under
    // the thumbnail. Adding another such button to a built-in album's thumbnail would fail this
    // check.
    EXPECT_EQ(system->thumbnail()->findChild<ui::controls::IconedButton*>(), nullptr);
    EXPECT_TRUE(system->title()->isReadonly());
    EXPECT_NE(user->thumbnail()->findChild<ui::controls::IconedButton*>(), nullptr);
    EXPECT_FALSE(user->title()->isReadonly());
}

// Hovering a file's picture clears its new mark; an album's does not.
TEST_F(MediaPreviewTiles, HoverClearsANewMarkOfFilesOnly)
{
    album(QStringLiteral("Trip"));
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    // Files added through the manager while it is running count as new, so the album starts with
    // two marks.
    manager->addMediaFiles({QStringLiteral("/x/new.png"), QStringLiteral("/x/other.png")});
    panel = std::make_unique<QWidget>();
    auto* const albumTile =
        new MediaPreview(context.get(), QStringLiteral("Trip"), AlbumAccessType::UserAlbum, panel.get());
    MediaPreview* const fileTile0 = fileTile(0);
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers at once, so the counts can be read without running the event loop. The
    // album's tile goes first, while both marks are still there to be lost.
    QApplication::sendEvent(albumTile->thumbnail(), &enter);
    EXPECT_EQ(manager->albumCountNotifies(QStringLiteral("Trip")), 2);
    QApplication::sendEvent(fileTile0->thumbnail(), &enter);
    EXPECT_FALSE(manager->mediaInfo(0).isNew);
    EXPECT_TRUE(manager->mediaInfo(1).isNew);
    EXPECT_EQ(manager->albumCountNotifies(QStringLiteral("Trip")), 1);
}

// What a drag out of a tile carries: a file once its thumbnail is there, an album's last file, otherwise nothing.
TEST_F(MediaPreviewTiles, DragsCarryLoadedFilesAndAnAlbumsLastFile)
{
    QString const good = picture(QStringLiteral("good.png"));
    // This path is never created, so loading its thumbnail fails while the file stays listed in
    // the album.
    QString const missing = sources + QStringLiteral("/missing.png");
    album(QStringLiteral("Trip"))->addMediaFiles({good, missing});
    album(QStringLiteral("Empty"));
    makeContext();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    ASSERT_TRUE(thumbnailsSettled());
    panel = std::make_unique<QWidget>();
    EXPECT_EQ(fileTile(0)->thumbnail()->fileToDrag(), good);
    EXPECT_TRUE(fileTile(1)->thumbnail()->fileToDrag().isEmpty()) << "its thumbnail failed";
    EXPECT_TRUE(fileTile(5)->thumbnail()->fileToDrag().isEmpty()) << "no file";
    // The album hands out its last file although that file's thumbnail failed: unlike a file tile,
    // it does not depend on the thumbnail. The tile is a temporary that lives to the end of the
    // statement and then leaves its parent.
    EXPECT_EQ(MediaPreview(context.get(), QStringLiteral("Trip"), AlbumAccessType::UserAlbum, panel.get())
                  .thumbnail()
                  ->fileToDrag(),
              missing);
    EXPECT_TRUE(MediaPreview(context.get(), QStringLiteral("Empty"), AlbumAccessType::UserAlbum, panel.get())
                    .thumbnail()
                    ->fileToDrag()
                    .isEmpty());
}

TEST_F(MediaPreviewTiles, PicturesAt100Percent)
{
    drawSheets("100");
}

// Puts a ring layout over a real album. The tiles are a small fixed set, reused for whichever
// cells are in the window.
class RingLayoutPlacement : public PreviewFixture
{
protected:
    // A panel with its tiles in a ring layout over `files` files.
    RingLayout* makeRing(int files, int tiles)
    {
        album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("r"), files));
        makeContext();
        manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
        panel = std::make_unique<QWidget>();
        // setLayout() hands the ring to the panel, so the pointer returned is valid only as long
        // as the panel lives.
        auto* const ring = new RingLayout;
        panel->setLayout(ring);
        for (int i = 0; i < tiles; ++i)
            ring->addWidget(new MediaPreview(context.get(), panel.get()));
        ring->setIndexedSize(context->previewSize());
        // The count of cells in the grid, independent of the number of tiles added above. Sizes
        // and offset limits follow from it.
        ring->setVirtualElementCount(files);
        return ring;
    }

    // Forces a layout pass and returns the cell index given to each tile, in the order of the
    // layout's items. Tests also call it just for the pass.
    QVector<int> placed(RingLayout* ring)
    {
        ring->setGeometry(QRect(0, 0, 400, 4000));
        QVector<int> cells;
        for (int i = 0; i < ring->count(); ++i)
            cells.append(qobject_cast<MediaPreview*>(ring->itemAt(i)->widget())->getIndex());
        return cells;
    }
};

TEST_F(RingLayoutPlacement, MovingTheWindowMovesOnlyTheTilesThatLeaveIt)
{
    RingLayout* const ring = makeRing(40, 6);
    ring->setOffset(8);
    // A tile keeps the cells that leave the same remainder as its position. With 6 tiles from
    // offset 8 the window is 8 to 13; position 0 takes 12 and position 2 takes 8. At offset 9 only
    // cell 8 drops out, and its tile takes 14, as 14 % 6 is 2 again.
    EXPECT_EQ(placed(ring), (QVector<int>{12, 13, 8, 9, 10, 11}));
    QRect const before = ring->itemAt(3)->geometry();
    ring->setOffset(9);
    EXPECT_EQ(placed(ring), (QVector<int>{12, 13, 14, 9, 10, 11}));
    EXPECT_EQ(ring->itemAt(3)->geometry(), before) << "a tile still in the window stays where it was";
    EXPECT_EQ(RingLayout::cellOfPosition(0, 8, 6), 12);
}

TEST_F(RingLayoutPlacement, OffsetsStayInsideTheGrid)
{
    struct Case
    {
        int files;
        int tiles;
        int asked;
        // The offset is held between 0 and files minus tiles: 95 becomes 100 - 30 = 70. With 10
        // files for 30 tiles the upper limit is 0 too, and the 20 spare tiles hide.
        int offset;
    } const cases[] = {{100, 30, 95, 70}, {100, 30, -3, 0}, {10, 30, 5, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " cells, offset " << c.asked);
        freshGallery();
        RingLayout* const ring = makeRing(c.files, c.tiles);
        // The panel moves the manager's window with the layout's.
        ring->setOffset(c.asked);
        manager->setOffset(c.asked);
        EXPECT_EQ(ring->offset(), c.offset);
        placed(ring);
        // isVisible() is true only when the parents are shown as well, so the panel has to be on
        // screen before the tiles are asked.
        showTopLevel(panel.get());
        for (int i = 0; i < ring->count(); ++i) {
            auto* const tile = qobject_cast<MediaPreview*>(ring->itemAt(i)->widget());
            EXPECT_EQ(tile->isVisible(), tile->getIndex() < c.files) << "cell " << tile->getIndex();
        }
        // The tiles were built on the context, so the panel that owns them goes first.
        panel.reset();
        context.reset();
    }
}

TEST_F(RingLayoutPlacement, TheGridIsAsLargeAsAllItsRows)
{
    RingLayout* const ring = makeRing(5, 2);
    QMargins const margins = ring->contentsMargins();
    QSize const cell = context->previewSize();
    int const vertical = ui::helpers::considerDpiY(12);
    int const horizontal = ui::helpers::considerDpiX(4);
    ring->setColumnCount(0);
    EXPECT_EQ(ring->columnCount(), 1);
    // Five cells in two columns make three rows. Gaps lie only between cells, so each direction
    // has one gap fewer than cells. The two tiles play no part in the size.
    ring->setColumnCount(2);
    EXPECT_EQ(ring->sizeHint(), QSize(margins.left() + margins.right() + 2 * (cell.width() + horizontal) - horizontal,
                                      margins.top() + margins.bottom() + 3 * (cell.height() + vertical) - vertical));
    EXPECT_EQ(ring->minimumSize(), ring->sizeHint());
    EXPECT_EQ(ring->lastPreviewIndexInRowByY(100000), 4) << "never past the last cell";
    EXPECT_EQ(ring->firstPreviewIndexInRowByY(cell.height() + vertical), 2);
    // A negative count is taken as 0, and the last index is then 0 - 1 = -1.
    ring->setVirtualElementCount(-4);
    EXPECT_EQ(ring->virtualElementCount(), 0);
    EXPECT_EQ(ring->sizeHint().height(), margins.top() + margins.bottom() - vertical);
    EXPECT_EQ(ring->lastPreviewIndexInRowByY(0), -1);
}

// Only tiles are taken: any other item is deleted at once.
TEST_F(RingLayoutPlacement, OtherItemsAreRefused)
{
    RingLayout* const ring = makeRing(3, 2);
    // Reports its own deletion through a flag outside it, since the item cannot be asked once it
    // is gone.
    struct CountedItem : QSpacerItem
    {
        explicit CountedItem(bool* gone) : QSpacerItem(1, 1), gone(gone) {}
        ~CountedItem() override { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    ring->addItem(new CountedItem(&gone));
    EXPECT_TRUE(gone);
    EXPECT_EQ(ring->count(), 2);
    // takeAt() gives the item to the caller, who has to delete it. An index past the end returns
    // null and leaves the layout alone.
    QLayoutItem* const taken = ring->takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(ring->count(), 1);
    EXPECT_EQ(ring->takeAt(5), nullptr);
    delete taken;
}

} // namespace gallery_test
