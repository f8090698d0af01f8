/*
 * Carries the switch, rectangle and colour of an old settings object over to a dial, each on its
 * own, so one unusable value does not hold back the others.
 */
#include "libcore/video/time/legacy_display_values.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/time/dial.h"

namespace core::video::time {

void applyLegacyDisplayValues(AppSettingsObject const& display, Dial& dial)
{
    bool found = false;
    QVariant const enabled = display.getValue(QStringLiteral("enabled"), QVariant(), &found);
    // The stored type must match exactly: a string such as "true" is ignored, not converted.
    if (found && enabled.userType() == QMetaType::Bool)
        enabled.toBool() ? dial.show() : dial.hide();
    // A rectangle at (10, 20) of 100 by 40 puts the dial at (60, 40).
    QVariant const rect = display.getValue(QStringLiteral("rect"), QVariant(), &found);
    // The old rectangle was placed by its corner; the dial is placed by its centre.
    if (found && rect.userType() == QMetaType::QRectF && rect.toRectF().isValid())
        dial.setPosition(rect.toRectF().center());
    QVariant const color = display.getValue(QStringLiteral("color"), QVariant(), &found);
    if (found && color.userType() == QMetaType::QColor && color.value<QColor>().isValid())
        dial.setColor(color.value<QColor>());
}

} // namespace core::video::time
