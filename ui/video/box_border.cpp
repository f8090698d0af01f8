/*
 * Draws the frame and the name button over a scene tile and keeps both in step with the scenes'
 * facade. The widget stores a slot index and a scene ID; the name and the live and preview flags
 * are read from the facade each time the label is built or the widget paints. The facade's signals
 * reach Impl, which repaints or rebuilds the label, while setIndex and setScene do so only when
 * the value changes. The menu is not opened here: a click on the button and a right press over it
 * both end in menuButtonClicked, which the host has to answer.
 */
#include "ui/video/box_border.h"

#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/painting/rounded_rect.h"
#include "ui/video/borderer.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// A QObject of its own, so that deleting it in the destructor ends the facade and theme
// connections. Q_OBJECT in a source file is why box_border.moc is included at the end.
class BoxBorder::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(BoxBorder* owner, int index, core::facade::Scenes* scenes) : owner(owner), scenes(scenes), index(index) {}

    // Empty without a facade, without a scene ID, or when the facade has no scene for the ID;
    // callers treat all three as an empty slot.
    std::optional<core::facade::SceneInfo> shown() const
    {
        return scenes && sceneID >= 0 ? scenes->scene(sceneID) : std::nullopt;
    }

    BoxBorder* owner;
    core::facade::Scenes* const scenes;
    int sceneID = -1;
    int index;
    Borderer borderer;
    ui::controls::BaseButton* menuButton = nullptr;
    ui::controls::PlainText* label = nullptr;

public slots:
    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
            label->setTextColor(theme->textAccent().color(ui::common::State(0, ui::common::VisualState::normal)));
        label->setFont(ui::fonts::boldPx(DPIY(11)));
        owner->update();
    }

    void updateMenuButtonState()
    {
        // The label counts slots from one: index 2 with a scene named Intro gives "3. Intro", and
        // plain "3" without a scene. The name is filled in last, so a "%1" inside it is kept as
        // text.
        std::optional<core::facade::SceneInfo> const scene = shown();
        menuButton->setVisible(scene.has_value());
        if (scene)
            label->setText(QStringLiteral("%1. %2").arg(index + 1).arg(scene->name));
        else
            label->setText(QString::number(index + 1));
        owner->update();
    }

    void update() { owner->update(); }

    void onRenamed(int id)
    {
        if (id == sceneID)
            updateMenuButtonState();
    }
};

BoxBorder::BoxBorder(int index, core::facade::Scenes* scenes, QWidget* parent)
    : QWidget(parent), d(new Impl(this, index, scenes))
{
    if (scenes) {
        connect(scenes, &core::facade::Scenes::liveChanged, d, &Impl::update);
        connect(scenes, &core::facade::Scenes::previewChanged, d, &Impl::update);
        connect(scenes, &core::facade::Scenes::renamed, d, &Impl::onRenamed);
    }
    d->menuButton = new ui::controls::BaseButton(this);
    d->menuButton->setCursor(Qt::PointingHandCursor);
    // Hidden explicitly, so that showing the tile does not bring it up; it appears once
    // updateMenuButtonState finds a scene.
    d->menuButton->hide();
    connect(d->menuButton, &ui::controls::BaseButton::clicked, this, &BoxBorder::menuButtonClicked);
    d->label = new ui::controls::PlainText(d->menuButton);
    d->label->setMinimumWidth(DPIX(16));

    auto* const outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The alignment holds the row at its own height at the top edge, and the stretch pushes the
    // button to the right.
    outer->setAlignment(Qt::AlignTop);
    outer->addStretch(1);
    outer->addWidget(d->menuButton);

    auto* const inner = new QHBoxLayout(d->menuButton);
    inner->setContentsMargins(DPIX(8), 0, DPIX(8), 0);
    inner->setSpacing(DPIX(6));
    inner->addStretch(1);
    inner->addWidget(d->label, 0, Qt::AlignVCenter);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, &Impl::updateTheme, Qt::QueuedConnection);
    d->updateTheme();
}

BoxBorder::~BoxBorder()
{
    delete d;
}

void BoxBorder::setIndex(int index)
{
    if (index == d->index)
        return;
    d->index = index;
    d->updateMenuButtonState();
}

int BoxBorder::index() const
{
    return d->index;
}

void BoxBorder::setScene(int id)
{
    if (id == d->sceneID)
        return;
    d->sceneID = id;
    d->updateMenuButtonState();
}

int BoxBorder::scene() const
{
    return d->sceneID;
}

ui::controls::BaseButton* BoxBorder::menuButton() const
{
    return d->menuButton;
}

QString BoxBorder::labelText() const
{
    return d->label->text();
}

void BoxBorder::paintEvent(QPaintEvent*)
{
    std::optional<core::facade::SceneInfo> const scene = d->shown();
    if (!scene)
        return;
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QColor border = Qt::transparent;
    QColor fill = theme->header().color(ui::common::State(0, ui::common::VisualState::pressed));
    fill.setAlphaF(0.9);
    // Live is tested first, so a scene that is both live and previewed gets the accent colour. One
    // that is neither keeps the transparent border and the 90 % opaque header fill.
    if (scene->live) {
        border = theme->accent().color(ui::common::State(0, ui::common::VisualState::normal));
        border.setAlphaF(1.0);
        fill = border;
    } else if (scene->preview) {
        border = theme->warningColor();
        fill = border;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The button is a child and paints later, so this fill lies behind its label.
    painter.fillPath(ui::helpers::roundedRect(QRectF(d->menuButton->geometry()), 0, 0, 0, DPIY(4)), fill);
    d->borderer.apply(&painter, QRect(0, 0, width(), height()), border, theme->backgroundMiddle());
}

void BoxBorder::mousePressEvent(QMouseEvent* event)
{
    // Other presses go to QWidget, which ignores them, so they travel on to the parent tile.
    if (event->button() == Qt::RightButton && d->menuButton->testAttribute(Qt::WA_UnderMouse)) {
        emit menuButtonClicked();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace ui::video

#include "box_border.moc"

#include "moc_box_border.cpp"
