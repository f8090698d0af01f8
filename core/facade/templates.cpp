/*
 * Wraps the engine's template manager for the interface: forwards its state changes and start(),
 * and copies its finds into plain entries. Without a manager it stays in NotStarted with an empty
 * list.
 */
#include "core/facade/templates.h"

#include "core/core/core.h"
#include "libcore/templates/templates.h"

namespace core::facade {

class Templates::Impl
{
public:
    explicit Impl(core::Core& root) : manager(root.templatesManager()) {}

    // Fixed at construction and not owned; null is allowed, so each use tests it.
    core::templates::TemplatesManager* const manager;
};

Templates::Templates(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(root))
{
    if (d->manager)
        connect(d->manager, &core::templates::TemplatesManager::stateChanged, this, &Templates::stateChanged);
}

Templates::~Templates() = default;

void Templates::start()
{
    if (d->manager)
        d->manager->start();
}

int Templates::state() const
{
    return d->manager ? d->manager->state() : NotStarted;
}

std::vector<TemplateEntry> Templates::templates() const
{
    std::vector<TemplateEntry> entries;
    if (!d->manager)
        return entries;
    // Each entry is a copy, so the caller's list is unaffected by later changes in the manager.
    for (core::templates::Template const& found : d->manager->templates())
        entries.push_back(TemplateEntry{found.name, found.group, found.preview, found.path});
    return entries;
}

} // namespace core::facade

#include "moc_templates.cpp"
