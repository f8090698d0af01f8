#include "ui/tools/templates/template_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/widget_impl_base.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui::tools::templates {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

int const ringFadeMs = 160;

QColor transparentCopy(QColor color)
{
    color.setAlpha(0);
    return color;
}

} // namespace

TemplateWidget::Thumbnail::Thumbnail(QWidget* parent) : BaseButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    updateTheme();
    m_border = new ui::helpers::animation::Color(transparentCopy(m_accent), this);
    connect(m_border, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    connect(this, &BaseButton::stateChanged, this, &Thumbnail::updateBorderColor, Qt::QueuedConnection);
}

TemplateWidget::Thumbnail::~Thumbnail() = default;

void TemplateWidget::Thumbnail::setPicture(QPixmap const& picture)
{
    m_picture = picture;
    update();
}

void TemplateWidget::Thumbnail::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateBorderColor();
}

bool TemplateWidget::Thumbnail::isSelected() const
{
    return m_selected;
}

QColor TemplateWidget::Thumbnail::borderColor() const
{
    return m_border->currentColor();
}

QColor TemplateWidget::Thumbnail::targetBorderColor() const
{
    bool const hovered = currentState().visualState() == ui::common::VisualState::hover ||
                         currentState().visualState() == ui::common::VisualState::pressed;
    return m_selected || hovered ? m_accent : transparentCopy(m_accent);
}

void TemplateWidget::Thumbnail::updateBorderColor()
{
    m_border->transToColor(targetBorderColor(), ringFadeMs);
}

void TemplateWidget::Thumbnail::updateTheme()
{
    if (auto const theme = ui::common::currentTheme()) {
        m_plate = theme->controls().normal(0);
        m_accent = theme->accent().normal(0);
    }
    // A ring at rest takes the new accent at once; one on its way goes on towards the new target.
    if (m_border) {
        if (m_border->isAnimated())
            updateBorderColor();
        else
            m_border->setColor(targetBorderColor());
    }
    update();
}

void TemplateWidget::Thumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int const w = width();
    int const h = height();
    double const outer = double(DPIX(6));
    double const outerY = double(DPIY(6));
    QPainterPath plate;
    plate.addRoundedRect(QRectF(0, 0, w, h), outer, outerY);
    painter.fillPath(plate, m_plate);

    if (!m_picture.isNull()) {
        painter.save();
        painter.setClipPath(plate);
        QSize const target = m_picture.size().scaled(QSize(w, h), Qt::KeepAspectRatioByExpanding);
        int const left = (w - 1) / 2 - (target.width() - 1) / 2;
        int const top = (h - 1) / 2 - (target.height() - 1) / 2;
        painter.drawPixmap(QRect(QPoint(left, top), target), m_picture);
        painter.restore();
    }

    double const ringX = double(DPIX(2));
    double const ringY = double(DPIY(2));
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(QRectF(0, 0, w, h), outer, outerY);
    ring.addRoundedRect(QRectF(ringX, ringY, w - 2 * ringX, h - 2 * ringY), double(DPIX(4)), double(DPIY(4)));
    painter.fillPath(ring, m_border->currentColor());
}

class TemplateWidget::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(TemplateWidget* owner)
        : owner(owner), thumbnail(new Thumbnail(owner)), caption(new ui::controls::PlainText(owner))
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(DPIY(4)));
        layout->addWidget(thumbnail, 1);
        layout->addWidget(caption, 0);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setElidedText(true);
        caption->setWordWrap(false);
        connect(thumbnail, &ui::controls::BaseButton::clicked, owner, [this] { emit this->owner->clicked(info); });
        updateTheme();
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme()) {
            caption->setTextColor(theme->text().normal(0));
            caption->setFont(theme->titleFont());
        }
        thumbnail->updateTheme();
    }

    TemplateWidget* const owner;
    Thumbnail* const thumbnail;
    ui::controls::PlainText* const caption;
    TemplateInfo info;
};

TemplateWidget::TemplateWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

TemplateWidget::~TemplateWidget() = default;

void TemplateWidget::setInfo(TemplateInfo const& info)
{
    if (info == d->info)
        return;
    d->thumbnail->setPicture(info.preview);
    d->caption->setText(info.name);
    d->caption->setToolTip(info.name);
    d->info = info;
}

TemplateInfo TemplateWidget::info() const
{
    return d->info;
}

void TemplateWidget::setSelected(bool selected)
{
    d->thumbnail->setSelected(selected);
}

bool TemplateWidget::isSelected() const
{
    return d->thumbnail->isSelected();
}

TemplateWidget::Thumbnail* TemplateWidget::thumbnail() const
{
    return d->thumbnail;
}

QString TemplateWidget::caption() const
{
    return d->caption->text();
}

} // namespace ui::tools::templates

#include "moc_template_widget.cpp"
