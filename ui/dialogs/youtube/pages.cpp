/*
 * Builds the simple pages of the video dialog, which are centred labels with, on some, an icon or
 * a spinner, and a separate spinner page in the effects namespace. The video pages share one
 * pattern: the constructor creates the children and the layout, then followTheme applies the fonts
 * and colours at once and again after a theme change. updateTheme uses the children unchecked, so
 * followTheme has to come after they exist.
 */
#include "ui/dialogs/youtube/pages.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/waiting_animation.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QVBoxLayout>

// A static library's resources are registered only when something names them.
static void initYoutubeImages()
{
    // Q_INIT_RESOURCE declares an external function, which must not land in a namespace; this is
    // why the wrapper stands outside ui::dialogs::youtube.
    Q_INIT_RESOURCE(youtube_images);
}

namespace ui::dialogs::youtube {

void registerImages()
{
    // The initialiser of a local static runs once, even with several threads calling, so later
    // calls cost nothing but the check.
    static bool const registered = [] {
        initYoutubeImages();
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

using ui::common::State;
using ui::common::VisualState;

// Runs the handler now and on every theme change, for as long as the widget lives.
template <typename Handler> void followTheme(QWidget* widget, Handler handler)
{
    if (auto* const manager = ui::common::themeManager())
        QObject::connect(manager, &ui::common::theme::ThemeManager::themeChanged, widget, handler);
    handler();
}

// Works on its own copy of the font. The default weight of -1 keeps the weight the theme chose; 0
// and above replace it.
QFont sized(QFont font, int pixels, int weight = -1)
{
    font.setPixelSize(pixels);
    if (weight >= 0)
        font.setWeight(weight);
    return font;
}

ui::controls::PlainText* centredLabel(QString const& text, QWidget* parent)
{
    auto* const label = new ui::controls::PlainText(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

} // namespace

StartWidget::StartWidget(QWidget* parent) : QWidget(parent)
{
    m_text = centredLabel(
        QCoreApplication::translate("YoutubeDialog", "Enter the YouTube Video URL in the text field above."), this);
    auto* const layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_text);
    layout->addStretch();
    followTheme(this, [this] { updateTheme(); });
}

void StartWidget::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    m_text->setFont(sized(theme->textFont(), 12_dpy));
    m_text->setTextColor(theme->text().color(State(0, VisualState::normal)));
}

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent)
{
    m_text = centredLabel(QCoreApplication::translate("Mix", "Loading..."), this);
    // The animation is given a colour at construction; the label's serves until updateTheme sets
    // the theme's, and stays when there is no theme.
    m_animation = new ui::controls::WaitingAnimation(m_text->textColor(), this);
    int const side = int(ui::helpers::considerDpi(33, true));
    m_animation->setFixedSize(side, int(ui::helpers::considerDpi(33, false)));
    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(ui::helpers::considerDpiX(5));
    layout->addStretch();
    layout->addWidget(m_animation, 0, Qt::AlignHCenter);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch();
    followTheme(this, [this] { updateTheme(); });
}

void LoadingWidget::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QColor const color = theme->text().color(State(0, VisualState::disabled));
    m_text->setFont(sized(theme->textFont(), 12_dpy));
    m_text->setTextColor(color);
    m_animation->setColor(color);
}

ErrorWidget::ErrorWidget(QWidget* parent, int spacing) : QWidget(parent)
{
    // Has to come before the icon, whose picture is looked up in the resources registered here.
    registerImages();
    m_icon = new ui::controls::SvgIconWidget(QStringLiteral(":images/dialogs/youtube/fail"), this);
    m_failed = centredLabel(QCoreApplication::translate("YoutubeDialog", "Failed to load YouTube video."), this);
    m_hint = centredLabel(
        QCoreApplication::translate("YoutubeDialog", "Please check that URL is correct and try again."), this);
    // The widget's own bottom margin shrinks the area the layout centres in, so the icon and text
    // sit half of it, 8 scaled pixels, above the middle.
    setContentsMargins(0, 0, 0, 16_dpy);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(26_dpy);
    layout->addWidget(m_failed);
    // Used as given, so the caller scales it: the dialog passes 2_dpy.
    layout->addSpacing(spacing);
    layout->addWidget(m_hint);
    layout->addStretch();
    followTheme(this, [this] { updateTheme(); });
}

void ErrorWidget::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    for (auto* const label : {m_failed, m_hint}) {
        label->setFont(sized(theme->titleFont(), 12_dpy, QFont::Medium));
        label->setTextColor(theme->text().color(State(0, VisualState::disabled)));
    }
}

} // namespace ui::dialogs::youtube

namespace ui::dialogs::effects {

// The colour is fixed, so there is no followTheme call here and no need to keep the animation in a
// member; it belongs to the widget as its child.
LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent)
{
    auto* const animation = new ui::controls::WaitingAnimation(QColor(0x89, 0x89, 0x89), this);
    animation->setFixedSize(33_dpx, 33_dpy);
    auto* const layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace ui::dialogs::effects

#include "moc_pages.cpp"
