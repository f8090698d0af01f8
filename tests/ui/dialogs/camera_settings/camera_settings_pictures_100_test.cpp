/*
 * Runs the shared camera settings pictures once, under the scale name "100".
 */
#include "tests/ui/dialogs/camera_settings/camera_settings_pictures.h"

namespace camera_settings_pictures {

class CameraSettingsPictures100 : public CameraSettingsPictures
{
};

TEST_F(CameraSettingsPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace camera_settings_pictures
