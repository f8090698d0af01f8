#pragma once

#include "ui/tools/templates/templates_model.h"

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui {
class Application;
}

namespace ui::tools::templates {

// The templates page's logic: groups the engine's templates by their folder (group names in code-unit order, so
// every capital before every small letter), narrows them to one group, keeps the one selected and applies it to the
// scene in preview through the application's import manager. The view is passive: it shows what this sends and
// reports the user's clicks to the slots below. Neither filter nor selection is stored.
//
// The view's widgets must exist before the presenter, which sends the first (maybe empty) groups at once. Without
// facades the page stays empty; without an application (or its import manager) applying does nothing.
//
// Interface thread only.
class TemplatesPresenter : public QObject
{
    Q_OBJECT

public:
    TemplatesPresenter(core::facade::Facades* facades, ui::Application* application, ITemplatesView* view);
    ~TemplatesPresenter() override;

    // Starts the engine's one look for templates of this run; later calls change nothing.
    void loadTemplates();
    // A group's name, or the empty name for all groups.
    void selectFilter(QString const& name);
    // Ignored for a template that is not shown; the one already selected changes nothing.
    void selectTemplate(TemplateInfo const& info);
    // Imports the selected template into the preview scene's slot, then clears the selection whatever the import
    // answered (it tells its failures itself).
    void applySelectedTemplate();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::templates
