#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace ui::settings {

// The root of the interface's persisted state, one per process, kept in the settings store under "ui_root" /
// "settings/ui_settings". It holds the families the user pinned in the font choosers, in pinning order, so that
// they stay pinned across runs and in every font chooser at once, and the choice not to ask before quitting.
class Settings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    // Binds to the store and loads.
    Settings();
    ~Settings() override;

    QStringList pinnedFonts() const;
    // Pinning appends an absent family, unpinning removes a present one; either saves at once and emits
    // pinnedFontChanged(). A family already in the wanted state changes, saves and emits nothing.
    void updatePinnedFont(QString const& fontName, bool pinned);

    // Whether a mandatory dialog closed by the user quits at once instead of asking first. Setting it saves at once,
    // so that the answer is stored before the application quits.
    bool skipExitDialog() const;
    void setSkipExitDialog(bool skip);

    void loadFromSettings() override;
    // With full false nothing is written.
    bool saveToSettings(bool full) override;

signals:
    void pinnedFontChanged(QString const& fontName, bool pinned);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Creates the root when there is none.
void initializeUISettings();
// Saves the root, deletes it and forgets it; a later uiSettings() loads a new one from the store.
void deinitializeUISettings();
// The root, created first when there is none; never null.
Settings* uiSettings();

} // namespace ui::settings
