/*
 * Implements the bar as a frameless, translucent top-level window owned by TooltipBar, which
 * forwards its calls to it. Showing binds the window to a screen, and updatePosition then sizes it
 * to the caption plus the shadow's margins and places it. The same placement runs again when the
 * bound screen's geometry changes or a visible bar gets new text. Painting relies on the content
 * rectangle that updatePosition has set.
 */
#include "ui/desktop/drawing/panels/tooltip_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/mac/native_window.h"
#include "ui/helpers/painting/shadow_box.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace ui::desktop {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// The desktop drawing's see-through windows sit at level 102; the bar goes one above them.
constexpr int desktopDrawWindowLevel = 102;

} // namespace

class TooltipBar::Impl : public QWidget
{
public:
    Impl() : m_caption(new controls::PlainText()), m_content(new QWidget(this))
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                       Qt::NoDropShadowWindowHint);
        // Pixels left unpainted, such as the corners outside the rounded box, show the desktop
        // through.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("tooltipBar"));

        m_caption->setTextColor(Qt::white);
        m_caption->setFont(fonts::regularPx(DPIY(12)));
        auto* const layout = new QVBoxLayout(m_content);
        layout->setContentsMargins(int(DPIX(16)), int(DPIY(6)), int(DPIX(16)), int(DPIY(6)));
        layout->addWidget(m_caption);

        QColor shade(Qt::black);
        shade.setAlpha(80);
        m_shadow.setColor(shade);
        m_shadow.setBlurStrength(int(DPIX(3)));
        m_shadow.setCorners(double(DPIX(4)));
    }

    void setText(QString const& text)
    {
        // The text is set before measuring, since the size follows from the caption. A hidden bar
        // needs no placing here: showOnScreen does it before the window appears.
        m_caption->setText(text);
        if (isVisible())
            updatePosition();
    }

    void showOnScreen(QScreen* screen)
    {
        if (!screen)
            return;
        // Asked again for the screen it is on, a hidden bar shows again there.
        if (screen != m_screen) {
            // Without this, going back and forth between two screens would add another pair of
            // connections each time, and a screen left behind would keep triggering placements.
            if (m_screen)
                disconnect(m_screen, nullptr, this, nullptr);
            m_screen = screen;
            connect(screen, &QScreen::geometryChanged, this, [this] { updatePosition(); });
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { updatePosition(); });
        }
        updatePosition();
        QWidget::show();
    }

    void updatePosition()
    {
        // A screen unplugged meanwhile leaves the bar where it was.
        if (!m_screen)
            return;
        // An invalid size asks for nothing in particular, so the result is the smallest size the
        // content accepts.
        QSize const content = QLayout::closestAcceptableSize(m_content, QSize(-1, -1));
        QMargins const margins = m_shadow.shadowMargins();
        QSize const size(content.width() + margins.left() + margins.right(),
                         content.height() + margins.top() + margins.bottom());
        QRect const available = m_screen->availableGeometry();
        int const left = available.left() + (available.width() - size.width()) / 2;
        // QRect::bottom() is the last row inside the rectangle, hence the ones. With available
        // rows 0 to 1039, 52 pixels of gap and a window 40 high, lastRow is 986 and the top is
        // 947, so the window covers rows 947 to 986. The window includes the shadow's margins, so
        // the gap is measured from the shadow's edge, not the box's.
        int const lastRow = available.bottom() - int(DPIY(52)) - 1;
        setGeometry(QRect(QPoint(left, lastRow - size.height() + 1), size));
        // Must follow setGeometry, because rect() has to be the window's new size.
        m_content->setGeometry(m_shadow.calcObjectRect(rect()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The radius of 4 matches the corners given to m_shadow in the constructor; change both
        // together.
        box.addRoundedRect(QRectF(m_content->geometry()), double(DPIX(4)), double(DPIY(4)));
        painter.fillPath(box, QColor("#202324"));
        m_shadow.drawShadow(&painter, rect());
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Applied at every show, once the window is being shown and has a native counterpart to
        // raise.
        helpers::mac::setWindowLevel(this, desktopDrawWindowLevel + 1);
    }

private:
    // Becomes null when the screen object is destroyed; updatePosition tests for that, and the
    // next showOnScreen binds afresh.
    QPointer<QScreen> m_screen;
    controls::PlainText* m_caption;
    QWidget* m_content;
    helpers::ShadowBox m_shadow;
};

TooltipBar::TooltipBar() : d(std::make_unique<Impl>()) {}

TooltipBar::~TooltipBar() = default;

void TooltipBar::setText(QString const& text)
{
    d->setText(text);
}

void TooltipBar::show()
{
    // The primary screen is looked up at each call, so the bar moves if another screen has become
    // primary since.
    d->showOnScreen(QGuiApplication::primaryScreen());
}

void TooltipBar::showOnScreen(QScreen* screen)
{
    d->showOnScreen(screen);
}

void TooltipBar::hide()
{
    // The screen binding stays, so a hidden bar still follows its screen's geometry.
    d->hide();
}

} // namespace ui::desktop
