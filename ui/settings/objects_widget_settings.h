#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace ui::settings {

// The splitter positions of the scenes page, as the bytes QSplitter::saveState() gives; the caller hands them back
// to QSplitter::restoreState(), which refuses bytes it does not understand.
class ObjectsWidgetSettings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    explicit ObjectsWidgetSettings(QObject* parent = nullptr);
    ~ObjectsWidgetSettings() override;

    // Each setter stores and saves at once.
    QByteArray mainSplitterValue() const;
    void setMainSplitterValue(QByteArray const& value);
    QByteArray presetSplitterValue() const;
    void setPresetSplitterValue(QByteArray const& value);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings
