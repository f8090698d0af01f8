#include "ui/tools/draw/tools_item.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/dpi.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgWidget>

namespace ui::tools::draw {

namespace {

constexpr int kAnimationMs = 200;

// Images come in turned as they say they were taken; what cannot be read is a null image.
QImage readImage(QImageReader& reader)
{
    reader.setAutoTransform(true);
    return reader.read();
}

QImage imageFromPath(QString const& path)
{
    QImageReader reader(path);
    return readImage(reader);
}

QImage imageFromData(QByteArray const& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return readImage(reader);
}

} // namespace

class ToolsItem::Impl : public QObject
{
public:
    Impl(ToolsItem* owner, int id, IconType type, bool removable) : QObject(owner), owner(owner), id(id), iconType(type)
    {
        // Until the box gives its colours the tile is not painted.
        background.setTable(ui::common::ColorTable(Qt::transparent));
        border.setTable(ui::common::ColorTable(Qt::transparent));
        connect(&background, &ui::common::ColoredState::currentColorChanged, owner, qOverload<>(&QWidget::update));
        connect(&border, &ui::common::ColoredState::currentColorChanged, owner, qOverload<>(&QWidget::update));
        if (!removable)
            return;
        removeButton = new ui::controls::IconedButton(QStringLiteral("draw_tools/remove_item"), owner);
        removeButton->setObjectName(QStringLiteral("removeItemButton"));
        removeButton->setFixedSize(ui::helpers::considerDpiX(12), ui::helpers::considerDpiY(12));
        removeButton->setIconSize(QSize(12, 12));
        removeButton->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
        connect(
            removeButton, &ui::controls::BaseButton::clicked, owner,
            [this](Qt::KeyboardModifiers) { emit this->owner->clickedRemove(this->id); }, Qt::DirectConnection);
        removeButton->hide();
    }

    void layOut()
    {
        auto* const layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (iconType == IconType::Svg && iconWidget) {
            iconWidget->setFixedSize(ui::helpers::considerDpiX(16), ui::helpers::considerDpiY(16));
            layout->addWidget(iconWidget);
        }
        if (removeButton)
            layout->addWidget(removeButton, 0, Qt::AlignRight | Qt::AlignTop);
        owner->setLayout(layout);
    }

    void transTo(ui::common::State const& state)
    {
        background.transToState(state, kAnimationMs);
        border.transToState(state, kAnimationMs);
    }

    ToolsItem* const owner;
    int const id;
    IconType const iconType;
    QWidget* iconWidget = nullptr;
    QImage image;
    ui::controls::IconedButton* removeButton = nullptr;
    ui::common::ColoredState background;
    ui::common::ColoredState border;
};

ToolsItem::ToolsItem(int id, QString const& path, IconType type, bool removable)
    : d(new Impl(this, id, type, removable))
{
    if (type == IconType::Raster) {
        d->image = imageFromPath(path);
    } else if (type == IconType::Svg) {
        // Only a lower-case "svg" suffix names a file; anything else is a theme icon's name.
        if (QFileInfo(path).suffix() == QLatin1String("svg"))
            d->iconWidget = new QSvgWidget(path, this);
        else
            d->iconWidget = new ui::controls::SvgIconWidget(path, this);
        d->iconWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    d->layOut();
}

ToolsItem::ToolsItem(int id, QByteArray const& data, IconType type, bool removable)
    : d(new Impl(this, id, type, removable))
{
    if (type == IconType::Raster) {
        d->image = imageFromData(data);
    } else if (type == IconType::Svg) {
        auto* const svg = new QSvgWidget(this);
        svg->load(data);
        svg->setAttribute(Qt::WA_TransparentForMouseEvents);
        d->iconWidget = svg;
    }
    d->layOut();
}

ToolsItem::ToolsItem(int id, QImage const& image, bool removable) : d(new Impl(this, id, IconType::Raster, removable))
{
    d->image = image.copy();
    d->layOut();
}

ToolsItem::~ToolsItem() = default;

int ToolsItem::itemId() const
{
    return d->id;
}

void ToolsItem::setBackgroundColor(ui::common::ColorTable const& colors)
{
    d->background.setTable(colors);
    update();
}

void ToolsItem::setBorderColor(ui::common::ColorTable const& colors)
{
    d->border.setTable(colors);
    update();
}

void ToolsItem::enterEvent(QEvent* event)
{
    BaseButton::enterEvent(event);
    d->transTo(ui::common::State(activatedStateId(), ui::common::VisualState::hover));
    if (d->removeButton)
        d->removeButton->show();
}

void ToolsItem::leaveEvent(QEvent* event)
{
    BaseButton::leaveEvent(event);
    d->transTo(ui::common::State(activatedStateId(), ui::common::VisualState::normal));
    if (d->removeButton)
        d->removeButton->hide();
}

void ToolsItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    double const insetX = ui::helpers::considerDpiX(0.5);
    double const insetY = ui::helpers::considerDpiY(0.5);
    QRectF const tile = QRectF(rect()).adjusted(insetX, insetY, -insetX, -insetY);
    // A table without a colour (an empty one) paints nothing rather than black.
    QColor const outline = d->border.currentColor();
    QColor const fill = d->background.currentColor();
    QPen pen(outline.isValid() ? outline : QColor(Qt::transparent));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(fill.isValid() ? fill : QColor(Qt::transparent));
    painter.drawRoundedRect(tile, ui::helpers::considerDpiX(4.0), ui::helpers::considerDpiY(4.0));

    if (d->iconType != IconType::Raster || d->image.isNull())
        return;
    if (d->image.width() <= width() && d->image.height() <= height()) {
        painter.drawImage(QPoint(width() / 2 - d->image.width() / 2, height() / 2 - d->image.height() / 2), d->image);
    } else {
        painter.drawImage(QPoint(0, 0), d->image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}

void ToolsItem::onStateChanged(ui::common::State const& state)
{
    BaseButton::onStateChanged(state);
    d->transTo(state);
}

void ToolsItem::clickEvent()
{
    emit clicked(d->id);
}

void ToolsItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked(d->id);
        break;
    default:
        break;
    }
    BaseButton::keyPressEvent(event);
}

} // namespace ui::tools::draw

#include "moc_tools_item.cpp"
