#include "ui/controls/autofill/autofill_line_edit_popup.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/shadow_generator.h"
#include "ui/helpers/screens.h"
#include "ui/helpers/translucency.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::controls {

namespace {

int shadowStrength()
{
    return ui::helpers::considerDpiX(3);
}

QPoint shadowOffset()
{
    return ui::helpers::considerDpi(QPoint(0, 2));
}

} // namespace

class AutofillLineEditPopup::Window : public QWidget
{
public:
    Window()
    {
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::NoDropShadowWindowHint);
        translucent = ui::helpers::makeTranslucent(this);
        // Not modal: Qt hands the keyboard to a modal window as soon as it is shown, and where no window manager
        // stands in the way the X server gives it, so the field would lose the focus and close the list at once.
        // Without a parent window the modality would block nothing anyway.
    }

    // With a shadow in a transparent margin where the desktop composites; an opaque framed rectangle otherwise.
    bool isTranslucent() const { return translucent; }

    void setBackgroundColor(QColor const& color, QColor const& edgeColor)
    {
        background = color;
        edge = edgeColor;
        cache = QPixmap();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (cache.size() != size())
            render();
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, cache);
    }

private:
    // The body in the background colour over its own shadow, centred on the window and moved by the offset.
    void render()
    {
        int const w = width();
        int const h = height();
        if (!translucent) {
            QImage frame(w, h, QImage::Format_RGB32);
            QPainter painter(&frame);
            ui::helpers::paintOpaqueFrame(&painter, frame.rect(), background, edge);
            painter.end();
            cache = QPixmap::fromImage(frame);
            return;
        }
        QImage content(w, h, QImage::Format_ARGB32_Premultiplied);
        content.fill(Qt::transparent);
        {
            QPainter painter(&content);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(contentsRect(), background);
        }
        cache = QPixmap::fromImage(ui::helpers::ShadowGenerator::drawOverShadow(content, shadowStrength(),
                                                                                QColor(0, 0, 0, 80), shadowOffset()));
    }

    QColor background;
    QColor edge;
    QPixmap cache;
    bool translucent = true;
};

struct AutofillLineEditPopup::Impl
{
    AutofillLineEdit* field = nullptr;
    Window* window = nullptr;
    ui::containers::scrolling::ScrollArea* scrollArea = nullptr;
    QWidget* content = nullptr;
    int maxHeight = -1;

    // The theme's dark background, as the combo box lists and menus have: the header's black is black in the day
    // theme too, where the rows' dark text would vanish on it.
    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
            window->setBackgroundColor(theme->backgroundDark(), ui::helpers::frameEdgeColor(theme->windowStrokeColor(),
                                                                                            theme->backgroundDark()));
    }
};

AutofillLineEditPopup::AutofillLineEditPopup(AutofillLineEdit* field) : d(std::make_unique<Impl>())
{
    d->field = field;
    d->window = new Window();
    d->scrollArea = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
    d->scrollArea->setScrollBackColor(Qt::transparent);
    auto* const layout = new QVBoxLayout(d->window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->scrollArea);
    if (auto* const manager = ui::common::themeManager())
        QObject::connect(manager, &ui::common::theme::ThemeManager::themeChanged, d->window,
                         [impl = d.get()] { impl->updateTheme(); });
    d->updateTheme();
}

AutofillLineEditPopup::~AutofillLineEditPopup()
{
    // The window holds the scroll area and with it the content.
    delete d->window;
}

void AutofillLineEditPopup::showPopup()
{
    updatePos();
    d->window->show();
}

void AutofillLineEditPopup::hidePopup()
{
    d->window->hide();
}

bool AutofillLineEditPopup::isVisible() const
{
    return d->window->isVisible();
}

void AutofillLineEditPopup::setContent(QWidget* content)
{
    // The scroll area deletes the content it held.
    d->content = content;
    d->scrollArea->setWidget(content);
}

void AutofillLineEditPopup::setMaxHeight(int height)
{
    d->maxHeight = height;
    updatePos();
}

void AutofillLineEditPopup::updatePos()
{
    QWidget* const content = d->content;
    if (!content)
        return;
    if (QLayout* const layout = content->layout())
        layout->invalidate();
    int h = QLayout::closestAcceptableSize(content, QSize(-1, -1)).height();
    if (d->maxHeight > 0 && d->maxHeight < h)
        h = d->maxHeight;

    QPoint const origin = d->field->mapToGlobal(QPoint(0, 0));
    int const gx = origin.x();
    int const gy = origin.y();
    int const fw = d->field->width();
    int const gb = gy + d->field->height() - 1;

    QRect const screen = ui::helpers::screenRectUnderRect(QRect(gx, gy, fw, d->field->height()));
    int const screenTop = screen.top();
    int const screenBottom = screen.top() + screen.height();

    int const y = gb + 1 + h <= screenBottom ? gb + 1 : gy - h;
    int listTop = y;
    int listHeight = h;
    if (y <= screenTop) {
        listTop = gb + 1;
        listHeight = screenBottom - (gb + 1);
    }

    QMargins margins;
    if (d->window->isTranslucent()) {
        int const s = (ui::helpers::ShadowGenerator::extraSize(shadowStrength()) + 1) / 2;
        QPoint const o = shadowOffset();
        margins = QMargins(std::max(s - o.x(), 0), 0, std::max(s + o.x(), 0), std::max(s + o.y(), 0));
    } else {
        // The edge inside the field's width, so that the list lines up with the field; the window grows by the
        // edges above and below the list.
        int const edge = std::max(1, ui::helpers::considerDpiX(1));
        d->window->setContentsMargins(edge, edge, edge, edge);
        margins = QMargins(0, 0, 0, 2 * edge);
    }
    if (d->window->isTranslucent())
        d->window->setContentsMargins(margins);
    d->scrollArea->setMaximumWidth(d->window->isTranslucent() ? fw : fw - 2 * d->window->contentsMargins().left());
    d->window->setGeometry(QRect(QPoint(gx - margins.left(), listTop),
                                 QPoint(gx + fw - 1 + margins.right(), listTop + listHeight - 1 + margins.bottom())));
    d->scrollArea->updateScrollArea();
}

void AutofillLineEditPopup::scrollToWidget(QWidget* widget)
{
    d->scrollArea->autoScrollToWidget(widget);
}

QWidget* AutofillLineEditPopup::window() const
{
    return d->window;
}

} // namespace ui::controls
