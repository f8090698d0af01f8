/*
 * Keeps the shared set of balloon list pictures, marked 100 in their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/controls/ballooned/microphones_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace balloon_microphones_test {

TEST_F(BalloonMicrophonesPictures, At100Percent)
{
    keepAll(QStringLiteral("100"));
}

} // namespace balloon_microphones_test
