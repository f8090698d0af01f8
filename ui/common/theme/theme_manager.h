#pragma once

#include <QObject>

#include <memory>

class QCursor;
class QString;

namespace core::misc {
enum class CursorShape : int;
}

namespace ui::common::theme {

class Theme;

// The interface's themes: the current one, chosen by the user and kept in the settings, and a fixed copy of the
// night theme for surfaces that always look dark. One manager exists for the run, made by the application object.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    // Loads the saved theme; when that path names no usable file, the built-in night theme, so that widgets always
    // find a current theme.
    ThemeManager();
    ~ThemeManager() override;

    // Applies, saves and announces the theme file at the path. The path already current, a missing file and a
    // file that cannot be used change nothing.
    void load(QString const& path);

    // Empty only when no theme could be loaded at all, the built-in ones included.
    std::shared_ptr<Theme> currentTheme() const;
    // Empty when the built-in night theme could not be loaded.
    std::shared_ptr<Theme> vezmoraDarkTheme() const;

    // Themes carry no cursors: the default cursor for every shape.
    QCursor cursor(core::misc::CursorShape shape) const;

signals:
    // The current theme has changed; the shared colour map had changed before, so themed icons already draw the
    // new colours.
    void themeChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common::theme
