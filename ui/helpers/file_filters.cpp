/*
 * Builds the dialogs' name filters from the extension lists in core::misc. A list becomes a run of
 * "*.ext" patterns, which then replaces the markers in the description. The description is
 * translated first and filled afterwards, so a translation has to keep the markers %1 to %3. The
 * two bare lists and the audio playlist filter skip the translation.
 */
#include "ui/helpers/file_filters.h"

#include "libcore/misc/file_kinds.h"

#include <QCoreApplication>
#include <QStringList>

namespace ui::helpers {

namespace {

// {"png", "jpg"} gives "*.png *.jpg"; the blank the loop leaves at the end is trimmed. An empty
// list gives an empty string.
QString patterns(QStringList const& extensions)
{
    QString list;
    for (QString const& extension : extensions)
        list += QStringLiteral("*.") + extension + QLatin1Char(' ');
    return list.trimmed();
}

// The bare lists keep the blank after their last pattern: their users take them as they are.
QString barePatterns(QStringList const& extensions)
{
    QString list;
    for (QString const& extension : extensions)
        list += QStringLiteral("*.%1 ").arg(extension);
    return list;
}

// The source text is the key within the "Mix" context: a reworded literal no longer finds its
// translation and is shown untranslated.
QString mix(char const* text)
{
    return QCoreApplication::translate("Mix", text);
}

} // namespace

QString openImageFilesFilter()
{
    return mix("Image files (%1);;All files (*.*)").arg(patterns(core::misc::imageExtensions()));
}

QString openMovieFilesFilter()
{
    return mix("Video files (%1);;All files (*.*)").arg(patterns(core::misc::videoExtensions()));
}

QString openMediaFilesFilter()
{
    QString const images = patterns(core::misc::imageExtensions());
    QString const videos = patterns(core::misc::videoExtensions());
    // One substitution, so that a "%" in a list can never be taken for a marker of the next one.
    return mix("Images & Videos (%1);;Image files (%2);;Video files (%3);;All files (*.*)")
        .arg(images + QLatin1Char(' ') + videos, images, videos);
}

QString openVirtualBackgroundFilter()
{
    QStringList const videos = core::misc::videoExtensions();
    QStringList const images = core::misc::customVirtualBackgroundImageExtension();
    // Each arg() fills the lowest marker left, so the order of the calls has to be that of the
    // numbers. The context is "VirtualBackground", so a translation of the same text under "Mix"
    // does not apply.
    return QCoreApplication::translate("VirtualBackground",
                                       "Images & Videos (%1);;Image files (%2);;Video files (%3);;All files (*.*)")
        .arg(patterns(videos + images))
        .arg(patterns(images))
        .arg(patterns(videos));
}

QString openCustomEffectFilter()
{
    // Three lists share one entry, and there is no "All files" entry beside it.
    return mix("Effects (%1)")
        .arg(patterns(core::misc::videoEffectFileExtensions() + core::misc::videoEffectPackFileExtensions() +
                      core::misc::videoCustomEffectFileExtensions()));
}

QString openPresentationFilter()
{
    return mix("Presentation (%1)").arg(patterns(core::misc::presentationExtensions()));
}

QString openPdfFilter()
{
    return mix("PDF (%1)").arg(patterns({QStringLiteral("pdf")}));
}

QString openVideoPresetFilter()
{
    return mix("Preset (%1)").arg(patterns({core::misc::videoPresetFileExtension()}));
}

QString openProjectFilter()
{
    return mix("Project (%1)").arg(patterns({core::misc::projectFileExtension()}));
}

QString savePNGFilesFilter()
{
    return mix("Portable Network Graphics (%1)").arg(QStringLiteral("*.png"));
}

QString openAudioPLaylistFilter()
{
    return QStringLiteral("Audio Playlist (*.%1)").arg(core::misc::audioPlaylistExtension());
}

QString openAudioFilesFilter()
{
    return barePatterns(core::misc::audioExtensions());
}

QString openGameFilesFilter()
{
    return barePatterns(core::misc::gameExtensions());
}

} // namespace ui::helpers
