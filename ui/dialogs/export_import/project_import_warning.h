#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::dialogs::export_import {

// Asked before a project package replaces the current scenes: save them first, import at once, or (the close
// button) stop; with a box not to be asked again. It only reports the choice.
class ProjectImportWarning : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    enum Choice : int
    {
        closed = 0,
        saveCurrent = 1,
        importNew = 2,
    };

    ProjectImportWarning();
    ~ProjectImportWarning() override;

    // closed until one of the two buttons was used.
    int selectResult() const;
    bool dontShowAgain() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::export_import
