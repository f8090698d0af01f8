// The source properties of the synthetic camera shown by two layers: the dialog's title and page, the crop shared
// by both layers when asked, and the other open dialog's check box following the sharing.

#include "libcore/video/source/info/camera_info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/source_properties/source_properties_fixture.h"
#include "tests/ui/language_change.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_properties_test {

class SourcePropertiesCamera : public SourcePropertiesTest
{
protected:
    // The layer plays the synthetic camera, and the camera's frames have arrived.
    bool playCamera(ILayer& target)
    {
        core::video::player::Player& player = *target.player();
        auto const camera = QSharedPointer<info::CameraInfo>::create(
            QString::fromLatin1(platform::capture::synthetic::defaultDeviceName));
        return test_support::showSource(
            player, camera,
            [&] {
                return player.currentSource() && player.currentSource()->info() == camera &&
                       player.currentSource()->currentFrame() != nullptr;
            },
            250, std::chrono::milliseconds(20));
    }

    static ui::controls::CheckBox* shareBox(ui::dialogs::SourcePropertiesDialog& shown)
    {
        return shown.findChild<ui::controls::CheckBox*>();
    }

    // A click as the check box reports one, which flips it before its users hear of it.
    static void click(ui::controls::CheckBox* box)
    {
        ASSERT_NE(box, nullptr);
        emit box->clicked(Qt::NoModifier);
    }
    using SourcePropertiesTest::click;
};

TEST_F(SourcePropertiesCamera, TwoLayersOfOneCameraShareTheCropWhenAsked)
{
    int const secondId = facades.layers().addLayer(live->id());
    ASSERT_GT(secondId, 0);
    QSharedPointer<ILayer> const second = live->layers().last();
    ASSERT_TRUE(second && second != layer);
    ASSERT_TRUE(playCamera(*layer));
    ASSERT_TRUE(playCamera(*second));
    Source* const secondSource = second->player()->currentSource().data();

    // The camera's frame size, as the preview measures it.
    QSize const cameraSize = source()->currentFrame()->size();
    open(layerId, QSizeF(cameraSize));
    EXPECT_EQ(dialog->title(), QStringLiteral("Webcam Properties"));
    // The camera's own section lists its formats and its sync offset on the page.
    EXPECT_FALSE(dialog->isEmpty());
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("autoFormat")), nullptr);
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("syncOffsetSlider")), nullptr);
    ui::controls::CheckBox* const box = shareBox(*dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Apply Crop to all layers containing this source"));
    EXPECT_FALSE(box->isChecked());

    // A second dialog over the other layer, open meanwhile, follows the sharing.
    ui::dialogs::SourcePropertiesDialog other(&facades, secondId);
    ui::controls::CheckBox* const otherBox = shareBox(other);
    ASSERT_NE(otherBox, nullptr);

    click(box);
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(facades.layers().cropSource(layerId)->cropShared);
    EXPECT_TRUE(source()->isCroppedAtHubLevel());
    EXPECT_TRUE(secondSource->isCroppedAtHubLevel());
    EXPECT_TRUE(otherBox->isChecked());

    drag({0.0, 0.5}, {0.25, 0.5});
    click(button("Apply Crop"));
    QRectF const applied = source()->croppedRect();
    EXPECT_NEAR(applied.x(), 0.25, 0.003);
    EXPECT_EQ(secondSource->croppedRect(), applied) << "both layers show the shared crop";

    // Sharing off: each layer keeps its own crop from then on.
    click(box);
    EXPECT_FALSE(secondSource->isCroppedAtHubLevel());
    EXPECT_FALSE(otherBox->isChecked());
    drag({0.25, 0.5}, {0.5, 0.5});
    click(button("Apply Crop"));
    EXPECT_NEAR(source()->croppedRect().x(), 0.5, 0.003);
    EXPECT_NEAR(secondSource->croppedRect().x(), 0.25, 0.003);
}

// A language change while the dialog is open translates its title, the crop buttons, the sharing box and the
// camera's sections; switched back, the English texts return.
TEST_F(SourcePropertiesCamera, ALanguageChangeWhileOpenRetranslatesTheDialog)
{
    ASSERT_TRUE(playCamera(*layer));
    open(layerId, QSizeF(source()->currentFrame()->size()));
    auto const texts = [this] {
        QStringList shown{dialog->title()};
        for (auto* const text : dialog->findChildren<ui::controls::PlainText*>())
            shown << text->text();
        for (auto* const button : dialog->findChildren<ui::controls::FlatButton*>())
            shown << button->text();
        shown << shareBox(*dialog)->text();
        return shown;
    };
    QStringList const english = texts();
    test_support::TextsTranslator german({
        {"VideoWindow|Webcam Properties", "Webcam-Eigenschaften"},
        {"VideoWindow|Reset Crop", "Zuschnitt zurücksetzen"},
        {"VideoWindow|Apply Crop", "Zuschnitt anwenden"},
        {"VideoWindow|Apply Crop to all layers containing this source", "Auf alle Ebenen dieser Quelle anwenden"},
        {"AudioDevices|Sync Offset", "Versatz"},
        {"VideoWindow|Video Format", "Videoformat"},
        {"ImageTab|Resolution", "Auflösung"},
    });
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    QStringList const translated = texts();
    for (char const* const expected : {"Webcam-Eigenschaften", "Zuschnitt zurücksetzen", "Zuschnitt anwenden",
                                       "Auf alle Ebenen dieser Quelle anwenden", "Versatz", "Videoformat", "Auflösung"})
        EXPECT_TRUE(translated.contains(QString::fromUtf8(expected))) << expected;
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(texts(), english);
}

} // namespace source_properties_test
