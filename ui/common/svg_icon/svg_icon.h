#pragma once

#include <QObject>

#include <memory>

class QPainter;
class QRect;
class QSize;
class QString;

namespace ui::common {

class State;

namespace theme {
class Theme;
}

enum class SVGIconAnimationType
{
    // The new state fades in over the first half while the old one stays, then the old one fades out.
    StaggeredFade = 0,
    CrossFade = 1,
};

// The icon a custom control holds: a theme icon key or the ":" resource path of an older built-in icon, drawn in
// the control's state and cross-faded between states. An icon that cannot be loaded is logged and draws nothing:
// a missing picture must not take a window down.
class SvgIcon : public QObject
{
    Q_OBJECT

public:
    // Without a theme the icon is made by the current theme of the application's theme manager.
    SvgIcon(QString const& path, std::shared_ptr<theme::Theme> theme = {});
    SvgIcon(QString const& path, State const& state, std::shared_ptr<theme::Theme> theme = {});
    ~SvgIcon() override;

    bool isValid() const;
    int availableStateCount() const;
    // A state whose id the new icon lacks becomes id 0 of the same visual state.
    void setIcon(QString const& path);

    void setState(State const& state);
    // 220 ms for CrossFade, 300 ms for StaggeredFade.
    void transToState(State const& state);
    // The destination state.
    State state() const;
    void finishAnimation();

    // (-1, -1) without an icon.
    QSize defaultSize() const;
    QSize recomendedSize() const;
    // Turns this icon alone, also where its picture comes from a file other icons share.
    void setRotation(double degrees);

    void setSvgAnimationType(SVGIconAnimationType type);
    SVGIconAnimationType svgAnimationType() const;

    void draw(QPainter* painter, QRect const& rect) const;

signals:
    // On every jump of the state and every step of a transition.
    void repaintNeeded();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
