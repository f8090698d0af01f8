#pragma once

#include "libcore/settings/types/source_type.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// What a package carries besides its scenes' descriptions.
struct PackageContents
{
    // Projects only: the microphones and the audio player's playlist.
    bool audioSettings = false;
    bool activeEffects = false;
    // Presets only: generic device names, and the picture to show as the template's preview (may be empty).
    bool asTemplate = false;
    QString templatePreviewPath;
    // The source files of these kinds go into the package too.
    bool effectFiles = false;
    bool imageFiles = false;
    bool movieFiles = false;
    bool pdfFiles = false;
    bool presentationFiles = false;
};

// The states of an export, as the engine numbers them.
enum ExportState : int
{
    ExportRunning = 0,
    ExportCancelled = 1,
    ExportFailed = 2,
    ExportSucceeded = 3,
};

// A source of an opened package that this machine lacks, in plain values. Which fields count depends on the kind:
// Camera and IpCamera name; Image and Movie file; Presentation and Pdf file (the document's path); Screen monitor
// (the display's unique name); Application window (the window's ID) and name; NDI ndiName. `id` names it to
// replaceSource() and stays the same for the package's life.
struct MissingSource
{
    int id = 0;
    core::video::source::info::Type kind = core::video::source::info::Type::None;
    QString name;
    QString file;
    QString monitor;
    std::uint64_t window = 0;
    QString ndiName;
};

// The interface's way to project and preset packages: exports that run in the background and report progress,
// packages opened for import (read, placeholders resolved, the sources this machine lacks listed, replacements
// written into them, then imported), and emptying the whole project.
//
// Interface thread only. Exports and opened packages are named by numbers of the facade's own (never 0, never
// reused within a run); a number whose export or package is gone makes every call about it do nothing.
class Projects : public QObject
{
    Q_OBJECT

public:
    // The slot a preset package keeps when it is imported "as stored".
    static constexpr int storedSlot = std::numeric_limits<int>::min();

    explicit Projects(core::Core& root, QObject* parent = nullptr);
    ~Projects() override;

    // Starts writing the whole project, or the scene of that ID, as a package at path; the export's number, or 0
    // when none was started (no such scene, no engine export). The export may be over before this returns: ask
    // exportState() after connecting to exportFinished().
    int exportProject(QString const& path, PackageContents const& contents);
    int exportPreset(int sceneId, QString const& path, PackageContents const& contents);
    // ExportCancelled for a number the facade does not hold.
    int exportState(int exportId) const;
    double exportProgress(int exportId) const;
    // Asks the export to stop; it still ends with exportFinished().
    void cancelExport(int exportId);
    // The facade forgets the export (its signals stop); the export runs on to its end all the same.
    void releaseExport(int exportId);

    // Reads a project or preset package; the package's number, or 0 when it cannot be read (nothing else
    // happens then). A preset goes to `slot` on import (0..199, -1 the global scene), or to the slot it stores
    // with storedSlot.
    int openProject(QString const& path);
    int openPreset(QString const& path, int slot = storedSlot);
    // The preset's name of an opened preset package; empty for a project.
    QString packageName(int packageId) const;
    // The sources of the opened package that cannot be used here (a packed copy counts as there), scene by scene,
    // layer by layer, in playlist order.
    QList<MissingSource> missingSources(int packageId) const;
    // Writes a replacement into the missing source: a name (Camera, IpCamera), a file or document path (Image,
    // Movie, Presentation, Pdf), a display name (Screen), a window ID (Application, as an unsigned 64-bit value) or
    // an NDI sender's name (NDI). False for a null value, another kind or an unknown number.
    bool replaceSource(int packageId, int sourceId, QVariant const& value);
    // Imports the opened package and closes it; the engine's answer. A project replaces every scene, the
    // microphones and the audio playlist, and the event loop runs until it is in.
    bool importPackage(int packageId);
    void closePackage(int packageId);

    // Every scene's overlay objects deleted, every scene cleared and taken out of the collection, then the global
    // scene cleared.
    void cleanProject();
    // The sources in every layer's playlist of every scene, the global one included.
    int sourceCount() const;

signals:
    // Queued; exportFinished comes once per export the facade still holds.
    void exportProgressChanged(int exportId, double progress);
    void exportFinished(int exportId, int state);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
