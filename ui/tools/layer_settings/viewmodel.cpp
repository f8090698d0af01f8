/*
 * Lists the rotation and scale-behaviour values the panel offers and gives each behaviour its
 * translated label.
 */
#include "ui/tools/layer_settings/viewmodel.h"

#include <QCoreApplication>

namespace ui::tools::layer_settings::viewmodel {

namespace {

// Indexed by the behaviour's value.
constexpr char const* scaleBehaviorTexts[] = {
    QT_TRANSLATE_NOOP("Ballooned", "Fit (default)"), QT_TRANSLATE_NOOP("Ballooned", "Fill"),
    QT_TRANSLATE_NOOP("Ballooned", "Fit by height"), QT_TRANSLATE_NOOP("Ballooned", "Fit by width"),
    QT_TRANSLATE_NOOP("Ballooned", "Stretch"),
};

} // namespace

std::vector<int> enumRotations()
{
    return {0, 1, 2, 3};
}

// These values are also indices into scaleBehaviorTexts, so a new behaviour needs an entry in
// both.
std::vector<int> enumScaleBehaviors()
{
    return {0, 1, 2, 3, 4};
}

QString scaleBehaviorText(int behavior)
{
    constexpr int count = int(sizeof(scaleBehaviorTexts) / sizeof(scaleBehaviorTexts[0]));
    // With five texts, 4 gives "Stretch", while -1 and 5 give an empty string.
    if (behavior < 0 || behavior >= count)
        return QString();
    return QCoreApplication::translate("Ballooned", scaleBehaviorTexts[behavior]);
}

} // namespace ui::tools::layer_settings::viewmodel
