/*
 * Runs the shared picture fixtures for the item and the action box under suite names of their own,
 * handing keepAll the text "100".
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/draw/tools_item_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ToolsItemPictures100 = tools_item_fixture::ToolsItemPictures;

TEST_F(ToolsItemPictures100, EveryStateInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

using ActionBoxPictures100 = tools_item_fixture::ActionBoxPictures;

TEST_F(ActionBoxPictures100, BothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
