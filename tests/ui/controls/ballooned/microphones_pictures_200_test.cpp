#include "tests/support/test_main.h"
#include "tests/ui/controls/ballooned/microphones_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace balloon_microphones_test {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using BalloonMicrophonesPicturesDouble = BalloonMicrophonesPictures;
TEST_F(BalloonMicrophonesPicturesDouble, At200Percent)
{
    keepAll(QStringLiteral("200"));
}

} // namespace balloon_microphones_test
