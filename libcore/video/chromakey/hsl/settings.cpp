/*
 * Holds the live HSL filters, shrink radius and spill state in Impl and mirrors them to the
 * settings store. A setter compares, updates memory, writes the store and then signals, so a slot
 * already reads the new value. Picked colours are replayed into ranges by filtersOfPickedColors,
 * while autosetup searches a frame on the calling thread and hands its result to the UI thread;
 * both end in the same filter setters. loadFromSettings goes round the setters, so reading does
 * not write back.
 */
#include "libcore/video/chromakey/hsl/settings.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/helpers/ui_thread.h"
#include "libcore/video/chromakey/hsl/autosetup.h"

#include <QColor>
#include <QDataStream>
#include <QImage>
#include <QMetaType>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>

namespace core::video::chromakey::hsl {

namespace {

// Names of stored values: with a key renamed, loadFromSettings no longer finds what was saved
// under the old name and falls back.
QString const hueKey = QStringLiteral("hue_filter");
QString const saturationKey = QStringLiteral("sat_filter");
QString const luminanceKey = QStringLiteral("light_filter");
QString const autosetupHueKey = QStringLiteral("autosetup_hue_filter");
QString const autosetupSaturationKey = QStringLiteral("autosetup_sat_filter");
QString const autosetupLuminanceKey = QStringLiteral("autosetup_lum_filter");
QString const shrinkKey = QStringLiteral("shrink_contours_radius");
QString const spillKey = QStringLiteral("key_color_spill_reduction_enabled");
QString const spillStandardKey = QStringLiteral("key_color_spill_reduction_use_standard");
QString const pickedKey = QStringLiteral("hsl_chroma_picked_colors");

char const* const logFile = "libcore/video/chromakey/hsl/settings";

using Filters = std::array<Filter, 3>;

// A filter read whole on the render thread while the UI thread replaces it. Four doubles are beyond the lock-free
// atomics, so a lock guards the copy; it is never held for anything else.
class AtomicFilter
{
public:
    Filter load() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return m_value;
    }
    void store(Filter const& value)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_value = value;
    }

private:
    mutable std::mutex m_lock;
    Filter m_value;
};

} // namespace

void registerSettingsMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A QVariant of a user type is streamed together with its registered name, so changing
        // these strings makes values streamed earlier unreadable.
        qRegisterMetaType<Filter>("core::video::chromakey::hsl::Filter");
        qRegisterMetaTypeStreamOperators<Filter>("core::video::chromakey::hsl::Filter");
        qRegisterMetaType<QVector<QRgb>>("QVector<QRgb>");
        qRegisterMetaTypeStreamOperators<QVector<QRgb>>("QVector<QRgb>");
    });
}

// Each filter has its own lock, so a render thread that loads all three during a change can get
// the new hue with the old saturation.
struct Settings::Impl
{
    AtomicFilter hue;
    AtomicFilter saturation;
    AtomicFilter luminance;
    std::atomic<int> shrink{0};
    std::atomic<bool> spill{false};
    // True until the user sets spill reduction; while it holds, the set-up steps switch the value
    // themselves.
    std::atomic<bool> spillUsesStandard{true};
    // UI thread only.
    Filters lastAutosetup{};
    // In picking order: the first colour seeds the ranges and popPickedColor takes the last one
    // off.
    QVector<QRgb> picked;
};

std::shared_ptr<Settings> Settings::create()
{
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<Settings>(new Settings());
}

Settings::Settings() : d(std::make_unique<Impl>())
{
    registerSettingsMetaTypes();
}

Settings::~Settings() = default;

AlgorithmType Settings::algorithmType() const
{
    return AlgorithmType::hsl_keying;
}

void Settings::setHueFilter(Filter const& filter)
{
    // An equal value causes no write and no signal, which also ends a loop of slots that set the
    // value back. Comparing and storing take the lock separately, which relies on the UI thread
    // being the one writer.
    if (filter == d->hue.load())
        return;
    d->hue.store(filter);
    setValue(hueKey, QVariant::fromValue(filter));
    emit hueFilterChanged();
}

Filter Settings::hueFilter() const
{
    return d->hue.load();
}

void Settings::setSaturationFilter(Filter const& filter)
{
    if (filter == d->saturation.load())
        return;
    d->saturation.store(filter);
    setValue(saturationKey, QVariant::fromValue(filter));
    emit saturationFilterChanged();
}

Filter Settings::saturationFilter() const
{
    return d->saturation.load();
}

void Settings::setLuminanceFilter(Filter const& filter)
{
    if (filter == d->luminance.load())
        return;
    d->luminance.store(filter);
    setValue(luminanceKey, QVariant::fromValue(filter));
    emit luminanceFilterChanged();
}

Filter Settings::luminanceFilter() const
{
    return d->luminance.load();
}

void Settings::setShrinkCountours(int radius)
{
    if (radius == d->shrink.load())
        return;
    d->shrink = radius;
    setValue(shrinkKey, radius);
    emit shrinkCountoursChanged();
}

int Settings::shrinkCountours() const
{
    return d->shrink;
}

void Settings::setSpillReductionEnabled(bool enabled)
{
    if (enabled == d->spill.load())
        return;
    // Cleared and stored before the value changes, so that a slot of the signal, and a later load,
    // find the user's choice in force.
    d->spillUsesStandard = false;
    setValue(spillStandardKey, false);
    d->spill = enabled;
    setValue(spillKey, enabled);
    emit spillReductionEnabledChanged();
}

bool Settings::spillReductionEnabled() const
{
    return d->spill;
}

bool Settings::spillReductionUsesStandard() const
{
    return d->spillUsesStandard;
}

bool Settings::isValid() const
{
    return isUsable(hueFilter()) && isUsable(saturationFilter()) && isUsable(luminanceFilter());
}

namespace {

// The filters that hold every picked colour: ranges grown from the first colour's, keeping the current ramps (at
// least 0.05 wide) so that a ramp the user widened survives further picks.
Filters filtersOfPickedColors(QVector<QRgb> const& colors, Filters const& current)
{
    // With no colours left the ramps go back to their defaults too; current is not consulted.
    if (colors.isEmpty())
        return Filters{};
    Filters result;
    qreal h = 0, s = 0, l = 0;
    QColor(colors.front()).getHslF(&h, &s, &l);
    // The ranges are kept as their bounds, so that a colour already inside leaves them exactly as they were.
    double lower[3] = {h - 0.05, s - 0.1, l - 0.1};
    // A first colour of hue 0.33 gives the hue range 0.28 to 0.38. Bounds are not clamped: a
    // lightness of 0.95 has its upper bound at 1.05.
    double upper[3] = {h + 0.05, s + 0.1, l + 0.1};
    for (QRgb const color : colors) {
        QColor(color).getHslF(&h, &s, &l);
        // The hue taken on the turn nearest the current centre, so that a range round red does not span the circle.
        double const center = (lower[0] + upper[0]) / 2.0;
        // The distance from the centre going upwards, in 0..1; above a half, the way down is
        // shorter and a turn is taken off. With the range 0.92 to 1.02 (centre 0.97), a hue of
        // 0.03 gives delta 0.06 and counts as 1.03. With centre 0.02, a hue of 0.90 gives delta
        // 0.88 and counts as -0.10.
        double const delta = (h - center) - std::floor(h - center);
        double const hue = center + delta - (delta > 0.5 ? 1.0 : 0.0);
        double const values[3] = {hue, s, l};
        for (int i = 0; i < 3; ++i) {
            lower[i] = std::min(values[i], lower[i]);
            upper[i] = std::max(values[i], upper[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto& filter = result[std::size_t(i)];
        // The width is the full span, not the half: hue bounds of 0.92 and 1.03 give centre 0.975
        // and width 0.11. The hue centre can lie outside 0..1 when the range crosses red.
        filter.center = (lower[i] + upper[i]) / 2.0;
        filter.width = upper[i] - lower[i];
        filter.lowerFalloff = std::max(0.05, current[std::size_t(i)].lowerFalloff);
        filter.upperFalloff = std::max(0.05, current[std::size_t(i)].upperFalloff);
    }
    return result;
}

} // namespace

void Settings::onColorPicked(QColor const& color)
{
    Filters const current{hueFilter(), saturationFilter(), luminanceFilter()};
    // Tried on a copy, because a pick that changes no filter must not enter the list:
    // popPickedColor would later undo a step without visible effect.
    QVector<QRgb> colors = d->picked;
    colors.append(color.rgb());
    Filters const filters = filtersOfPickedColors(colors, current);
    // Picking the same colour twice in a row ends here. Centres and widths come from the picks
    // alone, so values set by hand in between are replaced; just the ramps carry over.
    if (filters == current)
        return;
    d->picked = colors;
    setValue(pickedKey, QVariant::fromValue(d->picked));
    // One colour now means there was none before. The filters still have their old values when
    // this signal goes out.
    if (d->picked.size() == 1)
        emit hasPickedColorsChanged();
    setHueFilter(filters[0]);
    setSaturationFilter(filters[1]);
    setLuminanceFilter(filters[2]);
}

void Settings::popPickedColor()
{
    if (d->picked.isEmpty())
        return;
    d->picked.removeLast();
    setValue(pickedKey, QVariant::fromValue(d->picked));
    if (d->picked.isEmpty())
        emit hasPickedColorsChanged();
    // A range grown by min and max cannot be shrunk back, so the remaining colours are replayed
    // from the first. Without any, the filters return to their defaults.
    Filters const filters =
        filtersOfPickedColors(d->picked, Filters{hueFilter(), saturationFilter(), luminanceFilter()});
    setHueFilter(filters[0]);
    setSaturationFilter(filters[1]);
    setLuminanceFilter(filters[2]);
}

bool Settings::hasPickedColors() const
{
    return !d->picked.isEmpty();
}

QVector<QRgb> Settings::pickedColors() const
{
    return d->picked;
}

namespace {

// Spill reduction changed by a set-up step: the user's own choice (the flag) is left as it is.
void setSpillByStandard(Settings& settings, std::atomic<bool>& spill, bool enabled)
{
    if (spill.load() == enabled)
        return;
    spill = enabled;
    settings.setValue(spillKey, enabled);
    emit settings.spillReductionEnabledChanged();
}

} // namespace

void Settings::adjustByPickedColors()
{
    // Recomputed from the list, so this returns to the picked set-up after an automatic one or
    // after changes by hand.
    Filters const filters =
        filtersOfPickedColors(d->picked, Filters{hueFilter(), saturationFilter(), luminanceFilter()});
    setHueFilter(filters[0]);
    setSaturationFilter(filters[1]);
    setLuminanceFilter(filters[2]);
    if (d->spillUsesStandard)
        setSpillByStandard(*this, d->spill, false);
}

void Settings::resetPickedColors()
{
    // The filters in use stay. The next pick starts new ranges and takes over just the ramps.
    d->picked.clear();
    deleteValue(pickedKey);
}

void Settings::autosetup(QImage const& image)
{
    AutosetupResult const found = findAutosetupFilter(image);
    if (!found.screenFound) {
        // A frame without a screen (a black first frame of a camera, say) would give filters that key dark pixels
        // partly; the settings stay as they are, so that the key asks again with a later frame.
        P7::LogWrapper(P7::Info, vz::log::Channel::Effects, __LINE__, logFile, __func__).textStream()
            << "Automatic set-up found no key colour in the frame";
        return;
    }
    Filters const filters = found.filters;
    // Filled because create() puts the object in a shared_ptr; an object owned otherwise would
    // give an empty pointer and the task would do nothing.
    std::weak_ptr<IAlgorithmSettings> const weak = weak_from_this();
    try {
        core::misc::helpers::runInUIThread([weak, filters] {
            // The strong pointer keeps the object alive through the setters and the slots they
            // call.
            std::shared_ptr<IAlgorithmSettings> const alive = weak.lock();
            if (!alive)
                return;
            // The weak pointer has the base type, since enable_shared_from_this sits in
            // IAlgorithmSettings; the object is the Settings that posted the task.
            auto& self = static_cast<Settings&>(*alive);
            // Failure to save is just logged there, so the filters below are applied either way.
            self.setAutosetupFilters(filters[0], filters[1], filters[2]);
            self.setHueFilter(filters[0]);
            self.setSaturationFilter(filters[1]);
            self.setLuminanceFilter(filters[2]);
            if (self.d->spillUsesStandard)
                setSpillByStandard(self, self.d->spill, true);
        });
    } catch (std::exception const& error) {
        // Only without an application object, where there is no UI thread to apply the result on.
        P7::LogWrapper(P7::Error, vz::log::Channel::Effects, __LINE__, logFile, __func__).textStream()
            << "Automatic set-up not applied: " << error.what();
    }
}

void Settings::setAutosetupFilters(Filter const& hue, Filter const& saturation, Filter const& luminance)
{
    // Kept in memory first: if the store fails, adjustByLastAutosetup can still use the result in
    // this session.
    d->lastAutosetup = {hue, saturation, luminance};
    TransactionGuard transaction;
    if (!transaction.isOpen()) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Effects, __LINE__, logFile, __func__).textStream()
            << "Failure to save autosetup filters (A transaction has not open)";
        return;
    }
    // The first failed write skips the others, and the commit below is reached when all three
    // succeeded.
    bool const written = setValue(autosetupHueKey, QVariant::fromValue(hue)) &&
                         setValue(autosetupSaturationKey, QVariant::fromValue(saturation)) &&
                         setValue(autosetupLuminanceKey, QVariant::fromValue(luminance));
    if (!written || !transaction.commit()) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Effects, __LINE__, logFile, __func__).textStream()
            << "Failure to save autosetup filters";
    }
}

bool Settings::adjustByLastAutosetup()
{
    Filters const last = d->lastAutosetup;
    // All three are checked before one is applied, so a partly usable result cannot leave a mixed
    // key.
    if (!isUsable(last[0]) || !isUsable(last[1]) || !isUsable(last[2]))
        return false;
    setHueFilter(last[0]);
    setSaturationFilter(last[1]);
    setLuminanceFilter(last[2]);
    if (d->spillUsesStandard)
        setSpillByStandard(*this, d->spill, true);
    return true;
}

void Settings::resetAutosetup()
{
    // Forgets the remembered result; the filters in use are not touched.
    d->lastAutosetup = Filters{};
    deleteValue(autosetupHueKey);
    deleteValue(autosetupSaturationKey);
    deleteValue(autosetupLuminanceKey);
}

namespace {

// Stored numbers and flags of another type count only where they say a number or a flag plainly; Qt would take
// any text for true.
int storedInt(QVariant const& value, int fallback)
{
    // The text "7" gives 7; "abc" or an invalid QVariant gives the fallback, where toInt alone
    // would return 0.
    bool ok = false;
    int const number = value.toInt(&ok);
    return ok ? number : fallback;
}

bool storedBool(QVariant const& value, bool fallback)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        // " FALSE " reads as false, while "no" gives the fallback.
        QString const text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

} // namespace

void Settings::loadFromSettings()
{
    // A value of another type is converted where Qt can; anything else reads as the zero filter.
    auto const filterAt = [this](QString const& key) { return getValue(key).value<Filter>(); };
    // Stored directly, not through the setters: those would write back each value just read, and
    // setSpillReductionEnabled would also clear spillUsesStandard.
    Filter const hue = filterAt(hueKey);
    if (hue != d->hue.load()) {
        d->hue.store(hue);
        emit hueFilterChanged();
    }
    Filter const saturation = filterAt(saturationKey);
    if (saturation != d->saturation.load()) {
        d->saturation.store(saturation);
        emit saturationFilterChanged();
    }
    Filter const luminance = filterAt(luminanceKey);
    if (luminance != d->luminance.load()) {
        d->luminance.store(luminance);
        emit luminanceFilterChanged();
    }
    d->lastAutosetup = {filterAt(autosetupHueKey), filterAt(autosetupSaturationKey), filterAt(autosetupLuminanceKey)};

    int const shrink = storedInt(getValue(shrinkKey), 0);
    if (shrink != d->shrink.load()) {
        d->shrink = shrink;
        emit shrinkCountoursChanged();
    }
    bool const spill = storedBool(getValue(spillKey), false);
    if (spill != d->spill.load()) {
        d->spill = spill;
        emit spillReductionEnabledChanged();
    }
    // The fallback is the present flag, not a constant, so a store without this key leaves a new
    // object following the set-up mode.
    d->spillUsesStandard = storedBool(getValue(spillStandardKey), d->spillUsesStandard.load());

    // The signal tells of the change between none and some; going from two colours to three on
    // loading is silent.
    bool const hadPicked = !d->picked.isEmpty();
    d->picked = getValue(pickedKey).value<QVector<QRgb>>();
    if (hadPicked != !d->picked.isEmpty())
        emit hasPickedColorsChanged();
}

bool Settings::saveToSettings(bool full)
{
    // Nothing to do for a partial save, as the setters and set-up steps write their values when
    // they change them.
    if (!full)
        return true;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    // Evaluation stops at the first failed write, and then the commit is not tried and the caller
    // gets false.
    bool const written = setValue(hueKey, QVariant::fromValue(hueFilter())) &&
                         setValue(saturationKey, QVariant::fromValue(saturationFilter())) &&
                         setValue(luminanceKey, QVariant::fromValue(luminanceFilter())) &&
                         setValue(autosetupHueKey, QVariant::fromValue(d->lastAutosetup[0])) &&
                         setValue(autosetupSaturationKey, QVariant::fromValue(d->lastAutosetup[1])) &&
                         setValue(autosetupLuminanceKey, QVariant::fromValue(d->lastAutosetup[2])) &&
                         setValue(shrinkKey, shrinkCountours()) && setValue(spillKey, spillReductionEnabled()) &&
                         setValue(pickedKey, QVariant::fromValue(d->picked));
    return written && transaction.commit();
}

} // namespace core::video::chromakey::hsl

#include "moc_settings.cpp"
