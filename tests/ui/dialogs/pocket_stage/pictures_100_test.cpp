/*
 * Runs the inherited keepSheet() once, with "100" as its only argument.
 */
#include "tests/ui/dialogs/pocket_stage/pictures.h"

namespace pocket_stage_test {

class PocketStagePictures100 : public PocketStagePicturesSheet
{
};

TEST_F(PocketStagePictures100, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("100"));
}

} // namespace pocket_stage_test
