// The live window without the person's background on the software back-end.

#include "libcore/settings/types/render_type.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/live/background_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace live_background {

class OverlayBackgroundRemoval : public BackgroundRemoval
{
protected:
    OverlayBackgroundRemoval()
    {
        renderType = core::video::RenderType::Software;
        backEnd = QStringLiteral("software");
    }
};

TEST_F(OverlayBackgroundRemoval, TheGroundBecomesTransparentAndTheFigureStays)
{
    groundGoesAndComesBack();
}

} // namespace live_background
