/*
 * Runs the shared picture pass once at density 100, where the frame is 420 by 480.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_test {

class IpCameraPictures100 : public IpCameraPictures
{
};

TEST_F(IpCameraPictures100, KeepsTheTabTheEditorAndTheSearch)
{
    keepAll(QStringLiteral("100"));
}

} // namespace ip_camera_test
