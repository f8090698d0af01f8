#include "ui/controls/text_iconed_button.h"

#include "ui/common/color_table.h"
#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/button_look.h"
#include "ui/fonts.h"

#include <QPainter>

namespace ui::controls {

namespace {

// The icon's frame takes the outer 3 points on each side; the text keeps inside it with a point to spare.
constexpr int frameInsetX = 4;
constexpr int frameInsetY = 4;

} // namespace

struct TextIconedButton::Impl
{
    explicit Impl(TextIconedButton* owner) : owner(owner) { textRenderer.setAlignment(Qt::AlignCenter); }

    QRect textRect() const
    {
        int const dx = ui::common::types::DPIX(frameInsetX);
        int const dy = ui::common::types::DPIY(frameInsetY);
        return owner->rect().adjusted(dx, dy, -dx, -dy);
    }

    // The largest medium font, up to 12 points, whose text fits inside the frame: a long text shrinks instead of
    // running over the frame.
    void fitFont()
    {
        QRect const room = textRect();
        int size = ui::common::types::DPIY(12);
        for (; size > 6; --size) {
            textRenderer.setFont(ui::fonts::mediumPx(size));
            QSize const needed = textRenderer.boundingSize(-1);
            if (needed.width() <= room.width() && needed.height() <= room.height() + 2)
                return;
        }
        textRenderer.setFont(ui::fonts::mediumPx(size));
    }

    TextIconedButton* owner;
    ui::common::PlainTextRenderer textRenderer;
};

TextIconedButton::TextIconedButton(QWidget* parent)
    : IconedButton(QStringLiteral(":/images/video/text-button"), parent), d(std::make_unique<Impl>(this))
{
    setFixedSize(ui::common::types::DPIX(30), ui::common::types::DPIY(24));
}

TextIconedButton::~TextIconedButton() = default;

void TextIconedButton::setText(QString const& text)
{
    d->textRenderer.setText(text);
    d->fitFont();
    update();
}

void TextIconedButton::paintEvent(QPaintEvent* event)
{
    IconedButton::paintEvent(event);
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // The theme's text, and for the on state the theme's accent in the first step that reads on the window.
    QColor off("#404040");
    QColor on("#58DA00");
    if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
        off = theme->text().normal(0);
        on = button_look::readableAccent(theme->accent(), theme->backgroundMiddle());
    }
    d->textRenderer.setColor(activatedStateId() == 1 ? on : off);
    d->textRenderer.render(&painter, d->textRect());
}

} // namespace ui::controls
