#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/rows_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_rows_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using RowPictures100 = RowPictures;

TEST_F(RowPictures100, At100Percent)
{
    drawAll("100");
}

} // namespace rtmp_rows_test
