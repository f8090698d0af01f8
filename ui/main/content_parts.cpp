#include "ui/main/content_parts.h"

#include "libcore/video/box/i_box.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ui::main::content_parts {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The theme colour a stand-in takes until its layout sets one: bars on the middle background, panels on the light
// one, the pictures on the dark one.
QColor themeColorFor(Kind kind, common::theme::Theme const& theme)
{
    switch (kind) {
    case Kind::LiveRenderer:
    case Kind::EditBoxRenderer:
    case Kind::EditBox:
        return theme.backgroundDark();
    case Kind::TopBar:
    case Kind::LiteBottomBar:
    case Kind::VideoPanel:
    case Kind::ExpandableToolBar:
    case Kind::SceneHeader:
        return theme.backgroundMiddle();
    case Kind::ScenesPanel:
    case Kind::SceneWidget:
    case Kind::AudioSources:
        return theme.backgroundLight();
    }
    return theme.backgroundMiddle();
}

// The sizes the real parts need at least, so that the layouts' minimum sizes come out as they will.
QSize minimumSizeFor(Kind kind)
{
    switch (kind) {
    case Kind::LiveRenderer:
    case Kind::EditBoxRenderer:
        return QSize(int(DPIX(320)), int(DPIY(244)));
    case Kind::EditBox:
        return QSize(int(DPIX(320)), int(DPIY(180)));
    case Kind::ScenesPanel:
        return QSize(int(DPIX(320)), int(DPIY(95)));
    case Kind::TopBar:
    case Kind::LiteBottomBar:
        return QSize(int(DPIX(200)), int(DPIY(46)));
    case Kind::VideoPanel:
        return QSize(int(DPIX(220)), int(DPIY(36)));
    case Kind::ExpandableToolBar:
        return QSize(int(DPIX(40)), int(DPIY(160)));
    case Kind::SceneWidget:
        return QSize(int(DPIX(200)), int(DPIY(86)));
    case Kind::SceneHeader:
        return QSize(int(DPIX(200)), int(DPIY(40)));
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
    int snapshots = 0;
    bool scenePanelShown = true;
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
    this->color = color;
    update();
}

QColor Placeholder::backgroundColor() const
{
    return color;
}

void Placeholder::takeSnapshot()
{
    ++d->snapshots;
}

int Placeholder::snapshotRequests() const
{
    return d->snapshots;
}

void Placeholder::setVisibilityScenePanel(bool shown)
{
    d->scenePanelShown = shown;
}

bool Placeholder::scenePanelVisibility() const
{
    return d->scenePanelShown;
}

void Placeholder::paintEvent(QPaintEvent* event)
{
    SimpleColoredWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(d->textColor);
    painter.setFont(d->font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, d->title);
}

Placeholder* createLiveRenderer(core::Core*, int liveRendererMode, QWidget* parent)
{
    return new Placeholder(Kind::LiveRenderer,
                           liveRendererMode == 2 ? QStringLiteral("Live view (OpenGL)") : QStringLiteral("Live view"),
                           parent);
}

Placeholder* createEditBoxRenderer(core::Core*, core::video::box::ICollection*, core::video::box::IBox*,
                                   QWidget* parent)
{
    return new Placeholder(Kind::EditBoxRenderer, QStringLiteral("Scene editor"), parent);
}

Placeholder* createEditBox(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::EditBox, QStringLiteral("Scene editor"), parent);
}

Placeholder* createScenesPanel(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::ScenesPanel, QStringLiteral("Scene presets panel"), parent);
}

Placeholder* createTopBar(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::TopBar, QStringLiteral("Top bar"), parent);
}

Placeholder* createLiteBottomBar(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::LiteBottomBar, QStringLiteral("Bottom bar"), parent);
}

Placeholder* createVideoPanel(core::Core*, bool, bool, QWidget* parent)
{
    return new Placeholder(Kind::VideoPanel, QStringLiteral("Stream, record, snapshot"), parent);
}

Placeholder* createExpandableToolBar(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::ExpandableToolBar, QStringLiteral("Tools"), parent);
}

Placeholder* createSceneWidget(core::video::box::ICollection*, core::video::box::IBox* box, int type, QWidget* parent)
{
    QString const name = box ? box->name() : QString();
    return new Placeholder(Kind::SceneWidget,
                           type == 0 ? QStringLiteral("%1 (live)").arg(name) : QStringLiteral("%1 (editing)").arg(name),
                           parent);
}

Placeholder* createSceneHeader(core::video::box::IBox* box, core::video::box::ICollection*, QWidget* parent)
{
    return new Placeholder(Kind::SceneHeader, box ? box->name() : QString(), parent);
}

Placeholder* createAudioSources(core::Core*, QWidget* parent)
{
    return new Placeholder(Kind::AudioSources, QStringLiteral("Audio sources"), parent);
}

SplittingManager::SplittingManager(QWidget* top, QWidget* bottom) : m_top(top), m_bottom(bottom)
{
    setContentsMargins(0, 0, 0, 0);
    addWidget(top);
    addWidget(bottom);
}

SplittingManager::~SplittingManager()
{
    while (QLayoutItem* const item = takeAt(0))
        delete item;
}

void SplittingManager::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* SplittingManager::itemAt(int index) const
{
    return m_items.value(index, nullptr);
}

QLayoutItem* SplittingManager::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int SplittingManager::count() const
{
    return m_items.size();
}

QSize SplittingManager::sizeHint() const
{
    return minimumSize();
}

QSize SplittingManager::minimumSize() const
{
    QSize size;
    for (QLayoutItem* const item : m_items) {
        if (item->isEmpty())
            continue;
        QSize const minimum = item->minimumSize();
        size.setWidth(std::max(size.width(), minimum.width()));
        size.setHeight(size.height() + minimum.height());
    }
    return size;
}

void SplittingManager::setGeometry(QRect const& rect)
{
    QLayout::setGeometry(rect);
    if (m_items.size() != 2)
        return;
    QLayoutItem* const top = m_items.at(0);
    QLayoutItem* const bottom = m_items.at(1);
    int const bottomMinimum = bottom->isEmpty() ? 0 : bottom->minimumSize().height();
    int const topMinimum = top->minimumSize().height();
    double const ratio = ui::settings::uiSettings()->mainWidgetSettings()->getSplittingManagerSizeRatio();
    int bottomHeight = m_locked ? bottomMinimum : int(rect.height() * (1.0 - ratio));
    bottomHeight = std::max(bottomHeight, bottomMinimum);
    bottomHeight = std::min(bottomHeight, std::max(bottomMinimum, rect.height() - topMinimum));
    int const topHeight = std::max(0, rect.height() - bottomHeight);
    // The widgets themselves, not their layout items: an item would hold a part without the grow flag in its size
    // policy to its size hint, while the split gives the parts the heights it decides.
    m_top->setGeometry(QRect(rect.x(), rect.y(), rect.width(), topHeight));
    m_bottom->setGeometry(QRect(rect.x(), rect.y() + topHeight, rect.width(), rect.height() - topHeight));
}

QWidget* SplittingManager::topWidget() const
{
    return m_top;
}

QWidget* SplittingManager::bottomWidget() const
{
    return m_bottom;
}

void SplittingManager::lockBottomPart(bool locked, bool)
{
    m_locked = locked;
    invalidate();
}

bool SplittingManager::isBottomPartLocked() const
{
    return m_locked;
}

} // namespace ui::main::content_parts
