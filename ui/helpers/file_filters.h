#pragma once

#include <QString>

// The name filters of the open and save dialogs, in Qt's syntax ("Name (*.a *.b);;Other (*.c)"). They are built
// from the file-kind lists, so a kind that learns a new extension reaches every dialog at once. The described ones
// are translated.
namespace ui::helpers {

QString openImageFilesFilter();
QString openMovieFilesFilter();
// Images and videos together first, then each alone.
QString openMediaFilesFilter();
// Videos and background pictures together first (videos first), then the pictures, then the videos.
QString openVirtualBackgroundFilter();
QString openCustomEffectFilter();
// "Presentation (*.ppt *.pptx *.key)".
QString openPresentationFilter();
QString openPdfFilter();
QString openVideoPresetFilter();
QString openProjectFilter();
QString savePNGFilesFilter();
// "Audio Playlist (*.m3u)", not translated.
QString openAudioPLaylistFilter();
// Bare pattern lists without a description, each pattern followed by a blank (the last one too).
QString openAudioFilesFilter();
QString openGameFilesFilter();

} // namespace ui::helpers
