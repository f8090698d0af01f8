/*
 * Keeps one ellipsoid colour key and its settings in memory and in the settings store, and turns
 * picked colours or an image into a new ellipsoid through the analyzer. A pick is appended to the
 * list and stored, then the whole list is submitted for fitting. The result returns by signal,
 * moves to the UI thread if needed and ends in setEllipsoidDesc(). Setters drop an unchanged
 * value, then update memory, the store and the listeners in that order. Loading replaces the
 * memory state directly, so nothing is written back.
 */
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"

#include "libcore/misc/helpers/ui_thread.h"
#include "libcore/video/chromakey/yuv_ellipsoid/analyzer.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMetaType>
#include <QSet>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cmath>

namespace core::video::chromakey::yuv_ellipsoid {

namespace {

// Names under which values are stored: after a rename, loading no longer finds the old value and
// takes the default.
QString const descriptionKey = QStringLiteral("yuv_ellipsoid_description");
QString const autosetupDescriptionKey = QStringLiteral("autosetup_yuv_ellipsoid_description");
QString const spillReductionKey = QStringLiteral("spill_reduction_value");
QString const softnessKey = QStringLiteral("softness_value");
QString const pickerTypeKey = QStringLiteral("picker_type_name");
QString const pickedColorsKey = QStringLiteral("yuv_ellipsoid_picked_colors");

constexpr double defaultSoftness = 0.42;
constexpr double defaultSpillReduction = 0.0;

using ColorList = QVector<unsigned int>;

// The function-local static makes the registration run once, even with several threads creating
// settings. Without stream operators QVariant cannot serialize a colour list through QDataStream.
void registerStreamOperators()
{
    static bool const registered = [] {
        registerEllipsoidDescMetaType();
        qRegisterMetaType<ColorList>("QVector<unsigned int>");
        qRegisterMetaTypeStreamOperators<ColorList>("QVector<unsigned int>");
        return true;
    }();
    (void)registered;
}

EllipsoidDesc toDescription(QVariant const& value)
{
    if (value.userType() == qMetaTypeId<EllipsoidDesc>())
        return value.value<EllipsoidDesc>();
    if (value.isValid() && value.canConvert<EllipsoidDesc>())
        return value.value<EllipsoidDesc>();
    return EllipsoidDesc();
}

// A stored double that is no number (another type, NaN, infinite) gives the default.
double toDouble(QVariant const& value, double defaultValue)
{
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // QVariant also converts integers and numeric text, so a stored "0.5" reads as 0.5; text that
    // does not parse clears ok.
    double const result = value.toDouble(&ok);
    return ok && std::isfinite(result) ? result : defaultValue;
}

// Takes the exact list type only; a missing value or any other type gives an empty list.
ColorList toColors(QVariant const& value)
{
    if (value.userType() == qMetaTypeId<ColorList>())
        return value.value<ColorList>();
    return {};
}

} // namespace

class Settings::Impl : public QObject
{
public:
    explicit Impl(Settings* settings) : owner(settings)
    {
        registerStreamOperators();
        // With this object as context the connection ends with it. A signal emitted on another
        // thread is queued to the thread this object lives in, which need not be the UI thread,
        // hence the check in the handler.
        QObject::connect(&analyzer, &Analyzer::lastResultUpdated, this, [this] { onLastResultUpdated(); });
    }

    void onLastResultUpdated()
    {
        bool fromAutosetup = false;
        EllipsoidDesc const desc = analyzer.lastResult(&fromAutosetup);
        // With no application object there is no event loop to post to, so the fit is applied in
        // place.
        if (misc::helpers::isMainThread() || !QCoreApplication::instance()) {
            applyFit(desc, fromAutosetup);
            return;
        }
        // The picked colours and the autosetup ellipsoid belong to the UI thread.
        std::weak_ptr<IAlgorithmSettings> const weak = owner->weak_from_this();
        // The posted job holds only a weak pointer: if the settings are gone when it runs, the fit
        // is dropped, otherwise they stay alive for the call.
        misc::helpers::runInUIThread([weak, desc, fromAutosetup] {
            if (auto const strong = std::static_pointer_cast<Settings>(weak.lock()))
                strong->d->applyFit(desc, fromAutosetup);
        });
    }

    void applyFit(EllipsoidDesc const& desc, bool fromAutosetup)
    {
        if (!fromAutosetup && pickedColors.isEmpty()) {
            // A fit of colours that were popped or reset since it started: keying by it would bring back a key
            // the user has just taken away.
            return;
        }
        // An invalid autosetup result does not replace the remembered one.
        if (fromAutosetup && yuv_ellipsoid::isValid(desc)) {
            autosetupDesc = desc;
            owner->setValue(autosetupDescriptionKey, QVariant::fromValue(desc));
        }
        owner->setEllipsoidDesc(desc);
    }

    void writePickedColors() { owner->setValue(pickedColorsKey, QVariant::fromValue(pickedColors)); }

    Settings* owner;
    Analyzer analyzer;
    // Loaded and stored as a whole, so a reader on another thread never sees half of an old
    // ellipsoid and half of a new one.
    std::atomic<EllipsoidDesc> ellipsoid{EllipsoidDesc()};
    std::atomic<double> spillReduction{defaultSpillReduction};
    std::atomic<double> softness{defaultSoftness};
    std::atomic<int> pickerType{ISettings::incremental};
    EllipsoidDesc autosetupDesc;
    // In picking order, duplicates included; popPickedColor() takes from the end.
    ColorList pickedColors;
};

std::shared_ptr<Settings> Settings::create()
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is also what
    // makes weak_from_this() work when a fit is posted.
    return std::shared_ptr<Settings>(new Settings());
}

Settings::Settings() : d(std::make_unique<Impl>(this)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Settings::~Settings() = default;

QString Settings::pickerTypeName(PickerType type)
{
    switch (type) {
    case statistical:
        return QStringLiteral("statistical_yuv_ellipsoid_picker");
    case semistatistical:
        return QStringLiteral("semistatistical_yuv_ellipsoid_picker");
    case incremental:
        return QStringLiteral("incremental_yuv_ellipsoid_picker");
    }
    return QString();
}

AlgorithmType Settings::algorithmType() const
{
    return AlgorithmType::yuv_ellipsoid;
}

// Takes back one pick and refits the rest. From [A, B] the first call fits {A} without a signal;
// the second empties the list, resets the ellipsoid and signals.
void Settings::popPickedColor()
{
    if (d->pickedColors.isEmpty())
        return;
    d->pickedColors.removeLast();
    d->writePickedColors();
    adjustByPickedColors();
    if (d->pickedColors.isEmpty())
        emit hasPickedColorsChanged();
}

bool Settings::hasPickedColors() const
{
    return !d->pickedColors.isEmpty();
}

EllipsoidDesc Settings::ellipsoidDesc() const
{
    return d->ellipsoid.load();
}

void Settings::setEllipsoidDesc(EllipsoidDesc const& desc)
{
    // The comparison and the store are separate steps, which relies on a single writing thread.
    if (d->ellipsoid.load() == desc)
        return;
    d->ellipsoid.store(desc);
    setValue(descriptionKey, QVariant::fromValue(desc));
    emit ellipsoidDescChanged();
}

void Settings::setSpillReduction(double value)
{
    // NaN never equals itself: it would be written and signalled on every call, and it is no spill factor.
    if (!std::isfinite(value) || d->spillReduction.load() == value)
        return;
    d->spillReduction.store(value);
    setValue(spillReductionKey, value);
    emit spillReductionChanged();
}

double Settings::spillReduction() const
{
    return d->spillReduction.load();
}

// Finite values are taken as they are, with no clamping to a range.
void Settings::setSoftness(double value)
{
    if (!std::isfinite(value) || d->softness.load() == value)
        return;
    d->softness.store(value);
    setValue(softnessKey, value);
    emit softnessChanged();
}

double Settings::softness() const
{
    return d->softness.load();
}

void Settings::setPickerType(PickerType type)
{
    if (d->pickerType.load() == int(type))
        return;
    d->pickerType.store(int(type));
    // Stored by name, so the enumerators' numeric values do not matter to saved settings.
    setValue(pickerTypeKey, pickerTypeName(type));
    emit pickerTypeChanged();
}

ISettings::PickerType Settings::pickerType() const
{
    return PickerType(d->pickerType.load());
}

bool Settings::isValid() const
{
    return yuv_ellipsoid::isValid(d->ellipsoid.load());
}

void Settings::onColorPicked(QColor const& color)
{
    if (pickerType() != incremental)
        return;
    // rgb() drops the alpha: red at any opacity becomes 0xffff0000 and counts as one colour.
    unsigned int const rgb = color.rgb();
    if (yuv_ellipsoid::isColorInside(d->ellipsoid.load(), rgb))
        return; // the key already covers it
    d->pickedColors.append(rgb);
    d->writePickedColors();
    adjustByPickedColors();
    if (d->pickedColors.size() == 1)
        emit hasPickedColorsChanged();
}

void Settings::adjustByPickedColors()
{
    if (d->pickedColors.isEmpty()) {
        setEllipsoidDesc(EllipsoidDesc());
        return;
    }
    // Until a fit is applied, the same colour can be picked again and listed twice. The set gives
    // the analyzer each colour once: [A, B, A] becomes {A, B}.
    QSet<unsigned int> distinct;
    for (unsigned int color : qAsConst(d->pickedColors))
        distinct.insert(color);
    d->analyzer.fitEllipsoidAnalyze(distinct);
}

// The ellipsoid stays as it is until adjustByPickedColors() finds the list empty and resets it.
void Settings::resetPickedColors()
{
    d->pickedColors.clear();
    deleteValue(pickedColorsKey);
}

void Settings::autosetup(QImage const& image)
{
    d->analyzer.analyzeFrame(image);
}

// Returns false and leaves the current key alone when no valid autosetup ellipsoid is remembered.
bool Settings::adjustByLastAutosetup()
{
    if (!yuv_ellipsoid::isValid(d->autosetupDesc))
        return false;
    setEllipsoidDesc(d->autosetupDesc);
    return true;
}

void Settings::resetAutosetup()
{
    d->autosetupDesc = EllipsoidDesc();
    deleteValue(autosetupDescriptionKey);
}

void Settings::loadFromSettings()
{
    EllipsoidDesc const desc = toDescription(getValue(descriptionKey));
    // exchange() returns the old value, so the signal goes out only on a real change.
    if (d->ellipsoid.exchange(desc) != desc)
        emit ellipsoidDescChanged();

    d->autosetupDesc = toDescription(getValue(autosetupDescriptionKey));

    double const softnessValue = toDouble(getValue(softnessKey), defaultSoftness);
    if (d->softness.exchange(softnessValue) != softnessValue)
        emit softnessChanged();

    double const spillValue = toDouble(getValue(spillReductionKey), defaultSpillReduction);
    if (d->spillReduction.exchange(spillValue) != spillValue)
        emit spillReductionChanged();

    QVariant const name = getValue(pickerTypeKey);
    // A missing, non-text or unknown name leaves the incremental picker.
    PickerType type = incremental;
    if (name.userType() == QMetaType::QString) {
        for (PickerType candidate : {statistical, semistatistical, incremental}) {
            if (name.toString() == pickerTypeName(candidate)) {
                type = candidate;
                break;
            }
        }
    }
    if (d->pickerType.exchange(int(type)) != int(type))
        emit pickerTypeChanged();

    // Only a change between empty and non-empty is signalled: going from two colours to three is
    // silent, from none to three is not.
    bool const had = !d->pickedColors.isEmpty();
    d->pickedColors = toColors(getValue(pickedColorsKey));
    if (had != !d->pickedColors.isEmpty())
        emit hasPickedColorsChanged();
}

bool Settings::saveToSettings(bool save)
{
    // Each setter has already stored its change, so there is nothing to do without a full save.
    if (!save)
        return true;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    // The chain stops at the first failed write, and the commit is then skipped.
    bool written = setValue(descriptionKey, QVariant::fromValue(d->ellipsoid.load())) &&
                   setValue(spillReductionKey, d->spillReduction.load()) && setValue(softnessKey, d->softness.load()) &&
                   setValue(pickerTypeKey, pickerTypeName(pickerType())) &&
                   setValue(pickedColorsKey, QVariant::fromValue(d->pickedColors));
    if (written) {
        if (yuv_ellipsoid::isValid(d->autosetupDesc))
            written = setValue(autosetupDescriptionKey, QVariant::fromValue(d->autosetupDesc));
        else {
            // No valid ellipsoid means none may stay stored; if none is found, that already counts
            // as success.
            bool found = false;
            getValue(autosetupDescriptionKey, QVariant(), &found);
            written = !found || deleteValue(autosetupDescriptionKey);
        }
    }
    return written && transaction.commit();
}

} // namespace core::video::chromakey::yuv_ellipsoid

#include "moc_settings.cpp"
