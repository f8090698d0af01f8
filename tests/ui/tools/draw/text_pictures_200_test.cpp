/*
 * Runs the shared picture fixture once, tagging each kept picture with the scale 200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/text_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using TextPictures200 = text_widget_fixture::TextPictures;

TEST_F(TextPictures200, EveryStateInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
