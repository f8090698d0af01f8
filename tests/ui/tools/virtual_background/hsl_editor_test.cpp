#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/virtual_background/keying_settings_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/tools/virtual_background/chromakey/hsl/algorithm_settings.h"
#include "ui/tools/virtual_background/chromakey/hsl/channels.h"
#include "ui/tools/virtual_background/chromakey/hsl/curve.h"

#include <QCursor>

#include <gtest/gtest.h>

#include <cmath>

VZ_USE_TEST_MAIN(interface_application);

// The HSL key curve editor at 72 DPI: a strip 210 px wide leaves 200 px of usable width, so a curve value v puts a
// point's box at 200 v and its centre at 5 + 200 v. The defaults (lower 0.4, upper 0.5, softnesses 0.1) put the
// centres at (65, 19), (85, 5), (105, 5) and (125, 19) on a strip 24 px high.
namespace keying_settings::hsl_editor {

using ui::tools::virtual_background::chromakey::hsl::AlgorithmSettings;
using ui::tools::virtual_background::chromakey::hsl::Curve;
using ui::tools::virtual_background::chromakey::hsl::CurveControl;
using ui::tools::virtual_background::chromakey::hsl::Filter;
using ui::tools::virtual_background::chromakey::hsl::HsvChannels;
using ui::tools::virtual_background::chromakey::hsl::Hue;
using ui::tools::virtual_background::chromakey::hsl::Lightness;
using ui::tools::virtual_background::chromakey::hsl::Saturation;
using ui::tools::virtual_background::chromakey::hsl::Settings;

namespace {

struct Values
{
    double lower, upper, left, right;
};

Values valuesOf(CurveControl const* control)
{
    Values values{};
    control->getTolerance(&values.lower, &values.upper);
    control->getSoft(&values.left, &values.right);
    return values;
}

QPoint centreOf(CurveControl const* control, int point)
{
    return control->pointBoxes()[static_cast<std::size_t>(point)].center().toPoint();
}

} // namespace

class HslStripTest : public KeyingWidgetsTest
{
protected:
    template <class Strip> std::unique_ptr<Strip> makeStrip()
    {
        auto strip = std::make_unique<Strip>(nullptr);
        strip->setFixedSize(210, 24);
        // Away from the screen's corner, where a window system keeps a pointer sent off the screen.
        strip->move(200, 200);
        showTopLevel(strip.get());
        return strip;
    }
};

// The bounds as stored, and the points as drawn and hit-tested: two tolerance points closer than a box apart sit a
// box apart around their midpoint, a softness point never crosses its tolerance point.
TEST_F(HslStripTest, SettersClampTheStoredValuesAndTheDrawnPoints)
{
    struct Case
    {
        Values given;
        Values stored;
        double boxX[4];
    };
    Case const cases[] = {
        // The defaults' neighbours: boxes at 200 v.
        {{0.2, 0.6, 0.1, 0.05}, {0.2, 0.6, 0.1, 0.05}, {20, 40, 120, 130}},
        // Lower above upper: both at the upper; the points a box apart around 60.
        {{0.7, 0.3, 0.1, 0.1}, {0.3, 0.3, 0.1, 0.1}, {40, 55, 65, 80}},
        // Outside the range: 0 and 1, the right box at the right end.
        {{-0.2, 1.5, 0.3, 0.3}, {0.0, 1.0, 0.3, 0.3}, {0, 0, 200, 200}},
        // Close bounds 0.45 and 0.47 (90 and 94 px): drawn at 87 and 97; negative softnesses become 0.
        {{0.45, 0.47, -0.5, -0.1}, {0.45, 0.47, 0.0, 0.0}, {87, 87, 97, 97}},
    };
    auto const strip = makeStrip<Lightness>();
    CurveControl* const control = strip->curve()->control();
    ASSERT_EQ(control->size(), QSize(210, 24));
    QSignalSpy modified(strip.get(), &Lightness::curveModified);
    for (Case const& c : cases) {
        control->setTolerance(c.given.lower, c.given.upper);
        control->setSoft(c.given.left, c.given.right);
        Values const stored = valuesOf(control);
        EXPECT_DOUBLE_EQ(stored.lower, c.stored.lower) << c.given.lower << " " << c.given.upper;
        EXPECT_DOUBLE_EQ(stored.upper, c.stored.upper) << c.given.lower << " " << c.given.upper;
        EXPECT_DOUBLE_EQ(stored.left, c.stored.left);
        EXPECT_DOUBLE_EQ(stored.right, c.stored.right);
        auto const boxes = control->pointBoxes();
        for (int point = 0; point < 4; ++point)
            EXPECT_NEAR(boxes[static_cast<std::size_t>(point)].x(), c.boxX[point], 1e-9)
                << "point " << point << " of " << c.given.lower << " " << c.given.upper;
        EXPECT_EQ(boxes[1].y(), 0.0);
        EXPECT_EQ(boxes[0].y(), 14.0);
    }
    settle();
    EXPECT_EQ(modified.count(), 0) << "setters announce nothing";
}

// Each point dragged with the mouse: its value follows the pointer within its limits, the others stay, and only a
// drag that changed a value is announced.
TEST_F(HslStripTest, DraggingEachPointChangesItsValueWithinItsLimits)
{
    struct Case
    {
        char const* what;
        int point;
        int toX;
        Values expected;
    };
    Case const cases[] = {
        {"lower bound to 0.2", 1, 45, {0.2, 0.5, 0.1, 0.1}},
        {"lower bound past the upper stops there", 1, 205, {0.5, 0.5, 0.1, 0.1}},
        {"lower bound past the left end stops at 0", 1, -40, {0.0, 0.5, 0.1, 0.1}},
        {"upper bound to 0.7", 2, 145, {0.4, 0.7, 0.1, 0.1}},
        {"upper bound below the lower stops there", 2, 0, {0.4, 0.4, 0.1, 0.1}},
        {"upper bound past the right end stops at 1", 2, 400, {0.4, 1.0, 0.1, 0.1}},
        {"left softness to 0.3", 0, 25, {0.4, 0.5, 0.3, 0.1}},
        {"left softness at most the lower bound", 0, -50, {0.4, 0.5, 0.4, 0.1}},
        {"left softness not below 0", 0, 200, {0.4, 0.5, 0.0, 0.1}},
        {"right softness to 0.2", 3, 145, {0.4, 0.5, 0.1, 0.2}},
        {"right softness at most 1 - upper", 3, 300, {0.4, 0.5, 0.1, 0.5}},
        {"right softness not below 0", 3, 10, {0.4, 0.5, 0.1, 0.0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const strip = makeStrip<Lightness>();
        CurveControl* const control = strip->curve()->control();
        QSignalSpy modified(strip.get(), &Lightness::curveModified);
        QPoint const from = centreOf(control, c.point);
        pressAt(control, from);
        ASSERT_TRUE(control->isDragging());
        ASSERT_EQ(control->activePoint(), c.point);
        EXPECT_EQ(control->cursor().shape(), Qt::BlankCursor);
        dragTo(control, QPoint(c.toX, from.y()));
        releaseAt(control, QPoint(c.toX, from.y()));
        EXPECT_FALSE(control->isDragging());
        Values const now = valuesOf(control);
        EXPECT_NEAR(now.lower, c.expected.lower, 1e-9);
        EXPECT_NEAR(now.upper, c.expected.upper, 1e-9);
        EXPECT_NEAR(now.left, c.expected.left, 1e-9);
        EXPECT_NEAR(now.right, c.expected.right, 1e-9);
        EXPECT_EQ(modified.count(), 1);
        test_support::moveCursorAway();
    }
}

TEST_F(HslStripTest, ADragThatChangesNothingIsNotAnnounced)
{
    auto const strip = makeStrip<Saturation>();
    CurveControl* const control = strip->curve()->control();
    QSignalSpy modified(strip.get(), &Saturation::curveModified);
    // Pressed on the lower bound's centre, moved back onto it: x = (85 - 5) / 200 is the stored 0.4.
    QPoint const centre = centreOf(control, 1);
    pressAt(control, centre);
    dragTo(control, centre + QPoint(0, 3));
    releaseAt(control, centre);
    EXPECT_EQ(modified.count(), 0);
    // A press beside the points starts no drag and a release there changes nothing.
    drag(control, QPoint(150, 5), QPoint(20, 5));
    EXPECT_EQ(modified.count(), 0);
    Values const now = valuesOf(control);
    EXPECT_DOUBLE_EQ(now.lower, 0.4);
    EXPECT_DOUBLE_EQ(now.upper, 0.5);
}

// Tolerance points drawn apart are grabbed where they are drawn, not where their values lie.
TEST_F(HslStripTest, CloseTolerancePointsAreGrabbedWhereTheyAreDrawn)
{
    auto const strip = makeStrip<Lightness>();
    CurveControl* const control = strip->curve()->control();
    control->setTolerance(0.45, 0.47);
    // Drawn at 87..97 and 97..107; 104 lies only in the upper point's box.
    pressAt(control, QPoint(104, 5));
    ASSERT_EQ(control->activePoint(), 2);
    dragTo(control, QPoint(125, 5));
    releaseAt(control, QPoint(125, 5));
    Values const now = valuesOf(control);
    EXPECT_DOUBLE_EQ(now.lower, 0.45);
    EXPECT_DOUBLE_EQ(now.upper, 0.6);
}

// The points show while the pointer is over an enabled strip; leaving forgets the active point.
TEST_F(HslStripTest, PointsShowOnlyWhileHoveringAnEnabledStrip)
{
    auto const strip = makeStrip<Lightness>();
    CurveControl* const control = strip->curve()->control();
    auto const whiteAt = [&](QPoint p) {
        return test_support::paintedAlone(*strip).pixelColor(p) == QColor(Qt::white);
    };
    QPoint const lowerCentre = centreOf(control, 1);
    EXPECT_FALSE(whiteAt(lowerCentre));
    hoverAt(control, lowerCentre);
    EXPECT_TRUE(control->isHovering());
    EXPECT_EQ(control->activePoint(), 1);
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(whiteAt(lowerCentre));
    hoverAt(control, QPoint(150, 5));
    EXPECT_EQ(control->activePoint(), -1);
    // A window system reports the pointer leaving on its own time.
    hoverAt(control, QPoint(-50, -50));
    EXPECT_TRUE(waitFor([&] { return !control->isHovering(); }, 5000));
    EXPECT_FALSE(whiteAt(lowerCentre));

    strip->setEnabled(false);
    hoverAt(control, lowerCentre);
    EXPECT_FALSE(control->isHovering());
    EXPECT_FALSE(whiteAt(lowerCentre));
}

// The balloon while a point is dragged: its text per point and strip, whole numbers cut toward zero; shown on the
// press, following the drag, gone on the release. The default tolerance 0.5 - 0.4 is 36 degrees, not 35.
TEST_F(HslStripTest, TheBalloonNamesTheDraggedValue)
{
    struct Case
    {
        char const* strip;
        int point;
        QString pressed;
    };
    QString const degree(QChar(0x00B0));
    Case const cases[] = {
        {"hue", 0, QStringLiteral("Left softness: 36") + degree},
        {"hue", 1, QStringLiteral("Tolerance: 36") + degree},
        {"hue", 2, QStringLiteral("Tolerance: 36") + degree},
        {"hue", 3, QStringLiteral("Right softness: 36") + degree},
        {"saturation", 0, QStringLiteral("Left softness: 10%")},
        {"saturation", 1, QStringLiteral("Left: 40%")},
        {"lightness", 2, QStringLiteral("Right: 50%")},
        {"lightness", 3, QStringLiteral("Right softness: 10%")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.strip) + " point " + std::to_string(c.point));
        std::unique_ptr<QWidget> strip;
        Curve* curve = nullptr;
        if (QLatin1String(c.strip) == QLatin1String("hue")) {
            auto hue = makeStrip<Hue>();
            curve = hue->curve();
            strip = std::move(hue);
        } else if (QLatin1String(c.strip) == QLatin1String("saturation")) {
            auto saturation = makeStrip<Saturation>();
            curve = saturation->curve();
            strip = std::move(saturation);
        } else {
            auto lightness = makeStrip<Lightness>();
            curve = lightness->curve();
            strip = std::move(lightness);
        }
        CurveControl* const control = curve->control();
        QPoint const from = centreOf(control, c.point);
        pressAt(control, from);
        EXPECT_TRUE(control->isToolTipVisible());
        EXPECT_EQ(control->toolTipText().toStdString(), c.pressed.toStdString());
        releaseAt(control, from);
        EXPECT_FALSE(control->isToolTipVisible());
        test_support::moveCursorAway();
    }

    // Following the drag: the lower bound of the lightness strip to 0.25.
    auto const lightness = makeStrip<Lightness>();
    CurveControl* const control = lightness->curve()->control();
    pressAt(control, centreOf(control, 1));
    dragTo(control, QPoint(55, 5));
    EXPECT_EQ(control->toolTipText().toStdString(), "Left: 25%");
    releaseAt(control, QPoint(55, 5));

    // Without a handler no balloon shows.
    control->setTooltipHandler({});
    pressAt(control, centreOf(control, 1));
    EXPECT_TRUE(control->isDragging());
    EXPECT_FALSE(control->isToolTipVisible());
    releaseAt(control, centreOf(control, 1));
}

TEST_F(HslStripTest, TheBalloonTakesTheLanguageOfEachDrag)
{
    test_support::TextsTranslator translator({{QStringLiteral("Chromakey|Left"), QStringLiteral("Links")}});
    auto const strip = makeStrip<Saturation>();
    CurveControl* const control = strip->curve()->control();
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    pressAt(control, centreOf(control, 1));
    EXPECT_EQ(control->toolTipText().toStdString(), "Links: 40%");
    releaseAt(control, centreOf(control, 1));
    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
}

// The hue strip scrolls its scale so that the key range shows in one piece, while the key hue stays.
TEST_F(HslStripTest, TheHueStripScrollsARangeAcrossZeroIntoOnePiece)
{
    struct Case
    {
        Filter given;
        double offset, lower, upper, center;
    };
    Case const cases[] = {
        {{0.0, 0.2, 0.1, 0.1}, 0.1, 0.0, 0.2, 0.0},    {{0.98, 0.1, 0.1, 0.1}, 0.97, 0.9, 1.0, -0.02},
        {{0.5, 0.2, 0.1, 0.1}, 0.0, 0.4, 0.6, 0.5},    {{1.3, 0.2, 0.05, 0.0}, 0.0, 0.2, 0.4, 0.3},
        {{-0.25, 0.1, 0.0, 0.0}, 0.0, 0.7, 0.8, 0.75},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given.center);
        auto const hue = makeStrip<Hue>();
        QSignalSpy modified(hue.get(), &Hue::curveModified);
        hue->setCurve(c.given.center, c.given.tolerance, c.given.leftSoftness, c.given.rightSoftness);
        EXPECT_NEAR(hue->viewOffset(), c.offset, 1e-9);
        Values const stored = valuesOf(hue->curve()->control());
        EXPECT_NEAR(stored.lower, c.lower, 1e-9);
        EXPECT_NEAR(stored.upper, c.upper, 1e-9);
        EXPECT_DOUBLE_EQ(stored.left, c.given.leftSoftness);
        EXPECT_DOUBLE_EQ(stored.right, c.given.rightSoftness);
        double center = 0.0;
        double tolerance = 0.0;
        hue->getCurve(&center, &tolerance, nullptr, nullptr);
        EXPECT_NEAR(center, c.center, 1e-9);
        EXPECT_NEAR(tolerance, c.given.tolerance, 1e-9);
        EXPECT_EQ(modified.count(), 0);
    }
}

// A press beside the points pans scale and curve together, within the strip's ends; the key hue does not change,
// nothing is announced, and values pushed meanwhile are dropped.
TEST_F(HslStripTest, PanningTheHueStripKeepsTheKeyHue)
{
    auto const hue = makeStrip<Hue>();
    CurveControl* const control = hue->curve()->control();
    hue->setCurve(0.5, 0.2, 0.1, 0.1);
    QSignalSpy modified(hue.get(), &Hue::curveModified);
    auto const centerNow = [&] {
        double center = 0.0;
        hue->getCurve(&center, nullptr, nullptr, nullptr);
        return center - std::floor(center);
    };

    pressAt(control, QPoint(30, 5));
    ASSERT_TRUE(hue->isPanning());
    EXPECT_FALSE(control->isDragging());
    EXPECT_EQ(hue->cursor().shape(), Qt::BlankCursor);

    struct Step
    {
        int toX;
        double lower, upper, offset;
    };
    // 21 px of 210 is 0.1; then the upper bound stops at 1; then the lower one at 0.
    Step const steps[] = {{51, 0.5, 0.7, 0.1}, {200, 0.8, 1.0, 0.4}, {-300, 0.0, 0.2, 0.6}};
    for (Step const& step : steps) {
        dragTo(control, QPoint(step.toX, 5));
        Values const now = valuesOf(control);
        EXPECT_NEAR(now.lower, step.lower, 1e-9) << step.toX;
        EXPECT_NEAR(now.upper, step.upper, 1e-9) << step.toX;
        EXPECT_NEAR(hue->viewOffset(), step.offset, 1e-9) << step.toX;
        EXPECT_NEAR(centerNow(), 0.5, 1e-9) << step.toX;
    }
    hue->setCurve(0.9, 0.4, 0.0, 0.0);
    EXPECT_NEAR(valuesOf(control).upper, 0.2, 1e-9) << "a value pushed during the pan is dropped";
    releaseAt(control, QPoint(-300, 5));
    EXPECT_FALSE(hue->isPanning());
    EXPECT_EQ(hue->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(modified.count(), 0);

    // The saturation and lightness strips do not pan.
    auto const lightness = makeStrip<Lightness>();
    CurveControl* const flat = lightness->curve()->control();
    drag(flat, QPoint(30, 5), QPoint(90, 5));
    Values const still = valuesOf(flat);
    EXPECT_DOUBLE_EQ(still.lower, 0.4);
    EXPECT_DOUBLE_EQ(still.upper, 0.5);
}

// What the strips paint: the hue at x is ((x / width - offset) mod 1) * 360; disabled strips are pale.
TEST_F(HslStripTest, TheStripsPaintTheirScales)
{
    auto const hue = makeStrip<Hue>();
    auto const hueAt = [&](int x) { return test_support::widgetPicture(*hue).pixelColor(x, 2).hslHueF(); };
    // A quarter of the width shows 90 degrees; scrolled by 0.25 the left end shows 270.
    EXPECT_NEAR(hueAt(52) * 360.0, 90.0, 6.0);
    hue->setCurve(0.0, 0.5, 0.0, 0.0);
    ASSERT_NEAR(hue->viewOffset(), 0.25, 1e-9);
    EXPECT_NEAR(hueAt(1) * 360.0, 270.0, 6.0);
    EXPECT_NEAR(hueAt(105) * 360.0, 90.0, 6.0);
    EXPECT_GT(test_support::widgetPicture(*hue).pixelColor(52, 2).hslSaturationF(), 0.8);
    hue->setEnabled(false);
    EXPECT_LT(test_support::widgetPicture(*hue).pixelColor(52, 2).hslSaturationF(), 0.3);

    auto const saturation = makeStrip<Saturation>();
    saturation->setHue(1.25);
    EXPECT_DOUBLE_EQ(saturation->hue(), 0.25);
    QColor const vivid = test_support::widgetPicture(*saturation).pixelColor(208, 2);
    EXPECT_NEAR(vivid.hslHueF() * 360.0, 90.0, 3.0);
    EXPECT_GT(vivid.hslSaturationF(), 0.9);
    saturation->setEnabled(false);
    EXPECT_LT(test_support::widgetPicture(*saturation).pixelColor(208, 2).hslSaturationF(), 0.3);

    auto const lightness = makeStrip<Lightness>();
    EXPECT_EQ(test_support::widgetPicture(*lightness).pixelColor(0, 2), QColor(62, 62, 62));
    lightness->setEnabled(false);
    EXPECT_EQ(test_support::widgetPicture(*lightness).pixelColor(0, 2), QColor(100, 100, 100));
}

class HslEditorTest : public KeyingWidgetsTest
{
protected:
    void SetUp() override
    {
        KeyingWidgetsTest::SetUp();
        block = std::make_unique<AlgorithmSettings>();
        block->setFixedWidth(210);
        showTopLevel(block.get());
        settle();
    }

    void TearDown() override
    {
        block.reset();
        KeyingWidgetsTest::TearDown();
    }

    CurveControl* control(int strip) const
    {
        HsvChannels* const channels = block->channels();
        if (strip == 0)
            return channels->hueStrip()->curve()->control();
        if (strip == 1)
            return channels->saturationStrip()->curve()->control();
        return channels->lightnessStrip()->curve()->control();
    }

    std::unique_ptr<AlgorithmSettings> block;
};

TEST_F(HslEditorTest, TheRecordGoesInAndComesOutUnchangedWithoutAnnouncement)
{
    QSignalSpy changed(block.get(), &AlgorithmSettings::settingsChanged);
    Settings given;
    given.spillSuppression = true;
    given.shrinkContour = 7;
    given.hue = {0.33, 0.1, 0.05, 0.02};
    given.saturation = {0.6, 0.3, 0.1, 0.2};
    given.luminance = {0.5, 0.4, 0.0, 0.15};
    block->setSettings(given);
    settle();
    EXPECT_EQ(changed.count(), 0);
    Settings const read = block->settings();
    EXPECT_TRUE(read.spillSuppression);
    EXPECT_EQ(read.shrinkContour, 7);
    EXPECT_NEAR(read.hue.center - std::floor(read.hue.center), 0.33, 1e-9);
    EXPECT_NEAR(read.hue.tolerance, 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(read.hue.leftSoftness, 0.05);
    EXPECT_NEAR(read.saturation.center, 0.6, 1e-9);
    EXPECT_NEAR(read.saturation.tolerance, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(read.saturation.rightSoftness, 0.2);
    EXPECT_NEAR(read.luminance.center, 0.5, 1e-9);
    EXPECT_NEAR(read.luminance.tolerance, 0.4, 1e-9);
    EXPECT_NEAR(block->channels()->saturationStrip()->hue(), 0.33, 1e-9) << "the saturation strip takes the key hue";
}

// Every user change is announced once, from the event loop, when the new value can already be read.
TEST_F(HslEditorTest, EachUserChangeIsAnnouncedOnceAfterTheEvent)
{
    QSignalSpy changed(block.get(), &AlgorithmSettings::settingsChanged);
    auto* const spill = test_support::descendantOfType<ui::controls::CheckBox>(block.get());
    ASSERT_NE(spill, nullptr);
    EXPECT_EQ(spill->text(), QStringLiteral("Spill suppression"));
    bool checkedAtDelivery = false;
    QObject::connect(block.get(), &AlgorithmSettings::settingsChanged, block.get(),
                     [&] { checkedAtDelivery = block->settings().spillSuppression; });
    pressAt(spill, spill->rect().center());
    releaseAt(spill, spill->rect().center());
    ASSERT_TRUE(waitFor([&] { return changed.count() == 1; }));
    EXPECT_TRUE(checkedAtDelivery);

    auto* const shrink = test_support::descendantOfType<ui::tools::SlideredNumberField>(block.get());
    ASSERT_NE(shrink, nullptr);
    EXPECT_EQ(shrink->title(), QStringLiteral("Shrink contour"));
    clickSliderEnd(shrink, true);
    ASSERT_TRUE(waitFor([&] { return changed.count() == 2; }));
    EXPECT_EQ(block->settings().shrinkContour, 10);

    // A drag of the lightness strip's upper bound to 0.7.
    CurveControl* const lightness = control(2);
    QPoint const from = centreOf(lightness, 2);
    pressAt(lightness, from);
    dragTo(lightness, QPoint(145, from.y()));
    releaseAt(lightness, QPoint(145, from.y()));
    settle();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_NEAR(block->settings().luminance.center, (0.4 + 0.7) / 2.0, 1e-9);
    EXPECT_NEAR(block->settings().luminance.tolerance, 0.3, 1e-9);

    // A hue drag also recolours the saturation strip.
    CurveControl* const hue = control(0);
    QPoint const hueFrom = centreOf(hue, 1);
    drag(hue, hueFrom, QPoint(25, hueFrom.y()));
    settle();
    EXPECT_EQ(changed.count(), 4);
    Filter const keyed = block->settings().hue;
    EXPECT_NEAR(keyed.center, (0.1 + 0.5) / 2.0, 1e-9);
    EXPECT_NEAR(block->channels()->saturationStrip()->hue(), 0.3, 1e-9);

    // The saturation strip is announced too.
    CurveControl* const saturation = control(1);
    drag(saturation, centreOf(saturation, 3), QPoint(190, 19));
    settle();
    EXPECT_EQ(changed.count(), 5);
}

} // namespace keying_settings::hsl_editor
