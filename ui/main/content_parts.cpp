#include "ui/main/content_parts.h"

#include "libcore/video/box/i_box.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/presets/video_preset.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::main::content_parts {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The theme colour a stand-in takes until its layout sets one: bars on the middle background, panels on the light
// one, the pictures on the dark one.
QColor themeColorFor(Kind kind, common::theme::Theme const& theme)
{
    switch (kind) {
    case Kind::ExpandableToolBar:
        return theme.backgroundMiddle();
    case Kind::AudioSources:
        return theme.backgroundLight();
    }
    return theme.backgroundMiddle();
}

// The sizes the real parts need at least, so that the layouts' minimum sizes come out as they will.
QSize minimumSizeFor(Kind kind)
{
    switch (kind) {
    case Kind::ExpandableToolBar:
        return QSize(int(DPIX(40)), int(DPIY(160)));
    case Kind::AudioSources:
        return QSize(int(DPIX(200)), int(DPIY(200)));
    }
    return QSize();
}

} // namespace

class Placeholder::Impl : public QObject
{
public:
    Impl(Placeholder* owner, Kind kind, QString const& title) : owner(owner), kind(kind), title(title)
    {
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        if (!colorSet)
            owner->color = themeColorFor(kind, *theme);
        textColor = theme->text().color(common::State(0, common::VisualState::normal));
        font = theme->textFont();
        owner->update();
    }

    Placeholder* const owner;
    Kind const kind;
    QString title;
    bool colorSet = false;
    QColor textColor = Qt::gray;
    QFont font;
};

Placeholder::Placeholder(Kind kind, QString const& title, QWidget* parent)
    : SimpleColoredWidget(parent), d(new Impl(this, kind, title))
{
    setMinimumSize(minimumSizeFor(kind));
    setObjectName(title);
}

Placeholder::~Placeholder()
{
    delete d;
}

Kind Placeholder::kind() const
{
    return d->kind;
}

QString Placeholder::title() const
{
    return d->title;
}

void Placeholder::setTitle(QString const& title)
{
    d->title = title;
    update();
}

void Placeholder::setBackgroundColor(QColor const& color)
{
    d->colorSet = true;
    setColor(color);
}

QColor Placeholder::backgroundColor() const
{
    return color;
}

void Placeholder::paintEvent(QPaintEvent* event)
{
    SimpleColoredWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(d->textColor);
    painter.setFont(d->font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, d->title);
}

ui::video::ILiveRenderer* createLiveRenderer(core::Core* core, int liveRendererMode)
{
    if (liveRendererMode == 2)
        return new ui::video::LiveGLRenderer(core);
    return new ui::video::LiveRenderer(core);
}

Placeholder* createExpandableToolBar(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::ExpandableToolBar, QStringLiteral("Tools"), parent);
}

QWidget* createSceneWidget(core::video::box::ICollection* collection, core::video::box::IBox* box, bool live,
                           QWidget* parent)
{
    using ui::tools::presets::VideoPresetType;
    return new ui::tools::presets::VideoPreset(collection, box, live ? VideoPresetType::Live : VideoPresetType::Preview,
                                               parent);
}

Placeholder* createAudioSources(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::AudioSources, QStringLiteral("Audio sources"), parent);
}

} // namespace ui::main::content_parts

#include "moc_content_parts.cpp"
