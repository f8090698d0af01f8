#pragma once

#include "libcore/feature/config.h"
#include "ui/services.h"

class QString;

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}
namespace ui::main {
class IMainContent;
class MainWindow;
} // namespace ui::main
namespace ui::settings {
class Settings;
}

namespace ui::layout_factory {

// Makes the content widget of one interface layout and names the field its state object is kept under. The
// factories are made on first request, one per layout type, and live until the process ends.
class ILayoutFactory
{
public:
    virtual ~ILayoutFactory() = default;

    // A new content widget without a parent, built on the engine's facades it is given (none: an empty content),
    // handed the services and the window it goes into (which may be null); owned by the caller.
    virtual ui::main::IMainContent* createMainWidget(core::facade::Facades* core, Services const& services,
                                                     ui::main::MainWindow* window) const = 0;
    virtual QString settingsField() const = 0;

    // The same factory for the same type on every call; null, and nothing stored, for a type no layout has. The
    // caller never owns the result.
    static ILayoutFactory* getLayoutFactory(core::feature::InterfaceLayoutType type);
};

class RegularLayoutFactory : public ILayoutFactory
{
public:
    ui::main::IMainContent* createMainWidget(core::facade::Facades* core, Services const& services,
                                             ui::main::MainWindow* window) const override;
    // "regular_content"
    QString settingsField() const override;
};

class LiteLayoutFactory : public ILayoutFactory
{
public:
    ui::main::IMainContent* createMainWidget(core::facade::Facades* core, Services const& services,
                                             ui::main::MainWindow* window) const override;
    // "lite_content"
    QString settingsField() const override;
};

// The layout this run uses: the build's interface configuration.
core::feature::InterfaceLayoutType currentInterfaceLayoutType();

} // namespace ui::layout_factory
