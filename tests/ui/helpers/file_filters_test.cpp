/*
 * Compares the file dialogs' filter strings with the expected text, character by character. In
 * Qt's syntax ";;" separates the entries, and an entry is a description followed by its patterns
 * in parentheses, separated by blanks. Picture patterns are spelled out here, while video patterns
 * come from the program's own list, so a new video extension leaves the first test passing but
 * changes the count in the second.
 */
#include "libcore/misc/file_kinds.h"
#include "ui/helpers/file_filters.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace ui::helpers;

QString const images = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.ico *.tif *.tiff *.svg");

// The leading "*." serves the first extension and the separator the others: mp4 and mov give
// "*.mp4 *.mov".
QString videos()
{
    return QStringLiteral("*.") + core::misc::videoExtensions().join(QStringLiteral(" *."));
}

TEST(FileFilters, EachDialogGetsItsEntriesInQtSyntax)
{
    // The order inside an entry counts: the media filter puts pictures first, the virtual
    // background filter puts videos first and takes only four picture patterns.
    struct Case
    {
        char const* name;
        QString actual;
        QString expected;
    } const cases[] = {
        {"image", openImageFilesFilter(), "Image files (" + images + ");;All files (*.*)"},
        {"movie", openMovieFilesFilter(), "Video files (" + videos() + ");;All files (*.*)"},
        {"media", openMediaFilesFilter(),
         "Images & Videos (" + images + " " + videos() + ");;Image files (" + images + ");;Video files (" + videos() +
             ");;All files (*.*)"},
        {"virtual background", openVirtualBackgroundFilter(),
         "Images & Videos (" + videos() + " *.png *.jpg *.jpeg *.bmp);;Image files (*.png *.jpg *.jpeg *.bmp);;" +
             "Video files (" + videos() + ");;All files (*.*)"},
        {"effect", openCustomEffectFilter(), "Effects (*.vzv *.vze *.vzep *.png *.gif *.webp *.jpg)"},
        {"presentation", openPresentationFilter(), "Presentation (*.ppt *.pptx *.key)"},
        {"pdf", openPdfFilter(), "PDF (*.pdf)"},
        {"preset", openVideoPresetFilter(), "Preset (*.vzbox)"},
        {"project", openProjectFilter(), "Project (*.vzpro)"},
        {"png", savePNGFilesFilter(), "Portable Network Graphics (*.png)"},
        {"playlist", openAudioPLaylistFilter(), "Audio Playlist (*.m3u)"},
        // Bare lists: no description, no parentheses, and the blank after the last pattern stays.
        {"audio", openAudioFilesFilter(),
         "*.mp3 *.aiff *.flac *.m4a *.mpc *.ogg *.wav *.wma *.m4b *.m4p *.au *.sd2 *.snd *.amr "},
        {"game", openGameFilesFilter(), "*.exe *.lnk "},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(FileFilters, EveryVideoExtensionReachesTheVideoEntries)
{
    // The video list is long; a filter that dropped or reordered one would still look plausible.
    QString const movie = openMovieFilesFilter();
    // Cuts "Video files (*.a *.b)" out of the whole filter; the next line keeps what lies between
    // the parentheses, "*.a *.b".
    QString const entry = movie.section(QStringLiteral(";;"), 0, 0);
    QString const inside = entry.mid(entry.indexOf('(') + 1).chopped(1);
    QStringList expected;
    for (QString const& extension : core::misc::videoExtensions())
        expected << "*." + extension;
    EXPECT_EQ(inside.split(' '), expected);
    // Both sides above come from videoExtensions(), so an extension lost there would go unnoticed
    // without this fixed count.
    EXPECT_EQ(expected.size(), 58);
}

} // namespace
