#include "ui/main/properties_widget_lite.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/floating_widget.h"
#include "ui/main/properties_geometry.h"
#include "ui/main/properties_panels.h"
#include "ui/main/properties_view.h"
#include "ui/main/properties_widget_presenter.h"
#include "ui/tools/window_tool_frame.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace ui::main {

namespace {

// What the floating window shows now.
enum class ToolKind : int
{
    None = 0,
    Drawing = 1,
    Text = 2,
    VirtualBackground = 3,
    Title = 4,
    Clock = 5,
};

} // namespace

class PropertiesWidgetLite::Impl : public QObject, public IPropertiesView
{
public:
    Impl(PropertiesWidgetLite* owner, Services const& services, QWidget* parent)
        : owner(owner), application(services.application), services(services), parentWidget(parent)
    {}

    MainWindow* mainWindow() const { return application ? application->window() : nullptr; }

    ~Impl() override
    {
        presenter.reset();
        delete floating.data();
    }

    void initialize(core::facade::Facades* root) override { core = root; }

    void selectedPaint(core::facade::Facades* root, int objectId) override
    {
        putInToolFrame(properties_panels::makeDrawPanel(root, objectId, nullptr), true, 0);
        kind = ToolKind::Drawing;
        updateTitle();
        placeAndShow(false);
    }

    void selectedText(core::facade::Facades* root, int objectId) override
    {
        putInToolFrame(properties_panels::makeTextPanel(root, objectId, nullptr), true, int(389_dpy));
        kind = ToolKind::Text;
        updateTitle();
        place();
        // A hidden text is of no use to edit: opening its panel shows it.
        enableSelectedObject(true);
        showAndActivate();
    }

    void selectedTime(core::facade::Facades* root, int objectId) override
    {
        putInToolFrame(properties_panels::makeTimePanel(root, services, objectId, nullptr), false, int(580_dpy));
        kind = ToolKind::Clock;
        updateTitle();
        placeAndShow(true);
    }

    // The effects have their own place in the lite layout.
    void selectedEffects(core::facade::Facades*, int) override {}

    void selectedLowerThird(core::facade::Facades* root, int objectId) override
    {
        if (root)
            root->objects().prepareLowerThird(objectId);
        putInToolFrame(properties_panels::makeLowerThirdPanel(root, services, objectId, nullptr), false, int(545_dpy));
        kind = ToolKind::Title;
        updateTitle();
        placeAndShow(true);
    }

    // The lite layout's bottom bar holds the sound settings.
    void selectedMicrophone(core::facade::Facades*, QString const&) override {}
    void selectedAudioPlayer(core::facade::Facades*) override {}

    void selectedVirtualBackground(core::facade::Facades* root) override
    {
        if (kind == ToolKind::VirtualBackground)
            return;
        closeTool();
        QWidget* const panel = properties_panels::makeVirtualBackgroundPanel(root, [this] {
            if (presenter)
                presenter->selectActiveLayer();
        });
        putInFloatingWidget(panel);
        place();
        showWindow(false);
        properties_panels::activateVirtualBackgroundPanel(panel, true);
        kind = ToolKind::VirtualBackground;
    }

    void selectedLayer(core::facade::Facades*) override { closeTool(); }
    void selectedNothing() override { closeTool(); }

    void enableSelectedObject(bool enabled)
    {
        if (frame)
            frame->setEnabledState(enabled);
        // The presenter's first choice of panel runs while it is being made, before it is ours to call.
        if (presenter)
            presenter->enableSelectedObject(enabled);
        else
            pendingEnable = enabled;
    }

    // The panel in a frame, to be shown wantedHeight pixels high where the screen has the room (the height the
    // panel was designed at); 0 for the height the panel asks for itself.
    void putInToolFrame(QWidget* panel, bool withEnableSwitch, int wantedHeight)
    {
        auto* const made = new tools::WindowToolFrame(withEnableSwitch, nullptr);
        wantedPanelHeight = wantedHeight;
        made->setContent(panel);
        made->setFixedWidth(int(300_dpx));
        putInFloatingWidget(made);
        frame = made;
        if (withEnableSwitch)
            connect(made, &tools::WindowToolFrame::requestChangeEnabled, this,
                    [this](bool enabled) { enableSelectedObject(enabled); });
        connect(made, &tools::WindowToolFrame::requestClose, this, [this] {
            if (presenter)
                presenter->selectActiveLayer();
        });
    }

    void putInFloatingWidget(QWidget* content)
    {
        dropFloatingWidget();
        floating = makeToolWindow(mainWindow(), parentWidget, content, this);
    }

    // Beside the main window, its content where calculateGeometryForTool puts it, then kept within the screen's
    // tool window area; the panel is as high as it wants to be where the area is high enough, and scrolls in what
    // the area leaves it where it is lower.
    void place()
    {
        if (!floating)
            return;
        QRect const available = getScreenGeometry(parentWidget);
        QWindow const* const handle = floating->windowHandle();
        // None for the frameless tool window under most window managers; whatever the manager draws otherwise.
        QMargins const frameMargins = handle ? handle->frameMargins() : QMargins();
        if (frame)
            fitPanel(available, frameMargins);
        settleLayouts();
        // The window keeps to the least size its content allows: that is the size it is placed at.
        QSize const size = floating->minimumSizeHint();
        QMargins const paddings = floating->contentPaddings();
        QRect const target =
            calculateGeometryForTool(size.shrunkBy(paddings), toolAnchorGeometry(mainWindow(), parentWidget), available);
        floating->setGeometry(keptOnScreen(target.marginsAdded(paddings), frameMargins, size, available));
    }

    // The frame's panel at its wanted height, or lower as far as what must stay in sight allows, so that the
    // window fits into the tool window area with its frame.
    void fitPanel(QRect const& available, QMargins const& frameMargins)
    {
        int const least = frame->leastPanelHeight();
        int const wanted = wantedPanelHeight > 0 ? wantedPanelHeight : frame->preferredPanelHeight();
        frame->setPanelHeight(wanted);
        settleLayouts();
        int const chrome = floating->minimumSizeHint().height() - wanted;
        int const room = toolWindowArea(available).height() - frameMargins.top() - frameMargins.bottom();
        int const height = fittedPanelHeight(wanted, least, chrome, room);
        if (height != wanted)
            frame->setPanelHeight(height);
    }

    // The layouts from the frame out to the window brought up to date now, rather than by the events they post,
    // so that the window's least size can be read at once.
    void settleLayouts()
    {
        QWidget* const inner = frame ? static_cast<QWidget*>(frame) : floating->content();
        for (QWidget* widget = inner; widget; widget = widget->parentWidget()) {
            if (QLayout* const layout = widget->layout()) {
                layout->invalidate();
                layout->activate();
            }
            if (widget->isWindow())
                break;
        }
    }

    void placeAndShow(bool activate)
    {
        place();
        showWindow(activate);
    }

    void showAndActivate() { showWindow(true); }

    // A selection made while the main window is away (through the remote control, say) must not bring up a tool
    // window on its own: it waits for restoreFloatingWidget, which the content widget calls as it is shown.
    void showWindow(bool activate)
    {
        if (parentWidget && !parentWidget->isVisible())
            return;
        floating->show();
        if (activate)
            floating->activateWindow();
    }

    void closeTool()
    {
        kind = ToolKind::None;
        frame = nullptr;
        dropFloatingWidget();
    }

    // Out of sight at once; the window goes, with its frame and panel, once the event that got here is over.
    void dropFloatingWidget() { dropToolWindow(floating, this); }

    void updateTitle()
    {
        if (!frame)
            return;
        switch (kind) {
        case ToolKind::Drawing:
            frame->setTitle(QCoreApplication::translate("Mix", "Draw & Blur"));
            break;
        case ToolKind::Text:
            frame->setTitle(QCoreApplication::translate("Mix", "Text"));
            break;
        case ToolKind::Title:
            frame->setTitle(QCoreApplication::translate("LowerThirdTab", "Titles"));
            break;
        case ToolKind::Clock:
            frame->setTitle(QCoreApplication::translate("Mix", "Time"));
            break;
        default:
            break;
        }
    }

    PropertiesWidgetLite* const owner;
    ui::Application* const application;
    Services const services;
    QWidget* const parentWidget;
    core::facade::Facades* core = nullptr;
    std::unique_ptr<PropertiesWidgetPresenter> presenter;
    // Guarded: the parent widget deletes its child windows when it goes first.
    QPointer<controls::FloatingWidget> floating;
    QPointer<tools::WindowToolFrame> frame;
    ToolKind kind = ToolKind::None;
    // In pixels; 0 for the height the panel asks for itself.
    int wantedPanelHeight = 0;
    std::optional<bool> pendingEnable;
};

PropertiesWidgetLite::PropertiesWidgetLite(core::facade::Facades* core, ui::Application* application, QWidget* parent)
    : PropertiesWidgetLite(core, Services{application}, parent)
{}

PropertiesWidgetLite::PropertiesWidgetLite(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, services, parent))
{
    d->presenter = std::make_unique<PropertiesWidgetPresenter>(d.get(), core);
    if (d->pendingEnable) {
        d->presenter->enableSelectedObject(*d->pendingEnable);
        d->pendingEnable.reset();
    }
}

PropertiesWidgetLite::~PropertiesWidgetLite() = default;

void PropertiesWidgetLite::retranslateUI()
{
    d->updateTitle();
}

void PropertiesWidgetLite::restoreFloatingWidget()
{
    if (d->floating)
        d->floating->show();
}

void PropertiesWidgetLite::closeFloatingWidget()
{
    if (d->floating)
        d->floating->close();
}

} // namespace ui::main

#include "moc_properties_widget_lite.cpp"
