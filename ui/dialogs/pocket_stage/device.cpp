/*
 * Holds the state of one row in the list of account devices and paints its highlight. The
 * constructor fixes the id, name, kind and icon path and builds the icon and label from them. The
 * hover flag, the mark and the highlight colour can change later; each change asks for a repaint,
 * and paintEvent weighs all three together. Clicks are not handled here: the mark is set from
 * outside through setChecked.
 */
#include "ui/dialogs/pocket_stage/device.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <stdexcept>

namespace ui::dialogs::pocket_stage {

namespace {

QString pocketStageIconPath(DeviceType type)
{
    switch (type) {
    case DeviceType::Unknown:
    case DeviceType::Android:
    case DeviceType::Ios:
        return QStringLiteral("settings/devices/mobile_hover");
    case DeviceType::Windows:
        return QStringLiteral("settings/devices/windows_hover");
    case DeviceType::Mac:
        return QStringLiteral("settings/devices/mac_hover");
    }
    // Reached only by a value that matches none of the enumerators. Impl's constructor calls this
    // function, so the exception leaves Device's constructor and no row comes into being.
    throw std::logic_error("unsupported device type");
}

QString pocketStageRowText(QString const& name, bool thisDevice)
{
    if (!thisDevice)
        return name;
    // arg() works on the suffix alone, before it is joined to the name, so a name that itself
    // contains "%1" is kept: "A%1" becomes "A%1 (This Device)".
    return name + QStringLiteral(" (%1)").arg(QCoreApplication::translate("Mix", "This Device"));
}

} // namespace

class Device::Impl : public QObject
{
public:
    // The row is the QObject parent and also owns this object through its unique_ptr. That member
    // is destroyed before the QObject base deletes its children, so the object has left the child
    // list by then and is deleted once.
    Impl(Device* row, QString const& id, QString const& name, DeviceType type, bool thisDevice)
        : QObject(row), row(row), id(id), name(name), type(type), thisDevice(thisDevice),
          iconPath(pocketStageIconPath(type))
    {}

    Device* const row;
    QString const id;
    QString const name;
    DeviceType const type;
    bool hovered = false;
    bool const thisDevice;
    bool checked = false;
    QString const iconPath;
    controls::PlainText* label = nullptr;
    controls::SvgIconWidget* icon = nullptr;
    QColor highlight;
};

Device::Device(QString const& id, QString const& name, DeviceType type, bool thisDevice, QWidget* parent)
    : ListItem(parent), d(std::make_unique<Impl>(this, id, name, type, thisDevice))
{
    // The disabled state has two effects: paintEvent draws no highlight, and the list's click
    // handler does not mark the row.
    setEnabled(!isDesktopType(type));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedSize(304_dpx, 40_dpy);

    d->label = new controls::PlainText(pocketStageRowText(name, thisDevice), this);
    d->label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A name longer than the row, which no real device has, ends in an ellipsis; it is never read as markup.
    d->label->setElidedText(true);
    d->icon = new controls::SvgIconWidget(d->iconPath, this);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(24_dpx, 12_dpy, 8_dpx, 12_dpy);
    layout->setSpacing(8_dpx);
    layout->addWidget(d->icon, 0, Qt::AlignRight);
    layout->addWidget(d->label, 1, Qt::AlignVCenter);
    // The list hands theme changes on to its rows: thousands of rows each listening to the theme manager would make
    // their removal cost time in the square of their number.
    updateTheme();
}

Device::~Device() = default;

bool Device::isDesktopType(DeviceType type)
{
    return type == DeviceType::Windows || type == DeviceType::Mac;
}

QString Device::id() const
{
    return d->id;
}

QString Device::text() const
{
    return d->label->text();
}

QString Device::iconPath() const
{
    return d->iconPath;
}

bool Device::isChecked() const
{
    return d->checked;
}

void Device::setChecked(bool checked)
{
    if (d->checked == checked)
        return;
    d->checked = checked;
    update();
}

bool Device::isDesktopDevice() const
{
    return isDesktopType(d->type);
}

bool Device::isThisDevice() const
{
    return d->thisDevice;
}

bool Device::isHovered() const
{
    return d->hovered;
}

void Device::updateTheme()
{
    auto const theme = common::currentTheme();
    // Without a theme the earlier colours stay.
    if (!theme)
        return;
    d->label->setTextColor(theme->text().color(common::State(0, common::VisualState::hover)));
    d->label->setFont(ui::fonts::regular(9));
    d->highlight = theme->controls().normal(0);
    update();
}

void Device::enterEvent(QEvent* event)
{
    d->hovered = true;
    update();
    ListItem::enterEvent(event);
}

void Device::leaveEvent(QEvent* event)
{
    d->hovered = false;
    update();
    ListItem::leaveEvent(event);
}

void Device::paintEvent(QPaintEvent*)
{
    // The highlight is an invalid colour until updateTheme has found a theme; a row made without
    // one paints no background.
    if (!isEnabled() || !(d->hovered || d->checked) || !d->highlight.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), d->highlight);
}

} // namespace ui::dialogs::pocket_stage

#include "moc_device.cpp"
