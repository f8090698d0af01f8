/*
 * Hosts the content widget that the current layout's factory makes and passes page requests,
 * loading and saving on to it. The factory also names the settings field that links this widget's
 * stored state to the content's, so loading and saving must use the same layout to meet again.
 * Without an engine or a factory there is no content, and those calls do nothing or return false.
 */
#include "ui/main/main_widget.h"

#include "core/facade/facades.h"
#include "ui/layout_factory/layout_factory.h"
#include "ui/main/main_content.h"
#include "ui/services.h"
#include "ui/settings/settings.h"
#include "ui/services.h"

#include <QHBoxLayout>

namespace ui::main {

namespace {

ui::layout_factory::ILayoutFactory* currentFactory()
{
    return ui::layout_factory::ILayoutFactory::getLayoutFactory(ui::layout_factory::currentInterfaceLayoutType());
}

} // namespace

class MainWidget::Impl : public QObject
{
public:
    Impl(MainWidget* owner, core::facade::Facades* core) : QObject(owner), core(core), owner(owner) {}

    core::facade::Facades* const core;
    MainWidget* const owner;
    IMainContent* content = nullptr;
};

MainWidget::MainWidget(core::facade::Facades* core, MainWindow* window, Services const& services, QWidget*)
    : QWidget(nullptr), d(new Impl(this, core))
{
    ui::settings::Settings* const settings = services.settings;
    // Pins are set before the content is made, so it is built with them already in the settings.
    if (settings && settings->isFirstStart()) {
        for (QString const& font : defaultPinnedFonts())
            settings->updatePinnedFont(font, true);
    }

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content shows and commands the engine's scenes: without the engine's facades there is none.
    auto* const factory = core ? currentFactory() : nullptr;
    if (factory) {
        d->content = factory->createMainWidget(core, services, window);
        layout->addWidget(d->content);
    }
}

MainWidget::~MainWidget()
{
    // The layout made the content a child of this widget. Deleting it here, before the helper,
    // keeps it from outliving the helper until the base destructor runs.
    delete d->content;
    d->content = nullptr;
    delete d;
    d = nullptr;
}

void MainWidget::openSettingsPage(ui::settings::ViewId view)
{
    if (d->content)
        d->content->openSettingsPage(view);
}

IMainContent* MainWidget::content() const
{
    return d->content;
}

void MainWidget::loadFromSettings()
{
    auto* const factory = currentFactory();
    if (!factory || !d->content)
        return;
    d->content->load(getObjectID(factory->settingsField()));
}

bool MainWidget::saveToSettings(bool full)
{
    auto* const factory = currentFactory();
    if (!factory || !d->content)
        return false;
    bool const saved = d->content->save(full);
    // The link is written only after the content is stored; a failed save leaves the earlier link
    // untouched.
    bool const linked = saved && setObjectID(factory->settingsField(), d->content->ID(), false);
    return saved && linked;
}

QStringList MainWidget::defaultPinnedFonts()
{
    return {QStringLiteral("Roboto"),     QStringLiteral("Roboto Condensed"), QStringLiteral("Poppins"),
            QStringLiteral("Bebas Neue"), QStringLiteral("Cabin Sketch"),     QStringLiteral("Coda"),
            QStringLiteral("Sniglet")};
}

} // namespace ui::main
