#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "ui/common/color_table.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame_button.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/effects/asset_store_thumbnail.h"
#include "ui/tools/effects/download_item_view.h"
#include "ui/tools/effects/new_item_marker.h"
#include "ui/tools/effects/new_items_notification.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

using ui::common::theme::StandardTheme;
using ui::controls::FlatButton;
using ui::controls::FrameButton;
using ui::tools::common::DownloadStateIcon;
using ui::tools::effects::AssetStoreThumbnail;
using ui::tools::effects::DownloadItemView;
using ui::tools::effects::NewItemMarker;
using ui::tools::effects::NewItemsNotification;

class EffectMarks : public EffectMarksTest
{
protected:
    static FlatButton* idleButton(DownloadItemView& view)
    {
        return view.findChild<FlatButton*>(QStringLiteral("downloadItemButton"));
    }
    static FrameButton* frame(DownloadItemView& view)
    {
        return view.findChild<FrameButton*>(QStringLiteral("downloadItemFrame"));
    }
    static DownloadStateIcon* ring(DownloadItemView& view)
    {
        return view.findChild<DownloadStateIcon*>(QStringLiteral("downloadItemProgress"));
    }
};

// Setting the look a tile already has rebuilds nothing: the very same button or frame stays.
TEST_F(EffectMarks, SettingThePresentLookAgainRebuildsNothing)
{
    DownloadItemView view;
    settle();
    QPointer<FlatButton> const idle = idleButton(view);
    ASSERT_TRUE(idle);
    view.setDownloading(false);
    settle();
    EXPECT_EQ(idleButton(view), idle.data());
    EXPECT_FALSE(frame(view));

    view.setDownloading(true);
    settle();
    EXPECT_TRUE(idle.isNull()) << "the idle content was deleted";
    QPointer<FrameButton> const downloading = frame(view);
    ASSERT_TRUE(downloading);
    view.setDownloading(true);
    settle();
    EXPECT_EQ(frame(view), downloading.data());
    EXPECT_FALSE(idleButton(view));
}

// The old content goes later, never at once (a click on it may still be on its way), but out of sight at once.
TEST_F(EffectMarks, TheOldContentIsHiddenAtOnceAndDeletedLater)
{
    DownloadItemView view;
    view.show();
    settle();
    QPointer<FlatButton> const idle = idleButton(view);
    view.setDownloading(true);
    ASSERT_FALSE(idle.isNull());
    EXPECT_FALSE(idle->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(idle.isNull());
    ASSERT_TRUE(frame(view));
    EXPECT_TRUE(frame(view)->isVisible());
}

// What is set in the other look carries over: a progress set while idle starts the ring, a name set while
// downloading shows once idle again; while downloading the progress reaches the ring at once.
TEST_F(EffectMarks, NameAndProgressCarryOverBetweenTheLooks)
{
    DownloadItemView view;
    view.setName(QStringLiteral("Neon Pack"));
    view.setProgress(0.4);
    settle();
    EXPECT_EQ(idleButton(view)->text(), QStringLiteral("Neon Pack"));
    EXPECT_FALSE(ring(view)) << "no ring while idle";

    view.setDownloading(true);
    settle();
    ASSERT_TRUE(ring(view));
    EXPECT_DOUBLE_EQ(ring(view)->progress(), 0.4);
    EXPECT_TRUE(ring(view)->isDownloading());
    EXPECT_FALSE(ring(view)->isCancelable());
    view.setProgress(0.75);
    EXPECT_DOUBLE_EQ(ring(view)->progress(), 0.75);

    view.setName(QStringLiteral("Retro Pack"));
    EXPECT_FALSE(idleButton(view));
    view.setDownloading(false);
    settle();
    ASSERT_TRUE(idleButton(view));
    EXPECT_EQ(idleButton(view)->text(), QStringLiteral("Retro Pack"));
    EXPECT_DOUBLE_EQ(view.progress(), 0.75);
}

// Both tiles take the size of an effect tile in each look.
TEST_F(EffectMarks, TilesHaveTheSizeOfAnEffectTile)
{
    AssetStoreThumbnail store;
    DownloadItemView download;
    settle();
    QSize const tile(130, 80);
    EXPECT_EQ(store.findChild<FlatButton*>(QStringLiteral("assetStoreButton"))->size(), tile);
    EXPECT_EQ(idleButton(download)->size(), tile);
    download.setDownloading(true);
    settle();
    EXPECT_EQ(frame(download)->size(), tile);
}

// A language change gives the store tile its name again, the same in every language.
TEST_F(EffectMarks, TheStoreKeepsItsNameOverALanguageChange)
{
    AssetStoreThumbnail store;
    settle();
    auto* const button = store.findChild<FlatButton*>(QStringLiteral("assetStoreButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Asset Store"));
    button->setText(QStringLiteral("something else"));
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    settle();
    EXPECT_EQ(button->text(), QStringLiteral("Asset Store"));
}

// A theme change recolours all three: the tiles' grounds take the new controls colour, the dot the new warning
// colour, and it paints in it.
TEST_F(EffectMarks, AThemeChangeRecoloursAllThree)
{
    loadTheme(StandardTheme::night);
    AssetStoreThumbnail store;
    DownloadItemView idle;
    DownloadItemView downloading;
    downloading.setDownloading(true);
    NewItemMarker marker;
    marker.setFixedSize(10, 10);
    settle();
    for (StandardTheme const which : {StandardTheme::day, StandardTheme::night}) {
        SCOPED_TRACE(int(which));
        loadTheme(which);
        QColor const ground = theme()->controls().normal(0);
        EXPECT_EQ(store.findChild<FlatButton*>()->backgroundColors().normal(0), ground);
        EXPECT_EQ(store.findChild<FlatButton*>()->textColors().normal(0), theme()->text().normal(0));
        EXPECT_EQ(idleButton(idle)->backgroundColors().normal(0), ground);
        EXPECT_EQ(frame(downloading)->backgroundColors().normal(0), ground);
        EXPECT_EQ(marker.color(), theme()->warningColor());
        QImage const painted = test_support::paintedAlone(marker);
        EXPECT_EQ(painted.pixelColor(5, 5).rgb(), theme()->warningColor().rgb());
        EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0) << "nothing outside the dot";
    }
    EXPECT_NE(QColor(theme()->controls().normal(0)), QColor()) << "the themes have a controls colour";
}

TEST_F(EffectMarks, TheDotIsFourPointsAcross)
{
    NewItemMarker marker;
    EXPECT_EQ(marker.minimumSizeHint(), QSize(4, 4));
}

// The badge widget is as large as its badge, and its layout hears when that changes: nothing for no text, more
// for a longer one.
TEST_F(EffectMarks, TheBadgeWidgetFollowsItsBadgesSize)
{
    QWidget host;
    auto* const row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* const badge = new NewItemsNotification();
    badge->setFont(theme()->textFont());
    row->addWidget(badge);
    row->addStretch();
    host.resize(200, 40);
    showTopLevel(&host);
    settle();
    EXPECT_EQ(badge->sizeHint(), QSize(0, 0));

    badge->setNotificationText(QStringLiteral("3"));
    settle();
    QSize const one = badge->sizeHint();
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);
    EXPECT_EQ(badge->minimumSizeHint(), one);
    EXPECT_EQ(badge->size(), one) << "the layout gave it its new size";

    badge->setNotificationText(QStringLiteral("128"));
    settle();
    EXPECT_GT(badge->sizeHint().width(), one.width());
    EXPECT_EQ(badge->size(), badge->sizeHint());
}

} // namespace effect_marks
