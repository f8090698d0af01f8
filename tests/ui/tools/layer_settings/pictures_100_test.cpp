/*
 * Runs the fixture's shared keepAll pass with the text "100" under the interface_application test
 * main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using LayerSettingsPictures100 = layer_settings_fixture::LayerSettingsPictures;

TEST_F(LayerSettingsPictures100, EveryStateInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
