#pragma once

#include <QString>

namespace ui::project {

// What the export dialog is built from and what it reports back: the kind of package, where it goes and what it
// carries. The export manager proposes the values; the dialog returns the user's choices in the same record.
struct ExportOptions
{
    static constexpr int presetType = 0;
    static constexpr int projectType = 1;

    int type = projectType;
    // The package's full path, with forward slashes.
    QString path;
    // Projects only: the microphones and the audio playlist.
    bool exportAudioSettings = true;
    bool exportActiveEffects = true;
    // Presets only; the preview path is empty unless the preset goes as a template.
    bool exportAsTemplate = false;
    QString templatePreviewPath;
    // The source files of these kinds go into the package too.
    bool exportEffectFiles = false;
    bool exportImageFiles = false;
    bool exportMovieFiles = false;
    bool exportPdfFiles = false;
    bool exportPptFiles = false;
};

} // namespace ui::project
