/*
 * Picks the factory for an interface layout and keeps it in a map local to the process. Both
 * factories build the same ContentWidget class and differ in the ContentLayout value they pass and
 * in the settings field they name. A caller typically gets the type from
 * currentInterfaceLayoutType and hands it to getLayoutFactory.
 */
#include "ui/layout_factory/layout_factory.h"

#include "core/facade/facades.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/main/content_widget.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>

namespace ui::layout_factory {

namespace {

// Made on first request and kept for the process: callers hold the pointers without owning them. The map owns
// them, so that they go with it when the process ends instead of being left behind unreachable.
std::map<core::feature::InterfaceLayoutType, std::unique_ptr<ILayoutFactory>>& factories()
{
    static std::map<core::feature::InterfaceLayoutType, std::unique_ptr<ILayoutFactory>> made;
    return made;
}

} // namespace

// Looks the type up first and builds a factory only on a miss. The map is used without a lock, so
// calls must not run at the same time on several threads.
ILayoutFactory* ILayoutFactory::getLayoutFactory(core::feature::InterfaceLayoutType type)
{
    auto& made = factories();
    auto const found = made.find(type);
    if (found != made.end())
        return found->second.get();
    std::unique_ptr<ILayoutFactory> factory;
    // A value outside both cases leaves the factory null, and the check below returns before
    // anything is stored.
    switch (type) {
    case core::feature::InterfaceLayoutType::Regular:
        factory = std::make_unique<RegularLayoutFactory>();
        break;
    case core::feature::InterfaceLayoutType::Lite:
        factory = std::make_unique<LiteLayoutFactory>();
        break;
    }
    if (!factory)
        return nullptr;
    // The returned pointer stays valid as the map grows, because the map holds the factory by
    // pointer and nothing here erases entries.
    return made.emplace(type, std::move(factory)).first->second.get();
}

ui::main::IMainContent* RegularLayoutFactory::createMainWidget(core::facade::Facades* core, Services const& services) const
{
    return new ui::main::ContentWidget(ui::main::ContentLayout::regular, core, services, nullptr);
}

QString RegularLayoutFactory::settingsField() const
{
    return QStringLiteral("regular_content");
}

ui::main::IMainContent* LiteLayoutFactory::createMainWidget(core::facade::Facades* core, Services const& services) const
{
    return new ui::main::ContentWidget(ui::main::ContentLayout::lite, core, services, nullptr);
}

QString LiteLayoutFactory::settingsField() const
{
    return QStringLiteral("lite_content");
}

core::feature::InterfaceLayoutType currentInterfaceLayoutType()
{
    // Neither manager is checked for null, so both must exist before the first call.
    return core::feature::manager()->uiFeatureManager()->interfaceLayoutType();
}

} // namespace ui::layout_factory
