#include "ui/video/tool_bar/expandable_tool_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/video/tool_bar/expand_button.h"
#include "ui/video/tool_bar/pos_animation.h"
#include "ui/video/tool_bar/tool_bar.h"

#include <QPointer>
#include <QRegion>

namespace ui::video::tool_bar {

class ExpandableToolBar::Impl : public QObject
{
public:
    Impl(ExpandableToolBar* owner, core::facade::Facades* core, ui::settings::MainWidgetSettings* settings)
        : owner(owner), settings(settings)
    {
        // 70 by 350 where the live view has the room; a shorter view shortens the host down to the tab's height
        // rather than growing the window's minimum, and the centred strip then runs past its ends.
        owner->setFixedWidth(int(70_dpx));
        owner->setMaximumHeight(int(350_dpy));
        owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
        for (PosAnimation* const animation : {&barAnimation, &tabAnimation})
            animation->setCurve(QEasingCurve::OutBack);
        barAnimation.setDuration(std::chrono::milliseconds(500));
        tabAnimation.setDuration(std::chrono::milliseconds(300));

        tab = new ExpandButton(owner);
        owner->setMinimumHeight(tab->height());
        bar = new ToolBar(core, owner);
        bar->resize(bar->sizeHint());
        tab->raise();

        connect(&barAnimation, &PosAnimation::posChanged, this, [this](QPoint const& pos) {
            bar->move(pos);
            updateMask();
        });
        connect(&tabAnimation, &PosAnimation::posChanged, this, [this](QPoint const& pos) {
            tab->move(pos);
            updateMask();
        });
        connect(&barAnimation, &PosAnimation::stopped, this, &Impl::updateVisibility);
        connect(&tabAnimation, &PosAnimation::stopped, this, &Impl::updateVisibility);
        connect(tab, &ExpandButton::clicked, this, [this] { setExpanded(true); });
        connect(bar, &ToolBar::hideRequested, this, [this] { setExpanded(false); });
        connect(tab, &ExpandButton::hoverStatusChanged, this, [this] { tabAnimation.animatePos(tabTarget()); });

        layOut(false);
        updateVisibility();
        updateMask();
        // Queued, as the setting may be changed from within a click of the part that then slides away.
        if (settings)
            connect(settings, &ui::settings::MainWidgetSettings::videoVideoToolBarExpandedChanged, this,
                    &Impl::onExpandedChanged, Qt::QueuedConnection);
    }

    bool expanded() const { return settings ? settings->isVideoToolBarExpanded() : localExpanded; }

    void setExpanded(bool expand)
    {
        if (settings) {
            settings->setVideoToolBarExpanded(expand);
            return;
        }
        if (localExpanded == expand)
            return;
        localExpanded = expand;
        onExpandedChanged();
    }

    void onExpandedChanged()
    {
        layOut(true);
        updateVisibility();
    }

    // Out: the tab hidden behind the right edge and the strip in sight; folded, the other way round. Both are
    // centred on the host's height.
    QPoint tabTarget() const
    {
        QRect const area = owner->contentsRect();
        QSize const preferred = tab->preferredButtonSize();
        return QPoint(area.right() - (expanded() ? 0 : preferred.width()),
                      (area.top() + area.bottom()) / 2 - preferred.height() / 2);
    }

    QPoint barTarget() const
    {
        QRect const area = owner->contentsRect();
        QSize const hint = bar->sizeHint();
        return QPoint(area.right() - (expanded() ? hint.width() : 0),
                      (area.top() + area.bottom()) / 2 - hint.height() / 2);
    }

    void layOut(bool animated)
    {
        if (animated) {
            tabAnimation.animatePos(tabTarget());
            barAnimation.animatePos(barTarget());
        } else {
            tabAnimation.setPos(tabTarget());
            barAnimation.setPos(barTarget());
        }
    }

    void updateVisibility()
    {
        bool const out = expanded();
        tab->setVisible(tabAnimation.isRun() || !out);
        bar->setVisible(barAnimation.isRun() || out);
    }

    // A new height moves both parts to their places at once.
    void resized()
    {
        layOut(false);
        updateVisibility();
        updateMask();
    }

    // Only the two parts take the pointer and hide the picture.
    void updateMask() { owner->setMask(QRegion(tab->geometry().united(bar->geometry()))); }

    ExpandableToolBar* const owner;
    QPointer<ui::settings::MainWidgetSettings> settings;
    bool localExpanded = false;
    PosAnimation barAnimation;
    PosAnimation tabAnimation;
    ExpandButton* tab = nullptr;
    ToolBar* bar = nullptr;
};

ExpandableToolBar::ExpandableToolBar(core::facade::Facades* core, ui::settings::MainWidgetSettings* settings,
                                     QWidget* parent)
    : QWidget(parent), d(nullptr)
{
    d = new Impl(this, core, settings);
}

ExpandableToolBar::~ExpandableToolBar()
{
    delete d;
}

QSize ExpandableToolBar::sizeHint() const
{
    return QSize(int(70_dpx), int(350_dpy));
}

void ExpandableToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->resized();
}

ToolBar* ExpandableToolBar::toolBar() const
{
    return d->bar;
}

ExpandButton* ExpandableToolBar::expandButton() const
{
    return d->tab;
}

bool ExpandableToolBar::isExpanded() const
{
    return d->expanded();
}

bool ExpandableToolBar::isSliding() const
{
    return d->barAnimation.isRun() || d->tabAnimation.isRun();
}

} // namespace ui::video::tool_bar

#include "moc_expandable_tool_bar.cpp"
