#pragma once

// Pictures of the file preview in its states, in both built-in themes, for a person to look at: a picture with the
// buttons, a movie with its transport, a paused movie, the end with repeat, and an invalid file. A program runs at
// one DPI: the 100 % and 200 % sheets are two entries, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/sharing/sharing_fixture.h"

namespace sharing_test {

class SharingPictures : public dialog_kit::BothThemesSheet<SharingDialogTest>
{
protected:
    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] {
            SharingDialog dialog({media->picture, media->movie, media->damaged}, 0);
            runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
                ASSERT_TRUE(settled(shown));
                keep(shown, QStringLiteral("sharing_picture"));
                shown.showNext();
                ASSERT_TRUE(settled(shown));
                ASSERT_TRUE(settleUntil([&] { return shown.moviePanel()->progressSlider()->value() > 200; }));
                keep(shown, QStringLiteral("sharing_movie"));
                shown.moviePanel()->playOrPauseButton()->click();
                keep(shown, QStringLiteral("sharing_movie_paused"));
                shown.moviePanel()->playOrPauseButton()->click();
                ASSERT_TRUE(settleUntil([&] { return shown.moviePanel()->repeatButton()->isVisible(); }));
                keep(shown, QStringLiteral("sharing_movie_end"));
                shown.showNext();
                ASSERT_TRUE(settled(shown));
                keep(shown, QStringLiteral("sharing_invalid_file"));
                shown.reject();
            });
        });
    }
};

} // namespace sharing_test
