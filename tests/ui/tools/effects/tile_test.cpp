#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/tools/effects/effect_widget.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

using ui::common::State;
using ui::common::VisualState;
using ui::tools::effects::EffectWidget;

// One tile shown alone with the interface's theme, painted and driven without a window system's pointer.
class EffectTile : public EffectMarksTest
{
protected:
    void SetUp() override
    {
        EffectMarksTest::SetUp();
        tile = std::make_unique<EffectWidget>();
        tile->setName(QStringLiteral("Sunset"));
        tile->move(100, 100);
        showTopLevel(tile.get());
        settle();
    }

    void TearDown() override
    {
        tile.reset();
        EffectMarksTest::TearDown();
    }

    QImage thumbnailPicture() const { return tile->thumbnailWidget()->grab().toImage(); }
    QColor accent() const { return theme()->accent().color(State(0, VisualState::normal)); }
    QColor controls() const { return theme()->controls().color(State(0, VisualState::normal)); }

    template <class T> int liveChildren(char const* name) const
    {
        int count = 0;
        for (T* const child : tile->findChildren<T*>(QLatin1String(name)))
            count += child->isVisibleTo(tile.get()) ? 1 : 0;
        return count;
    }

    std::unique_ptr<EffectWidget> tile;
};

TEST_F(EffectTile, FitsTheGridsCellAndSharesTheThumbnailSize)
{
    EXPECT_EQ(ui::tools::effects::effectThumbnailSize(), QSize(130, 80));
    EXPECT_EQ(ui::tools::effects::selectedEffectThumbnailSize(), QSize(24, 24));
    EXPECT_EQ(tile->thumbnailWidget()->size(), QSize(130, 80));
    // The grid gives a tile 130 by 100: the name line must fit under the thumbnail.
    EXPECT_EQ(tile->sizeHint().width(), 130);
    EXPECT_LE(tile->sizeHint().height(), 100);
    EXPECT_GE(tile->nameWidget()->height(), 20);
}

// The picture is fitted into the thumbnail keeping its shape and centred; a tile without one shows the ground;
// the ring shows only while selected.
TEST_F(EffectTile, PaintsGroundPictureAndRing)
{
    struct Case
    {
        char const* what;
        QSize picture;
        bool selected;
        QColor centre;
        QColor topMiddle;
        QColor ring;
    };
    QColor const red(200, 30, 30);
    Case const cases[] = {
        {"no picture", QSize(), false, controls(), controls(), controls()},
        {"no picture, selected", QSize(), true, controls(), controls(), accent()},
        {"same shape", QSize(260, 160), false, red, red, red},
        {"wide, letterboxed", QSize(260, 40), false, red, controls(), controls()},
        {"wide, selected", QSize(260, 40), true, red, controls(), accent()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QPixmap pixmap;
        if (c.picture.isValid()) {
            pixmap = QPixmap(c.picture);
            pixmap.fill(red);
        }
        tile->setPixmap(pixmap);
        tile->setSelected(c.selected);
        settle();
        QImage const picture = thumbnailPicture();
        EXPECT_EQ(picture.pixelColor(65, 40).rgb(), c.centre.rgb());
        // Inside the ring, above a letterboxed picture (which is 20 high in the middle).
        EXPECT_EQ(picture.pixelColor(65, 6).rgb(), c.topMiddle.rgb());
        // On the ring, 1 pixel in from the top edge.
        EXPECT_EQ(picture.pixelColor(65, 0).rgb(), c.ring.rgb());
        EXPECT_EQ(picture.pixelColor(65, 79).rgb(), c.ring.rgb());
    }
}

// Each overlay is made once and goes once, whatever the calls repeat; the star shows without the pointer only for
// a favourite.
TEST_F(EffectTile, OverlaysFollowTheirStates)
{
    EXPECT_EQ(liveChildren<QWidget>("favouriteButton"), 0);
    tile->setFavourite(true);
    settle();
    EXPECT_TRUE(tile->isFavourite());
    EXPECT_EQ(liveChildren<QWidget>("favouriteButton"), 1);
    tile->setFavourite(false);
    settle();
    EXPECT_EQ(liveChildren<QWidget>("favouriteButton"), 0);

    struct Case
    {
        char const* name;
        std::function<void(bool)> set;
        bool visibleWithoutPointer;
    };
    Case const cases[] = {
        {"checkMark", [this](bool on) { tile->setChecked(on); }, true},
        {"removeButton", [this](bool on) { tile->setRemovable(on); }, false},
        {"newItemMarker", [this](bool on) { tile->setNotify(on); }, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(false);
        settle();
        EXPECT_EQ(tile->findChildren<QWidget*>(QLatin1String(c.name)).size(), 0);
        c.set(true);
        c.set(true);
        settle();
        ASSERT_EQ(tile->findChildren<QWidget*>(QLatin1String(c.name)).size(), 1);
        EXPECT_EQ(tile->findChild<QWidget*>(QLatin1String(c.name))->isVisibleTo(tile.get()), c.visibleWithoutPointer);
        c.set(false);
        c.set(false);
        settle();
        EXPECT_EQ(tile->findChildren<QWidget*>(QLatin1String(c.name)).size(), 0);
    }
}

TEST_F(EffectTile, ACutNameIsTheToolTip)
{
    QString const longName = QStringLiteral("A very long effect name that cannot fit on one tile");
    struct Case
    {
        QString name;
        QString toolTip;
    };
    Case const cases[] = {{longName, longName}, {QStringLiteral("Snow"), QString()}, {longName, longName}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        tile->setName(c.name);
        tile->update();
        settle();
        EXPECT_EQ(tile->toolTip(), c.toolTip);
    }
}

// What the name editor ends with is asked for as typed; ending without a request leaves no request.
TEST_F(EffectTile, RenameInPlaceAsksOnceWithWhatWasTyped)
{
    QSignalSpy requests(tile.get(), &EffectWidget::renameRequest);
    tile->beginEditing();
    QPointer<QWidget> const editor = tile->findChild<QWidget*>(QStringLiteral("nameEditor"));
    ASSERT_TRUE(editor);
    tile->beginEditing();
    EXPECT_EQ(tile->findChildren<QWidget*>(QStringLiteral("nameEditor")).size(), 1);
    EXPECT_FALSE(tile->findChild<QWidget*>(QStringLiteral("nameLabel"))->isVisible());

    tile->onEditingFinished();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), QStringLiteral("Sunset"));
    // The tile does not rename itself: its owner does, when the effect has its new name.
    EXPECT_EQ(tile->name(), QStringLiteral("Sunset"));
    EXPECT_TRUE(tile->findChild<QWidget*>(QStringLiteral("nameLabel"))->isVisible());
    settle();
    EXPECT_FALSE(editor);

    tile->onEditingFinished();
    tile->beginEditing();
    tile->endEditing();
    tile->onEditingFinished();
    settle();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_FALSE(tile->isEditing());
}

TEST_F(EffectTile, ClicksOnTheThumbnailReportTheControlKeyOnTheNextTurn)
{
    QSignalSpy activated(tile.get(), &EffectWidget::activated);
    for (Qt::KeyboardModifiers const modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        int const before = activated.count();
        test_support::pointerClick(tile->thumbnailWidget(), Qt::LeftButton, modifiers);
        EXPECT_EQ(activated.count(), before);
        QApplication::processEvents();
        ASSERT_EQ(activated.count(), before + 1);
        EXPECT_EQ(activated.last().at(0).toBool(), modifiers.testFlag(Qt::ControlModifier));
        // Away, so that the next click is not a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
}

// A theme switch recolours the ground of the thumbnail and the name.
TEST_F(EffectTile, FollowsTheTheme)
{
    for (auto const& which : test_support::standardThemes()) {
        SCOPED_TRACE(which.name);
        loadTheme(which.theme);
        EXPECT_EQ(thumbnailPicture().pixelColor(65, 40).rgb(), controls().rgb());
    }
}

} // namespace effect_marks
