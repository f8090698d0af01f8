/*
 * Builds the lists from which the General page offers its choices, and the label of a render
 * device. Each list is returned by value, so it does not follow later changes of the settings.
 */
#include "ui/settings/view/general/view_model.h"

#include "core/facade/settings.h"

#include <QCoreApplication>

namespace ui::settings::view::general::viewmodel {

std::vector<LanguageDesc> languages(core::facade::Settings const* settings)
{
    std::vector<LanguageDesc> list;
    if (settings)
        for (core::facade::Settings::Language const& language : settings->languages())
            list.push_back({language.value, language.nativeName});
    return list;
}

QList<core::video::RenderType> enumRenderTypes()
{
    return {core::video::RenderType::Automatic, core::video::RenderType::Software, core::video::RenderType::Metal};
}

// Includes 0, the count the presenter shows when there are no settings.
std::vector<int> gpuBufferCounts()
{
    return {0, 1, 2};
}

// The core's isRemovable is carried on as isExternal, the flag that renderDeviceLabel reads.
QList<RenderDeviceDesc> enumRenderDevices(core::facade::Settings const* settings)
{
    QList<RenderDeviceDesc> list;
    if (settings)
        for (core::facade::Settings::RenderDevice const& device : settings->renderDevices())
            if (!device.name.isEmpty())
                list.append({device.name, device.isDefault, device.isRemovable});
    return list;
}

QString renderDeviceLabel(RenderDeviceDesc const& device)
{
    QString suffix;
    if (device.isDefault)
        suffix = QCoreApplication::translate("SettingsDialog", "default");
    // The comma is added only after a first word: a device X that is external but not the default
    // gives "X (external)".
    if (device.isExternal) {
        if (!suffix.isEmpty())
            suffix += QStringLiteral(", ");
        suffix += QCoreApplication::translate("SettingsDialog", "external");
    }
    return suffix.isEmpty() ? device.name : device.name + QStringLiteral(" (") + suffix + QLatin1Char(')');
}

} // namespace ui::settings::view::general::viewmodel
