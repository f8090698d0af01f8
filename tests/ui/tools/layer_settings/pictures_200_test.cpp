/*
 * Runs the fixture's shared keepAll pass with the text "200" under the interface_application test
 * main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using LayerSettingsPictures200 = layer_settings_fixture::LayerSettingsPictures;

TEST_F(LayerSettingsPictures200, EveryStateInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
