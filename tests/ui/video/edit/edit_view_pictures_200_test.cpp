/*
 * Runs the shared edit view picture steps once, with 200 ending each picture name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/edit/edit_view_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class EditViewPictures200 : public edit_pictures::EditViewPictures
{
};

TEST_F(EditViewPictures200, RendererAndBackdropInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
