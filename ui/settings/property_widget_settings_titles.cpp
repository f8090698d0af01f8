#include "ui/settings/property_widget_settings.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

#include <algorithm>

namespace {

// The bytes one stored pair takes: its ID and its flag.
constexpr qint64 storedPairBytes = 5;

void saveVideoBoxesPresets(QDataStream& stream, void const* presets)
{
    stream << *static_cast<ui::settings::VideoBoxesPresets const*>(presets);
}

void loadVideoBoxesPresets(QDataStream& stream, void* presets)
{
    stream >> *static_cast<ui::settings::VideoBoxesPresets*>(presets);
}

} // namespace

QDataStream& operator<<(QDataStream& stream, QVector<QPair<int, bool>> const& presets)
{
    stream << qint32(presets.size());
    for (QPair<int, bool> const& preset : presets)
        stream << qint32(preset.first) << preset.second;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QVector<QPair<int, bool>>& presets)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // The count comes from the file: room is made only for the pairs the data left can hold, so that a damaged
    // count asks for no more memory than the value's own size.
    if (QIODevice* const device = stream.device(); device && count > 0) {
        qint64 const fits = std::min<qint64>(count, device->bytesAvailable() / storedPairBytes);
        presets.reserve(presets.size() + int(fits));
    }
    for (qint32 read = 0; read < count; ++read) {
        qint32 id = 0;
        bool flag = false;
        stream >> id >> flag;
        if (stream.status() != QDataStream::Ok)
            break;
        presets.append(qMakePair(int(id), flag));
    }
    return stream;
}

namespace ui::settings {

void PropertyWidgetSettings::registerTitleTypes()
{
    static bool const registered = [] {
        int const type = qMetaTypeId<VideoBoxesPresets>();
        QMetaType::registerStreamOperators(type, &saveVideoBoxesPresets, &loadVideoBoxesPresets);
        // Values stored by earlier versions name the type with its namespace.
        qRegisterMetaType<VideoBoxesPresets>("ui::settings::VideoBoxesPresets");
        return true;
    }();
    (void)registered;
}

} // namespace ui::settings
