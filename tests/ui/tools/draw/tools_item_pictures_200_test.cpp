/*
 * Runs the same two shared fixtures under suite names that differ from those of the 100 sheets,
 * handing keepAll the text "200".
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/tools_item_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ToolsItemPictures200 = tools_item_fixture::ToolsItemPictures;

TEST_F(ToolsItemPictures200, EveryStateInBothThemes)
{
    keepAll(QStringLiteral("200"));
}

using ActionBoxPictures200 = tools_item_fixture::ActionBoxPictures;

TEST_F(ActionBoxPictures200, BothThemes)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
