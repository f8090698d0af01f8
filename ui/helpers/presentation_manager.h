#pragma once

#include <QStringList>

#include <memory>

class QWidget;

namespace core::video {
class ICore;
namespace layer {
class ILayer;
}
} // namespace core::video

namespace ui::presentation {

// Adds slide presentations to a layer's playlist, offers the file dialog for them, moves the presentation on the
// selected layer with the previous and next slide keys, and shows the presentation engine's errors as warnings.
// One lives for the interface's run.
class PresentationManager
{
public:
    explicit PresentationManager(core::video::ICore* core);
    ~PresentationManager();

    QStringList getPathsUsingExplorer(QWidget* parent) const;
    // Appends a presentation item for each path that names a presentation, in order; nothing is activated.
    void createSource(QStringList const& paths, core::video::layer::ILayer* layer);
    void createSourceUsingExplorer(QWidget* parent, core::video::layer::ILayer* layer);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The warning shown for an error of the presentation engine (1 LibreOffice did not start, 2 the presentation did
// not open, 3 another failure, 4 no permission to control the application, which this system never reports), with the help page's
// address in it; a null string for any other value, which shows nothing.
QString presentationErrorText(int error);
// Shows that warning modally and returns once it is closed; nothing for other values. The presentation explorer's
// errorOccurred() is meant to reach it.
void showPresentationError(QString const& message, int error);

} // namespace ui::presentation
