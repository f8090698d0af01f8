/*
 * Keeps one title's data in memory and carries it to and from the settings store as separate keys.
 * Loading replaces missing or unreadable values with defaults, bounds opacity, font weight and
 * text length, and keeps the present colour when none can be read. Saving works in three groups
 * (title block, subtitle block, common fields) that can be written singly or together, and reports
 * failure if one key failed. Taking over a package's design changes only the memory, so the caller
 * has to save afterwards. Nothing here locks: an object reached by several threads needs the
 * caller's lock, as the model's list has.
 */
#include "libcore/video/titles/meta_info_settings_object.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/titles/font_family_checker.h"

#include <QtGlobal>

#include <optional>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel moduleName = vz::log::Channel::Titles;
QString const defaultFontFamily = QStringLiteral("Roboto");
// QFont::Normal on the scale of 0 to 99.
constexpr int defaultFontWeight = 50;

// The range QFont takes; a larger stored number would be cut by its bit field into some other weight.
constexpr int maxFontWeight = 99;

// The value as an int when it can be read as one at all; a value that then fails the conversion gives 0.
std::optional<int> storedInt(QVariant const& value)
{
    // Only a missing or inconvertible value gives nullopt and with it the caller's default. The
    // text "abc" can be converted by type, so it passes this test and toInt() makes it 0.
    if (!value.isValid() || !value.canConvert<int>())
        return std::nullopt;
    return value.toInt();
}

// A missing or unreadable opacity counts as opaque: an invisible text is never what a user left behind.
qreal storedOpacity(QVariant const& value)
{
    bool ok = false;
    qreal const opacity = value.isValid() ? value.toDouble(&ok) : 1.0;
    // NaN has to be caught before qBound, whose comparisons give no meaningful result for it.
    if (!ok || qIsNaN(opacity))
        return 1.0;
    return qBound<qreal>(0.0, opacity, 1.0);
}

// The same bound as the package reader's, so that no stored text sizes the fitting and drawing of every frame.
QString boundedText(QString text, QString const& key, int objectId)
{
    // Only the returned copy is cut; the store keeps the long text until the title is saved again.
    if (text.size() > maxTitleTextLength) {
        VZ_LOG(P7::Warning, moduleName) << "The stored text \"" << key << "\" of title settings id = " << objectId
                                        << " has " << text.size() << " characters; it is cut to " << maxTitleTextLength;
        text.truncate(maxTitleTextLength);
    }
    return text;
}

} // namespace

// The expression is anchored at the end only: "x#4094F7" yields "#4094F7", while "#FF4094F7" does
// not match, since eight digits follow its "#".
MetaInfoSettingsObject::MetaInfoSettingsObject(MetaInfo metaInfo)
    : m_metaInfo(std::move(metaInfo)), m_colorExpression(QStringLiteral("#[0-9a-fA-F]{6}$"))
{}

MetaInfo const& MetaInfoSettingsObject::getMetaInfo() const
{
    return m_metaInfo;
}

// Changes through this reference stay in memory until one of the save methods runs.
MetaInfo& MetaInfoSettingsObject::getMetaInfo()
{
    return m_metaInfo;
}

// Takes the package's look but keeps what belongs to the user's title: id, name, both texts,
// animation type, enabled flag and turn-off delay.
void MetaInfoSettingsObject::changeMetaInfoWithoutSpecifiedFields(MetaInfo const& other)
{
    m_metaInfo.generalSvgFile = other.generalSvgFile;
    m_metaInfo.vzlt2Path = other.vzlt2Path;
    m_metaInfo.textScrolling = other.textScrolling;
    m_metaInfo.showSubtitle = other.showSubtitle;
    auto const takeDesign = [](Title& own, Title const& design) {
        own.rectPosition = design.rectPosition;
        own.textColor = design.textColor;
        own.backgroundColor = design.backgroundColor;
        own.font = design.font;
        own.align = design.align;
    };
    takeDesign(m_metaInfo.title, other.title);
    takeDesign(m_metaInfo.subtitle, other.subtitle);
}

// Takes everything from the other title, texts, name and enabled flag included, except the id.
void MetaInfoSettingsObject::resetMetaInfo(MetaInfo const& other)
{
    // The id must be set aside before the assignment overwrites it; the model finds its titles by
    // this id.
    int const id = m_metaInfo.id;
    m_metaInfo = other;
    m_metaInfo.id = id;
}

// The prefix keeps the blocks apart from each other and from the common keys:
// "title-rect-position-x" beside the plain "rect-position-x".
bool MetaInfoSettingsObject::saveBlock(QString const& prefix, Title const& block)
{
    // Every write is tried, also after one failed.
    bool ok = true;
    auto const write = [&](char const* name, QVariant const& value) {
        // setValue() stands before "&& ok"; the other way round, the first failure would
        // short-circuit all later writes.
        ok = setValue(prefix + QLatin1String(name), value) && ok;
    };
    write("rect-position-x", block.rectPosition.x);
    write("rect-position-y", block.rectPosition.y);
    write("rect-position-width", block.rectPosition.width);
    write("rect-position-height", block.rectPosition.height);
    // name() gives "#rrggbb" without alpha, so the opacity needs its own key.
    write("text-color", block.textColor.name());
    write("text-opacity", block.textColor.alphaF());
    write("background-color", block.backgroundColor.name());
    write("background-opacity", block.backgroundColor.alphaF());
    // Of the font, only family, style and weight are stored.
    write("font-family", block.font.family());
    write("font-style", int(block.font.style()));
    write("font-weight", block.font.weight());
    write("text", block.text);
    write("text-align", int(block.align));
    return ok;
}

bool MetaInfoSettingsObject::saveTitle()
{
    return saveBlock(QStringLiteral("title-"), m_metaInfo.title);
}

bool MetaInfoSettingsObject::saveSubtitle()
{
    return saveBlock(QStringLiteral("subtitle-"), m_metaInfo.subtitle);
}

bool MetaInfoSettingsObject::saveCommonMetaInfo()
{
    bool ok = true;
    auto const write = [&](char const* name, QVariant const& value) {
        ok = setValue(QLatin1String(name), value) && ok;
    };
    write("rect-position-x", m_metaInfo.rectPosition.x);
    write("rect-position-y", m_metaInfo.rectPosition.y);
    write("rect-position-width", m_metaInfo.rectPosition.width);
    write("rect-position-height", m_metaInfo.rectPosition.height);
    write("vzlt2-path", m_metaInfo.vzlt2Path);
    write("animation-type", int(m_metaInfo.animationType));
    write("text-scrolling", int(m_metaInfo.textScrolling));
    write("id", m_metaInfo.id);
    write("show-subtitle", m_metaInfo.showSubtitle);
    write("enabled", m_metaInfo.enabled);
    write("has-custom-animation", m_metaInfo.hasCustomAnimation);
    write("name", m_metaInfo.name);
    write("auto-turn-off-after-sec", m_metaInfo.autoTurnOffAfterSec);
    return ok;
}

bool MetaInfoSettingsObject::isValid() const
{
    return m_metaInfo.isValid();
}

bool MetaInfoSettingsObject::saveToSettings(bool full)
{
    // A save that is not full writes nothing and counts as a success.
    if (!full)
        return true;
    // Separate variables, so that a failed group does not keep the next from being written.
    bool const title = saveTitle();
    bool const subtitle = saveSubtitle();
    bool const common = saveCommonMetaInfo();
    return title && subtitle && common;
}

void MetaInfoSettingsObject::loadBlock(QString const& prefix, Title& block)
{
    // Without a given default the fallback is an invalid QVariant, by which the helpers recognise
    // a missing value.
    auto const read = [&](char const* name, QVariant const& defaultValue = QVariant()) {
        return getValue(prefix + QLatin1String(name), defaultValue);
    };
    block.rectPosition.x = read("rect-position-x", 0.0).toDouble();
    block.rectPosition.y = read("rect-position-y", 0.0).toDouble();
    block.rectPosition.width = read("rect-position-width", 0.0).toDouble();
    block.rectPosition.height = read("rect-position-height", 0.0).toDouble();
    trySetColor(read("text-color"), block.textColor);
    // Must follow trySetColor(), which puts in a fully opaque colour and would wipe out an alpha
    // set earlier.
    block.textColor.setAlphaF(storedOpacity(read("text-opacity")));
    trySetColor(read("background-color"), block.backgroundColor);
    block.backgroundColor.setAlphaF(storedOpacity(read("background-opacity")));
    trySetFontFamily(read("font-family"), block.font);
    trySetFontStyle(read("font-style"), block.font);
    trySetFontWeight(read("font-weight"), block.font);
    block.text = boundedText(read("text", QString()).toString(), prefix + QStringLiteral("text"), ID());
    trySetTextAlign(read("text-align"), block.align);
}

// Restores the package's path but not generalSvgFile, which is not among the stored keys.
void MetaInfoSettingsObject::loadFromSettings()
{
    loadBlock(QStringLiteral("title-"), m_metaInfo.title);
    loadBlock(QStringLiteral("subtitle-"), m_metaInfo.subtitle);

    m_metaInfo.rectPosition.x = getValue(QStringLiteral("rect-position-x"), 0.0).toDouble();
    m_metaInfo.rectPosition.y = getValue(QStringLiteral("rect-position-y"), 0.0).toDouble();
    m_metaInfo.rectPosition.width = getValue(QStringLiteral("rect-position-width"), 0.0).toDouble();
    m_metaInfo.rectPosition.height = getValue(QStringLiteral("rect-position-height"), 0.0).toDouble();
    m_metaInfo.vzlt2Path = getValue(QStringLiteral("vzlt2-path"), QString()).toString();
    trySetAnimationType(getValue(QStringLiteral("animation-type")), m_metaInfo.animationType);
    trySetTextScrolling(getValue(QStringLiteral("text-scrolling")), m_metaInfo.textScrolling);
    // A missing id becomes -1, the value the model uses for "no title".
    m_metaInfo.id = getValue(QStringLiteral("id"), -1).toInt();
    m_metaInfo.showSubtitle = getValue(QStringLiteral("show-subtitle"), true).toBool();
    m_metaInfo.enabled = getValue(QStringLiteral("enabled"), false).toBool();
    m_metaInfo.hasCustomAnimation = getValue(QStringLiteral("has-custom-animation"), false).toBool();
    m_metaInfo.name = getValue(QStringLiteral("name"), QString()).toString();
    m_metaInfo.autoTurnOffAfterSec = getValue(QStringLiteral("auto-turn-off-after-sec"), 0).toInt();
}

// Without a match the colour stays as it was, unlike the helpers below, which put in a default.
void MetaInfoSettingsObject::trySetColor(QVariant const& value, QColor& color) const
{
    QRegularExpressionMatch const match = m_colorExpression.match(value.toString());
    // Only the matched name is parsed: text before it would make the whole string no colour at all.
    if (match.hasMatch())
        color = QColor(match.captured(0));
}

// An empty or unknown family becomes the default one, and the next save stores that name.
void MetaInfoSettingsObject::trySetFontFamily(QVariant const& value, QFont& font) const
{
    QString const family = value.toString();
    font.setFamily(!family.isEmpty() && FontFamilyChecker::instance().exists(family) ? family : defaultFontFamily);
}

void MetaInfoSettingsObject::trySetFontStyle(QVariant const& value, QFont& font) const
{
    font.setStyle(QFont::Style(storedInt(value).value_or(int(QFont::StyleNormal))));
}

void MetaInfoSettingsObject::trySetFontWeight(QVariant const& value, QFont& font) const
{
    // A missing weight gives 50, a stored 120 gives 99 and -5 gives 0.
    font.setWeight(qBound(0, storedInt(value).value_or(defaultFontWeight), maxFontWeight));
}

void MetaInfoSettingsObject::trySetTextAlign(QVariant const& value, TextAlign& align) const
{
    align = TextAlign(storedInt(value).value_or(int(TextAlign::Left)));
}

void MetaInfoSettingsObject::trySetAnimationType(QVariant const& value, AnimationType& type) const
{
    type = AnimationType(storedInt(value).value_or(int(AnimationType::Crossfade)));
}

void MetaInfoSettingsObject::trySetTextScrolling(QVariant const& value, TextScrolling& scrolling) const
{
    scrolling = TextScrolling(storedInt(value).value_or(int(TextScrolling::RightToLeft)));
}

} // namespace core::video::lower_third
