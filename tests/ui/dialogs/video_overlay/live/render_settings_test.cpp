// The live window's render settings, source list, tool bar and picture over a real engine root: what each choice
// signals, what it leaves in the engine's overlay scene choice, and what the window then draws.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/list.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/overlay_toolbar.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_button.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_list.h"
#include "ui/dialogs/video_overlay/view_type/preview_source_item.h"
#include "ui/dialogs/video_overlay/view_type/view_switcher.h"
#include "ui/helpers/dpi.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace live_render_settings_test {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::OverlayToolbar;
using ui::dialogs::video_overlay::RenderSettings;
using ui::dialogs::video_overlay::VideoSourceType;
using ui::dialogs::video_overlay::ViewType;
using ui::dialogs::video_overlay::view_type::PresetSelectionList;
using ui::dialogs::video_overlay::view_type::PreviewSourceItem;
using ui::dialogs::video_overlay::view_type::SelectionType;

QString const camera = QStringLiteral("Vezmora Test Camera");

// Each test here builds its own settings over the engine root that the fixture starts with the
// first scene live.
class OverlayRenderSettings : public EngineLiveTest
{
};

TEST_F(OverlayRenderSettings, EachRealChoiceSignalsOnceAndSetsTheEnginesOverlayScene)
{
    RenderSettings settings(facades());
    QSignalSpy sources(&settings, &RenderSettings::videoSourceChanged);
    // A step is a choice and the state expected after it: the kind of source, the scene id and
    // live flag in the engine, and the number of signals.
    struct Step
    {
        char const* name;
        std::function<void()> act;
        VideoSourceType type;
        int engineScene;
        bool engineLive;
        int signalled;
    };
    // The order matters, since each step is judged against the state left by the one before: a
    // repeated choice must be silent. The scene id is -1 for a camera and for the live output;
    // only the live flag tells these two apart in the engine. The camera named "gone" is accepted
    // and signalled like any other name.
    Step const steps[] = {
        {"a scene", [&] { settings.selectPreset(first); }, VideoSourceType::PresetSource, first, false, 1},
        {"the same scene again", [&] { settings.selectPreset(first); }, VideoSourceType::PresetSource, first, false, 0},
        {"another scene", [&] { settings.selectPreset(second); }, VideoSourceType::PresetSource, second, false, 1},
        {"a camera after a scene", [&] { settings.selectCamera(camera); }, VideoSourceType::CameraSource, -1, false, 1},
        {"the same camera again", [&] { settings.selectCamera(camera); }, VideoSourceType::CameraSource, -1, false, 0},
        {"another camera", [&] { settings.selectCamera(QStringLiteral("gone")); }, VideoSourceType::CameraSource, -1,
         false, 1},
        {"the live output", [&] { settings.selectLiveBox(); }, VideoSourceType::LiveSource, -1, true, 1},
        {"the live output again", [&] { settings.selectLiveBox(); }, VideoSourceType::LiveSource, -1, true, 0},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops the signals of earlier steps, so the count belongs to this step alone.
        sources.clear();
        step.act();
        EXPECT_EQ(sources.count(), step.signalled);
        EXPECT_EQ(settings.videoSourceType(), step.type);
        EXPECT_EQ(scenes().overlaySceneId(), step.engineScene);
        EXPECT_EQ(settings.selectedPresetID(), step.engineScene);
        EXPECT_EQ(scenes().isOverlayLiveSelected(), step.engineLive);
    }
    // Choosing the live output leaves the last camera's name in place.
    EXPECT_EQ(settings.cameraName(), QStringLiteral("gone"));

    QSignalSpy views(&settings, &RenderSettings::viewTypeChanged);
    QSignalSpy backgrounds(&settings, &RenderSettings::replaceBGEnabledChanged);
    EXPECT_EQ(settings.viewType(), ViewType::Oval) << "every run starts oval";
    // Setting the values already held must signal nothing; below, the second of two equal calls
    // must add nothing to the count.
    settings.setViewType(ViewType::Oval);
    settings.setReplaceBGEnabled(false);
    EXPECT_EQ(views.count(), 0);
    EXPECT_EQ(backgrounds.count(), 0);
    settings.setViewType(ViewType::Rectangular);
    settings.setViewType(ViewType::Rectangular);
    settings.setReplaceBGEnabled(true);
    settings.setReplaceBGEnabled(true);
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(backgrounds.count(), 1);
}

TEST_F(OverlayRenderSettings, RemovingTheShownSceneFallsBackToTheLiveOutputAndOthersChangeNothing)
{
    ASSERT_GT(collection->createBoxAtIndex(2), 0);
    int const third = collection->idAtIndex(2);
    LiveWindow window(facades());
    // The settings belong to the window, so the reference is good only while the window lives.
    RenderSettings& settings = *window.renderSettings();
    settings.selectPreset(second);
    // Attached after the second scene was chosen, so that choice is not counted.
    QSignalSpy sources(&settings, &RenderSettings::videoSourceChanged);

    ASSERT_TRUE(scenes().remove(third));
    // Lets queued notices of the removal arrive first; without it a count of zero could merely be
    // too early.
    QApplication::processEvents();
    EXPECT_EQ(sources.count(), 0) << "another scene went";
    EXPECT_EQ(settings.videoSourceType(), VideoSourceType::PresetSource);
    EXPECT_EQ(scenes().overlaySceneId(), second);

    ASSERT_TRUE(scenes().remove(second));
    QApplication::processEvents();
    EXPECT_EQ(sources.count(), 1);
    EXPECT_EQ(settings.videoSourceType(), VideoSourceType::LiveSource);
    EXPECT_TRUE(scenes().isOverlayLiveSelected());
    EXPECT_EQ(window.toolbar()->sourceButton()->currentSelectionType(), SelectionType::Live);
    // The picture is the live scene's again.
    window.show();
    // The first scene is live and blue while the removed one was red, so a blue centre shows that
    // the fallback reached the drawing too.
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            QImage const picture = grabbed(*window.liveWidget());
            return sameColour(picture.pixel(picture.width() / 2, picture.height() / 2), blue);
        },
        10000));
}

class OverlaySourceList : public EngineLiveTest
{
protected:
    // A row of another class comes out as null but keeps its position, so indices here match those
    // of the list widget.
    static QList<PreviewSourceItem*> rows(PresetSelectionList& list)
    {
        QList<PreviewSourceItem*> found;
        for (int i = 0; i < list.list()->count(); ++i)
            found << qobject_cast<PreviewSourceItem*>(list.list()->item(i));
        return found;
    }

    // A null row counts as unmarked, so the result has one entry for each row.
    static QList<bool> marks(PresetSelectionList& list)
    {
        QList<bool> found;
        for (PreviewSourceItem* const row : rows(list))
            found << (row && row->isMarked());
        return found;
    }

    // A missing row ends only this helper, as ASSERT_NE returns from the function it stands in;
    // the checks after the call then report the unchanged choice.
    void clickRow(PresetSelectionList& list, int index)
    {
        QWidget* const row = list.list()->item(index);
        ASSERT_NE(row, nullptr);
        test_support::pointerClick(row);
        settle();
    }
};

TEST_F(OverlaySourceList, WithoutScenesOrCamerasTheLiveRowIsAlone)
{
    // With null facades there is nothing to ask for scenes or cameras, yet the list must still
    // offer the live row and mark it.
    RenderSettings settings(nullptr);
    PresetSelectionList list(nullptr, &settings);
    EXPECT_EQ(list.list()->count(), 0) << "empty until it is opened";
    list.updateList();
    ASSERT_EQ(list.list()->count(), 1);
    EXPECT_EQ(rows(list).at(0)->text(), QStringLiteral("Live Preview"));
    EXPECT_TRUE(rows(list).at(0)->isMarked());
    // One row's height, scaled to the screen's DPI by the literal.
    EXPECT_EQ(list.list()->height(), int(24_dpy));
}

TEST_F(OverlaySourceList, ListsTheLiveOutputTheScenesAndTheCamerasAndMarksTheOneShown)
{
    RenderSettings settings(facades());
    PresetSelectionList list(facades(), &settings);
    // The list gets its size and is shown before it is filled, since the clicks below need rows
    // that are laid out.
    list.resize(list.sizeHint());
    list.show();
    list.updateList();
    // These row pointers are used again after the rename, so the test relies on the open list
    // changing the row's text in place and not rebuilding its rows.
    QList<PreviewSourceItem*> const found = rows(list);
    // The order gives the indices clicked below: 0 is the live output, 1 and 2 the scenes, 3 the
    // camera.
    ASSERT_EQ(found.size(), 4) << "the live row, two scenes, the synthetic camera";
    EXPECT_EQ(found.at(3)->text(), camera);
    EXPECT_EQ(list.list()->height(), 4 * PreviewSourceItem::defaultItemHeight());
    EXPECT_EQ(marks(list), (QList<bool>{true, false, false, false}));

    ASSERT_TRUE(scenes().rename(second, QStringLiteral("Interview")));
    QApplication::processEvents();
    EXPECT_EQ(found.at(2)->text(), QStringLiteral("Interview")) << "renamed while the list is open";

    clickRow(list, 2);
    EXPECT_EQ(settings.videoSourceType(), VideoSourceType::PresetSource);
    EXPECT_EQ(settings.selectedPresetID(), second);
    EXPECT_EQ(marks(list), (QList<bool>{false, false, true, false}));

    clickRow(list, 3);
    EXPECT_EQ(settings.videoSourceType(), VideoSourceType::CameraSource);
    EXPECT_EQ(settings.cameraName(), camera);
    EXPECT_EQ(marks(list), (QList<bool>{false, false, false, true}));

    // A fresh list starts with no row selected in the list, so the camera row can be chosen again, but a choice of
    // the camera shown changes nothing.
    QSignalSpy sources(&settings, &RenderSettings::videoSourceChanged);
    list.updateList();
    EXPECT_EQ(marks(list), (QList<bool>{false, false, false, true}));
    clickRow(list, 3);
    EXPECT_EQ(sources.count(), 0);
    clickRow(list, 0);
    EXPECT_EQ(settings.videoSourceType(), VideoSourceType::LiveSource);
    EXPECT_EQ(marks(list), (QList<bool>{true, false, false, false}));
}

class OverlayToolbarParts : public EngineLiveTest
{
};

TEST_F(OverlayToolbarParts, FollowsAndChangesTheRenderSettings)
{
    RenderSettings settings(facades());
    // The toolbar is given a pointer to the settings; declared after them, it is destroyed before
    // them.
    OverlayToolbar toolbar(&settings, facades());
    QMargins const m = toolbar.shadowMargins();
    // The visible bar is 228 by 58 and the widget is larger by its shadow's margins.
    EXPECT_EQ(toolbar.size(), QSize(228 + m.left() + m.right(), 58 + m.top() + m.bottom()));
    // The shadow is shifted down by a scaled offset of 2, which adds to the bottom margin and is
    // taken from the top one, so they differ by twice that offset.
    EXPECT_EQ(m.bottom() - m.top(), 2 * ui::helpers::considerDpi(QPoint(0, 2)).y());
    toolbar.show();
    settle();

    auto* const switcher = toolbar.viewSwitcher();
    EXPECT_EQ(switcher->viewType(), ViewType::Oval);
    QSignalSpy clicks(switcher, &ui::dialogs::video_overlay::view_type::ViewSwitcher::viewTypeClicked);
    QWidget* const square = switcher->button(ViewType::Rectangular);
    ASSERT_NE(square, nullptr);
    // The first round changes the view; the second clicks the segment already chosen, which must
    // report the click but leave the type alone.
    for (int round = 0; round < 2; ++round) {
        test_support::pointerClick(square);
        settle();
    }
    EXPECT_EQ(clicks.count(), 2) << "the segment already shown reports its click too";
    EXPECT_EQ(settings.viewType(), ViewType::Rectangular);
    EXPECT_EQ(switcher->viewType(), ViewType::Rectangular);

    // Checked in both directions: a click on the box reaches the settings, and a change of the
    // settings reaches the box at once, with no events run in between.
    QWidget* const box = toolbar.backgroundCheckBox();
    test_support::pointerClick(box);
    settle();
    EXPECT_TRUE(settings.isReplaceBGEnabled());
    EXPECT_TRUE(toolbar.backgroundEnabled());
    settings.setReplaceBGEnabled(false);
    EXPECT_FALSE(toolbar.backgroundEnabled());

    struct Case
    {
        std::function<void()> choose;
        SelectionType shown;
        QString caption;
    };
    // Each choice differs from the one before, so the button's type and caption have to change
    // every time.
    Case const cases[] = {
        {[&] { settings.selectCamera(camera); }, SelectionType::Webcam, QStringLiteral("Webcam")},
        {[&] { settings.selectPreset(second); }, SelectionType::Presets, QStringLiteral("Presets")},
        {[&] { settings.selectLiveBox(); }, SelectionType::Live, QStringLiteral("Live")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        c.choose();
        EXPECT_EQ(toolbar.sourceButton()->currentSelectionType(), c.shown);
        EXPECT_EQ(toolbar.sourceButton()->caption(), c.caption);
    }

    // A press on the source button and a release outside it still open the list.
    auto* const button = toolbar.sourceButton();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
    settle();
    EXPECT_TRUE(toolbar.isBalloonOpened());
    // The button is in state 1 while its list is open and goes back to 0 once the list has closed.
    EXPECT_EQ(button->activatedStateId(), 1);
    EXPECT_EQ(toolbar.sourceList()->list()->count(), 4);
    // The spy starts with the list already open, so the single signal belongs to this closing.
    QSignalSpy closed(&toolbar, &OverlayToolbar::balloonClosed);
    toolbar.closeBalloon();
    settle();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(toolbar.isBalloonOpened());
    EXPECT_EQ(button->activatedStateId(), 0);
}

class OverlayLivePicture : public EngineLiveTest
{
protected:
    // Waits until the widget's centre shows the colour; the picture then.
    QImage pictureShowing(LiveWindow& window, QRgb color)
    {
        // Holds the latest grab, so after a timeout the message and the caller still have the last
        // picture seen.
        QImage picture;
        bool const shown = test_support::eventuallyRunningEvents(
            [&] {
                picture = grabbed(*window.liveWidget());
                return sameColour(picture.pixel(picture.width() / 2, picture.height() / 2), color);
            },
            10000);
        // EXPECT_TRUE and not ASSERT_TRUE, because a fatal assertion cannot be used in a function
        // that returns a value. The caller goes on with whatever was drawn last.
        EXPECT_TRUE(shown) << "the centre shows " << std::hex
                           << picture.pixel(picture.width() / 2, picture.height() / 2);
        return picture;
    }
};

TEST_F(OverlayLivePicture, OvalThenSquareLetterBoxedWithTransparentBars)
{
    LiveWindow window(facades());
    window.show();
    settle();
    EXPECT_EQ(window.liveWidget()->size(), QSize(420, 260));
    QImage oval = pictureShowing(window, blue);
    QSize const frame = root->video()->frameSize();
    // A frame of 1280 by 720, for example, fits as 420 by 236, which leaves (260 - 236) / 2 = 12
    // rows of bar above and below.
    QSize const fitted = frame.scaled(420, 260, Qt::KeepAspectRatio);
    QRect const r((420 - fitted.width()) / 2, (260 - fitted.height()) / 2, fitted.width(), fitted.height());
    EXPECT_EQ(window.liveWidget()->pictureRect(), r);
    ASSERT_GT(r.top(), 0) << "a wide frame leaves bars above and below";

    // The circle's radius comes from the picture's shorter side: a height of 236 gives k = 117.
    // With the centre at (209, 129) the circle's left end is near x = 92, and the probes at 95 and
    // 89 lie on either side of it, clear of the edge itself.
    int const k = (std::min(r.width(), r.height()) - 1) / 2;
    QPoint const centre((420 - 1) / 2, (260 - 1) / 2);
    // The two flags serve two passes over the same points: insideCircle for the oval picture,
    // insidePicture for the square one. Points in the picture but outside the circle are the ones
    // that change between them.
    struct Probe
    {
        char const* name;
        QPoint at;
        bool insideCircle;
        bool insidePicture;
    };
    Probe const probes[] = {
        {"centre", centre, true, true},
        {"just inside the circle's left", centre + QPoint(-k + 3, 0), true, true},
        {"just outside the circle's left", centre + QPoint(-k - 3, 0), false, true},
        {"the picture's top-left corner", r.topLeft() + QPoint(2, 2), false, true},
        {"the bar above", QPoint(210, r.top() - 2), false, false},
        {"the bar below", QPoint(210, r.bottom() + 2), false, false},
    };
    for (Probe const& p : probes) {
        SCOPED_TRACE(p.name);
        QRgb const pixel = oval.pixel(p.at);
        if (p.insideCircle)
            EXPECT_TRUE(sameColour(pixel, blue)) << std::hex << pixel;
        else
            EXPECT_EQ(qAlpha(pixel), 0) << std::hex << pixel;
    }
    // The widget has been painted at least once for each grab so far, and the mask must still have
    // been built only once.
    EXPECT_EQ(window.liveWidget()->maskBuilds(), 1);

    window.renderSettings()->setViewType(ViewType::Rectangular);
    // Grabbed without waiting: the scene's picture is already there, so the new shape must show in
    // the very next painting.
    QImage const square = grabbed(*window.liveWidget());
    for (Probe const& p : probes) {
        SCOPED_TRACE(p.name);
        QRgb const pixel = square.pixel(p.at);
        if (p.insidePicture)
            EXPECT_TRUE(sameColour(pixel, blue)) << std::hex << pixel;
        else
            EXPECT_EQ(qAlpha(pixel), 0) << std::hex << pixel;
    }
    window.renderSettings()->setViewType(ViewType::Oval);
    oval = grabbed(*window.liveWidget());
    EXPECT_EQ(qAlpha(oval.pixel(r.topLeft() + QPoint(2, 2))), 0);
    EXPECT_EQ(window.liveWidget()->maskBuilds(), 1) << "the same picture rectangle keeps its mask";
}

TEST_F(OverlayLivePicture, ASceneShowsItsOwnPictureAndTheLiveOutputFollowsCuts)
{
    LiveWindow window(facades());
    window.renderSettings()->setViewType(ViewType::Rectangular);
    window.show();
    // Waits for the live scene first, so that the red below can only come from the choice of the
    // second scene.
    pictureShowing(window, blue);
    window.renderSettings()->selectPreset(second);
    pictureShowing(window, red);
    window.renderSettings()->selectLiveBox();
    pictureShowing(window, blue);
    // Here the live output is the chosen source, so the cut alone must turn the picture red.
    ASSERT_TRUE(scenes().cutTo(second));
    pictureShowing(window, red);
    // A chosen scene stays while the live output changes.
    window.renderSettings()->selectPreset(second);
    ASSERT_TRUE(scenes().cutTo(first));
    // The picture was red before the cut as well, and the check below ends at the first red grab;
    // running the events first gives a wrong change to blue the chance to show.
    QApplication::processEvents();
    pictureShowing(window, red);
}

TEST_F(OverlayLivePicture, ACameraShowsItsOwnPicture)
{
    LiveWindow window(facades());
    window.renderSettings()->setViewType(ViewType::Rectangular);
    window.show();
    // Blue has to be on screen before the camera is chosen; only then does a middle that is not
    // blue mean that the source has changed.
    pictureShowing(window, blue);
    window.renderSettings()->selectCamera(camera);
    QImage picture;
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            picture = grabbed(*window.liveWidget());
            QRgb const middle = picture.pixel(picture.width() / 2, picture.height() / 2);
            // The alpha test keeps a still empty, transparent widget from passing as the camera's
            // picture.
            return qAlpha(middle) == 255 && !sameColour(middle, blue);
        },
        10000))
        << "the camera's pattern, not the scene";
    test_support::keepPicture(picture, QStringLiteral("overlay_live_camera"));
    // A camera that is not there draws nothing.
    window.renderSettings()->selectCamera(QStringLiteral("no such camera"));
    // Taken straight after the choice, with no wait: the last frame of the former camera must not
    // stay on screen.
    picture = grabbed(*window.liveWidget());
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 0);
}

} // namespace live_render_settings_test
