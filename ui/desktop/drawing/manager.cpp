/*
 * Runs the drawing mode: it holds one drawing for the desktop and one for the whiteboard, shares
 * one set of tool settings between them, and makes or drops the windows that show them. The state
 * is 0 when off and 2 when on, and the target says which drawing is in use. Activation and target
 * switches use showTarget and updateToolBar to bring the windows and tool bar in line with both
 * values. The painters live as long as the manager, so a drawing outlasts its window.
 */
#include "ui/desktop/drawing/manager.h"

#include "ui/desktop/drawing/drawer.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/tool_bar.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/desktop/drawing/whiteboard.h"
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <QScreen>

namespace ui::desktop::drawing {

class Manager::Impl : public QObject
{
public:
    Impl(Manager* owner, core::facade::Objects* objects) : owner(owner), objects(objects) {}

    // The windows hold pointers to the painters and settings below, so they are deleted here,
    // before those members are destroyed.
    ~Impl() override
    {
        delete toolBar;
        delete whiteboard;
        delete drawer;
    }

    Painter* currentPainter() { return target == TargetType::Whiteboard ? &whiteboardPainter : &desktopPainter; }

    void updateToolBar()
    {
        if (state != 2) {
            dropToolBar();
            return;
        }
        // For the whiteboard the bar shows only in visual state 0. Otherwise it is hidden but
        // kept, and a later visualStateChanged signal brings it back.
        if (target == TargetType::Whiteboard && (!whiteboard || whiteboard->visualState() != 0)) {
            if (toolBar)
                toolBar->hide();
            return;
        }
        showToolBar();
    }

    void dropToolBar()
    {
        if (toolBar) {
            // Deletion waits for the event loop, so hiding takes the bar off the screen at once.
            toolBar->hide();
            toolBar->deleteLater();
            toolBar = nullptr;
        }
    }

    void showToolBar()
    {
        if (!toolBar) {
            toolBar = new ToolBar(&toolSettings, objects);
            connect(toolBar, &ToolBar::whiteboardClicked, this, &Impl::toggleTargetType, Qt::QueuedConnection);
            connect(toolBar, &ToolBar::closeClicked, this, &Impl::onToolBarCloseClicked, Qt::QueuedConnection);
            // One above the drawing windows, 103 against their 102, so that they do not cover the
            // bar.
            toolBar->setNSWindowLevel(nsDesktopDrawWindowLevel() + 1);
            toolBar->setWhiteboardSizeSource([this] { return owner->whiteboardCanvasSize(); });
        }
        // Set on every call, since the target may have changed while the bar was hidden.
        toolBar->setPainter(currentPainter());
        toolBar->setWhiteboardSettings(&whiteboardSettings);
        toolBar->setWhiteboardChecked(target == TargetType::Whiteboard);
        if (!toolBar->isVisible())
            toolBar->show(spawnScreen);
    }

    // When already on, this only shows the target again and emits nothing. On a fresh start
    // stateChanged goes out before the target is shown, so a directly connected slot may still
    // find no drawer.
    void activate()
    {
        if (state != 2) {
            state = 2;
            updateToolBar();
            emit owner->stateChanged();
        }
        showTarget();
    }

    void showTarget()
    {
        if (target == TargetType::Whiteboard)
            showWhiteboard();
        else
            showDrawer();
    }

    void showWhiteboard()
    {
        if (!whiteboard) {
            whiteboard = new Whiteboard(&whiteboardSettings);
            whiteboard->setPainter(&whiteboardPainter);
            whiteboard->setToolSettings(&toolSettings);
            connect(whiteboard, &Whiteboard::visualStateChanged, this, &Impl::onWhiteboardVisualStateChanged,
                    Qt::QueuedConnection);
        }
        whiteboard->show(spawnScreen);
    }

    void showDrawer()
    {
        if (!drawer) {
            drawer = new Drawer();
            drawer->setPainter(&desktopPainter);
            drawer->setToolSettings(&toolSettings);
        }
        drawer->show();
    }

    void dropWhiteboard()
    {
        if (whiteboard) {
            whiteboard->deleteLater();
            whiteboard = nullptr;
        }
    }

    void dropDrawer()
    {
        if (drawer) {
            drawer->hide();
            drawer->deleteLater();
            drawer = nullptr;
        }
    }

    // The windows are dropped in either state, but the tool reset and the signal happen only when
    // the drawing was on.
    void deactivate()
    {
        dropWhiteboard();
        dropDrawer();
        if (state == 0)
            return;
        // Set before updateToolBar, which removes the bar only when the state is not 2.
        state = 0;
        toolSettings.setTool(Tool::Arrow);
        updateToolBar();
        emit owner->stateChanged();
    }

    void toggleTargetType()
    {
        switchTarget(target == TargetType::Whiteboard ? TargetType::Desktop : TargetType::Whiteboard);
    }

    void switchTarget(TargetType next)
    {
        if (next == target)
            return;
        // Changed before the windows are touched, so a queued signal from the whiteboard being
        // hidden finds another target and is ignored.
        target = next;
        if (toolBar) {
            toolBar->setWhiteboardChecked(target == TargetType::Whiteboard);
            toolBar->setPainter(currentPainter());
        }
        // The drawer is flushed before it is dropped, because dropping empties its list of
        // windows. The whiteboard is only hidden and flushed, and the same object is used again on
        // the way back.
        if (target == TargetType::Whiteboard) {
            if (drawer)
                drawer->flush();
            dropDrawer();
        } else if (whiteboard) {
            whiteboard->hide();
            whiteboard->flush();
        }
        if (state == 2) {
            showTarget();
            updateToolBar();
        } else {
            dropToolBar();
        }
        emit owner->targetTypeChanged();
    }

    void onToolBarCloseClicked() { deactivate(); }

    void onWhiteboardVisualStateChanged()
    {
        // The signal is queued, so the whiteboard may have been dropped or switched away from
        // before it arrives.
        if (!whiteboard || target != TargetType::Whiteboard)
            return;
        int const visual = whiteboard->visualState();
        // States 0 and 1 keep the whiteboard as the target, with the bar shown or hidden; any
        // other value returns to the desktop.
        if (visual == 0 || visual == 1) {
            if (state == 2)
                updateToolBar();
            else
                dropToolBar();
        } else if (state == 2) {
            switchTarget(TargetType::Desktop);
        }
    }

    void setSpawnScreen(QScreen* screen)
    {
        if (spawnScreen)
            disconnect(spawnScreen, nullptr, this, nullptr);
        spawnScreen = screen;
        if (screen)
            connect(screen, &QObject::destroyed, this, [this](QObject* gone) {
                // Only the address is compared, as the screen is already being destroyed.
                if (gone == spawnScreen)
                    spawnScreen = nullptr;
            });
    }

    Manager* const owner;
    core::facade::Objects* const objects;
    TargetType target = TargetType::Desktop;
    int state = 0;
    ToolSettings toolSettings;
    Painter desktopPainter;
    Drawer* drawer = nullptr;
    Painter whiteboardPainter;
    whiteboard::Settings whiteboardSettings;
    Whiteboard* whiteboard = nullptr;
    ToolBar* toolBar = nullptr;
    QScreen* spawnScreen = nullptr;
};

Manager::Manager(core::facade::Objects* objects) : d(std::make_unique<Impl>(this, objects)) {}

Manager::~Manager() = default;

void Manager::activateDrawing()
{
    d->activate();
}

void Manager::deactivateDrawing()
{
    d->deactivate();
}

int Manager::state() const
{
    return d->state;
}

TargetType Manager::targetType() const
{
    return d->target;
}

void Manager::setSpawnScreen(QScreen* screen)
{
    d->setSpawnScreen(screen);
}

QSize Manager::whiteboardCanvasSize() const
{
    // Without a whiteboard the size is (-1, -1), which the tool bar's size source passes on too.
    return d->whiteboard ? d->whiteboard->canvasSize() : QSize(-1, -1);
}

// Null until the bar is first shown and again after it is dropped, so callers should not keep the
// pointer.
ToolBar* Manager::toolBar() const
{
    return d->toolBar;
}

Drawer* Manager::drawer() const
{
    return d->drawer;
}

Whiteboard* Manager::whiteboard() const
{
    return d->whiteboard;
}

ToolSettings* Manager::toolSettings() const
{
    return &d->toolSettings;
}

Painter* Manager::desktopPainter() const
{
    return &d->desktopPainter;
}

Painter* Manager::whiteboardPainter() const
{
    return &d->whiteboardPainter;
}

} // namespace ui::desktop::drawing

#include "moc_manager.cpp"
