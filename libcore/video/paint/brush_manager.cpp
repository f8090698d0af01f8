#include "libcore/video/paint/brush_manager.h"

#include <QVariant>

#include <cmath>

namespace core::video {

namespace {

QString const rootName = QStringLiteral("brush_settings");
QString const presetsName = QStringLiteral("pen_settings");

void registerTypes()
{
    qRegisterMetaType<PenSettings>("PenSettings");
    qRegisterMetaTypeStreamOperators<PenSettings>("PenSettings");
    qRegisterMetaType<PenSettingsMap>("QMap<int,PenSettings>");
    qRegisterMetaTypeStreamOperators<PenSettingsMap>("QMap<int,PenSettings>");
}

} // namespace

QDataStream& operator<<(QDataStream& stream, PenSettings const& settings)
{
    stream << settings.color << settings.weight << settings.flag;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, PenSettings& settings)
{
    PenSettings read;
    stream >> read.color >> read.weight >> read.flag;
    if (stream.status() == QDataStream::Ok)
        settings = read;
    return stream;
}

BrushManager& BrushManager::instance()
{
    static BrushManager manager;
    return manager;
}

BrushManager::BrushManager()
{
    registerTypes();
    initFromRoot(rootName);
}

void BrushManager::addPenSettings(QColor const& color, double weight)
{
    m_presets.insert(m_nextId++, PenSettings{color, weight, false});
    saveToSettings(true);
    emit penSettingsAdded(color, weight);
}

void BrushManager::removePenSettings(int id)
{
    if (m_presets.remove(id) == 0)
        return;
    emit penSettingsRemoved(id);
    saveToSettings(true);
}

PenSettings BrushManager::penSettings(int id) const
{
    return m_presets.value(id);
}

PenSettingsMap BrushManager::allPenSettings() const
{
    return m_presets;
}

void BrushManager::loadFromSettings()
{
    QVariant const value = getValue(presetsName);
    // A value of any other type is no list of presets.
    PenSettingsMap const stored =
        value.userType() == qMetaTypeId<PenSettingsMap>() ? value.value<PenSettingsMap>() : PenSettingsMap();

    // What the store holds is the whole list: presets held from before would otherwise sit beside the renumbered
    // ones and be overwritten by the next additions.
    m_presets.clear();
    m_nextId = 1;
    for (PenSettings preset : stored) {
        // A weight the store holds may be anything; one that is no number is the default.
        if (!std::isfinite(preset.weight))
            preset.weight = 0.0;
        m_presets.insert(m_nextId++, preset);
    }
}

bool BrushManager::saveToSettings(bool)
{
    return setValue(presetsName, QVariant::fromValue(m_presets));
}

} // namespace core::video

#include "moc_brush_manager.cpp"
