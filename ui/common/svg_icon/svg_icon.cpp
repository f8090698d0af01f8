/*
 * Draws an icon in a control's state and fades between two states. The icon's own theme, else the
 * application's current one, turns a path into a renderer; a ":" path can fall back on the shared
 * store. State changes go to an animation state whose changed signal becomes repaintNeeded, and
 * draw then asks it how far the transition is and paints one state or two. Renderers of ":" paths
 * are shared and not deleted here; the others belong to the icon.
 */
#include "ui/common/svg_icon/svg_icon.h"

#include "libcore/log/log_wrapper.h"
#include "ui/application.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/animation/state.h"
#include "ui/helpers/dpi.h"

#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

namespace ui::common {

namespace {

int const crossFadeMs = 220;
int const staggeredFadeMs = 300;

std::shared_ptr<theme::Theme> currentTheme()
{
    Application const* const application = app();
    return application && application->themeManager() ? application->themeManager()->currentTheme() : nullptr;
}

} // namespace

struct SvgIcon::Impl
{
    Impl(std::shared_ptr<theme::Theme> theme, State const& state) : theme(std::move(theme)), state(state) {}
    // Runs before the members go, so an owned renderer is deleted while the icon's own theme is
    // still held.
    ~Impl() { dropRenderer(); }

    void dropRenderer()
    {
        if (!rendererShared)
            delete renderer;
        renderer = nullptr;
        rendererShared = false;
    }

    // Overwrites the pointer without deleting, so setIcon calls dropRenderer first. Icon load
    // failures alone are caught: the std::logic_error of a store that does not exist reaches the
    // caller.
    void obtainRenderer(QString const& path)
    {
        bool const shared = path.startsWith(QLatin1Char(':'));
        std::shared_ptr<theme::Theme> const maker = theme ? theme : currentTheme();
        try {
            if (maker)
                renderer = maker->createIconRenderer(path);
            else if (shared)
                // Older built-in icons need no theme; they come from the process-wide store either way.
                renderer = cachedSvgIconRenderer(path);
            else
                VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "icon '" << path << "' asked for while there is no theme";
        } catch (SvgIconLoadError const& error) {
            // The reader has said what is wrong with the file; the icon stays empty and draws nothing.
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "icon '" << path << "' cannot be shown: " << error.what();
            renderer = nullptr;
            return;
        }
        rendererShared = renderer && shared;
    }

    std::shared_ptr<theme::Theme> theme;
    SvgIconRenderer* renderer = nullptr;
    bool rendererShared = false;
    helpers::animation::State state;
    SVGIconAnimationType animationType = SVGIconAnimationType::StaggeredFade;
    double rotation = 0.0;
};

SvgIcon::SvgIcon(QString const& path, std::shared_ptr<theme::Theme> theme)
    : SvgIcon(path, State(0, VisualState::normal), std::move(theme))
{}

SvgIcon::SvgIcon(QString const& path, State const& state, std::shared_ptr<theme::Theme> theme)
    : d(std::make_unique<Impl>(std::move(theme), state))
{
    connect(&d->state, &helpers::animation::State::changed, this, &SvgIcon::repaintNeeded, Qt::DirectConnection);
    // A null path gives an icon without a renderer and logs nothing; setIcon makes no such
    // exception.
    if (!path.isNull())
        d->obtainRenderer(path);
}

SvgIcon::~SvgIcon() = default;

bool SvgIcon::isValid() const
{
    return d->renderer != nullptr;
}

int SvgIcon::availableStateCount() const
{
    return d->renderer ? d->renderer->availableStateCount() : 0;
}

void SvgIcon::setIcon(QString const& path)
{
    d->dropRenderer();
    d->obtainRenderer(path);
    // The destination is checked, not what is on screen, so a transition under way is judged by
    // where it leads. Going from two logical states to one turns id 1 into id 0 and keeps, say,
    // hover. An icon that failed to load has 0 states and ends at id 0 too.
    State const destination = d->state.destinationState();
    if (destination.id() >= availableStateCount())
        d->state.setState(State(0, destination.visualState()));
}

void SvgIcon::setState(State const& state)
{
    d->state.setState(state);
}

void SvgIcon::transToState(State const& state)
{
    d->state.transToState(state, d->animationType == SVGIconAnimationType::CrossFade ? crossFadeMs : staggeredFadeMs);
}

State SvgIcon::state() const
{
    return d->state.destinationState();
}

void SvgIcon::finishAnimation()
{
    d->state.finish();
}

QSize SvgIcon::defaultSize() const
{
    return d->renderer ? d->renderer->size() : QSize(-1, -1);
}

QSize SvgIcon::recomendedSize() const
{
    return helpers::considerDpi(defaultSize());
}

void SvgIcon::setRotation(double degrees)
{
    d->rotation = degrees;
}

void SvgIcon::setSvgAnimationType(SVGIconAnimationType type)
{
    d->animationType = type;
}

SVGIconAnimationType SvgIcon::svgAnimationType() const
{
    return d->animationType;
}

void SvgIcon::draw(QPainter* painter, QRect const& rect) const
{
    if (!d->renderer || !painter)
        return;
    // Older built-in icons share one renderer between every icon drawn from the same file; the renderer takes
    // this icon's own turn for this drawing only.
    d->renderer->setRotation(d->rotation);
    State from;
    State to;
    double progress = 1.0;
    d->state.getCurrentTransition(&from, &to, &progress);
    if (!d->state.isAnimationRunning()) {
        d->renderer->render(painter, rect, to);
        return;
    }
    double fromOpacity = 1.0 - progress;
    double toOpacity = progress;
    if (d->animationType == SVGIconAnimationType::StaggeredFade) {
        // At progress 0.25 the old state has opacity 1 and the new one 0.5; at 0.5 both have 1; at
        // 0.75 the old one is down to 0.5. One of them is at full strength throughout, so the icon
        // does not thin out midway as it does at 0.5 and 0.5 in a cross-fade.
        fromOpacity = progress < 0.5 ? 1.0 : 2.0 * (1.0 - progress);
        toOpacity = progress <= 0.5 ? 2.0 * progress : 1.0;
    }
    // The fades are relative to whatever opacity the owner paints with.
    double const opacity = painter->opacity();
    painter->save();
    painter->setOpacity(opacity * fromOpacity);
    d->renderer->render(painter, rect, from);
    painter->setOpacity(opacity * toOpacity);
    d->renderer->render(painter, rect, to);
    painter->restore();
}

} // namespace ui::common

#include "moc_svg_icon.cpp"
