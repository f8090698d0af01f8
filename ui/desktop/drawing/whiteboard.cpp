/*
 * Shows one drawing canvas in a window of its own and tells the owner's listeners when that window
 * is shown, hidden, closed, minimised or restored. The public object passes tool settings, painter
 * and flushes on to the canvas, while the settings' opacity reaches it as a background colour.
 * Position and size are chosen once; after that the placed flag leaves them alone.
 */
#include "ui/desktop/drawing/whiteboard.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui::desktop::drawing {

class Whiteboard::Impl : public QWidget
{
public:
    Impl(Whiteboard* owner, whiteboard::Settings* settings) : owner(owner), settings(settings)
    {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
        setPalette(palette);
        // Without this attribute Qt gives the window an opaque backing, and a background of lower
        // alpha could not show what lies behind it.
        setAttribute(Qt::WA_TranslucentBackground);
        if (core::feature::FeatureManager* const features = core::feature::manager())
            if (auto const ui = features->uiFeatureManager())
                setWindowIcon(QIcon(ui->applicationIconPath()));

        undoShortcut = new QShortcut(QKeySequence::Undo, this);
        undoShortcut->setContext(Qt::WindowShortcut);
        redoShortcut = new QShortcut(QKeySequence::Redo, this);
        redoShortcut->setContext(Qt::WindowShortcut);

        // Has no parent yet; adding it to the layout below makes it a child of this window, which
        // then deletes it.
        canvas = new Canvas();
        connect(undoShortcut, &QShortcut::activated, canvas, &Canvas::undo, Qt::QueuedConnection);
        connect(redoShortcut, &QShortcut::activated, canvas, &Canvas::redo, Qt::QueuedConnection);
        // Queued, so the slot runs from the event loop and reads the opacity as it is then, not as
        // it was at the emit.
        if (settings)
            connect(settings, &whiteboard::Settings::opacityChanged, this, &Impl::onOpacityChanged,
                    Qt::QueuedConnection);
        // The signal reports later changes only, so the first background is set by hand. This
        // needs the canvas to exist.
        onOpacityChanged();

        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(canvas, 1);
        retranslate();
    }

    void onOpacityChanged()
    {
        QColor background(Qt::white);
        background.setAlphaF(settings ? settings->opacity() : 1.0);
        // Alpha 0 would leave nothing under the pointer to take its presses.
        background.setAlpha(std::max(1, background.alpha()));
        canvas->setBackgroundColor(background);
        update();
        canvas->update();
    }

    void retranslate() { setWindowTitle(QCoreApplication::translate("VideoOverlay", "Vezmora Whiteboard")); }

    void place()
    {
        // windowHandle() is null until the native window exists, hence the fallback. With no
        // screen at all, placed stays false and the next show tries again.
        QScreen* const screen =
            windowHandle() && windowHandle()->screen() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QRect const available = screen->availableGeometry();
        int const width = common::types::DPIX(800);
        int const height = common::types::DPIY(600);
        // With an available area 1920 wide from 0 and a window 800 wide, the left edge is (1920 -
        // 800) / 2 = 560.
        move(available.left() + (available.width() - width) / 2, available.top() + int(common::types::DPIY(120)));
        resize(width, height);
        placed = true;
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Covers a show made on the widget itself; Whiteboard::show() has placed the window before
        // this event.
        if (!placed)
            place();
        emit owner->visualStateChanged();
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        emit owner->visualStateChanged();
    }

    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        // The window still counts as visible here, so visualState() does not give 2 yet; the hide
        // after an accepted close emits again.
        emit owner->visualStateChanged();
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        // Minimising without a window manager's hide still changes what the manager shows beside the window.
        else if (event->type() == QEvent::WindowStateChange)
            emit owner->visualStateChanged();
    }

public:
    Whiteboard* owner;
    whiteboard::Settings* settings;
    Canvas* canvas = nullptr;
    bool placed = false;
    QShortcut* undoShortcut = nullptr;
    QShortcut* redoShortcut = nullptr;
};

Whiteboard::Whiteboard(whiteboard::Settings* settings) : d(std::make_unique<Impl>(this, settings)) {}

Whiteboard::~Whiteboard() = default;

void Whiteboard::show(QScreen* screen)
{
    // Clears the minimised bit alone, so a maximised window stays maximised.
    d->setWindowState(d->windowState() & ~Qt::WindowMinimized);
    if (!d->placed) {
        // Forces the native window into being, so that the screen can be set before place() reads
        // it. Once the window is placed, the screen argument has no effect.
        d->winId();
        if (screen && d->windowHandle())
            d->windowHandle()->setScreen(screen);
        d->place();
    }
    d->show();
    d->activateWindow();
    d->raise();
}

void Whiteboard::hide()
{
    d->hide();
}

void Whiteboard::setToolSettings(ToolSettings* toolSettings)
{
    d->canvas->setToolSettings(toolSettings);
}

void Whiteboard::setPainter(Painter* painter)
{
    d->canvas->setPainter(painter);
}

void Whiteboard::flush()
{
    d->canvas->flush();
}

int Whiteboard::visualState() const
{
    // Tested first: a minimised window still counts as visible in Qt, and one hidden while
    // minimised must give 2, not 1.
    if (!d->isVisible())
        return 2;
    return d->isMinimized() ? 1 : 0;
}

QSize Whiteboard::canvasSize() const
{
    return d->canvas->size();
}

QWidget* Whiteboard::window() const
{
    return d.get();
}

} // namespace ui::desktop::drawing

#include "moc_whiteboard.cpp"
