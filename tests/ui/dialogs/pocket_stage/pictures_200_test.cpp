/*
 * Calls the inherited keepSheet() a single time and passes it "200".
 */
#include "tests/ui/dialogs/pocket_stage/pictures.h"

namespace pocket_stage_test {

class PocketStagePictures200 : public PocketStagePicturesSheet
{
};

TEST_F(PocketStagePictures200, EveryStateInBothThemes)
{
    keepSheet(QStringLiteral("200"));
}

} // namespace pocket_stage_test
