#include "ui/common/theme/theme_loader.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/theme/fonts.h"
#include "ui/common/types/dpi.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace ui::common::theme {

namespace {

// The colour keys in the order they are filled, each with the member of "colors" it is read from: a group and its
// member, or a member alone. The groups that share one colour between states name that member twice.
struct ColorSource
{
    char const* key;
    char const* group;
    char const* member;
};

ColorSource const colorSources[] = {
    {"accent::normal", "accent", "normal"},
    {"accent::hover", "accent", "hover"},
    {"accent::pressed", "accent", "pressed"},
    {"accent::disable", "accent", "disable"},
    {"second::normal", "second", "normal"},
    {"second::hover", "second", "hover"},
    {"second::pressed", "second", "pressed"},
    {"second::disable", "second", "disable"},
    {"controls::normal", "controls", "normal"},
    {"controls::hover", "controls", "hover"},
    {"controls::pressed", "controls", "pressed"},
    {"controls::disable", "controls", "disable"},
    {"icons::normal", "icons", "normal"},
    {"icons::hover", "icons", "active"},
    {"icons::pressed", "icons", "active"},
    {"icons::disable", "icons", "disable"},
    {"icons-accent::normal", "icons-accent", "normal"},
    {"icons-accent::hover", "icons-accent", "active"},
    {"icons-accent::pressed", "icons-accent", "active"},
    {"icons-accent::disable", "icons-accent", "disable"},
    {"text::normal", "text", "normal"},
    {"text::hover", "text", "active"},
    {"text::pressed", "text", "active"},
    {"text::disable", "text", "disable"},
    {"text-accent::normal", "text-accent", "normal"},
    {"text-accent::hover", "text-accent", "normal"},
    {"text-accent::pressed", "text-accent", "normal"},
    {"text-accent::disable", "text-accent", "disable"},
    {"header::normal", "header", "normal"},
    {"header::hover", "header", "hover"},
    {"header::pressed", "header", "pressed"},
    {"header::disable", "header", "normal"},
    {"backgrounds::dark", "backgrounds", "dark"},
    {"backgrounds::middle", "backgrounds", "middle"},
    {"backgrounds::light", "backgrounds", "light"},
    {"error", nullptr, "error"},
    {"notification", nullptr, "notification"},
    {"warning", nullptr, "warning"},
    {"success", nullptr, "success"},
    {"window-stroke", nullptr, "window-stroke"},
};

QColor namedColor(QJsonValue const& value)
{
    QColor color;
    if (value.isString())
        color.setNamedColor(value.toString());
    return color;
}

// A whole number, or 0.
int wholeNumber(QJsonValue const& value)
{
    double const number = value.toDouble(0.5);
    int const whole = static_cast<int>(number);
    return whole == number ? whole : 0;
}

QFont roleFont(QJsonObject const& role)
{
    QString const style = role.value(QLatin1String("style")).toString();
    int const weight = wholeNumber(role.value(QLatin1String("weight")));
    // The size is in design points, so that a theme looks the same on any screen.
    int const pixels = static_cast<int>(types::DPIY(wholeNumber(role.value(QLatin1String("size")))));
    if (style == QLatin1String("italic"))
        return fonts::italicPx(pixels);
    if (style != QLatin1String("normal"))
        return QFont();
    switch (weight) {
    case 300:
        return fonts::lightPx(pixels);
    case 400:
        return fonts::regularPx(pixels);
    case 500:
        return fonts::mediumPx(pixels);
    case 700:
        return fonts::boldPx(pixels);
    default:
        return QFont();
    }
}

} // namespace

struct ThemeLoader::Impl
{
    QString path;
    QString name;
    QString friendlyName;
    QMap<QString, QColor> colors;
    FontTable fonts;
};

ThemeLoader::ThemeLoader(QString const& path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

ThemeLoader::~ThemeLoader() = default;

bool ThemeLoader::load()
{
    if (!QFileInfo::exists(d->path))
        return false;
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui)
            << "theme file '" << d->path << "' cannot be read: " << file.errorString();
        return false;
    }
    QByteArray const content = file.readAll();
    file.close();
    QJsonParseError parseError;
    QJsonDocument const document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "theme file '" << d->path << "' is not valid JSON at offset "
                                                << parseError.offset << ": " << parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << "theme file '" << d->path << "' does not hold a JSON object";
        return false;
    }

    QJsonObject const top = document.object();
    d->name = top.value(QLatin1String("name")).toString();
    d->friendlyName = top.value(QLatin1String("friendly_name")).toString();

    QJsonObject const colors = top.value(QLatin1String("colors")).toObject();
    for (ColorSource const& source : colorSources) {
        QJsonValue const value =
            source.group ? colors.value(QLatin1String(source.group)).toObject().value(QLatin1String(source.member))
                         : colors.value(QLatin1String(source.member));
        d->colors.insert(QString::fromLatin1(source.key), namedColor(value));
    }

    QJsonObject const fonts = top.value(QLatin1String("fonts")).toObject();
    d->fonts.insert(FontDefinition::header, roleFont(fonts.value(QLatin1String("header")).toObject()));
    d->fonts.insert(FontDefinition::title, roleFont(fonts.value(QLatin1String("title")).toObject()));
    d->fonts.insert(FontDefinition::text, roleFont(fonts.value(QLatin1String("text")).toObject()));
    return true;
}

QString ThemeLoader::name() const
{
    return d->name;
}

QString ThemeLoader::friendlyName() const
{
    return d->friendlyName;
}

QMap<QString, QColor> ThemeLoader::colors() const
{
    return d->colors;
}

FontTable ThemeLoader::fonts() const
{
    return d->fonts;
}

} // namespace ui::common::theme
