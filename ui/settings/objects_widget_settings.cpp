/*
 * Holds two splitter states in memory between the store and the callers. Loading fills both
 * fields, a setter replaces one of them and calls save(true), and a full save writes the two
 * values back under their own names.
 */
#include "ui/settings/objects_widget_settings.h"

#include <QVariant>

namespace ui::settings {

namespace {

QString const mainSplitterValueName = QStringLiteral("main_splitter_value");
QString const presetSplitterValueName = QStringLiteral("preset_splitter_value");

// The type is checked before the conversion because toByteArray() would also turn a string or a
// number into bytes. A missing value or one of another type gives an empty array.
QByteArray readSplitterBytes(core::AppSettingsObject const& object, QString const& name)
{
    QVariant const value = object.getValue(name, QVariant());
    return value.userType() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

} // namespace

struct ObjectsWidgetSettings::Impl
{
    QByteArray mainSplitter;
    QByteArray presetSplitter;
};

ObjectsWidgetSettings::ObjectsWidgetSettings(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

ObjectsWidgetSettings::~ObjectsWidgetSettings() = default;

QByteArray ObjectsWidgetSettings::mainSplitterValue() const
{
    return d->mainSplitter;
}

void ObjectsWidgetSettings::setMainSplitterValue(QByteArray const& value)
{
    d->mainSplitter = value;
    save(true);
}

QByteArray ObjectsWidgetSettings::presetSplitterValue() const
{
    return d->presetSplitter;
}

void ObjectsWidgetSettings::setPresetSplitterValue(QByteArray const& value)
{
    d->presetSplitter = value;
    save(true);
}

void ObjectsWidgetSettings::loadFromSettings()
{
    d->mainSplitter = readSplitterBytes(*this, mainSplitterValueName);
    d->presetSplitter = readSplitterBytes(*this, presetSplitterValueName);
}

bool ObjectsWidgetSettings::saveToSettings(bool full)
{
    // The splitter values belong to a full save only; a partial one writes nothing here and
    // reports success.
    if (!full)
        return true;
    // Both writes run before their results are combined, so a refused first value does not keep
    // the second from being tried.
    bool const main = setValue(mainSplitterValueName, d->mainSplitter);
    bool const preset = setValue(presetSplitterValueName, d->presetSplitter);
    return main && preset;
}

} // namespace ui::settings

#include "moc_objects_widget_settings.cpp"
