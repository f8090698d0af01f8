/*
 * Keeps the interface's root settings in memory, reads them from and writes them to the store, and
 * manages the one process-wide object that holds them. Loading gives each child settings object
 * the ID found under its field, then reads the flags and fonts. A setter changes the private state
 * first and saves right after. Each full write covers the three children and all the values,
 * whichever of them changed. The process-wide pointer is made on first demand and reset when the
 * root is saved and deleted.
 */
#include "ui/settings/settings.h"

#include "ui/application.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/property_widget_settings.h"

namespace ui::settings {

namespace {

QString const pinnedFontsValue = QStringLiteral("pinned_fonts");
QString const skipExitDialogValue = QStringLiteral("skip_exit_dialog");
QString const firstStartValue = QStringLiteral("is_first_start");
QString const firstLoginValue = QStringLiteral("is_first_login");
QString const smallerMinimumSizeValue = QStringLiteral("enable_smaller_minimum_window_size");
QString const mainWidgetSettingsField = QStringLiteral("main_widget_settings");
QString const objectsWidgetSettingsField = QStringLiteral("objects_widget_settings");
QString const propertyWidgetSettingsField = QStringLiteral("property_widget_settings");

// Only a stored bool counts; anything else in its place reads as the current value.
bool readRootFlag(core::AppSettingsObject const& object, QString const& name, bool fallback)
{
    // The invalid QVariant given as default makes a missing entry fail the type test too. A stored
    // string "true" yields the fallback as well, although toBool() alone would have converted it.
    QVariant const value = object.getValue(name, QVariant());
    return value.userType() == QMetaType::Bool ? value.toBool() : fallback;
}

// Saves a child and links it under its field, so that the next load finds it.
bool saveChild(core::AppSettingsObject& parent, QString const& field, core::AppSettingsObject& child)
{
    // The order matters: the child's ID is read for the link only after its save succeeded. When
    // the save fails, setObjectID() is skipped and the parent keeps the link it had.
    bool const saved = child.save(true);
    bool const linked = saved && parent.setObjectID(field, child.ID(), false);
    return saved && linked;
}

// Accepts a stored string list only (a list of strings too); anything else reads as no pinned fonts.
QStringList readPinnedFonts(core::AppSettingsObject const& object)
{
    QVariant const value = object.getValue(pinnedFontsValue, QVariant());
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList();
    QStringList fonts;
    if (value.userType() != QMetaType::QVariantList)
        return fonts;
    // Elements of another type are skipped one by one, so a list of "A", 5, "B" gives "A" and "B"
    // in that order. Duplicates are kept.
    for (QVariant const& entry : value.toList())
        if (entry.userType() == QMetaType::QString)
            fonts << entry.toString();
    return fonts;
}

core::facade::Facades* runningEngine()
{
    // Without a running application the engine is null, and that null is handed on to the property
    // widget's settings.
    return ui::app() ? ui::app()->core() : nullptr;
}

// The process-wide root; made and deleted on the interface thread only.
Settings* processRoot = nullptr;

} // namespace

// The children are made in the order main widget, property widget, objects widget and go in reverse; the pinned
// fonts go before them.
struct Settings::Impl
{
    explicit Impl(core::facade::Facades* engine) : propertyWidget(engine) {}

    MainWidgetSettings mainWidget;
    PropertyWidgetSettings propertyWidget;
    ObjectsWidgetSettings objectsWidget;
    // These initial values double as defaults, because loadFromSettings() passes the current value
    // as fallback. A store without entries therefore gives true for the first two flags and false
    // for the other two.
    bool firstStart = true;
    bool firstLogin = true;
    bool smallerMinimumSize = false;
    bool skipExitDialog = false;
    QStringList pinnedFonts;
};

Settings::Settings() : Settings(runningEngine()) {}

// The private state has to exist before the body runs, since loading writes straight into it.
Settings::Settings(core::facade::Facades* engine) : d(std::make_unique<Impl>(engine))
{
    initFromUIRoot(QStringLiteral("settings/ui_settings"));
}

// Defined here because the unique_ptr can delete Impl only where that type is complete.
Settings::~Settings() = default;

bool Settings::isFirstStart() const
{
    return d->firstStart;
}

bool Settings::isFirstLogin() const
{
    return d->firstLogin;
}

void Settings::setFirstLogin(bool firstLogin)
{
    d->firstLogin = firstLogin;
    save(true);
}

MainWidgetSettings* Settings::mainWidgetSettings() const
{
    // Points into the private state, so it ends with this object and must not be kept past
    // deinitializeUISettings(). The same holds for the two getters below.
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
    save(true);
    // Emitted last, so that a slot reading the value back gets the new one, already passed to the
    // save.
    emit enableSmallerMinimumWindowSizeChanged();
}

QStringList Settings::pinnedFonts() const
{
    return d->pinnedFonts;
}

void Settings::updatePinnedFont(QString const& fontName, bool pinned)
{
    // The comparison is case-sensitive: "Mono" and "mono" count as two families and can both be
    // pinned.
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
    if (d->skipExitDialog == skip)
        return;
    d->skipExitDialog = skip;
    save(true);
}

void Settings::loadFromSettings()
{
    d->mainWidget.load(getObjectID(mainWidgetSettingsField));
    // Kept in a variable because a negative ID, meaning no link yet, also decides on the save
    // below. That save further needs this object to have an ID of its own.
    int const propertyWidgetId = getObjectID(propertyWidgetSettingsField);
    d->propertyWidget.load(propertyWidgetId);
    // The panels save their state at once, which reaches the next run only through a link from here.
    if (propertyWidgetId < 0 && ID() >= 0)
        saveChild(*this, propertyWidgetSettingsField, d->propertyWidget);
    d->objectsWidget.load(getObjectID(objectsWidgetSettingsField));
    d->firstStart = readRootFlag(*this, firstStartValue, d->firstStart);
    d->firstLogin = readRootFlag(*this, firstLoginValue, d->firstLogin);
    d->smallerMinimumSize = readRootFlag(*this, smallerMinimumSizeValue, d->smallerMinimumSize);
    d->skipExitDialog = readRootFlag(*this, skipExitDialogValue, d->skipExitDialog);
    d->pinnedFonts = readPinnedFonts(*this);
}

bool Settings::saveToSettings(bool full)
{
    if (!full)
        return true;
    // Each result goes into its own variable, so that one failure does not stop the later writes.
    // If the main widget cannot be saved, the fonts are still written and only the return value
    // turns false.
    bool const mainWidget = saveChild(*this, mainWidgetSettingsField, d->mainWidget);
    bool const propertyWidget = saveChild(*this, propertyWidgetSettingsField, d->propertyWidget);
    bool const objectsWidget = saveChild(*this, objectsWidgetSettingsField, d->objectsWidget);
    // Whatever this run was, the next one is not the first.
    bool const firstStart = setValue(firstStartValue, false);
    bool const firstLogin = setValue(firstLoginValue, d->firstLogin);
    bool const smaller = setValue(smallerMinimumSizeValue, d->smallerMinimumSize);
    bool const skip = setValue(skipExitDialogValue, d->skipExitDialog);
    bool const fonts = setValue(pinnedFontsValue, QVariant(d->pinnedFonts));
    return mainWidget && propertyWidget && objectsWidget && firstStart && firstLogin && smaller && skip && fonts;
}

void initializeUISettings()
{
    // The pointer is set only after the constructor returns, so nothing that runs during
    // construction may call uiSettings(): it would still find null and start another root.
    if (!processRoot)
        processRoot = new Settings();
}

void deinitializeUISettings()
{
    if (!processRoot)
        return;
    // The pointer stays set during the save and the deletion and is cleared afterwards, so that
    // the next uiSettings() makes a new root.
    processRoot->save(true);
    delete processRoot;
    processRoot = nullptr;
}

Settings* uiSettings()
{
    initializeUISettings();
    return processRoot;
}

} // namespace ui::settings

#include "moc_settings.cpp"
