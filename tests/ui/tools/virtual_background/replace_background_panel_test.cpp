// The background-replacement panel on a real engine root without matting weights: the body's check boxes ask and
// wait to be told, its reveals, the green screen's parts and the hint, the view's contour, the header's switch and
// close button, and the panel following the selected layer with its colour picker on while it is shown.

#include "ui/tools/virtual_background/replace_background.h"

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/core.h"
#include "tests/support/green_screen.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/replace_background_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/common/section_header.h"
#include "ui/tools/virtual_background/chromakey/settings.h"
#include "ui/tools/virtual_background/chromakey/setup_control.h"
#include "ui/tools/virtual_background/enabled_view_checkbox.h"
#include "ui/tools/virtual_background/i_replace_background_view.h"
#include "ui/tools/virtual_background/portrait_matting/settings.h"
#include "ui/tools/virtual_background/replace_background_header.h"
#include "ui/tools/virtual_background/replace_background_widget.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace replace_background_panel_test {

using namespace replace_background_fixture;
using test_support::eventuallyRunningEvents;
using ui::tools::virtual_background::ReplaceBackground;
using ui::tools::virtual_background::ReplaceBackgroundWidget;

// A button takes a click only with the pointer over it.
void click(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, {}, centre);
}

class ReplaceBackgroundPanelTest : public ReplaceBackgroundTest
{
protected:
    void releaseViews() override
    {
        panel.reset();
        body.reset();
    }
    void makeBody()
    {
        body = std::make_unique<ReplaceBackgroundWidget>(ReplaceBackgroundWidget::Config{false});
        body->setFixedWidth(300);
        body->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(body.get()));
        settle();
    }
    void makePanel(ReplaceBackground::Config const& config = {true, true})
    {
        panel = std::make_unique<ReplaceBackground>(&facades(), config);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settle();
    }
    // Whether the part shows within the body (its window may be hidden).
    bool shown(QWidget* part) const { return part && part->isVisibleTo(part->window()); }

    std::unique_ptr<ReplaceBackgroundWidget> body;
    std::unique_ptr<ReplaceBackground> panel;
};

// A click asks with the state the user wants and puts the box back; only the setter checks it.
TEST_F(ReplaceBackgroundPanelTest, TheCheckBoxesRevertUntilConfirmed)
{
    makeBody();
    struct Row
    {
        char const* what;
        ui::controls::CheckBox* box;
        void (ReplaceBackgroundWidget::*request)(bool);
        void (ReplaceBackgroundWidget::*confirm)(bool);
    };
    Row const rows[] = {
        {"blur", body->blurCheckBox(), &ReplaceBackgroundWidget::blurSelectedImageChangeRequest,
         &ReplaceBackgroundWidget::setBlurSelectedImageEnabled},
        {"green screen", body->greenScreenCheckBox(), &ReplaceBackgroundWidget::IHaveGreenScreenChangeRequest,
         &ReplaceBackgroundWidget::setIHaveGreenScreen},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.box, nullptr);
        QSignalSpy requests(body.get(), row.request);
        click(row.box);
        ASSERT_EQ(requests.count(), 1);
        EXPECT_TRUE(requests.at(0).at(0).toBool());
        EXPECT_FALSE(row.box->isChecked()) << "the click alone changed the box";
        (body.get()->*row.confirm)(true);
        EXPECT_TRUE(row.box->isChecked());
        click(row.box);
        ASSERT_EQ(requests.count(), 2);
        EXPECT_FALSE(requests.at(1).at(0).toBool());
        EXPECT_TRUE(row.box->isChecked());
    }
}

// The green screen on brings the set-up row into view (the advanced settings when they are open); off with them
// closed brings nothing; the algorithm's change brings the open settings.
TEST_F(ReplaceBackgroundPanelTest, RevealsWhatJustOpened)
{
    makeBody();
    QSignalSpy reveals(body.get(), &ReplaceBackgroundWidget::revealWidgetRequested);
    auto revealed = [&] { return reveals.isEmpty() ? nullptr : reveals.takeLast().at(0).value<QWidget*>(); };
    body->setIHaveGreenScreen(false);
    EXPECT_TRUE(reveals.isEmpty());
    body->setIHaveGreenScreen(true);
    EXPECT_EQ(revealed(), body->setupControl());
    body->setChromakeyAlgorithm(chromakey::AlgorithmType::Yuv);
    EXPECT_TRUE(reveals.isEmpty()) << "closed settings";

    body->advancedHeader()->setExpanded(true);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return !reveals.isEmpty(); }));
    EXPECT_TRUE(shown(body->advancedContainer()));
    EXPECT_EQ(revealed(), body->advancedContainer());
    for (bool const on : {true, false}) {
        body->setIHaveGreenScreen(on);
        EXPECT_EQ(revealed(), body->advancedContainer());
    }
    body->setChromakeyAlgorithm(chromakey::AlgorithmType::Hsl);
    EXPECT_EQ(revealed(), body->advancedContainer());
    body->advancedHeader()->setExpanded(false);
    settle();
    EXPECT_FALSE(shown(body->advancedContainer()));
    EXPECT_TRUE(reveals.isEmpty()) << "closing brings nothing into view";
}

// The set-up row and the chroma-key settings come with the green screen, the matting settings without it; the
// hint only while the key colours are picked.
TEST_F(ReplaceBackgroundPanelTest, TheGreenScreenBringsItsParts)
{
    makeBody();
    body->advancedHeader()->setExpanded(true);
    settle();
    struct Row
    {
        bool greenScreen;
        chromakey::SetupMode setup;
        bool hint;
    };
    Row const rows[] = {
        {true, chromakey::SetupMode::Auto, false},
        {true, chromakey::SetupMode::ColorPicker, true},
        {false, chromakey::SetupMode::ColorPicker, false},
        {false, chromakey::SetupMode::Auto, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.greenScreen << " " << int(row.setup));
        body->setChromakeySetup(row.setup);
        body->setIHaveGreenScreen(row.greenScreen);
        EXPECT_EQ(body->isIHaveGreenScreen(), row.greenScreen);
        EXPECT_EQ(shown(body->setupControl()), row.greenScreen);
        EXPECT_EQ(shown(body->hint()), row.hint);
        EXPECT_EQ(shown(body->chromakeySettings()), row.greenScreen);
        EXPECT_EQ(shown(body->mattingSettings()), !row.greenScreen);
    }
    // The set-up changing under a checked box shows or hides the hint too.
    body->setIHaveGreenScreen(true);
    body->setChromakeySetup(chromakey::SetupMode::ColorPicker);
    EXPECT_TRUE(shown(body->hint()));
    body->setChromakeySetup(chromakey::SetupMode::Auto);
    EXPECT_FALSE(shown(body->hint()));
}

// The contour slider counts whole steps: the view cuts a fraction off.
TEST_F(ReplaceBackgroundPanelTest, TheViewCutsTheContoursFractionOff)
{
    makePanel({false, false});
    panel->view()->setChromakeyBlurContour(2.9);
    EXPECT_EQ(panel->body()->chromakeyBlurContour(), 2);
    panel->view()->setChromakeyBlurContour(4.0);
    EXPECT_EQ(panel->body()->chromakeyBlurContour(), 4);
}

// With nothing selected the panel shows what its presenter starts with: the set-up row, the hint and both settings
// blocks, the blur box unchecked.
TEST_F(ReplaceBackgroundPanelTest, WithoutALayerTheBodyShowsItsParts)
{
    makePanel();
    ReplaceBackgroundWidget* const b = panel->body();
    b->advancedHeader()->setExpanded(true);
    settle();
    EXPECT_TRUE(shown(b->setupControl()));
    EXPECT_TRUE(shown(b->hint()));
    EXPECT_TRUE(shown(b->chromakeySettings()));
    EXPECT_TRUE(shown(b->mattingSettings()));
    EXPECT_FALSE(b->isBlurSelectedImageEnabled());
    EXPECT_FALSE(shown(b->preview())) << "the panel leaves its card out";
    ASSERT_NE(panel->header(), nullptr);
    EXPECT_EQ(panel->header()->title()->text(), "Replace Background");
}

// activate switches the selected layer's replacement on through the header; without a header it does nothing.
TEST_F(ReplaceBackgroundPanelTest, ActivateSwitchesOnThroughTheHeader)
{
    keyByColour(0);
    select(0);
    makePanel({false, true});
    EXPECT_EQ(panel->header(), nullptr);
    panel->activate(true);
    settle();
    EXPECT_FALSE(effects().virtualBackground(idOf(0)).enabled);
    panel.reset();

    makePanel();
    panel->activate(true);
    EXPECT_TRUE(effects().virtualBackground(idOf(0)).enabled);
    EXPECT_TRUE(eventuallyRunningEvents([&] { return panel->header()->enabledSwitch()->isChecked(); }));

    QSignalSpy closes(panel.get(), &ReplaceBackground::requestClose);
    click(panel->header()->closeButton());
    EXPECT_TRUE(eventuallyRunningEvents([&] { return closes.count() == 1; }));
    EXPECT_TRUE(effects().virtualBackground(idOf(0)).enabled) << "closing leaves the replacement on";
}

// The panel follows the selected layer: the box shows the layer's green screen, a click on it reaches the engine
// and comes back; the colour picker is on while the panel is shown.
TEST_F(ReplaceBackgroundPanelTest, FollowsTheSelectedLayer)
{
    keyByColour(0);
    select(0);
    makePanel();
    ReplaceBackgroundWidget* const b = panel->body();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return b->isIHaveGreenScreen(); }));
    EXPECT_TRUE(keying().chromaKey(idOf(0)).pipette);

    select(1);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return !b->isIHaveGreenScreen(); }));
    EXPECT_FALSE(keying().chromaKey(idOf(0)).pipette);
    EXPECT_TRUE(keying().chromaKey(idOf(1)).pipette);
    EXPECT_FALSE(b->greenScreenCheckBox()->isEnabled()) << "the blur mode";
    EXPECT_TRUE(b->blurCheckBox()->isEnabled());

    click(b->blurCheckBox());
    EXPECT_FALSE(b->isBlurSelectedImageEnabled());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return b->isBlurSelectedImageEnabled(); }));
    EXPECT_TRUE(effects().virtualBackground(idOf(1)).backgroundBlurred);

    panel->hide();
    settle();
    EXPECT_FALSE(keying().chromaKey(idOf(1)).pipette);
}

// The green screen switched on from the panel keys the layer's frames: the layer's own key, which was off, sets
// itself up automatically on the fixture's frame and keys it close to the alpha it was composited with.
TEST_F(ReplaceBackgroundPanelTest, TheGreenScreenFromThePanelKeysTheLayersFrames)
{
    test_support::GreenScreen const& fixture = test_support::greenScreenOf(QStringLiteral("green"));
    ASSERT_FALSE(fixture.composite.isNull()) << fixture.error.toStdString();
    // The key is applied here to the fixture's frame alone: the live scene's empty layers, composed on the video
    // thread, would otherwise give the automatic set-up their noise as its first frame.
    auto* const video = dynamic_cast<core::video::Core*>(root->video());
    ASSERT_NE(video, nullptr);
    video->stopRendering();
    int const id = idOf(0);
    ASSERT_TRUE(keying().setAlgorithm(id, chromakey::AlgorithmType::Hsl));
    ASSERT_TRUE(keying().setBlurRadius(id, 4));
    ASSERT_TRUE(keying().setSetupMode(id, chromakey::SetupMode::Auto));
    // The transparent background picked, still off: the green-screen box can be used in the replace mode only.
    ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
    select(0);
    makePanel();
    ASSERT_TRUE(eventuallyRunningEvents([&] { return panel->body()->greenScreenCheckBox()->isEnabled(); }));
    core::video::chromakey::Chromakey* const key = layerAt(0)->chromakey();
    ASSERT_NE(key, nullptr);
    QImage untouched = fixture.composite.copy();
    key->apply(nullptr, &untouched);
    EXPECT_LT(test_support::keyQuality(untouched, fixture.alpha).iou, 0.9) << "keyed before it was switched on";

    ReplaceBackgroundWidget* const b = panel->body();
    click(b->greenScreenCheckBox());
    ASSERT_TRUE(eventuallyRunningEvents([&] { return b->isIHaveGreenScreen(); }));
    ASSERT_TRUE(key->isEnabled());
    EXPECT_TRUE(effects().virtualBackground(id).enabled);
    // The first frame runs the set-up, whose result arrives from the event loop.
    QImage first = fixture.composite.copy();
    key->apply(nullptr, &first);
    auto* const setupable = dynamic_cast<core::video::chromakey::ISetupable*>(key->currentAlgorithmSettings().get());
    ASSERT_NE(setupable, nullptr);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return setupable->isValid(); }, 20000)) << "the set-up found no key";

    QImage keyed = fixture.composite.copy();
    key->apply(nullptr, &keyed);
    test_support::keepPicture(test_support::overCheckerboard(keyed, 32),
                              QStringLiteral("replace_background_keyed_green_screen"));
    test_support::KeyQuality const quality = test_support::keyQuality(keyed, fixture.alpha);
    EXPECT_LE(quality.meanError, 0.03);
    EXPECT_GE(quality.iou, 0.97);
}

} // namespace replace_background_panel_test
