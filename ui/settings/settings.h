#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::settings {

class MainWidgetSettings;
class ObjectsWidgetSettings;
class PropertyWidgetSettings;

// The root of the interface's persisted state, kept in the settings store under "ui_root" /
// "settings/ui_settings". It holds the families the user pinned in the font choosers, in pinning order, so that
// they stay pinned across runs and in every font chooser at once, the choice not to ask before quitting, the
// first-start flag, the minimum window size choice, and the main window's, scenes page's and selection panels' state
// as children.
// The program runs with one, the process-wide root that initializeUISettings() or uiSettings() make and
// deinitializeUISettings() saves and deletes; the application's assembly hands it to the widgets that use it. A second
// object on the same store (a test's) reads what the first saved, not what it holds unsaved.
class Settings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    // Binds to the store and loads. The engine names the scenes and effect stacks that exist, so that the selection
    // panels' state of those that are gone is dropped at load; the first form takes the running application's.
    Settings();
    explicit Settings(core::facade::Facades* engine);
    ~Settings() override;

    // True for the whole first run: it is what was read at load, and every save stores false for the next run.
    bool isFirstStart() const;
    // True until the first sign-in was noted; setting it stores and saves at once.
    bool isFirstLogin() const;
    void setFirstLogin(bool firstLogin);

    // Owned by this object, never null.
    MainWidgetSettings* mainWidgetSettings() const;
    ObjectsWidgetSettings* objectsWidgetSettings() const;
    // Bound under this object and loaded by its construction, so that what the panels store at once is found by the
    // next run also when this one does not end in order.
    PropertyWidgetSettings* propertyWidgetSettings() const;

    // Whether the lite window may shrink below its usual minimum. A change is saved at once, so that it survives a
    // run that does not end in order, and signalled; the same value again does nothing.
    bool enableSmallerMinimumWindowSize() const;
    void setEnableSmallerMinimumWindowSize(bool enable);

    QStringList pinnedFonts() const;
    // Pinning appends an absent family, unpinning removes a present one; either saves at once and emits
    // pinnedFontChanged(). A family already in the wanted state changes, saves and emits nothing.
    void updatePinnedFont(QString const& fontName, bool pinned);

    // Whether a mandatory dialog closed by the user quits at once instead of asking first. A change is saved at once,
    // so that the answer is stored before the application quits; the same value again does nothing.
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

// The process-wide root. initializeUISettings() makes it when there is none (a later call does nothing);
// uiSettings() gives it, making it first when there is none, so it is never null; deinitializeUISettings() saves it,
// deletes it and forgets it, and a later uiSettings() loads a new one from the store. Made with the running
// application's engine (ui::app()->core()), which must exist with its scenes loaded. Interface thread only.
void initializeUISettings();
void deinitializeUISettings();
Settings* uiSettings();

} // namespace ui::settings
