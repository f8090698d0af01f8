#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/paint/pen_settings.h"

#include <QColor>
#include <QObject>

namespace core::video {

// The user's pen presets, kept in the settings store as one value ("pen_settings" of the root object
// "brush_settings"). Identifiers only grow while the program runs; a load numbers the stored presets again from 1
// in their stored order, so the gaps removals left close up at the next start.
//
// Threads: the UI thread only. No locks; the store guards itself.
class BrushManager : public QObject, public AppSettingsObject
{
    Q_OBJECT

public:
    // Made on first use (and bound to the store then), destroyed at program exit.
    static BrushManager& instance();

    void addPenSettings(QColor const& color, double weight);
    // An identifier that holds no preset changes nothing.
    void removePenSettings(int id);
    // A default-made value when there is no such preset.
    PenSettings penSettings(int id) const;
    PenSettingsMap allPenSettings() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

signals:
    void penSettingsAdded(QColor const& color, double weight);
    void penSettingsRemoved(int id);

private:
    BrushManager();
    ~BrushManager() override = default;

    PenSettingsMap m_presets;
    int m_nextId = 1;
};

} // namespace core::video
