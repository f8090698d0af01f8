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
#include <QMargins>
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

    // The shadow's margin round the body, which the content's margins hold along with the edge.
    void setBodyMargins(QMargins const& margins)
    {
        if (bodyMargins == margins)
            return;
        bodyMargins = margins;
        cache = QPixmap();
        update();
    }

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
            // The body with the same edge as without a compositor, over the shadow: the shadow alone did not tell
            // the night list from the dark window.
            QPainter painter(&content);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            ui::helpers::paintOpaqueFrame(&painter, rect().marginsRemoved(bodyMargins), background, edge);
        }
        cache = QPixmap::fromImage(ui::helpers::ShadowGenerator::drawOverShadow(content, shadowStrength(),
                                                                                QColor(0, 0, 0, 80), shadowOffset()));
    }

    QColor background;
    QColor edge;
    QMargins bodyMargins;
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

    // The ground of the lists that drop down, as the combo box lists have, with the theme's edge: the header's
    // black is black in the day theme too, where the rows' dark text would vanish on it.
    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            QColor const fill = ui::helpers::dropDownFillColor(theme->backgroundDark(), theme->backgroundLight(),
                                                               theme->header().normal(0));
            window->setBackgroundColor(fill, ui::helpers::frameEdgeColor(theme->windowStrokeColor(), fill));
        }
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
    // The body is the list with the theme's edge round it, inside the field's width so that it lines up with the
    // field; where the desktop composites the window grows by the shadow's margin round the body.
    int const edge = std::max(1, ui::helpers::considerDpiX(1));
    int const bodyHeight = h + 2 * edge;

    QPoint const origin = d->field->mapToGlobal(QPoint(0, 0));
    int const gx = origin.x();
    int const gy = origin.y();
    int const fw = d->field->width();
    int const gb = gy + d->field->height() - 1;

    QRect const screen = ui::helpers::screenRectUnderRect(QRect(gx, gy, fw, d->field->height()));
    int const screenTop = screen.top();
    int const screenBottom = screen.top() + screen.height();

    int const y = gb + 1 + bodyHeight <= screenBottom ? gb + 1 : gy - bodyHeight;
    int bodyTop = y;
    int shownHeight = bodyHeight;
    if (y <= screenTop) {
        bodyTop = gb + 1;
        shownHeight = screenBottom - (gb + 1);
    }

    QMargins shadow;
    if (d->window->isTranslucent()) {
        int const s = (ui::helpers::ShadowGenerator::extraSize(shadowStrength()) + 1) / 2;
        QPoint const o = shadowOffset();
        shadow = QMargins(std::max(s - o.x(), 0), 0, std::max(s + o.x(), 0), std::max(s + o.y(), 0));
    }
    d->window->setBodyMargins(shadow);
    d->window->setContentsMargins(shadow + QMargins(edge, edge, edge, edge));
    d->scrollArea->setMaximumWidth(fw - 2 * edge);
    d->window->setGeometry(QRect(QPoint(gx - shadow.left(), bodyTop),
                                 QPoint(gx + fw - 1 + shadow.right(), bodyTop + shownHeight - 1 + shadow.bottom())));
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
