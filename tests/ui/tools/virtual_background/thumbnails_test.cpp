/*
 * Drives the background and download thumbnail presenters one at a time against a recording
 * controller. Entries go in through setItem and are then changed by their own setters; those
 * changes reach the widget only once settle() has run the event loop, so the checks sit on either
 * side of it. Clicks travel the other way, from the widget through the presenter into
 * controller->calls. Both fixtures create the presenter after the base set-up and drop it before
 * the base tear-down, and borrow the widget from it.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/thumbnails_fixture.h"
#include "ui/controls/base_button.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail_presenter.h"
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail_presenter.h"

#include <QGraphicsBlurEffect>
#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace vb_thumbnails {

using ui::tools::virtual_background::backgrounds::BackgroundItemThumbnail;
using ui::tools::virtual_background::backgrounds::BackgroundItemThumbnailPresenter;
using ui::tools::virtual_background::backgrounds::createItemThumbnailPresenter;
using ui::tools::virtual_background::backgrounds::DownloadItemThumbnail;
using ui::tools::virtual_background::backgrounds::DownloadItemThumbnailPresenter;
using Call = RecordingController::Call;

class BackgroundThumbnailTest : public ThumbnailsTest
{
protected:
    void SetUp() override
    {
        ThumbnailsTest::SetUp();
        presenter = std::make_unique<BackgroundItemThumbnailPresenter>(controller);
        widget = presenter->thumbnail();
        // The tests probe fixed places, such as pixel (20, 10) or the middle of the left edge, so
        // the size must not depend on a layout.
        widget->setFixedSize(130_dpx, 80_dpy);
    }

    void TearDown() override
    {
        // The widget has no parent here, so it goes with its presenter, and the widget pointer
        // must not be used after this.
        presenter.reset();
        ThumbnailsTest::TearDown();
    }

    void show() { showTopLevel(widget); }

    QWidget* favouriteButton() const { return widget->findChild<QWidget*>(QStringLiteral("thumbnailFavouriteButton")); }
    QWidget* removeButton() const { return widget->findChild<QWidget*>(QStringLiteral("thumbnailRemoveButton")); }
    QWidget* typeIcon() const { return widget->findChild<QWidget*>(QStringLiteral("thumbnailTypeIcon")); }
    // A missing control and a hidden one both count as not shown. Qt reports a child as visible
    // only while its window is shown too, so show() has to come before a check that expects true.
    static bool shown(QWidget* control) { return control && control->isVisible(); }

    // The accent frame runs along the left edge, halfway down.
    bool framed()
    {
        QImage const image = test_support::paintedAlone(*widget);
        // One pixel decides: in an image 80 pixels high it is (1, 40), well away from the corners.
        return near(image.pixelColor(1, image.height() / 2), accent(), 24);
    }

    std::unique_ptr<BackgroundItemThumbnailPresenter> presenter;
    // Borrowed from the presenter and valid only as long as it lives.
    BackgroundItemThumbnail* widget = nullptr;
};

TEST_F(BackgroundThumbnailTest, FactoryMakesThePresenterOfTheType)
{
    auto const forBackground = createItemThumbnailPresenter(ItemType::Background, controller);
    auto const forDownload = createItemThumbnailPresenter(ItemType::Download, controller);
    // The cast gives null both for a presenter of the other class and for an empty result, so one
    // check covers the two.
    EXPECT_TRUE(dynamic_cast<BackgroundItemThumbnailPresenter*>(forBackground.get()));
    EXPECT_TRUE(dynamic_cast<DownloadItemThumbnailPresenter*>(forDownload.get()));
    // The value 7 is neither of the two types above; the factory has to answer it with an empty
    // pointer.
    EXPECT_FALSE(createItemThumbnailPresenter(static_cast<ItemType>(7), controller));
}

// A presenter's widget that was never placed goes with it; one placed in a view stays the view's.
TEST_F(BackgroundThumbnailTest, PresenterDeletesOnlyAnUnplacedWidget)
{
    auto loose = createItemThumbnailPresenter(ItemType::Download, controller);
    // A QPointer turns null when its widget is destroyed, so it can still be asked after the
    // presenter is gone.
    QPointer<QWidget> const looseWidget = loose->widget();
    QWidget host;
    auto placed = createItemThumbnailPresenter(ItemType::Background, controller);
    QPointer<QWidget> const placedWidget = placed->widget();
    // From here the host owns the widget and deletes it at the end of the test, after the
    // presenter has been reset.
    placedWidget->setParent(&host);
    loose.reset();
    placed.reset();
    // Gives a deletion that was only queued the chance to happen before the pointers are read.
    settle();
    EXPECT_TRUE(looseWidget.isNull());
    EXPECT_FALSE(placedWidget.isNull());
}

TEST_F(BackgroundThumbnailTest, BindingTakesOnlyBackgroundsAndAnEmptyItemUnbinds)
{
    auto const first = background({QStringLiteral("Beach")});
    auto const other = download(QStringLiteral("Forest"));
    EXPECT_TRUE(presenter->setItem(first));
    EXPECT_TRUE(presenter->setItem(first)) << "the same item again";
    EXPECT_FALSE(presenter->setItem(other));
    // The refused download must leave the earlier binding as it was.
    EXPECT_EQ(presenter->item(), first);

    // Null is accepted here even while an entry is bound; the download presenter refuses it in
    // that state.
    EXPECT_TRUE(presenter->setItem(nullptr));
    EXPECT_FALSE(presenter->item());
    EXPECT_FALSE(widget->thumbnail().isNull()) << "the widget keeps what it showed";
    first->setSelected(true);
    // Without this wait the next check would pass even with the entry still bound, because
    // selection changes arrive late anyway.
    settle();
    EXPECT_FALSE(widget->isSelected()) << "an unbound entry no longer reaches the widget";
}

// What each kind of record offers, at rest and under the mouse.
TEST_F(BackgroundThumbnailTest, MarksFollowTheRecord)
{
    struct Row
    {
        // Names the row in a failure message. Of the flags, star says whether the entry can be
        // made a favourite at all, and starAtRest whether the star shows without the mouse, which
        // is also the expected isFavourite().
        char const* what;
        std::shared_ptr<Entry> entry;
        bool videoMark;
        bool star;
        bool starAtRest;
        bool remove;
    };
    // One widget goes through all the rows, so each row also checks that the marks of the one
    // before are gone. After "own video", for example, "favourite" must have lost both the video
    // mark and the remove button, and show its star at rest.
    Row const rows[] = {
        {"no background", fixedEntry(BackgroundKind::NoBackground), false, false, false, false},
        {"transparent", fixedEntry(BackgroundKind::Transparent), false, false, false, false},
        {"built-in image", background({QStringLiteral("Office")}), false, true, false, false},
        {"own image", background({QStringLiteral("Mine"), MediaType::Image, true}), false, true, false, true},
        {"own video", background({QStringLiteral("Waves"), MediaType::Video, true}), true, true, false, true},
        {"favourite", background({QStringLiteral("Loved"), MediaType::Image, false, true, true}), false, true, true,
         false},
    };
    show();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Stops the test on a refusal, as the checks below would otherwise judge the previous
        // row's entry.
        ASSERT_TRUE(presenter->setItem(row.entry));
        // The previous row left the pointer on the widget, and the first half of the checks is
        // about the state at rest.
        test_support::moveCursorAway();
        settle();
        EXPECT_EQ(shown(typeIcon()), row.videoMark);
        EXPECT_EQ(widget->typeIcon().isEmpty(), !row.videoMark);
        // Compared with star and not starAtRest although the mouse is away: this getter tells that
        // the star is on offer, not that it is on screen.
        EXPECT_EQ(widget->isFavouriteVisible(), row.star);
        EXPECT_EQ(shown(favouriteButton()), row.starAtRest);
        EXPECT_EQ(widget->isFavourite(), row.starAtRest);
        EXPECT_FALSE(shown(removeButton()));

        test_support::moveCursorTo(widget);
        settle();
        EXPECT_EQ(shown(favouriteButton()), row.star);
        EXPECT_EQ(shown(removeButton()), row.remove);
        EXPECT_EQ(shown(typeIcon()), row.videoMark);
    }
}

TEST_F(BackgroundThumbnailTest, SelectionFrameFollowsTheEntry)
{
    auto const entry = background({QStringLiteral("Beach")});
    presenter->setItem(entry);
    show();
    settle();
    // The frame is expected when the entry is selected or the mouse is over the widget. The steps
    // below go through selected alone, selected after a hover, neither, hovered alone, and neither
    // again.
    EXPECT_FALSE(framed());

    entry->setSelected(true);
    EXPECT_FALSE(widget->isSelected()) << "the change arrives a turn later";
    settle();
    EXPECT_TRUE(widget->isSelected());
    EXPECT_TRUE(framed());
    test_support::moveCursorTo(widget);
    // No settle() between entering and leaving, so both are worked off together and only the final
    // state is judged.
    test_support::moveCursorAway();
    settle();
    EXPECT_TRUE(framed()) << "a selected thumbnail keeps its frame when the mouse leaves";

    entry->setSelected(false);
    settle();
    EXPECT_FALSE(framed());
    test_support::moveCursorTo(widget);
    settle();
    EXPECT_TRUE(framed()) << "hovered";
    test_support::moveCursorAway();
    settle();
    EXPECT_FALSE(framed());
}

TEST_F(BackgroundThumbnailTest, PictureAndFavouriteChangesArriveLater)
{
    auto const entry = background({QStringLiteral("Beach")});
    presenter->setItem(entry);
    show();
    settle();
    // Red is given for both colours, so the pixel checked below does not depend on how the picture
    // divides them.
    entry->setThumbnail(picture(Qt::red, Qt::red));
    settle();
    QImage const image = test_support::paintedAlone(*widget);
    EXPECT_TRUE(near(image.pixelColor(20, 10), Qt::red)) << "the new picture is drawn";

    // Changed on the entry's background directly, not by a click, so this covers only the way from
    // the record to the widget.
    entry->background->switchFavourite(true);
    // Read before settle() on purpose: a change passed on at once would fail here.
    EXPECT_FALSE(widget->isFavourite());
    settle();
    EXPECT_TRUE(widget->isFavourite());
    EXPECT_TRUE(shown(favouriteButton())) << "a favourite shows its star without the mouse";
    entry->background->switchFavourite(false);
    settle();
    EXPECT_FALSE(shown(favouriteButton()));
}

// Real clicks on the picture, the star and the remove button reach the controller with the entry.
TEST_F(BackgroundThumbnailTest, ClicksReachTheController)
{
    auto const entry = background({QStringLiteral("Mine"), MediaType::Image, true});
    presenter->setItem(entry);
    show();
    settle();

    // 30 of 130 across and 40 of 80 down, a place on the picture where the click counts as one on
    // the thumbnail itself.
    clickThrough(widget, QPoint(30_dpx, 40_dpy));
    settle();
    test_support::moveCursorTo(widget);
    settle();
    // The star shows only under the mouse for this entry. The assertion also keeps a null button
    // from reaching clickThrough.
    ASSERT_TRUE(shown(favouriteButton()));
    clickThrough(favouriteButton());
    settle();
    ASSERT_TRUE(shown(removeButton()));
    clickThrough(removeButton());
    settle();

    // Exactly three calls: a click on the star or the remove button must not count as a click on
    // the picture as well. The size is asserted first because the loop indexes up to 2.
    ASSERT_EQ(controller->calls.size(), 3u);
    Call const expected[] = {Call::clicked, Call::switchFavourite, Call::remove};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(controller->calls[i].call, expected[i]) << i;
        EXPECT_EQ(controller->calls[i].item, entry) << i;
    }
}

// An entry that comes to stand for something else is let go at once, and its later changes and clicks go nowhere.
TEST_F(BackgroundThumbnailTest, ContentTypeChangeUnbinds)
{
    auto entry = background({QStringLiteral("Beach")});
    presenter->setItem(entry);
    show();
    settle();
    emit entry->contentTypeChanged();
    // Checked without settle() in between, since this unbinding has to happen within the signal,
    // unlike the selection and picture changes.
    EXPECT_FALSE(presenter->item());
    entry->setSelected(true);
    settle();
    EXPECT_FALSE(widget->isSelected());
    clickThrough(widget);
    settle();
    EXPECT_TRUE(controller->calls.empty());

    // The presenter being the entry's last holder when it changes is no harm.
    auto last = background({QStringLiteral("Last")});
    presenter->setItem(last);
    std::weak_ptr<Entry> const watch = last;
    Entry* const raw = last.get();
    last.reset();
    // The presenter's reference alone keeps raw valid for this call. Unbinding gives that
    // reference up while the entry is still emitting, so the entry has to outlast its own signal.
    emit raw->contentTypeChanged();
    settle();
    // An expired weak pointer shows that nobody kept a reference after the unbinding.
    EXPECT_TRUE(watch.expired());
}

class DownloadThumbnailTest : public ThumbnailsTest
{
protected:
    void SetUp() override
    {
        ThumbnailsTest::SetUp();
        presenter = std::make_unique<DownloadItemThumbnailPresenter>(controller);
        widget = presenter->thumbnail();
        widget->setFixedSize(130_dpx, 80_dpy);
    }

    void TearDown() override
    {
        presenter.reset();
        ThumbnailsTest::TearDown();
    }

    ui::tools::common::DownloadStateIcon* stateIcon() const
    {
        // Looked up by class, while the type icon below is found by its object name.
        return test_support::descendantOfType<ui::tools::common::DownloadStateIcon>(widget);
    }
    QWidget* typeIcon() const { return widget->findChild<QWidget*>(QStringLiteral("thumbnailTypeIcon")); }

    std::unique_ptr<DownloadItemThumbnailPresenter> presenter;
    DownloadItemThumbnail* widget = nullptr;
};

TEST_F(DownloadThumbnailTest, BindingTakesOnlyDownloads)
{
    auto const first = download(QStringLiteral("Forest"));
    // Has to come before the first binding: null is accepted only while nothing is shown, and the
    // same call is refused two lines on.
    EXPECT_TRUE(presenter->setItem(nullptr)) << "empty, and showing nothing yet";
    EXPECT_TRUE(presenter->setItem(first));
    EXPECT_FALSE(presenter->setItem(nullptr)) << "an empty item is refused while one is shown";
    EXPECT_FALSE(presenter->setItem(background({QStringLiteral("Beach")})));
    EXPECT_EQ(presenter->item(), first);
}

TEST_F(DownloadThumbnailTest, VideoMarkAndProgress)
{
    struct Row
    {
        char const* what;
        MediaType media;
        bool downloading;
        double progress;
    };
    // The rows run on one widget, so the order matters: the image after the video must lose the
    // video mark, and the progress must go from 0.4 to 0.9 with the new entry.
    Row const rows[] = {{"idle image", MediaType::Image, false, 0.0},
                        {"video downloading", MediaType::Video, true, 0.4},
                        {"image nearly done", MediaType::Image, true, 0.9}};
    showTopLevel(widget);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        presenter->setItem(download(QString::fromLatin1(row.what), row.media, row.downloading, row.progress));
        settle();
        EXPECT_EQ(typeIcon()->isVisible(), row.media == MediaType::Video);
        EXPECT_EQ(stateIcon()->isDownloading(), row.downloading);
        EXPECT_DOUBLE_EQ(stateIcon()->progress(), row.progress);
    }
}

// Under the mouse the picture blurs; progress going on meanwhile keeps the blur, and a second click (to cancel)
// reaches the controller like the first.
TEST_F(DownloadThumbnailTest, HoverBlursAndClicksStartAndCancel)
{
    auto const entry = download(QStringLiteral("Forest"));
    presenter->setItem(entry);
    showTopLevel(widget);
    settle();
    EXPECT_FALSE(widget->isBlurred());
    clickThrough(widget);
    settle();
    // No cursor move comes before this, so the blur results from clickThrough bringing the mouse
    // over the widget.
    EXPECT_TRUE(widget->isBlurred());
    ASSERT_EQ(controller->calls.size(), 1u);

    // The controller only records the click, so the test plays the download's part and sets its
    // state by hand.
    entry->download->setDownloading(true);
    entry->download->setProgress(0.25);
    settle();
    EXPECT_TRUE(stateIcon()->isDownloading());
    EXPECT_DOUBLE_EQ(stateIcon()->progress(), 0.25);
    entry->download->setProgress(0.5);
    settle();
    EXPECT_DOUBLE_EQ(stateIcon()->progress(), 0.5);
    EXPECT_TRUE(widget->isBlurred());

    clickThrough(widget);
    settle();
    ASSERT_EQ(controller->calls.size(), 2u);
    for (auto const& record : controller->calls) {
        EXPECT_EQ(record.call, Call::clicked);
        EXPECT_EQ(record.item, entry);
    }
    test_support::moveCursorAway();
    settle();
    EXPECT_FALSE(widget->isBlurred());
}

TEST_F(DownloadThumbnailTest, AFormerEntryNoLongerReachesTheWidget)
{
    auto const before = download(QStringLiteral("Before"));
    auto const after = download(QStringLiteral("After"));
    presenter->setItem(before);
    presenter->setItem(after);
    before->download->setDownloading(true);
    before->download->setProgress(0.7);
    settle();
    // The second entry is idle at 0.0; a true here or 0.7 below would mean that the first is still
    // connected.
    EXPECT_FALSE(stateIcon()->isDownloading());
    EXPECT_DOUBLE_EQ(stateIcon()->progress(), 0.0);
}

} // namespace vb_thumbnails
