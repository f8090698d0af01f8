/*
 * Checks how a list view places its entries two to a line, and which entry views and thumbnails it
 * keeps, re-binds or deletes when it is given another list. A test hands entries to setItems, lets
 * the interface settle, and compares the views with those noted before. Deleted widgets are
 * noticed through QPointers, which turn null. Event filters count layout requests, resizes, new
 * children, and shows and hides, so work that leaves no trace in the final state is noticed too.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/thumbnails_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail.h"
#include "ui/tools/virtual_background/backgrounds/item_thumbnail_presenter.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"

#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace vb_thumbnails {

using ui::tools::virtual_background::backgrounds::BackgroundItemThumbnail;
using ui::tools::virtual_background::backgrounds::DownloadItemThumbnail;
using ui::tools::virtual_background::backgrounds::ListItemView;
using ui::tools::virtual_background::backgrounds::ListView;

// Counts the events of some types that reach an object.
class EventCounter : public QObject
{
public:
    // Counting starts here, so a counter made after the first setItems sees only what follows. The
    // types are copied into a vector because the array behind an initializer list does not outlive
    // the call. Qt drops the filter by itself when the counter is destroyed.
    EventCounter(QObject* watched, std::initializer_list<QEvent::Type> types) : types(types)
    {
        watched->installEventFilter(this);
    }

    // Returns false so that the event still reaches the object and counting changes nothing.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (std::find(types.begin(), types.end(), event->type()) != types.end())
            ++count;
        return false;
    }

    std::vector<QEvent::Type> const types;
    int count = 0;
};

class ListViewTest : public ThumbnailsTest
{
protected:
    void SetUp() override
    {
        ThumbnailsTest::SetUp();
        view = std::make_unique<ListView>(controller);
        // Two 130-wide thumbnails and the 8 between them take 268, so a pair fits into 276 while a
        // third column would not.
        view->resize(276_dpx, 600_dpy);
    }

    void TearDown() override
    {
        // The view was built with the controller from the base fixture, so it goes before the base
        // is torn down.
        view.reset();
        ThumbnailsTest::TearDown();
    }

    // The names count from zero: "Image 0", "Image 1" and so on. The prefix must hold no place
    // marker such as %1, because the second arg() call would fill that one first.
    static ListItems images(int count, QString const& prefix = QStringLiteral("Image"))
    {
        ListItems items;
        for (int i = 0; i < count; ++i)
            items.push_back(background({QStringLiteral("%1 %2").arg(prefix).arg(i)}));
        return items;
    }

    // QPointers, so that a test can keep them across setItems and see which views were deleted.
    std::vector<QPointer<ListItemView>> views() const
    {
        std::vector<QPointer<ListItemView>> all;
        for (int i = 0; i < view->count(); ++i)
            all.emplace_back(view->itemView(i));
        return all;
    }

    // Plain pointers, good for comparing identity only: one whose thumbnail was deleted must not
    // be followed. An entry without a thumbnail gives null.
    std::vector<QWidget*> thumbnails() const
    {
        std::vector<QWidget*> all;
        for (int i = 0; i < view->count(); ++i)
            all.push_back(view->itemView(i)->thumbnail());
        return all;
    }

    std::unique_ptr<ListView> view;
};

// Five entries make lines of two, two and one, the last at the left, each a 130 by 80 thumbnail over its name.
TEST_F(ListViewTest, TwoToALine)
{
    view->setItems(images(5));
    showTopLevel(view.get());
    settle();
    ASSERT_EQ(view->count(), 5);
    QRect const first = view->itemView(0)->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ListItemView* const item = view->itemView(i);
        QRect const place = item->geometry();
        // QRect::right() is the last column inside the rectangle, hence the 1. For a first view
        // 130 wide at x 0, odd entries start at 129 + 1 + 8 = 138.
        EXPECT_EQ(place.x(), i % 2 ? first.right() + 1 + 8_dpx : 0);
        EXPECT_EQ(place.y(), (i / 2) * (first.height() + 16_dpy));
        ASSERT_TRUE(item->thumbnail());
        EXPECT_EQ(item->thumbnail()->size(), QSize(130_dpx, 80_dpy));
        EXPECT_EQ(item->thumbnail()->pos(), QPoint(0, 0));
        EXPECT_EQ(item->name(), QStringLiteral("Image %1").arg(i));
    }
    // A scroll area around the list is told the height of all three lines.
    EXPECT_EQ(view->sizeHint().height(), 3 * first.height() + 2 * int(16_dpy));
}

TEST_F(ListViewTest, NamesFollowTheTheme)
{
    view->setItems(images(1));
    settle();
    auto* const label = view->itemView(0)->findChild<ui::controls::PlainText*>(QStringLiteral("listItemName"));
    ASSERT_TRUE(label);
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        loadTheme(theme);
        // The loop variable hides the fixture's theme() method, so it is reached through this.
        EXPECT_EQ(label->textColor(), this->theme()->text().color(State(0, VisualState::normal)));
        EXPECT_EQ(label->font(), this->theme()->textFont());
    }
}

TEST_F(ListViewTest, AnEmptyListLeavesNoViews)
{
    view->setItems(images(3));
    auto const before = views();
    view->setItems({});
    settle();
    EXPECT_EQ(view->count(), 0);
    for (auto const& old : before)
        EXPECT_TRUE(old.isNull());
    // Also finds views that the list no longer counts but still has as children.
    EXPECT_TRUE(view->findChildren<ListItemView*>().isEmpty());
}

// A shorter list deletes the views past its end and re-binds the rest in place.
TEST_F(ListViewTest, ShrinkingKeepsTheFirstViews)
{
    view->setItems(images(4));
    showTopLevel(view.get());
    settle();
    auto const before = views();
    auto const firstThumbnails = thumbnails();
    ListItems const two = images(2, QStringLiteral("Other"));
    view->setItems(two);
    settle();
    ASSERT_EQ(view->count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->itemView(i), before[i].data());
        EXPECT_EQ(view->itemView(i)->thumbnail(), firstThumbnails[i]);
        // The kept views must present the new entries, not merely stay alive: the pointers show
        // the reuse, the item and the name show the re-binding.
        EXPECT_EQ(view->itemView(i)->presenter()->item(), *std::next(two.begin(), i));
        EXPECT_EQ(view->itemView(i)->name(), QStringLiteral("Other %1").arg(i));
    }
    EXPECT_TRUE(before[2].isNull());
    EXPECT_TRUE(before[3].isNull());
}

// The same entries again change nothing on screen: the same views, the same thumbnails, none hidden or made.
TEST_F(ListViewTest, TheSameListAgainReusesEverything)
{
    ListItems const items = images(6);
    view->setItems(items);
    showTopLevel(view.get());
    settle();
    auto const before = views();
    auto const pictures = thumbnails();
    // The counters are held by pointer because a QObject can be neither copied nor moved into a
    // vector.
    std::vector<std::unique_ptr<EventCounter>> flicker;
    for (QWidget* const thumbnail : pictures)
        flicker.push_back(
            std::make_unique<EventCounter>(thumbnail, std::initializer_list<QEvent::Type>{QEvent::Hide, QEvent::Show}));
    // Made after the first fill, so the views created there are not counted. Only children added
    // directly to the list view are seen, as ChildAdded goes to the parent.
    EventCounter made(view.get(), {QEvent::ChildAdded});
    view->setItems(items);
    settle();
    EXPECT_EQ(made.count, 0);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(view->itemView(int(i)), before[i].data()) << i;
        EXPECT_EQ(view->itemView(int(i))->thumbnail(), pictures[i]) << i;
        EXPECT_EQ(flicker[i]->count, 0) << i;
    }
}

// At one position, another background re-binds the thumbnail, a download swaps it for a download thumbnail, and
// an entry of a type no thumbnail knows shows its name alone.
TEST_F(ListViewTest, TheEntryTypeDecidesTheThumbnail)
{
    ListItems const first = {background({QStringLiteral("A")}), background({QStringLiteral("B")})};
    view->setItems(first);
    showTopLevel(view.get());
    settle();
    // Tracked by QPointer because one of the two thumbnails has to survive the next list and the
    // other has to be deleted.
    QPointer<QWidget> const kept = view->itemView(0)->thumbnail();
    QPointer<QWidget> const swapped = view->itemView(1)->thumbnail();

    auto const other = background({QStringLiteral("C")});
    auto const offered = download(QStringLiteral("D"));
    view->setItems({other, offered});
    settle();
    EXPECT_EQ(view->itemView(0)->thumbnail(), kept.data());
    EXPECT_EQ(view->itemView(0)->presenter()->item(), other);
    EXPECT_TRUE(swapped.isNull()) << "the background thumbnail is gone";
    EXPECT_TRUE(dynamic_cast<DownloadItemThumbnail*>(view->itemView(1)->thumbnail()));
    EXPECT_EQ(view->itemView(1)->presenter()->item(), offered);
    EXPECT_TRUE(view->itemView(1)->thumbnail()->isVisible());

    auto strange = background({QStringLiteral("Strange")});
    // A value outside the known entry types, while the entry still has the name of an ordinary
    // background.
    strange->itemType = static_cast<ItemType>(9);
    // Position 0 showed a background thumbnail until now, so it has to be removed, not just never
    // made.
    view->setItems({strange});
    settle();
    EXPECT_TRUE(kept.isNull());
    EXPECT_FALSE(view->itemView(0)->thumbnail());
    EXPECT_EQ(view->itemView(0)->name(), QStringLiteral("Strange"));
}

// Should a downloaded entry turn into a background in place, the view given it again shows it as a background.
TEST_F(ListViewTest, AnEntryThatChangesTypeGetsTheThumbnailOfItsNewType)
{
    auto const entry = download(QStringLiteral("Forest"));
    view->setItems({entry});
    showTopLevel(view.get());
    settle();
    ASSERT_TRUE(dynamic_cast<DownloadItemThumbnail*>(view->itemView(0)->thumbnail()));
    entry->itemType = ItemType::Background;
    // The record is in place before the signal goes out, so a receiver that reads the entry as a
    // background finds one.
    entry->background = std::make_shared<BackgroundRecord>();
    entry->background->removable = true;
    emit entry->contentTypeChanged();
    // It is the same entry object as before, so comparing entries alone would show no change; the
    // type has to be looked at again.
    view->setItems({entry});
    settle();
    auto* const shown = dynamic_cast<BackgroundItemThumbnail*>(view->itemView(0)->thumbnail());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isRemovable());
    EXPECT_EQ(view->itemView(0)->presenter()->item(), entry);
}

// A presenter kept by someone else outlives the thumbnail the view deleted, and changes of its entry then go
// nowhere.
TEST_F(ListViewTest, APresenterKeptElsewhereOutlivesItsThumbnail)
{
    auto const entry = background({QStringLiteral("Beach")});
    auto const offered = download(QStringLiteral("Forest"));
    view->setItems({entry, offered});
    settle();
    // These copies keep the presenters alive after the list lets go of its views.
    auto const kept = view->itemView(0)->presenter();
    auto const keptDownload = view->itemView(1)->presenter();
    view->setItems({});
    settle();
    EXPECT_FALSE(kept->widget());
    EXPECT_FALSE(keptDownload->widget());
    // Each change would normally update a thumbnail. With the widgets gone, the presenters have to
    // get through all of them without touching one.
    entry->setSelected(true);
    entry->setThumbnail(picture(Qt::red, Qt::red));
    entry->background->switchFavourite(true);
    offered->download->setDownloading(true);
    offered->download->setProgress(0.5);
    settle();
    EXPECT_EQ(kept->item(), entry);
}

TEST_F(ListViewTest, ALongNameIsElidedAndShownWholeAsTheToolTip)
{
    QString const longName = QStringLiteral("A very long background name that cannot fit under the thumbnail");
    view->setItems({background({longName}), background({QStringLiteral("Short")})});
    showTopLevel(view.get());
    // Paints at once, so that the names have been drawn before their tool tips are read.
    view->repaint();
    settle();
    EXPECT_EQ(view->itemView(0)->toolTip(), longName);
    EXPECT_TRUE(view->itemView(1)->toolTip().isEmpty());
}

TEST_F(ListViewTest, ClicksInTheGridReachTheController)
{
    auto const picked = background({QStringLiteral("Picked")});
    auto const offered = download(QStringLiteral("Offered"));
    // An entry that is never clicked comes first, so a click credited to the wrong position would
    // show up in the recorded calls.
    view->setItems({background({QStringLiteral("First")}), picked, offered});
    showTopLevel(view.get());
    settle();
    clickThrough(view->itemView(1)->thumbnail());
    settle();
    clickThrough(view->itemView(2)->thumbnail());
    settle();
    ASSERT_EQ(controller->calls.size(), 2u);
    EXPECT_EQ(controller->calls[0].item, picked);
    EXPECT_EQ(controller->calls[1].item, offered);
}

// Resizes of entry views anywhere in the program.
class EntryResizes : public QObject
{
public:
    // A filter on the application sees the events of all the widgets, so entry views that do not
    // exist yet are covered as well.
    EntryResizes() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast keeps out resizes of other widgets, such as the thumbnails and name labels
        // inside an entry.
        if (event->type() == QEvent::Resize && dynamic_cast<ListItemView*>(watched))
            ++count;
        return false;
    }

    int count = 0;
};

// A long list is laid out once when it is built, not once per entry (which would move and resize the first entries
// again for every one added), and showing it again makes no widget and moves nothing.
TEST_F(ListViewTest, ALongListIsBuiltAtOnce)
{
    // Shown while still empty, so that filling the list happens on screen and its layout work is
    // counted.
    showTopLevel(view.get());
    settle();
    EventCounter layouts(view.get(), {QEvent::LayoutRequest});
    EntryResizes resizes;
    ListItems items = images(150);
    for (int i = 0; i < 50; ++i)
        items.push_back(download(QStringLiteral("Download %1").arg(i)));
    view->setItems(items);
    settle();
    EXPECT_EQ(view->count(), 200);
    EXPECT_LE(layouts.count, 2);
    // At most one resize for each of the 200 entries; laying out after every insertion would go
    // far beyond that.
    EXPECT_LE(resizes.count, 200);
    EXPECT_EQ(view->itemView(199)->geometry().y(), 99 * (view->itemView(0)->height() + 16_dpy));

    EventCounter made(view.get(), {QEvent::ChildAdded});
    // The two older filters are still installed, so their counts from the first fill are cleared
    // before the list is given again.
    layouts.count = 0;
    resizes.count = 0;
    view->setItems(items);
    settle();
    EXPECT_EQ(made.count, 0);
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(resizes.count, 0);
}

} // namespace vb_thumbnails
