#include "ui/desktop/drawing/drawer.h"

#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/helpers/mac/native_window.h"

#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Q_DECLARE_METATYPE(QScreen*)
Q_DECLARE_METATYPE(QWindow*)

namespace ui::desktop::drawing {

int nsDesktopDrawWindowLevel()
{
    return 102;
}

namespace {

// The window over one screen, filled by its canvas.
class Window : public QWidget
{
public:
    explicit Window(QScreen* screen) : screen(screen)
    {
        undoShortcut = new QShortcut(QKeySequence::Undo, this);
        redoShortcut = new QShortcut(QKeySequence::Redo, this);
        // The whole window's: nothing in it takes the keyboard focus, and a shortcut of a widget and its children
        // needs the focus inside them, so the keys would do nothing.
        undoShortcut->setContext(Qt::WindowShortcut);
        redoShortcut->setContext(Qt::WindowShortcut);

        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
        // Made on its own screen: each screen of a multi-screen X display is a desktop of its own at (0, 0).
        create();
        if (QWindow* const handle = windowHandle())
            handle->setScreen(screen);

        canvas = new Canvas();
        // Nearly invisible, yet not nothing: a window of alpha 0 would show nothing a compositor keeps.
        canvas->setBackgroundColor(QColor(128, 128, 128, 1));
        connect(undoShortcut, &QShortcut::activated, canvas, &Canvas::undo, Qt::QueuedConnection);
        connect(redoShortcut, &QShortcut::activated, canvas, &Canvas::redo, Qt::QueuedConnection);

        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas);
        applyInputTransparency();
    }

    void setToolSettings(ToolSettings* settings)
    {
        if (toolSettings)
            disconnect(toolSettings, nullptr, this, nullptr);
        toolSettings = settings;
        canvas->setToolSettings(settings);
        if (settings) {
            connect(settings, &ToolSettings::toolChanged, this, &Window::applyInputTransparency, Qt::QueuedConnection);
            connect(settings, &QObject::destroyed, this, [this] {
                toolSettings = nullptr;
                applyInputTransparency();
            });
        }
        applyInputTransparency();
    }

    // The mouse passes through while there is nothing to draw with, the arrow is the tool, or a modal dialog is
    // open. The flag goes to the native window as it is: setWindowFlags would make the window anew and hide it.
    void applyInputTransparency()
    {
        bool const through = !toolSettings || toolSettings->tool() == Tool::Arrow || lowered;
        setFlag(Qt::WindowTransparentForInput, through);
    }

    void setLowered(bool value)
    {
        if (lowered == value)
            return;
        lowered = value;
        applyInputTransparency();
        // Level 0 is an ordinary window's: no longer on top, and left out when the levelled windows are restacked.
        helpers::mac::setWindowLevel(this, value ? 0 : nsDesktopDrawWindowLevel());
    }

    QScreen* const screen;
    QPointer<ToolSettings> toolSettings;
    Canvas* canvas = nullptr;
    QShortcut* undoShortcut = nullptr;
    QShortcut* redoShortcut = nullptr;
    bool lowered = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!lowered)
            placeOnTop();
        QRect const area = screen ? screen->virtualGeometry() : QRect();
        setGeometry(area);
        canvas->setDrawViewport(area.topLeft());
    }

private:
    void placeOnTop() { helpers::mac::setWindowLevel(this, nsDesktopDrawWindowLevel()); }

    // Window flags of the widget and of its native window together, without making the window anew.
    void setFlag(Qt::WindowType flag, bool on)
    {
        Qt::WindowFlags const current = windowFlags();
        Qt::WindowFlags const wanted = on ? current | flag : current & ~flag;
        if (wanted == current)
            return;
        overrideWindowFlags(wanted);
        if (QWindow* const handle = windowHandle())
            handle->setFlags(wanted);
    }
};

} // namespace

class Drawer::Impl : public QObject
{
public:
    explicit Impl(Drawer* owner) : owner(owner) {}

    ~Impl() override { hide(); }

    void show()
    {
        if (shown)
            return;
        shown = true;
        for (QScreen* const screen : QGuiApplication::screens())
            addWindow(screen);
    }

    void hide()
    {
        shown = false;
        for (Window* const window : windows) {
            window->hide();
            window->deleteLater();
        }
        windows.clear();
    }

    void addWindow(QScreen* screen)
    {
        auto* const window = new Window(screen);
        windows.append(window);
        window->setToolSettings(toolSettings);
        window->canvas->setPainter(painter);
        window->show();
        if (modal)
            window->setLowered(true);
    }

    void onScreenAdded(QScreen* screen)
    {
        if (shown)
            addWindow(screen);
    }

    void onScreenRemoved(QScreen* screen)
    {
        auto const found =
            std::find_if(windows.begin(), windows.end(), [screen](Window* window) { return window->screen == screen; });
        if (found == windows.end())
            return;
        Window* const window = *found;
        windows.erase(found);
        window->hide();
        window->deleteLater();
    }

    // While the program shows an application-modal window, the drawing steps below it and lets the mouse through.
    void onFocusedWindowChanged()
    {
        if (QWindow* const current = QGuiApplication::modalWindow()) {
            if (modal != current) {
                if (modal)
                    disconnect(modal, nullptr, this, nullptr);
                modal = current;
                connect(current, &QObject::destroyed, this, &Impl::onFocusedWindowChanged, Qt::QueuedConnection);
            }
            for (Window* const window : windows)
                window->setLowered(true);
        } else if (modal) {
            disconnect(modal, nullptr, this, nullptr);
            modal = nullptr;
            for (Window* const window : windows)
                window->setLowered(false);
        }
    }

    Drawer* const owner;
    ToolSettings* toolSettings = nullptr;
    Painter* painter = nullptr;
    QList<Window*> windows;
    bool shown = false;
    QPointer<QWindow> modal;
};

Drawer::Drawer() : d(std::make_unique<Impl>(this))
{
    qRegisterMetaType<QScreen*>();
    qRegisterMetaType<QWindow*>();
    auto* const app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, d.get(), &Impl::onScreenAdded, Qt::QueuedConnection);
    connect(app, &QGuiApplication::screenRemoved, d.get(), &Impl::onScreenRemoved, Qt::QueuedConnection);
    connect(app, &QGuiApplication::focusWindowChanged, d.get(), &Impl::onFocusedWindowChanged, Qt::QueuedConnection);
}

Drawer::~Drawer() = default;

void Drawer::show()
{
    d->show();
}

void Drawer::hide()
{
    d->hide();
}

void Drawer::setToolSettings(ToolSettings* toolSettings)
{
    if (d->toolSettings == toolSettings)
        return;
    d->toolSettings = toolSettings;
    for (Window* const window : d->windows)
        window->setToolSettings(toolSettings);
}

void Drawer::setPainter(Painter* painter)
{
    if (d->painter == painter)
        return;
    d->painter = painter;
    for (Window* const window : d->windows)
        window->canvas->setPainter(painter);
}

void Drawer::flush()
{
    for (Window* const window : d->windows)
        window->canvas->flush();
}

QList<QWidget*> Drawer::windows() const
{
    QList<QWidget*> list;
    for (Window* const window : d->windows)
        list.append(window);
    return list;
}

} // namespace ui::desktop::drawing

#include "moc_drawer.cpp"
