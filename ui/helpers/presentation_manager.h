#pragma once

#include <QStringList>

#include <memory>

class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::presentation {

// Adds slide presentations to a layer's playlist (by the Layers facade's layer ID), offers the file dialog for them,
// moves the presentation on the selected layer with the previous and next slide keys, and shows the presentation
// engine's errors as warnings. One lives for the interface's run; without facades it adds and moves nothing, and
// without a shortcut manager no key moves a slide.
class PresentationManager
{
public:
    PresentationManager(core::facade::Facades* core, ui::shortcuts::AppShortcutManager* shortcuts);
    ~PresentationManager();

    QStringList getPathsUsingExplorer(QWidget* parent) const;
    // Appends a presentation item for each path that names a readable presentation, in order; nothing is activated.
    // False when the layer is gone or no path names one.
    bool createSource(QStringList const& paths, int layerId);
    bool createSourceUsingExplorer(QWidget* parent, int layerId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The warning shown for an error of the presentation engine (1 LibreOffice did not start, 2 the presentation did
// not open, 3 another failure, 4 no permission to control the application, which this system never reports), with the
// help page's address in it; a null string for any other value, which shows nothing.
QString presentationErrorText(int error);
// Shows that warning modally and returns once it is closed; nothing for other values. The sources facade's
// presentationFailed() is meant to reach it.
void showPresentationError(QString const& message, int error);

} // namespace ui::presentation
