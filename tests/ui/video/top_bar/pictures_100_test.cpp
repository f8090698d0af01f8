/*
 * Runs the shared picture sequence with the tag 100, which only names the pictures kept.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_pictures.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class TopBarPictures100 : public top_bar_fixture::TopBarPictures
{
};

TEST_F(TopBarPictures100, StartMarksAndDrawMenuInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
