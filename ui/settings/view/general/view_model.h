#pragma once

#include "libcore/settings/types/render_type.h"
#include "ui/settings/virtual_webcams/virtual_webcam_desc.h"

#include <QList>
#include <QString>
#include <vector>

namespace core::facade {
class Settings;
}

// The lists the General page offers (the record of one virtual webcam is the webcam list's own).
namespace ui::settings::view::general::viewmodel {

struct RenderDeviceDesc
{
    QString name;
    bool isDefault = false;
    bool isExternal = false;
};

struct LanguageDesc
{
    int value = 0;
    QString nativeName;
};

// The interface's languages, in the table's order; empty without facade.
std::vector<LanguageDesc> languages(core::facade::Settings const* settings);
// Auto, Software and the GPU back-end, in this order; OpenGL is not offered.
QList<core::video::RenderType> enumRenderTypes();
std::vector<int> gpuBufferCounts();
// The system's devices with a name, in the system's order; empty without facade.
QList<RenderDeviceDesc> enumRenderDevices(core::facade::Settings const* settings);
// The device's name with "(default, external)" or the part of it that applies, in the translated words.
QString renderDeviceLabel(RenderDeviceDesc const& device);

} // namespace ui::settings::view::general::viewmodel
