// The background-replacement panel of a build whose hidden features disable chroma key: no chroma-key control is
// built, and the body answers for them as without a key.

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/hidden_features_file.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/replace_background_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/tools/virtual_background/chromakey/settings.h"
#include "ui/tools/virtual_background/chromakey/setup_control.h"
#include "ui/tools/virtual_background/portrait_matting/settings.h"
#include "ui/tools/virtual_background/replace_background.h"
#include "ui/tools/virtual_background/replace_background_widget.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

// This start disables chroma key before anything reads the build's hidden features.
VZ_TEST_MAIN(vb_hidden_chromakey)
{
    test_support::HiddenFeaturesFile const hidden("disable-chromakey");
    if (!hidden.isValid())
        return 2;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace replace_background_hidden_chromakey_test {

using namespace replace_background_fixture;
using ui::tools::virtual_background::ReplaceBackground;
using ui::tools::virtual_background::ReplaceBackgroundWidget;

class PanelWithoutChromaKey : public ReplaceBackgroundTest
{
protected:
    void releaseViews() override { panel.reset(); }
    std::unique_ptr<ReplaceBackground> panel;
};

TEST_F(PanelWithoutChromaKey, BuildsNoChromaKeyControl)
{
    ASSERT_TRUE(core::feature::manager()->uiFeatureManager()->hiddenFeatures()->disableChromakey());
    keyByColour(0);
    select(0);
    panel = std::make_unique<ReplaceBackground>(&facades(), ReplaceBackground::Config{true, true});
    panel->show();
    settle();
    ReplaceBackgroundWidget* const body = panel->body();
    EXPECT_EQ(body->greenScreenCheckBox(), nullptr);
    EXPECT_EQ(body->hint(), nullptr);
    EXPECT_EQ(body->setupControl(), nullptr);
    EXPECT_EQ(body->chromakeySettings(), nullptr);
    EXPECT_TRUE(panel->findChildren<ui::tools::virtual_background::chromakey::SetupControl*>().isEmpty());
    EXPECT_TRUE(panel->findChildren<ui::tools::virtual_background::chromakey::Settings*>().isEmpty());
    EXPECT_EQ(body->findChildren<ui::controls::CheckBox*>().size(), 1) << "only the blur box";
    EXPECT_NE(body->mattingSettings(), nullptr);

    // The layer keys by colour, which the body cannot show: its answers are those of no key, and its chroma-key
    // setters do nothing.
    QSignalSpy reveals(body, &ReplaceBackgroundWidget::revealWidgetRequested);
    body->setIHaveGreenScreen(true);
    body->setChromakeySetup(chromakey::SetupMode::ColorPicker);
    body->setChromakeyBlurContour(3);
    body->setChromakeyAlgorithm(chromakey::AlgorithmType::Yuv);
    body->setChromakeyYUVSettings({50.0, 20.0});
    EXPECT_FALSE(body->isIHaveGreenScreen());
    EXPECT_EQ(body->chromakeyBlurContour(), 0);
    EXPECT_EQ(body->chromakeyAlgorithm(), chromakey::defaultAlgorithmType());
    EXPECT_EQ(body->chromakeyYUVSettings().softness, 0.0);
    EXPECT_EQ(body->chromakeyHSLSettings().shrinkContour, 0);
    EXPECT_TRUE(reveals.isEmpty());
}

} // namespace replace_background_hidden_chromakey_test
