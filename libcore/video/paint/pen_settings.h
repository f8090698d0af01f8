#pragma once

#include <QColor>
#include <QDataStream>
#include <QMap>
#include <QMetaType>

namespace core::video {

// One pen preset: a colour and a line weight. `flag` is true only in a default-made value (every stored preset has
// false); it is kept and streamed with the rest.
struct PenSettings
{
    QColor color;
    double weight = 0.0;
    bool flag = true;
};

using PenSettingsMap = QMap<int, PenSettings>;

// The colour in QColor's stream format, then the weight (double), then the flag (bool).
QDataStream& operator<<(QDataStream& stream, PenSettings const& settings);
QDataStream& operator>>(QDataStream& stream, PenSettings& settings);

} // namespace core::video

Q_DECLARE_METATYPE(core::video::PenSettings)
Q_DECLARE_METATYPE(core::video::PenSettingsMap)
