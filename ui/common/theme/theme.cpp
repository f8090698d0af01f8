#include "ui/common/theme/theme.h"

#include "ui/common/color_table.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/svg/svg_factory.h"

namespace ui::common::theme {

QString standardThemeName(StandardTheme theme)
{
    switch (theme) {
    case StandardTheme::day:
        return QStringLiteral("standard-day");
    case StandardTheme::night:
        return QStringLiteral("standard-night");
    }
    return QString();
}

QString standardThemePath(StandardTheme theme)
{
    QString const name = standardThemeName(theme);
    if (name.isEmpty())
        return QString();
    return QStringLiteral(":/themes/%1.json").arg(name);
}

namespace {

ColorTable groupTable(ColorMap const& map, QString const& group)
{
    return ColorTable(map[group + QStringLiteral("::normal")], map[group + QStringLiteral("::hover")],
                      map[group + QStringLiteral("::pressed")], map[group + QStringLiteral("::disable")]);
}

} // namespace

struct Theme::Impl
{
    Impl(QString const& name, QString const& friendlyName, std::shared_ptr<ColorMap> colorMap, FontTable const& fonts)
        : name(name), friendlyName(friendlyName), colorMap(std::move(colorMap)), fonts(fonts),
          icons(std::make_shared<SvgFactory>(this->colorMap, QStringLiteral(":/themes/icons/"))),
          accent(groupTable(*this->colorMap, QStringLiteral("accent"))),
          second(groupTable(*this->colorMap, QStringLiteral("second"))),
          controls(groupTable(*this->colorMap, QStringLiteral("controls"))),
          icon(groupTable(*this->colorMap, QStringLiteral("icons"))),
          iconAccent(groupTable(*this->colorMap, QStringLiteral("icons-accent"))),
          text(groupTable(*this->colorMap, QStringLiteral("text"))),
          textAccent(groupTable(*this->colorMap, QStringLiteral("text-accent"))),
          header(groupTable(*this->colorMap, QStringLiteral("header"))),
          backgroundDark((*this->colorMap)[QStringLiteral("backgrounds::dark")]),
          backgroundMiddle((*this->colorMap)[QStringLiteral("backgrounds::middle")]),
          backgroundLight((*this->colorMap)[QStringLiteral("backgrounds::light")]),
          notification((*this->colorMap)[QStringLiteral("notification")]),
          warning((*this->colorMap)[QStringLiteral("warning")]), error((*this->colorMap)[QStringLiteral("error")]),
          success((*this->colorMap)[QStringLiteral("success")]),
          windowStroke((*this->colorMap)[QStringLiteral("window-stroke")]),
          headerFont(fonts.value(FontDefinition::header)), titleFont(fonts.value(FontDefinition::title)),
          textFont(fonts.value(FontDefinition::text))
    {}

    QString name;
    QString friendlyName;
    std::shared_ptr<ColorMap> colorMap;
    FontTable fonts;
    std::shared_ptr<SvgFactory> icons;
    ColorTable accent;
    ColorTable second;
    ColorTable controls;
    ColorTable icon;
    ColorTable iconAccent;
    ColorTable text;
    ColorTable textAccent;
    ColorTable header;
    QColor backgroundDark;
    QColor backgroundMiddle;
    QColor backgroundLight;
    QColor notification;
    QColor warning;
    QColor error;
    QColor success;
    QColor windowStroke;
    QFont headerFont;
    QFont titleFont;
    QFont textFont;
};

Theme::Theme(QString const& name, QString const& friendlyName, std::shared_ptr<ColorMap> colorMap,
             FontTable const& fonts)
    : d(std::make_unique<Impl>(name, friendlyName, std::move(colorMap), fonts))
{}

Theme::~Theme() = default;

QString Theme::name() const
{
    return d->name;
}

QString Theme::friendlyName() const
{
    return d->friendlyName;
}

ColorTable Theme::accent() const
{
    return d->accent;
}

ColorTable Theme::second() const
{
    return d->second;
}

ColorTable Theme::controls() const
{
    return d->controls;
}

ColorTable Theme::icon() const
{
    return d->icon;
}

ColorTable Theme::iconAccent() const
{
    return d->iconAccent;
}

ColorTable Theme::text() const
{
    return d->text;
}

ColorTable Theme::textAccent() const
{
    return d->textAccent;
}

ColorTable Theme::header() const
{
    return d->header;
}

QColor Theme::backgroundDark() const
{
    return d->backgroundDark;
}

QColor Theme::backgroundMiddle() const
{
    return d->backgroundMiddle;
}

QColor Theme::backgroundLight() const
{
    return d->backgroundLight;
}

QColor Theme::notificationColor() const
{
    return d->notification;
}

QColor Theme::warningColor() const
{
    return d->warning;
}

QColor Theme::errorColor() const
{
    return d->error;
}

QColor Theme::successColor() const
{
    return d->success;
}

QColor Theme::windowStrokeColor() const
{
    return d->windowStroke;
}

QFont Theme::headerFont() const
{
    return d->headerFont;
}

QFont Theme::titleFont() const
{
    return d->titleFont;
}

QFont Theme::textFont() const
{
    return d->textFont;
}

SvgIconRenderer* Theme::createIconRenderer(QString const& path) const
{
    if (path.startsWith(QLatin1Char(':')))
        return cachedSvgIconRenderer(path);
    return d->icons->iconRenderer(path).release();
}

} // namespace ui::common::theme
