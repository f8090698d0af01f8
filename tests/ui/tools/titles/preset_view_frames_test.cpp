// The title editor's edits in the frames the engine composes: words typed into the title field, in a colour picked
// from the editor's colour menu, show in the live scene's frame while the title is on; a hide-after time typed into
// the editor takes the title out of the frames once it has run.
#include "libcore/media/image_sample.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/preset_view_fixture.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_item.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/text_edit.h"

#include <QElapsedTimer>
#include <QImage>

#include <cstdlib>

VZ_USE_TEST_MAIN(interface_application);

namespace preset_view_frames_test {

using namespace preset_view_fixture;

// Pixels of the picture within a small distance of the colour.
int pixelsNear(QImage const& image, QColor const& colour, int tolerance = 30)
{
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor const c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++found;
        }
    return found;
}

class PresetViewFrames : public PresetViewTest
{
protected:
    Rendering rendering() const override { return Rendering::AsWhileShown; }

    void SetUp() override
    {
        PresetViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(video()->setResolutionType(core::video::resolution::Type::P720));
        // A scene without layers: only the title draws over its ground.
        for (auto const& layer : box->layers())
            box->removeLayer(layer);
        Objects::TitleLine line = title().title;
        line.text = QString();
        ASSERT_TRUE(objects().setTitleLine(objectId, titleId, false, line));
        ASSERT_TRUE(objects().setTitleAnimation(objectId, titleId, 0));
        ASSERT_TRUE(objects().setTitleHideAfter(objectId, titleId, 0));
        ASSERT_TRUE(objects().showTitle(objectId, titleId));
        settle();
    }

    // A frame composed after what was done so far: the next frames until two in a row match.
    QImage frame()
    {
        settle();
        auto last = video()->currentLiveFrame();
        QImage previous;
        QImage taken;
        int fresh = 0;
        test_support::eventuallyRunningEvents(
            [&] {
                auto const current = video()->currentLiveFrame();
                if (!current || current == last)
                    return false;
                last = current;
                QImage const image = current->image().convertToFormat(QImage::Format_ARGB32);
                if (++fresh < 3)
                    return false;
                if (!previous.isNull() && previous == image) {
                    taken = image;
                    return true;
                }
                previous = image;
                return false;
            },
            15000);
        return taken;
    }
};

TEST_F(PresetViewFrames, TypedWordsInAPickedColourShowInTheFrame)
{
    open();
    QImage const before = frame();
    ASSERT_FALSE(before.isNull()) << "the engine composes no frame";

    // The swatch of the colour menu least present in the frame so far.
    auto* const button = part<ui::controls::ColorComboBox>("titleEditorTitleColor");
    QColor picked;
    Answer const answer([] { return openMenu() && openMenu()->isVisible(); },
                        [&] {
                            QMenu* const menu = openMenu();
                            QTest::qWait(100);
                            ui::controls::ColorItem* best = nullptr;
                            int bestCount = 0;
                            for (auto* const item : menu->findChildren<ui::controls::ColorItem*>()) {
                                QColor const c = item->color();
                                if (!item->isVisible() || c.alpha() != 255 || c.hsvSaturation() < 200 ||
                                    c.value() < 200)
                                    continue;
                                int const count = pixelsNear(before, c);
                                if (!best || count < bestCount) {
                                    best = item;
                                    bestCount = count;
                                }
                            }
                            if (best) {
                                picked = best->color();
                                clickOn(best);
                                video_panel_fixture::waitUntil([&] { return title().title.textColor == picked; }, 3000);
                            }
                            menu->close();
                        });
    ASSERT_TRUE(clickOn(button));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer.ran(); }, 10000)) << "no colour menu";
    ASSERT_TRUE(picked.isValid()) << "no saturated swatch";
    ASSERT_EQ(title().title.textColor, picked);

    auto* const field = part<ui::controls::TextEdit>("titleEditorTitleText");
    ASSERT_TRUE(clickOn(field));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("WWWWWW")}));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return title().title.text == QStringLiteral("WWWWWW"); }, 5000));

    QImage const after = frame();
    ASSERT_FALSE(after.isNull());
    int const was = pixelsNear(before, picked);
    int const is = pixelsNear(after, picked);
    EXPECT_GT(is, was + 100) << "the words in the picked colour: " << was << " pixels before, " << is << " after";
    test_support::keepPicture(after, QStringLiteral("title_editor_frame"));
}

// Three seconds typed into the editor: the title switched on shows its band in the frames, and the band is gone from
// them after its time, with no hand on the switch; the switch turns off with it. (A scene with nothing on shows a
// moving ground, so the band is found by its colour.)
TEST_F(PresetViewFrames, AHideAfterTimeTypedInTheEditorTakesTheTitleOutOfTheFrames)
{
    open();
    QColor const band = title().title.backgroundColor;
    ASSERT_GT(band.hsvSaturation(), 150) << "a package whose band has a colour of its own";
    QImage const shown = frame();
    ASSERT_FALSE(shown.isNull()) << "the engine composes no frame";
    int const bandPixels = pixelsNear(shown, band);
    ASSERT_GT(bandPixels, 2000) << "the title's band is not in the frame";
    ASSERT_TRUE(objects().hideTitles(objectId));

    auto* const field = part<ui::controls::NumberEdit>("titleEditorHideAfter");
    ASSERT_TRUE(clickOn(field->lineEdit()));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->lineEdit()->hasFocus(); }, 3000))
        << "the field took no focus";
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("3")}));
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return title().hideAfterSeconds == 3; }, 5000))
        << "the typed time did not reach the title";
    ASSERT_TRUE(objects().showTitle(objectId, titleId));
    QElapsedTimer shownFor;
    shownFor.start();

    auto bandNow = [&] {
        auto const current = video()->currentLiveFrame();
        return current ? pixelsNear(current->image().convertToFormat(QImage::Format_ARGB32), band) : -1;
    };
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return bandNow() > bandPixels / 2; }, 5000))
        << "the title did not come back on";
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return bandNow() >= 0 && bandNow() < bandPixels / 20; }, 9000))
        << "the title was still in the frames " << shownFor.elapsed() << " ms after it came on";
    EXPECT_GE(shownFor.elapsed(), 2500) << "the title left before its time";
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return !title().enabled; }, 3000))
        << "the title still counts as on";
}

} // namespace preset_view_frames_test
