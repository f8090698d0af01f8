#pragma once

#include <QString>

namespace ui::settings::view::general::viewmodel {

// One virtual webcam as the General settings list shows it: its name, and a flag of the producer's that the list's
// row does not use.
struct VirtualWebcamDesc
{
    QString name;
    bool flag = false;
};

} // namespace ui::settings::view::general::viewmodel
