#include "ui/settings/settings.h"

#include "ui/settings/main_widget_settings.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/property_widget_settings.h"

namespace ui::settings {

namespace {

QString const pinnedFontsValue = QStringLiteral("pinned_fonts");
QString const skipExitDialogValue = QStringLiteral("skip_exit_dialog");
QString const firstStartValue = QStringLiteral("is_first_start");
QString const smallerMinimumSizeValue = QStringLiteral("enable_smaller_minimum_window_size");
QString const mainWidgetSettingsField = QStringLiteral("main_widget_settings");
QString const objectsWidgetSettingsField = QStringLiteral("objects_widget_settings");
QString const propertyWidgetSettingsField = QStringLiteral("property_widget_settings");

// Only a stored bool counts; anything else in its place reads as the current value.
bool readRootFlag(core::AppSettingsObject const& object, QString const& name, bool fallback)
{
    QVariant const value = object.getValue(name, QVariant());
    return value.userType() == QMetaType::Bool ? value.toBool() : fallback;
}

// Saves a child and links it under its field, so that the next load finds it.
bool saveChild(core::AppSettingsObject& parent, QString const& field, core::AppSettingsObject& child)
{
    bool const saved = child.save(true);
    bool const linked = saved && parent.setObjectID(field, child.ID(), false);
    return saved && linked;
}

} // namespace

struct Settings::Impl
{
    MainWidgetSettings mainWidget;
    ObjectsWidgetSettings objectsWidget;
    PropertyWidgetSettings propertyWidget;
    bool firstStart = true;
    bool smallerMinimumSize = false;
    QStringList pinnedFonts;
    bool skipExitDialog = false;
};

Settings::Settings() : d(std::make_unique<Impl>())
{
    initFromUIRoot(QStringLiteral("settings/ui_settings"));
}

Settings::~Settings() = default;

bool Settings::isFirstStart() const
{
    return d->firstStart;
}

MainWidgetSettings* Settings::mainWidgetSettings() const
{
    return &d->mainWidget;
}

ObjectsWidgetSettings* Settings::objectsWidgetSettings() const
{
    return &d->objectsWidget;
}

PropertyWidgetSettings* Settings::propertyWidgetSettings() const
{
    return &d->propertyWidget;
}

bool Settings::enableSmallerMinimumWindowSize() const
{
    return d->smallerMinimumSize;
}

void Settings::setEnableSmallerMinimumWindowSize(bool enable)
{
    if (d->smallerMinimumSize == enable)
        return;
    d->smallerMinimumSize = enable;
    emit enableSmallerMinimumWindowSizeChanged();
}

QStringList Settings::pinnedFonts() const
{
    return d->pinnedFonts;
}

void Settings::updatePinnedFont(QString const& fontName, bool pinned)
{
    bool const present = d->pinnedFonts.contains(fontName, Qt::CaseSensitive);
    if (pinned == present)
        return;
    if (pinned)
        d->pinnedFonts.append(fontName);
    else
        d->pinnedFonts.removeAll(fontName);
    save(true);
    emit pinnedFontChanged(fontName, pinned);
}

bool Settings::skipExitDialog() const
{
    return d->skipExitDialog;
}

void Settings::setSkipExitDialog(bool skip)
{
    d->skipExitDialog = skip;
    save(true);
}

void Settings::loadFromSettings()
{
    d->mainWidget.load(getObjectID(mainWidgetSettingsField));
    d->objectsWidget.load(getObjectID(objectsWidgetSettingsField));
    int const propertyWidgetId = getObjectID(propertyWidgetSettingsField);
    d->propertyWidget.load(propertyWidgetId);
    // The panels save their state at once, which reaches the next run only through a link from here.
    if (propertyWidgetId < 0 && ID() >= 0)
        saveChild(*this, propertyWidgetSettingsField, d->propertyWidget);
    d->firstStart = readRootFlag(*this, firstStartValue, d->firstStart);
    d->smallerMinimumSize = readRootFlag(*this, smallerMinimumSizeValue, d->smallerMinimumSize);
    d->pinnedFonts = getValue(pinnedFontsValue, QVariant()).toStringList();
    d->skipExitDialog = getValue(skipExitDialogValue, false).toBool();
}

bool Settings::saveToSettings(bool full)
{
    if (!full)
        return true;
    bool const mainWidget = saveChild(*this, mainWidgetSettingsField, d->mainWidget);
    bool const objectsWidget = saveChild(*this, objectsWidgetSettingsField, d->objectsWidget);
    bool const propertyWidget = saveChild(*this, propertyWidgetSettingsField, d->propertyWidget);
    // Whatever this run was, the next one is not the first.
    bool const firstStart = setValue(firstStartValue, false);
    bool const smaller = setValue(smallerMinimumSizeValue, d->smallerMinimumSize);
    bool const fonts = setValue(pinnedFontsValue, QVariant(d->pinnedFonts));
    bool const skip = setValue(skipExitDialogValue, d->skipExitDialog);
    return mainWidget && objectsWidget && propertyWidget && firstStart && smaller && fonts && skip;
}

} // namespace ui::settings

#include "moc_settings.cpp"
