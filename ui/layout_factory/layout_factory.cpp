#include "ui/layout_factory/layout_factory.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/main/lite_content_widget.h"
#include "ui/main/regular_content_widget.h"

#include <QString>

#include <map>

namespace ui::layout_factory {

namespace {

core::Core* applicationCore()
{
    Application const* const application = ui::app();
    return application ? application->core() : nullptr;
}

// Made on first request and kept for the process: callers hold the pointers without owning them.
std::map<core::feature::InterfaceLayoutType, ILayoutFactory*>& factories()
{
    static std::map<core::feature::InterfaceLayoutType, ILayoutFactory*> made;
    return made;
}

} // namespace

ILayoutFactory* ILayoutFactory::getLayoutFactory(core::feature::InterfaceLayoutType type)
{
    auto& made = factories();
    auto const found = made.find(type);
    if (found != made.end())
        return found->second;
    ILayoutFactory* factory = nullptr;
    switch (type) {
    case core::feature::InterfaceLayoutType::Regular:
        factory = new RegularLayoutFactory();
        break;
    case core::feature::InterfaceLayoutType::Lite:
        factory = new LiteLayoutFactory();
        break;
    }
    if (factory)
        made.emplace(type, factory);
    return factory;
}

ui::main::IMainContent* RegularLayoutFactory::createMainWidget() const
{
    return new ui::main::RegularContentWidget(applicationCore(), nullptr);
}

QString RegularLayoutFactory::settingsField() const
{
    return QStringLiteral("regular_content");
}

ui::main::IMainContent* LiteLayoutFactory::createMainWidget() const
{
    return new ui::main::LiteContentWidget(applicationCore(), nullptr);
}

QString LiteLayoutFactory::settingsField() const
{
    return QStringLiteral("lite_content");
}

core::feature::InterfaceLayoutType currentInterfaceLayoutType()
{
    return core::feature::manager()->uiFeatureManager()->interfaceLayoutType();
}

} // namespace ui::layout_factory
