/*
 * Keeps the main window's view state in memory: which panels are shown, the splitting ratio, the
 * video tool bar and the hints already seen. Getters read that copy; setters change it, call
 * save(true) and, for the flags, emit a signal. loadFromSettings fills the copy from storage and
 * checks each value's type on the way, and saveToSettings writes it back under the same names.
 */
#include "ui/settings/main_widget_settings.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <set>

namespace ui::settings {

namespace {

// These names are the stored format: renaming one makes the value saved under the old name
// unreachable, and loading then uses its fallback.
QString const scenePanelShownValue = QStringLiteral("scene_panel_shown");
QString const layerPanelShownValue = QStringLiteral("layer_panel_shown");
QString const settingsPanelShownValue = QStringLiteral("settings_panel_shown");
QString const videoCallsPanelShownValue = QStringLiteral("video_calls_panel_shown");
QString const splittingRatioValue = QStringLiteral("splitting_manager_size_ratio");
QString const videoToolBarExpandedValue = QStringLiteral("video_tool_bar_expanded");
QString const viewedCoachPopupsValue = QStringLiteral("viewed_coach_popups");

double const defaultSplittingRatio = 0.7;

// Only a stored bool counts: a string or number in its place came from elsewhere and would otherwise be read by
// QVariant's loose conversion (any non-empty string is true).
bool readPanelFlag(core::AppSettingsObject const& object, QString const& name, bool fallback)
{
    // A missing entry comes back as an invalid QVariant, whose type is not Bool, and so gives the
    // fallback as well.
    QVariant const value = object.getValue(name, QVariant());
    return value.userType() == QMetaType::Bool ? value.toBool() : fallback;
}

// A ratio outside (0, 1) would give one part of the live view no height at all.
double readRatio(core::AppSettingsObject const& object)
{
    QVariant const value = object.getValue(splittingRatioValue, QVariant());
    // Whole numbers are turned down too: a stored integer 1 gives 0.7.
    if (value.userType() != QMetaType::Double && value.userType() != QMetaType::Float)
        return defaultSplittingRatio;
    double const ratio = value.toDouble();
    // isfinite is needed for NaN, which compares false with everything and would pass both range
    // tests.
    if (!std::isfinite(ratio) || ratio <= 0.0 || ratio >= 1.0)
        return defaultSplittingRatio;
    return ratio;
}

// The seen hints are stored as a list of their numbers; entries that are no number are passed over, and a number the
// program does not know is kept, so that a hint of a later version stays seen after a run of this one.
std::set<int> readViewedHints(core::AppSettingsObject const& object)
{
    std::set<int> viewed;
    QVariant const value = object.getValue(viewedCoachPopupsValue, QVariant());
    // A missing or differently typed entry means that no hint has been seen.
    if (value.userType() != QMetaType::QVariantList)
        return viewed;
    // Repeated numbers collapse in the set.
    for (QVariant const& entry : value.toList()) {
        if (entry.userType() == QMetaType::Int)
            viewed.insert(entry.toInt());
    }
    return viewed;
}

// Stores plain ints, the one entry type readViewedHints accepts. The set makes the list ascending
// and free of repeats: 3 and 1 are written as 1, 3.
QVariantList storedHints(std::set<int> const& viewed)
{
    QVariantList list;
    for (int const id : viewed)
        list << QVariant(id);
    return list;
}

} // namespace

// The values here hold until loadFromSettings runs, and the flags among them also serve as its
// fallbacks.
struct MainWidgetSettings::Impl
{
    bool scenePanelShown = true;
    bool layerPanelShown = true;
    bool settingsPanelShown = true;
    bool videoCallsPanelShown = true;
    double splittingRatio = defaultSplittingRatio;
    bool videoToolBarExpanded = false;
    std::set<int> viewedHints;
};

MainWidgetSettings::MainWidgetSettings(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

MainWidgetSettings::~MainWidgetSettings() = default;

bool MainWidgetSettings::scenePanelShown() const
{
    return d->scenePanelShown;
}

void MainWidgetSettings::setScenePanelShown(bool shown)
{
    // An unchanged value neither saves nor signals, so a view that writes back what it was just
    // told does not start a loop. The other flag setters work the same way.
    if (d->scenePanelShown == shown)
        return;
    // Changed before the signal, so a listener that calls the getter sees the new value.
    d->scenePanelShown = shown;
    save(true);
    emit scenePanelShownChanged();
}

bool MainWidgetSettings::layerPanelShown() const
{
    return d->layerPanelShown;
}

void MainWidgetSettings::setLayerPanelShown(bool shown)
{
    if (d->layerPanelShown == shown)
        return;
    d->layerPanelShown = shown;
    save(true);
    emit layerPanelShownChanged();
}

bool MainWidgetSettings::settingsPanelShown() const
{
    return d->settingsPanelShown;
}

void MainWidgetSettings::setSettingsPanelShown(bool shown)
{
    if (d->settingsPanelShown == shown)
        return;
    d->settingsPanelShown = shown;
    save(true);
    emit settingsPanelShownChanged();
}

bool MainWidgetSettings::videoCallsPanelShown() const
{
    return d->videoCallsPanelShown;
}

void MainWidgetSettings::setVideoCallsPanelShown(bool shown)
{
    if (d->videoCallsPanelShown == shown)
        return;
    d->videoCallsPanelShown = shown;
    save(true);
    emit videoCallsPanelShownChanged();
}

double MainWidgetSettings::getSplittingManagerSizeRatio() const
{
    return d->splittingRatio;
}

// Pass a ratio strictly between 0 and 1; readRatio replaces any other with 0.7 on loading. There
// is no signal for this value.
void MainWidgetSettings::setSplittingManagerSizeRatio(double ratio)
{
    // From 0.7, a move to 0.70005 is skipped and one to 0.701 is saved. The comparison is with the
    // last accepted ratio, so small moves in one direction add up until they count.
    if (d->splittingRatio > 0.0 && std::abs(d->splittingRatio - ratio) < 0.0001)
        return;
    d->splittingRatio = ratio;
    save(true);
}

bool MainWidgetSettings::isVideoToolBarExpanded() const
{
    return d->videoToolBarExpanded;
}

void MainWidgetSettings::setVideoToolBarExpanded(bool expanded)
{
    if (d->videoToolBarExpanded == expanded)
        return;
    d->videoToolBarExpanded = expanded;
    save(true);
    emit videoVideoToolBarExpandedChanged();
}

bool MainWidgetSettings::isCoachPopupViewed(ui::coach_popups::CoachPopupId id) const
{
    // Hints are kept by number, so renumbering the ids would make saved entries refer to other
    // hints.
    return d->viewedHints.count(int(id)) > 0;
}

void MainWidgetSettings::markCoachPopupAsViewed(ui::coach_popups::CoachPopupId id)
{
    // insert reports false for a hint already in the set, which spares a save.
    if (!d->viewedHints.insert(int(id)).second)
        return;
    save(true);
}

void MainWidgetSettings::markAllCoachPopupViewed()
{
    std::set<int> all;
    for (ui::coach_popups::CoachPopupId const id : ui::coach_popups::knownIds())
        all.insert(int(id));
    // std::includes needs both ranges sorted, which std::set provides. With 1, 2, 9 seen and 1, 2,
    // 3 known, 3 is missing, so the sets are merged to 1, 2, 3, 9 and the unknown 9 stays.
    if (std::includes(d->viewedHints.begin(), d->viewedHints.end(), all.begin(), all.end()))
        return;
    d->viewedHints.insert(all.begin(), all.end());
    save(true);
}

// Emits no signals, so views have to read the values after loading. An unusable flag keeps its
// present value, whereas an unusable ratio goes back to the default and unusable hints to an empty
// set.
void MainWidgetSettings::loadFromSettings()
{
    d->scenePanelShown = readPanelFlag(*this, scenePanelShownValue, d->scenePanelShown);
    d->layerPanelShown = readPanelFlag(*this, layerPanelShownValue, d->layerPanelShown);
    d->settingsPanelShown = readPanelFlag(*this, settingsPanelShownValue, d->settingsPanelShown);
    d->videoCallsPanelShown = readPanelFlag(*this, videoCallsPanelShownValue, d->videoCallsPanelShown);
    d->splittingRatio = readRatio(*this);
    d->videoToolBarExpanded = readPanelFlag(*this, videoToolBarExpandedValue, d->videoToolBarExpanded);
    d->viewedHints = readViewedHints(*this);
}

bool MainWidgetSettings::saveToSettings(bool full)
{
    // Nothing is written unless a full save is asked for, and that counts as success.
    if (!full)
        return true;
    bool ok = setValue(scenePanelShownValue, d->scenePanelShown);
    // setValue stands before ok so that it runs even after an earlier failure; the other way
    // round, && would skip the remaining writes. The result is true only if all of them succeeded.
    ok = setValue(layerPanelShownValue, d->layerPanelShown) && ok;
    ok = setValue(settingsPanelShownValue, d->settingsPanelShown) && ok;
    ok = setValue(videoCallsPanelShownValue, d->videoCallsPanelShown) && ok;
    ok = setValue(splittingRatioValue, d->splittingRatio) && ok;
    ok = setValue(videoToolBarExpandedValue, d->videoToolBarExpanded) && ok;
    ok = setValue(viewedCoachPopupsValue, storedHints(d->viewedHints)) && ok;
    return ok;
}

} // namespace ui::settings

#include "moc_main_widget_settings.cpp"
