/*
 * Runs the shared picture sequence with the tag 200, which only names the pictures kept.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_pictures.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class TopBarPictures200 : public top_bar_fixture::TopBarPictures
{
};

TEST_F(TopBarPictures200, StartMarksAndDrawMenuInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
