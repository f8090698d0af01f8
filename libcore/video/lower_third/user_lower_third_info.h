#pragma once

#include <QVector>

namespace core::video::lower_third {

// One of the titles the user made for a box, as the box's objects see it.
struct UserLowerThirdInfo
{
    int id = -1;
    bool visible = false;
};

using UserLowerThirdInfos = QVector<UserLowerThirdInfo>;

} // namespace core::video::lower_third
