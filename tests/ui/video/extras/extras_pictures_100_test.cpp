/*
 * Runs the shared picture check keepAll of the ExtrasPictures fixture with "100", under the
 * interface_application test main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class ExtrasPictures100 : public extras_pictures::ExtrasPictures
{
};

TEST_F(ExtrasPictures100, ButtonsMenusRecordingPostersAndCountdownInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
