#include "ui/controls/text_iconed_button.h"

#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

namespace ui::controls {

struct TextIconedButton::Impl
{
    explicit Impl(TextIconedButton* owner) : owner(owner) { textRenderer.setAlignment(Qt::AlignCenter); }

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
    update();
}

void TextIconedButton::paintEvent(QPaintEvent* event)
{
    IconedButton::paintEvent(event);
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    d->textRenderer.setColor(activatedStateId() == 1 ? QColor("#58DA00") : QColor("#404040"));
    d->textRenderer.render(&painter, QRect(0, 0, width(), height()));
}

} // namespace ui::controls
