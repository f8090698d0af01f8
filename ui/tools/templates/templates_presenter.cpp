/*
 * Turns the engine's flat list of templates into named groups for the view and takes the user's
 * choice to the import. A state change rebuilds all groups; the filter then copies the matching
 * ones into the shown list, and that list decides which template may be selected or stay selected.
 * The selection in turn decides whether the apply strip shows. Control comes in through the public
 * slots or the facade's signal, and results leave only as calls on the view.
 */
#include "ui/tools/templates/templates_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "core/facade/templates.h"
#include "ui/application.h"
#include "ui/project/import_manager.h"

#include <QPointer>

#include <map>

namespace ui::tools::templates {

namespace {

// The slot the import replaces: the preview scene's (-1 the global scene), or -2 when no scene is in preview, which
// the import refuses.
int previewSlot(core::facade::Scenes const& scenes)
{
    int const preview = scenes.previewID();
    // The sign is tested first, so that two equal negative IDs do not pass for the global scene; a
    // negative preview goes on to the existence check instead.
    if (preview >= 0 && preview == scenes.globalID())
        return -1;
    if (!scenes.exists(preview))
        return -2;
    return scenes.slotOf(preview);
}

} // namespace

class TemplatesPresenter::Impl : public QObject
{
public:
    Impl(core::facade::Facades* facades, ui::Application* application, ITemplatesView* view)
        : facades(facades), application(application), view(view)
    {
        if (facades)
            connect(&facades->templates(), &core::facade::Templates::stateChanged, this, &Impl::onStateChanged);
        // Changes from before the connection are not repeated, so the present state is read once
        // by hand.
        onStateChanged();
    }

    void onStateChanged()
    {
        // The map both collects and sorts: entries from groups b, A, b give A with one template,
        // then b with two in their order of arrival.
        std::map<QString, TemplatesGroup> byName;
        if (facades) {
            for (core::facade::TemplateEntry const& entry : facades->templates().templates()) {
                TemplatesGroup& group = byName[entry.group];
                group.name = entry.group;
                group.templates.append(TemplateInfo{entry.name, entry.path, QPixmap::fromImage(entry.preview)});
            }
        }
        allGroups.clear();
        QStringList filters;
        for (auto& [name, group] : byName) {
            filters.append(name);
            allGroups.append(std::move(group));
        }
        view->setKnownFilters(filters);
        filter();
    }

    void filter()
    {
        shownGroups.clear();
        // With groups A and B, the filter B passes only B and the empty filter passes both.
        for (TemplatesGroup const& group : allGroups)
            if (selectedFilter.isEmpty() || group.name == selectedFilter)
                shownGroups.append(group);
        view->setState(shownGroups);
        if (!selectedTemplate.isNull() && !isShown(selectedTemplate))
            select(TemplateInfo());
    }

    bool isShown(TemplateInfo const& info) const
    {
        for (TemplatesGroup const& group : shownGroups)
            if (group.contains(info))
                return true;
        return false;
    }

    void select(TemplateInfo const& info)
    {
        // The empty info skips this test, as it is the way to clear a selection.
        if (!info.isNull() && !isShown(info))
            return;
        if (info == selectedTemplate)
            return;
        selectedTemplate = info;
        view->setSelectedTemplate(selectedTemplate);
        view->setApplyPanelVisible(!selectedTemplate.isNull());
    }

    core::facade::Facades* const facades;
    // Reads as null once the application is destroyed, hence the test before each use.
    QPointer<ui::Application> const application;
    ITemplatesView* const view;
    QString selectedFilter;
    TemplatesGroupList allGroups;
    TemplatesGroupList shownGroups;
    TemplateInfo selectedTemplate;
};

TemplatesPresenter::TemplatesPresenter(core::facade::Facades* facades, ui::Application* application,
                                       ITemplatesView* view)
    : d(std::make_unique<Impl>(facades, application, view))
{}

TemplatesPresenter::~TemplatesPresenter() = default;

void TemplatesPresenter::loadTemplates()
{
    if (d->facades)
        d->facades->templates().start();
}

void TemplatesPresenter::selectFilter(QString const& name)
{
    if (name == d->selectedFilter)
        return;
    d->selectedFilter = name;
    // May also clear the selection, when the selected template's group is filtered out.
    d->filter();
    d->view->setSelectedFilter(name);
}

void TemplatesPresenter::selectTemplate(TemplateInfo const& info)
{
    d->select(info);
}

void TemplatesPresenter::applySelectedTemplate()
{
    if (d->selectedTemplate.isNull())
        return;
    // The import runs the event loop (its dialogs); the selection is taken first so that a click meanwhile cannot
    // change what is imported.
    QString const path = d->selectedTemplate.path;
    if (d->facades) {
        // Settled before the import opens its dialogs, so a preview changed meanwhile does not
        // redirect it.
        int const slot = previewSlot(d->facades->scenes());
        if (ui::project::ImportManager* const importer = d->application ? d->application->importManager() : nullptr)
            importer->importPreset(path, slot);
    }
    d->select(TemplateInfo());
}

} // namespace ui::tools::templates

#include "moc_templates_presenter.cpp"
