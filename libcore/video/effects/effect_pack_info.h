#pragma once

#include <QString>

namespace core::video::effects {

// One effect pack as the state database keeps it.
struct EffectPackInfo
{
    int id = -1;
    QString name;
    QString webPageUrl;
    QString downloadUrl;
    bool downloadable = false;
    int foreignId = -1;
    int category = -1;
};

} // namespace core::video::effects
