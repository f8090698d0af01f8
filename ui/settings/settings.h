#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace ui::settings {

class MainWidgetSettings;
class ObjectsWidgetSettings;
class PropertyWidgetSettings;

// The root of the interface's persisted state, kept in the settings store under "ui_root" /
// "settings/ui_settings". It holds the families the user pinned in the font choosers, in pinning order, so that
// they stay pinned across runs and in every font chooser at once, the choice not to ask before quitting, the
// first-start flag, the minimum window size choice, and the main window's, scenes page's and selection panels' state
// as children.
// The application's assembly owns the one the program runs with and hands it to the widgets that use it; a second
// object on the same store reads what the first saved, not what it holds unsaved.
class Settings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    // Binds to the store and loads.
    Settings();
    ~Settings() override;

    // True for the whole first run: it is what was read at load, and every save stores false for the next run.
    bool isFirstStart() const;

    // Owned by this object, never null.
    MainWidgetSettings* mainWidgetSettings() const;
    ObjectsWidgetSettings* objectsWidgetSettings() const;
    // Bound under this object and loaded by its construction, so that what the panels store at once is found by the
    // next run also when this one does not end in order.
    PropertyWidgetSettings* propertyWidgetSettings() const;

    // Whether the lite window may shrink below its usual minimum. The setter stores and signals a change only; it
    // reaches the store with the next save of this object.
    bool enableSmallerMinimumWindowSize() const;
    void setEnableSmallerMinimumWindowSize(bool enable);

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
    void enableSmallerMinimumWindowSizeChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings
