/*
 * Runs a list of three entries under a real pointer that xdotool moves and clicks. Those events
 * come back through the X server some time after the command has ended, so the tests wait for the
 * first visible effect or recorded call before they check the rest. The host window owns the list
 * and, through it, the thumbnails; the fixture holds plain pointers to them and the entries by
 * shared pointer, so that tests can change an entry and compare it with what the controller
 * recorded.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/thumbnails_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"

VZ_USE_TEST_MAIN(interface_application);

namespace vb_thumbnails {

using ui::tools::virtual_background::backgrounds::BackgroundItemThumbnail;
using ui::tools::virtual_background::backgrounds::DownloadItemThumbnail;
using ui::tools::virtual_background::backgrounds::ListView;
using Call = RecordingController::Call;

// A background list driven as a person drives it on an X display: the pointer moved and clicked through the X
// server.
class ThumbnailsOnX11 : public ThumbnailsTest
{
protected:
    void SetUp() override
    {
        ThumbnailsTest::SetUp();
        mine = background({QStringLiteral("Mine"), MediaType::Video, true});
        offered = download(QStringLiteral("Forest"));
        host = std::make_unique<QWidget>();
        host->setGeometry(300, 200, 320, 260);
        list = new ListView(controller, host.get());
        // The list ends at x 296 and y 240 inside a host of 320 by 260, which leaves a strip at
        // the right and the bottom where the pointer is off every thumbnail.
        list->setGeometry(20, 20, 276, 220);
        // The order fixes the indexes used below: 1 is the own video, 2 the download.
        list->setItems({fixedEntry(BackgroundKind::NoBackground), mine, offered});
        showTopLevel(host.get());
        settle();
        thumbnail = dynamic_cast<BackgroundItemThumbnail*>(list->itemView(1)->thumbnail());
        offer = dynamic_cast<DownloadItemThumbnail*>(list->itemView(2)->thumbnail());
        // A cast to the wrong class gives null, so this also checks that each entry got its own
        // kind of thumbnail.
        ASSERT_TRUE(thumbnail && offer);
    }

    void TearDown() override
    {
        // Deletes the list with the host, before the base tear-down; list, thumbnail and offer are
        // invalid from here on.
        host.reset();
        ThumbnailsTest::TearDown();
    }

    static bool moveTo(QWidget* widget, QPoint local = QPoint())
    {
        // A null point, which for Qt is also (0, 0), means the centre. With the host at (300,
        // 200), its point (310, 250) becomes (610, 450) on the screen.
        QPoint const global = widget->mapToGlobal(local.isNull() ? widget->rect().center() : local);
        return test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }

    static bool clickAt(QWidget* widget, QPoint local = QPoint())
    {
        QPoint const global = widget->mapToGlobal(local.isNull() ? widget->rect().center() : local);
        bool const sent =
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                      QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
        // Clicks that follow each other are not one double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Tells only that xdotool ran, not that the click landed, so callers wait for the recorded
        // call as well.
        return sent;
    }

    QWidget* child(QWidget* parent, char const* name) const { return parent->findChild<QWidget*>(QLatin1String(name)); }

    std::shared_ptr<Entry> mine;
    std::shared_ptr<Entry> offered;
    std::unique_ptr<QWidget> host;
    ListView* list = nullptr;
    BackgroundItemThumbnail* thumbnail = nullptr;
    DownloadItemThumbnail* offer = nullptr;
};

// Under the pointer the star, the remove button and the frame come; the pointer on the star keeps them; away, they
// go. The star and the remove button each ask the controller once, about their entry.
TEST_F(ThumbnailsOnX11, HoverShowsTheButtonsAndTheyAsk)
{
    QWidget* const star = child(thumbnail, "thumbnailFavouriteButton");
    QWidget* const remove = child(thumbnail, "thumbnailRemoveButton");
    ASSERT_TRUE(star && remove);
    EXPECT_FALSE(star->isVisible());
    EXPECT_FALSE(remove->isVisible());
    EXPECT_FALSE(thumbnail->isFramed());

    ASSERT_TRUE(moveTo(thumbnail, QPoint(40, 40)));
    // Only the remove button is waited for; the star and the frame are then checked at once, so
    // they must appear together with it.
    ASSERT_TRUE(waitFor([&] { return remove->isVisible(); }));
    EXPECT_TRUE(star->isVisible());
    EXPECT_TRUE(thumbnail->isFramed());

    ASSERT_TRUE(clickAt(star));
    // Waiting for exactly one call before the next click keeps the order of the two records
    // certain.
    ASSERT_TRUE(waitFor([&] { return controller->calls.size() == 1; }));
    EXPECT_TRUE(remove->isVisible()) << "the pointer on the star is still over the thumbnail";
    ASSERT_TRUE(clickAt(remove));
    ASSERT_TRUE(waitFor([&] { return controller->calls.size() == 2; }));
    EXPECT_EQ(controller->calls[0].call, Call::switchFavourite);
    EXPECT_EQ(controller->calls[1].call, Call::remove);
    for (auto const& record : controller->calls)
        EXPECT_EQ(record.item, mine);

    // Outside the list but still inside the host, so the pointer leaves the thumbnail without
    // leaving the window.
    ASSERT_TRUE(moveTo(host.get(), QPoint(310, 250)));
    ASSERT_TRUE(waitFor([&] { return !remove->isVisible(); }));
    EXPECT_FALSE(star->isVisible());
    EXPECT_FALSE(thumbnail->isFramed());
}

// A download: the picture blurs under the pointer, a click starts it, a second one (on the progress ring) cancels
// it, and the blur goes with the pointer.
TEST_F(ThumbnailsOnX11, DownloadClicksStartAndCancel)
{
    ASSERT_TRUE(moveTo(offer));
    ASSERT_TRUE(waitFor([&] { return offer->isBlurred(); }));
    ASSERT_TRUE(clickAt(offer));
    ASSERT_TRUE(waitFor([&] { return controller->calls.size() == 1; }));
    // The recording controller starts nothing, so the test sets the state that a running download
    // would have.
    offered->download->setDownloading(true);
    offered->download->setProgress(0.3);
    auto* const ring = test_support::descendantOfType<ui::tools::common::DownloadStateIcon>(offer);
    // Both changes arrive later and perhaps not together, hence one wait for the two. Comparing
    // with == holds because the same double is handed through without arithmetic.
    ASSERT_TRUE(waitFor([&] { return ring->isDownloading() && ring->progress() == 0.3; }));
    EXPECT_TRUE(offer->isBlurred());
    // The ring now covers the point clicked before; the click has to reach the controller as a
    // plain click all the same.
    ASSERT_TRUE(clickAt(offer));
    ASSERT_TRUE(waitFor([&] { return controller->calls.size() == 2; }));
    for (auto const& record : controller->calls) {
        EXPECT_EQ(record.call, Call::clicked);
        EXPECT_EQ(record.item, offered);
    }
    ASSERT_TRUE(moveTo(host.get(), QPoint(310, 250)));
    ASSERT_TRUE(waitFor([&] { return !offer->isBlurred(); }));
}

} // namespace vb_thumbnails
