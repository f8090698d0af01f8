/*
 * Checks the title row of a layer: its icon or play button, its text and their colours. Each test
 * makes a row in a panel of its own, points it at a layer by facade and id, changes the layer or
 * the player and lets the event loop settle before reading the child widgets, which are looked up
 * by type. The rows follow their layer through signals, so the tests also check that a row lets go
 * of its old layer when it is given another one.
 */
#include "tests/support/paint_counter.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/rows/rows_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/tools/presets/title_controller.h"

#include <QHBoxLayout>

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

using ui::common::State;
using ui::common::VisualState;
using ui::tools::presets::TitleController;
using ui::tools::presets::VideoLayerState;

// A title row placed in a panel of its own, 240 pixels wide at 72 DPI.
class TitleRowTest : public RowsTest
{
protected:
    void TearDown() override
    {
        // Controllers go before the panels, so each one can still remove its view from a living
        // panel; a panel deleted first would take the view with it.
        rows.clear();
        panels.clear();
        RowsTest::TearDown();
    }

    TitleController& makeRow(TitleController::Option option = TitleController::WithSourceIcon, int width = 240)
    {
        panels.push_back(std::make_unique<QWidget>());
        QWidget* const panel = panels.back().get();
        // The controllers are held by pointer, so the reference returned here stays valid when a
        // later row makes the vector grow.
        rows.push_back(std::make_unique<TitleController>(option));
        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(rows.back()->view());
        panel->resize(width, 28);
        panel->move(200, 300);
        showTopLevel(panel);
        settle();
        return *rows.back();
    }

    static ui::controls::SvgIconWidget* icon(TitleController const& row)
    {
        // Null for a row made without a source icon, which has no such widget at all.
        return test_support::descendantOfType<ui::controls::SvgIconWidget>(row.view());
    }
    static ui::controls::IconedButton* button(TitleController const& row)
    {
        return test_support::descendantOfType<ui::controls::IconedButton>(row.view());
    }
    static ui::controls::PlainText* label(TitleController const& row)
    {
        return test_support::descendantOfType<ui::controls::PlainText>(row.view());
    }
    static QString buttonTip(TitleController const& row)
    {
        auto* const tip = button(row)->findChild<ui::controls::Tooltip*>();
        // A button without a tooltip child gives an empty text, so a comparison fails instead of
        // the test crashing.
        return tip ? tip->tooltip() : QString();
    }
    QColor textColour(VisualState visual) const
    {
        // Read from the current theme, so the expected colours are not tied to fixed values.
        return application->themeManager()->currentTheme()->text().color(State(0, visual));
    }

    // The layer's player showing the descriptor, and the row following the layer.
    QSharedPointer<core::video::layer::ILayer> layerShowing(QSharedPointer<info::Info> const& source)
    {
        auto const layer = newLayer();
        EXPECT_TRUE(layer);
        // With a null source the layer is returned with nothing shown.
        if (layer && source) {
            EXPECT_TRUE(show(*layer->player(), source));
        }
        return layer;
    }

    std::vector<std::unique_ptr<QWidget>> panels;
    std::vector<std::unique_ptr<TitleController>> rows;
};

TEST_F(TitleRowTest, WithoutALayerTheRowShowsTheEmptyImageDimmedAndNoButton)
{
    TitleController& row = makeRow();
    ASSERT_NE(icon(row), nullptr);
    // The first number of a State picks the image, the second part how it is lit; image 1 is the
    // empty one.
    EXPECT_EQ(icon(row)->state(), State(1, VisualState::disabled));
    EXPECT_TRUE(icon(row)->isVisible());
    EXPECT_FALSE(button(row)->isVisible());
    EXPECT_EQ(label(row)->text(), QStringLiteral("Empty layer"));
    EXPECT_EQ(label(row)->textColor(), textColour(VisualState::disabled));
}

TEST_F(TitleRowTest, TheIconFollowsTheKindOfTheActiveSource)
{
    QString const pdf = file("doc.pdf");
    ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4PortraitPoints}));
    struct Case
    {
        char const* name;
        QSharedPointer<info::Info> source;
        int image;
    };
    Case const cases[] = {
        {"colour", make<info::BlankInfo>(QColor(Qt::red)), 2},
        {"image", make<info::ImageInfo>(writeImage("still.png")), 4},
        {"pdf", make<info::PdfInfo>(pdf), 21},
    };
    for (Case const& c : cases) {
        // A new row for each kind, so no icon can be left over from the case before.
        TitleController& row = makeRow();
        // The row receives the facade and an id, not the layer pointer, which is a temporary and
        // is released when the statement ends.
        row.setLayer(&layers(), layerId(layerShowing(c.source)));
        settle();
        EXPECT_EQ(icon(row)->state(), State(c.image, VisualState::normal)) << c.name;
        EXPECT_FALSE(button(row)->isVisible()) << c.name;
    }

    // An active item the playlist does not hold shows the empty image.
    TitleController& row = makeRow();
    auto const layer = newLayer();
    // Two colours are added but neither is activated, so the row has no active item to name.
    // Unlike a row without a layer, it is not dimmed: image 1 appears in the normal state.
    pushColours(*layer->player(), 2);
    row.setLayer(&layers(), layerId(layer));
    settle();
    EXPECT_EQ(icon(row)->state(), State(1, VisualState::normal));
    EXPECT_EQ(label(row)->text(), QStringLiteral("Empty layer"));
}

TEST_F(TitleRowTest, HidingDimsIconAndTextAndASelectedRowIsLit)
{
    TitleController& row = makeRow();
    auto const layer = layerShowing(make<info::BlankInfo>(QColor(Qt::red)));
    row.setLayer(&layers(), layerId(layer));
    settle();
    EXPECT_EQ(label(row)->textColor(), textColour(VisualState::normal));

    layer->setHidden(true);
    settle();
    EXPECT_EQ(icon(row)->state().visualState(), VisualState::disabled);
    EXPECT_EQ(label(row)->textColor(), textColour(VisualState::disabled));

    // Selected while still hidden, so the highlight has to be remembered and appear once the layer
    // is visible again.
    row.setLayerState(VideoLayerState::SelectedLive);
    layer->setHidden(false);
    settle();
    EXPECT_EQ(icon(row)->state().visualState(), VisualState::hover);
    EXPECT_EQ(label(row)->textColor(), textColour(VisualState::hover));

    // Both selected states are one highlight: the second redraws nothing; back to none redraws.
    test_support::PaintCounter paints(icon(row));
    row.setLayerState(VideoLayerState::SelectedNotLive);
    settle();
    EXPECT_EQ(paints.paints, 0);
    row.setLayerState(VideoLayerState::NotSelected);
    settle();
    EXPECT_GT(paints.paints, 0);
    EXPECT_EQ(icon(row)->state().visualState(), VisualState::normal);
    EXPECT_EQ(label(row)->textColor(), textColour(VisualState::normal));
}

TEST_F(TitleRowTest, APlaylistRowPlaysAndPausesThroughItsButton)
{
    auto const layer = newLayer();
    ASSERT_TRUE(layer);
    auto* const player = layer->player();
    pushColours(*player, 3);
    layer->setAsPlaylist(true);
    // Played before the row is made, so the button must take its first state from the player and
    // not wait for a change.
    player->play();
    ASSERT_FALSE(player->isPaused());

    TitleController& row = makeRow();
    row.setLayer(&layers(), layerId(layer));
    settle();
    EXPECT_TRUE(button(row)->isVisible());
    EXPECT_FALSE(icon(row)->isVisible());
    EXPECT_EQ(icon(row)->state().id(), 0);
    EXPECT_EQ(label(row)->text(), QStringLiteral("Playlist"));
    // State 1 stands for a playing player and offers "Pause"; state 0 stands for a paused one and
    // offers "Play".
    EXPECT_EQ(button(row)->activatedStateId(), 1);
    EXPECT_EQ(buttonTip(row), QStringLiteral("Pause"));

    test_support::pointerClick(button(row));
    // There is no settle() between the click and the checks: both the player and the button have
    // to change within the click.
    EXPECT_TRUE(player->isPaused());
    EXPECT_EQ(button(row)->activatedStateId(), 0) << "the button follows the player at once";
    EXPECT_EQ(buttonTip(row), QStringLiteral("Play"));

    test_support::pointerClick(button(row));
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(button(row)->activatedStateId(), 1);
    EXPECT_EQ(buttonTip(row), QStringLiteral("Pause"));

    // Another layer cuts the old player off: its pause no longer turns the button.
    auto const other = layerShowing(make<info::BlankInfo>(QColor(Qt::blue)));
    row.setLayer(&layers(), layerId(other));
    settle();
    EXPECT_FALSE(button(row)->isVisible());
    player->pause();
    // The old player is now paused, which would have turned the button to 0 if the row still
    // listened to it.
    EXPECT_EQ(button(row)->activatedStateId(), 1);
    layer->setHidden(true);
    settle();
    EXPECT_EQ(icon(row)->state().visualState(), VisualState::normal) << "the old layer's hiding reaches nothing";

    // Id 0 means no layer and brings back the dimmed empty row.
    row.setLayer(&layers(), 0);
    settle();
    EXPECT_EQ(icon(row)->state(), State(1, VisualState::disabled));
    EXPECT_EQ(label(row)->text(), QStringLiteral("Empty layer"));
}

TEST_F(TitleRowTest, ALongNameIsElidedAndFileNamesLoseTheirFolder)
{
    QString const path = writeImage("a picture with a very long name that cannot fit into a narrow row.png");
    TitleController& row = makeRow(TitleController::WithSourceIcon, 160);
    // A descriptor named by its file's full path.
    auto const named = make<info::ImageInfo>(path);
    // The name is the full path on purpose; the label is expected to hold only the part after the
    // folder.
    named->setName(path);
    row.setLayer(&layers(), layerId(layerShowing(named)));
    settle();
    EXPECT_EQ(label(row)->text(),
              QStringLiteral("a picture with a very long name that cannot fit into a narrow row.png"));
    // text() keeps the whole name because the cut is made while drawing. Whether it was cut is
    // known only after a paint, so repaint() forces one at once.
    label(row)->repaint();
    EXPECT_TRUE(label(row)->isRenderedTextElided());

    TitleController& wide = makeRow(TitleController::WithSourceIcon, 600);
    QString const shortPath = writeImage("short.png");
    auto const shortNamed = make<info::ImageInfo>(shortPath);
    shortNamed->setName(shortPath);
    wide.setLayer(&layers(), layerId(layerShowing(shortNamed)));
    settle();
    label(wide)->repaint();
    EXPECT_EQ(label(wide)->text(), QStringLiteral("short.png"));
    EXPECT_FALSE(label(wide)->isRenderedTextElided());
}

TEST_F(TitleRowTest, ARowWithoutSourceIconNeverShowsOne)
{
    TitleController& row = makeRow(TitleController::WithoutSourceIcon);
    // The widget is missing, not hidden, so setting a layer and calling updateIcon() both have to
    // work without it.
    EXPECT_EQ(icon(row), nullptr);
    row.setLayer(&layers(), layerId(layerShowing(make<info::BlankInfo>(QColor(Qt::red)))));
    row.updateIcon();
    settle();
    EXPECT_EQ(icon(row), nullptr);
    EXPECT_FALSE(button(row)->isVisible());
    // A colour source is titled by its colour, here "#ff0000".
    EXPECT_EQ(label(row)->text(), QColor(Qt::red).name());
}

TEST_F(TitleRowTest, TheControllerTakesItsRowWithIt)
{
    // This row is not placed in a panel, so no parent widget can be what deletes the view.
    auto row = std::make_unique<TitleController>();
    QPointer<QWidget> const view = row->view();
    row->setLayer(&layers(), layerId(layerShowing(make<info::BlankInfo>(QColor(Qt::red)))));
    row.reset();
    settle();
    // Deferred deletions are sent explicitly, so the check holds whether the view is deleted
    // directly or through deleteLater().
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

} // namespace rows_test
