#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>

#include <memory>

namespace ui::common {
class ColorTable;
class SvgIconRenderer;
} // namespace ui::common

namespace ui::common::theme {

class ColorMap;
class SvgFactory;

// The three font roles of a theme file: "header", "title", "text".
enum class FontDefinition : int
{
    header = 0,
    title = 1,
    text = 2,
};

using FontTable = QMap<FontDefinition, QFont>;

// The two built-in themes.
enum class StandardTheme : int
{
    day = 0,
    night = 1,
};

// "standard-day", "standard-night"; a null string for any other value.
QString standardThemeName(StandardTheme theme);
// ":/themes/<name>.json"; a null string when the name is.
QString standardThemePath(StandardTheme theme);

// A loaded theme as widgets read it: colour tables, single colours and fonts, taken once from the colour map and
// the font table when the theme is made (they do not follow later changes of the map), and the icons, which are
// drawn from the map and so do follow it.
class Theme
{
public:
    Theme(QString const& name, QString const& friendlyName, std::shared_ptr<ColorMap> colorMap, FontTable const& fonts);
    ~Theme();

    Theme(Theme const&) = delete;
    Theme& operator=(Theme const&) = delete;

    QString name() const;
    QString friendlyName() const;

    ColorTable accent() const;
    ColorTable second() const;
    ColorTable controls() const;
    ColorTable icon() const;
    ColorTable iconAccent() const;
    ColorTable text() const;
    ColorTable textAccent() const;
    ColorTable header() const;

    QColor backgroundDark() const;
    QColor backgroundMiddle() const;
    QColor backgroundLight() const;
    QColor notificationColor() const;
    QColor warningColor() const;
    QColor errorColor() const;
    QColor successColor() const;
    QColor windowStrokeColor() const;

    // A default font for a role the table lacks.
    QFont headerFont() const;
    QFont titleFont() const;
    QFont textFont() const;

    // A text beginning with ":" is the resource path of an older built-in icon: its renderer is the shared one of
    // the process-wide store, never deleted by the caller, and a file that cannot be used throws SvgIconLoadError.
    // Any other text is a key of the icon table and gives a new renderer that the caller owns.
    SvgIconRenderer* createIconRenderer(QString const& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
