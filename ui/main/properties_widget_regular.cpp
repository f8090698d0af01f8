/*
 * Keeps the tools list and the panel of the current selection in one grid cell, with at most one
 * tool window floating apart from them. The presenter drives it through the view's methods: those
 * for objects and audio sources build a panel and hand it to showInPlace, which retires the
 * previous panel and hides the tools list, while selectedLayer retires the panel and brings the
 * list back. The presenter's constructor already calls into the view, so it is created only once
 * Impl is complete.
 */
#include "ui/main/properties_widget_regular.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/floating_widget.h"
#include "ui/main/properties_geometry.h"
#include "ui/main/properties_panels.h"
#include "ui/main/properties_view.h"
#include "ui/main/properties_widget_presenter.h"
#include "ui/main/tools_widget.h"

#include <QGridLayout>
#include <QPointer>

namespace ui::main {

class PropertiesWidgetRegular::Impl : public QObject, public IPropertiesView
{
public:
    Impl(PropertiesWidgetRegular* owner, Services const& services)
        : owner(owner), application(services.application), services(services), grid(new QGridLayout(owner))
    {
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }

    MainWindow* mainWindow() const { return application ? application->window() : nullptr; }

    ~Impl() override
    {
        // Explicit, because members are destroyed in reverse order of declaration: left to that,
        // the presenter would outlive panel and floating while it still holds this view.
        presenter.reset();
        delete floating.data();
    }

    void initialize(core::facade::Facades* core) override
    {
        tools = new ToolsWidget(core, services, owner);
        grid->addWidget(tools, 0, 0);
    }

    void selectedPaint(core::facade::Facades* core, int objectId) override
    {
        showInPlace(properties_panels::makeDrawPanel(core, objectId, owner));
    }

    void selectedText(core::facade::Facades* core, int objectId) override
    {
        showInPlace(properties_panels::makeTextPanel(core, objectId, owner));
    }

    void selectedTime(core::facade::Facades* core, int objectId) override
    {
        showInPlace(properties_panels::makeTimePanel(core, services, objectId, owner));
    }

    void selectedEffects(core::facade::Facades* core, int objectId) override
    {
        showInPlace(properties_panels::makeEffectsPanel(core, services, objectId, owner));
    }

    void selectedLowerThird(core::facade::Facades* core, int objectId) override
    {
        // The object is prepared before the panel for the same ID is made; with a null core only
        // this step is skipped.
        if (core)
            core->objects().prepareLowerThird(objectId);
        // The grid adopts it.
        showInPlace(properties_panels::makeLowerThirdPanel(core, services, objectId, nullptr));
    }

    void selectedMicrophone(core::facade::Facades* core, QString const& microphoneId) override
    {
        showInPlace(properties_panels::makeMicrophonePanel(core, microphoneId, owner));
    }

    void selectedAudioPlayer(core::facade::Facades* core) override
    {
        showInPlace(properties_panels::makeAudioPlaylistPanel(core, owner));
    }

    void selectedVirtualBackground(core::facade::Facades* core) override
    {
        // The callback looks the presenter up through this when it runs, so it finds null rather
        // than a stale pointer once the destructor has reset it. The local panel hides the member
        // of that name: a panel already in the grid stays there behind the window.
        QWidget* const panel = properties_panels::makeVirtualBackgroundPanel(core, [this] {
            if (presenter)
                presenter->selectActiveLayer();
        });
        dropFloatingWidget();
        floating = makeToolWindow(mainWindow(), owner, panel, this);

        // Over the main window's middle, clear of the properties column along its right edge.
        floating->adjustSize();
        // Positions the content, not the frame, and then moves the window back by its left and top
        // paddings. At scale 1, with a main window of 1280 x 720 at the origin and content of 400
        // x 300, x is 1279 - 302 - 400 + 1 = 578 and y is 0 + 360 - 150 = 210, which leaves 302
        // pixels free on the right. The + 1 is there because QRect::right() is left + width - 1.
        QMargins const paddings = floating->contentPaddings();
        QSize const content = floating->sizeHint().shrunkBy(paddings);
        QRect const main = toolAnchorGeometry(mainWindow(), owner);
        int const mainHeight = main.bottom() - main.top() + 1;
        int const x = main.right() - int(302_dpx) - content.width() + 1;
        int const y = main.top() + mainHeight / 2 - content.height() / 2;
        floating->move(QPoint(x, y) - QPoint(paddings.left(), paddings.top()));
        floating->show();
        properties_panels::activateVirtualBackgroundPanel(panel, true);
    }

    void selectedLayer(core::facade::Facades*) override
    {
        dropFloatingWidget();
        if (QWidget* const previous = panel) {
            // Cleared at once, since deleteLater keeps the old panel alive until the event loop
            // runs and the QPointer would still point to it.
            panel = nullptr;
            previous->hide();
            previous->deleteLater();
        }
        if (tools)
            tools->show();
    }

    // What the user edited stays in view until another selection replaces it.
    void selectedNothing() override { dropFloatingWidget(); }

    // Takes a panel that must not be null, with or without a parent, as the grid gives it one. The
    // old panel is hidden first so that the two don't share the cell visibly until its deferred
    // deletion.
    void showInPlace(QWidget* made)
    {
        dropFloatingWidget();
        if (QWidget* const previous = panel) {
            previous->hide();
            previous->deleteLater();
        }
        panel = made;
        grid->addWidget(made, 0, 0);
        made->show();
        if (tools)
            tools->hide();
    }

    void dropFloatingWidget() { dropToolWindow(floating, this); }

    PropertiesWidgetRegular* const owner;
    ui::Application* const application;
    Services const services;
    QGridLayout* const grid;
    // Still empty while the presenter's own constructor runs, so view methods called from there
    // must not rely on it.
    std::unique_ptr<PropertiesWidgetPresenter> presenter;
    QPointer<QWidget> panel;
    ToolsWidget* tools = nullptr;
    QPointer<controls::FloatingWidget> floating;
};

PropertiesWidgetRegular::PropertiesWidgetRegular(core::facade::Facades* core, ui::Application* application,
                                                 QWidget* parent)
    : PropertiesWidgetRegular(core, Services{application}, parent)
{}

PropertiesWidgetRegular::PropertiesWidgetRegular(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, services))
{
    d->presenter = std::make_unique<PropertiesWidgetPresenter>(d.get(), core);
}

PropertiesWidgetRegular::~PropertiesWidgetRegular()
{
    // The panels and the floating window are children of this widget: gone with it, after the presenter.
    d.reset();
}

void PropertiesWidgetRegular::showVirtualBackgroundSettings()
{
    d->presenter->showVirtualBackgroundSettings();
}

} // namespace ui::main

#include "moc_properties_widget_regular.cpp"
