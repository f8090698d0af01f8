#pragma once

// Pictures of B's call window in each of its states, in both themes: connecting with the program's own picture and
// the loading dots, the bar shown under the pointer, too small for the own picture, full screen, and the call
// ended.

#include "tests/ui/im/fullscreen/fullscreen_fixture.h"

#include <gtest/gtest.h>

namespace im_test {

class FullscreenPictures : public FullscreenFixture
{
protected:
    void keepAll(QString const& scale)
    {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        QColor const program(0x2e, 0x9c, 0xa6);
        ASSERT_NO_FATAL_FAILURE(showProgramColor(program));
        ASSERT_TRUE(ownPictureShown());
        ASSERT_TRUE(ownPictureShows(program));
        keepInBothThemes(QStringLiteral("connecting"), scale);

        test_support::moveCursorTo(bar());
        keepInBothThemes(QStringLiteral("connecting_hovered"), scale);

        ASSERT_NO_FATAL_FAILURE(resizeArea(QSize(px(500), px(300))));
        keepInBothThemes(QStringLiteral("small"), scale);

        window()->showFullScreen();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window()->isFullScreen(); }));
        test_support::moveCursorTo(bar());
        keepInBothThemes(QStringLiteral("full_screen"), scale);

        window()->showNormal();
        ASSERT_NO_FATAL_FAILURE(resizeArea(QSize(px(704), px(396))));
        ASSERT_TRUE(endCallOfB());
        test_support::moveCursorTo(bar());
        keepInBothThemes(QStringLiteral("ended"), scale);
    }
};

} // namespace im_test
