#include "ui/main/content_parts.h"

#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/presets/video_preset.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace ui::main::content_parts {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The theme colour a stand-in takes until its layout sets one: panels on the light background.
QColor themeColorFor(Kind kind, common::theme::Theme const& theme)
{
    switch (kind) {
    case Kind::AudioSources:
        return theme.backgroundLight();
    }
    return theme.backgroundMiddle();
}

// The sizes the real parts need at least, so that the layouts' minimum sizes come out as they will.
QSize minimumSizeFor(Kind kind)
{
    switch (kind) {
    case Kind::AudioSources:
        return QSize(int(DPIX(200)), int(DPIY(200)));
    }
    return QSize();
}

} // namespace

// The title laid out as QPainter::drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, title) lays it out, made again
// only when the title, the font, the size or the direction change: a repaint over a moving picture then only draws
// the lines. The rules are the painter's own: lines at whole pixels one leading apart, laying out stops at the line
// that reaches the bottom, each line centred on its own, the block centred as a whole and clipped to the rectangle
// when it does not fit.
class TitleLayout
{
public:
    void draw(QPainter* painter, QString const& title, QFont const& font, QRect const& rect,
              Qt::LayoutDirection direction)
    {
        if (title.isEmpty())
            return;
        if (!layout || title != text || font != laidOutFont || rect.size() != size || direction != laidOutDirection)
            layOut(title, font, rect.size(), direction);
        QRectF const area(rect);
        qreal const top = area.y() + (area.height() - height) / 2;
        bool const clip = !area.contains(QRectF(area.x() + (area.width() - width) / 2, top, width, height));
        if (clip) {
            painter->save();
            painter->setClipRect(area, Qt::IntersectClip);
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine const line = layout->lineAt(i);
            line.draw(painter, QPointF(area.x() + (area.width() - line.horizontalAdvance()) / 2, top));
        }
        if (clip)
            painter->restore();
    }

    int layouts = 0;

private:
    void layOut(QString const& title, QFont const& font, QSize const& room, Qt::LayoutDirection direction)
    {
        ++layouts;
        text = title;
        laidOutFont = font;
        size = room;
        laidOutDirection = direction;
        // The painter's own replacements: a carriage return is a space, a line feed breaks the line.
        QString shown = title;
        for (QChar& c : shown) {
            if (c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
        layout = std::make_unique<QTextLayout>(shown, font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        qreal const leading = QFontMetricsF(font).leading();
        height = -leading;
        width = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(std::max<qreal>(0, room.width()));
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            if (height >= room.height())
                break;
        }
        layout->endLayout();
    }

    QString text;
    QFont laidOutFont;
    QSize size;
    Qt::LayoutDirection laidOutDirection = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    qreal width = 0;
};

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
        updateOpacity();
        owner->update();
    }

    // An opaque colour covers the whole widget, so Qt need not paint what lies under it, nor repaint the stand-in
    // when only that changes.
    void updateOpacity() { owner->setAttribute(Qt::WA_OpaquePaintEvent, owner->color.alpha() == 255); }

    Placeholder* const owner;
    Kind const kind;
    QString title;
    bool colorSet = false;
    QColor textColor = Qt::gray;
    QFont font;
    TitleLayout titleLayout;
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
    d->updateOpacity();
}

QColor Placeholder::backgroundColor() const
{
    return color;
}

int Placeholder::titleLayouts() const
{
    return d->titleLayout.layouts;
}

void Placeholder::paintEvent(QPaintEvent* event)
{
    SimpleColoredWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(d->textColor);
    painter.setFont(d->font);
    // The painter's font: the stand-in's own, completed from the widget's and set for this device's resolution.
    d->titleLayout.draw(&painter, d->title, painter.font(), rect(), painter.layoutDirection());
}

ui::video::ILiveRenderer* createLiveRenderer(core::facade::Facades* core, int liveRendererMode,
                                             Services const& services)
{
    if (liveRendererMode == 2)
        return new ui::video::LiveGLRenderer(core, services);
    return new ui::video::LiveRenderer(core, services);
}

ui::video::tool_bar::ExpandableToolBar* createExpandableToolBar(core::facade::Facades* core, Services const& services,
                                                                QWidget* parent)
{
    return new ui::video::tool_bar::ExpandableToolBar(
        core, services.settings ? services.settings->mainWidgetSettings() : nullptr, parent);
}

QWidget* createSceneWidget(core::facade::Facades* core, int sceneId, bool live, Services const& services,
                           QWidget* parent)
{
    using ui::tools::presets::VideoPresetType;
    return new ui::tools::presets::VideoPreset(core, sceneId, live ? VideoPresetType::Live : VideoPresetType::Preview,
                                               services, parent);
}

Placeholder* createAudioSources(core::facade::Facades*, QWidget* parent)
{
    return new Placeholder(Kind::AudioSources, QStringLiteral("Audio sources"), parent);
}

} // namespace ui::main::content_parts

#include "moc_content_parts.cpp"
