#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/strip_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace strip_test {

// A suite of its own: a suite belongs to one entry.
class StripPictures100 : public StripPictures
{
};

TEST_F(StripPictures100, Strip100)
{
    keepAll(QStringLiteral("100"));
}

} // namespace strip_test
