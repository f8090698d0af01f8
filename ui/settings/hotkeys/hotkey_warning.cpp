/*
 * Turns a shortcut error into a translated balloon text and draws the warning icon that carries
 * the balloon. setError stores the error and rebuilds the text from it; a language change rebuilds
 * the text from the same stored error. Entering and leaving the icon shows and hides the balloon
 * and emits hoverChanged, which lets the field around it take its own hint out of the way.
 */
#include "ui/settings/hotkeys/hotkey_warning.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace ui::settings::view::hotkeys {

namespace {

QString errorText(shortcuts::AppShortcutError error)
{
    // Stays null only on the default branch, which returns before translate is reached. The
    // literals are also the lookup keys of the translations, so changing one here loses its
    // translated text.
    char const* text = nullptr;
    switch (error) {
    case shortcuts::SequenceOccupied:
        text = "This combination is already used.";
        break;
    case shortcuts::DefaultSequenceOccupied:
        text = "Default key combination is used in another shortcut.";
        break;
    case shortcuts::EmptyGlobalSequence:
        text = "Global shortcuts cannot be empty.";
        break;
    case shortcuts::CannotBeGlobal:
        text = "This key combination cannot be global.";
        break;
    case shortcuts::NotAllowedBySystem:
        text = "Not allowed by the system.";
        break;
    case shortcuts::RequiresModifiers:
        text = "This shortcut requires keyboard modifiers.";
        break;
    case shortcuts::KeysNotAllowed:
        text = "Use allowed keys for this shortcut.";
        break;
    case shortcuts::UsedBySystem:
        text = "This combination is already used by the system.";
        break;
    default:
        return {};
    }
    return QCoreApplication::translate("HotkeySettingsPage", text);
}

} // namespace

class HotkeyWarning::Impl : public QObject
{
public:
    explicit Impl(HotkeyWarning* owner) : tooltip(Qt::BottomEdge, owner), icon(QStringLiteral("common_warning")) {}

    void applyText() { tooltip.setTooltip(errorText(error)); }

    // Kept so that the text can be made again in another language without a new setError.
    shortcuts::AppShortcutError error = shortcuts::NoError;
    controls::Tooltip tooltip;
    common::SvgIcon icon;
};

HotkeyWarning::HotkeyWarning() : d(std::make_unique<Impl>(this)) {}

HotkeyWarning::~HotkeyWarning() = default;

void HotkeyWarning::setError(shortcuts::AppShortcutError error)
{
    // Stored first, because applyText reads the member.
    d->error = error;
    d->applyText();
}

QString HotkeyWarning::tooltipText() const
{
    return d->tooltip.tooltip();
}

QSize HotkeyWarning::sizeHint() const
{
    return d->icon.recomendedSize();
}

QSize HotkeyWarning::minimumSizeHint() const
{
    // Same as the size hint, so a layout does not squeeze the icon below its drawn size.
    return d->icon.recomendedSize();
}

void HotkeyWarning::enterEvent(QEvent* event)
{
    d->tooltip.setVisible(true);
    emit hoverChanged();
    event->accept();
}

void HotkeyWarning::leaveEvent(QEvent* event)
{
    d->tooltip.setVisible(false);
    emit hoverChanged();
    event->accept();
}

void HotkeyWarning::paintEvent(QPaintEvent*)
{
    QSize const size = d->icon.recomendedSize();
    QPainter painter(this);
    // Centres the icon with whole-number halves: a width of 21 and an icon of 16 give 10 - 8 = 2
    // on the left and 3 on the right.
    d->icon.draw(&painter, QRect(QPoint(width() / 2 - size.width() / 2, height() / 2 - size.height() / 2), size));
}

void HotkeyWarning::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->applyText();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view::hotkeys

#include "moc_hotkey_warning.cpp"
