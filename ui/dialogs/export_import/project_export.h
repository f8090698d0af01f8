#pragma once

#include "ui/common/dialog_widget.h"
#include "ui/project/export_options.h"

#include <memory>

namespace ui::dialogs::export_import {

// Where and how the scenes are saved as a package: the whole project or one preset (optionally as a template),
// with the kinds of source files to pack. It exports nothing itself: its caller reacts to the two buttons and
// shows the running export's progress in it.
class ProjectExport : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // The mode (project or preset) is the options' type, for the dialog's whole life.
    explicit ProjectExport(ui::project::ExportOptions const& options);
    ~ProjectExport() override;

    // The user's choices: the path with the package's extension, forward slashes; what the mode does not offer
    // comes back off (audio settings for a preset; template and preview for a project, and the preview also when
    // the preset is not exported as a template).
    ui::project::ExportOptions options() const;

    // The progress state shows the spinner, the percentage and the bar and dims and disables the choices.
    void setProgressAnimationState(bool running);
    bool isProgressAnimationRunning() const;
    // 0 to 1; the label shows the whole percent, truncated.
    void setProgress(double progress);

signals:
    // Queued after the button's click; the dialog neither closes nor changes its state by itself.
    void saveClicked();
    void cancelClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::export_import
