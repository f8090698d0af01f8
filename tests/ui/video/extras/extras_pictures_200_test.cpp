/*
 * Runs the shared picture check keepAll of the ExtrasPictures fixture with "200", under the
 * interface_application test main.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class ExtrasPictures200 : public extras_pictures::ExtrasPictures
{
};

TEST_F(ExtrasPictures200, ButtonsMenusRecordingPostersAndCountdownInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
