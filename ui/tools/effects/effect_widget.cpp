/*
 * Shows one effect as a tile: a picture button with small overlays in its corners, above a name
 * that turns into an editor when clicked. Requests to remove, rename or mark as favourite leave as
 * signals, and the host answers through the setters, so a new name shows only after setName. The
 * remove button, check mark, new-item marker and editor exist only while they are on, and their
 * pointers double as the state. A theme change, or the pointer entering or leaving, leads to
 * updateTheme, which recolours the name and starts the border's fade.
 */
#include "ui/tools/effects/effect_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/animation/color.h"
#include "ui/tools/effects/new_item_marker.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ui::tools::effects {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::BaseButton;
using ui::controls::IconedButton;

namespace {

QColor themeColor(ColorTable (ui::common::theme::Theme::*table)() const, VisualState visual)
{
    auto const theme = ui::common::currentTheme();
    return theme ? ((*theme).*table)().color(State(0, visual)) : QColor();
}

// Keeps the colour's other channels, so a fade between the two needs to change the alpha only.
QColor invisible(QColor color)
{
    color.setAlpha(0);
    return color;
}

// Switched-off overlays leave their layout at once and go on the next turn.
void dropFromLayout(QLayout* layout, QWidget*& widget)
{
    if (!widget)
        return;
    layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

} // namespace

// The picture button. Its overlays share one grid cell and are told apart by alignment: favourite
// top right, remove bottom right, check mark bottom left. The grid's margins equal the border's
// width, which keeps the overlays off the ring.
class EffectWidget::Thumbnail : public BaseButton
{
public:
    explicit Thumbnail(EffectWidget* owner)
        : owner(owner), border(invisible(themeColor(&ui::common::theme::Theme::accent, VisualState::normal)))
    {
        connect(&border, &ui::helpers::animation::Color::changed, this, [this] { update(); });
        setCursor(Qt::PointingHandCursor);
        grid = new QGridLayout(this);
        grid->setContentsMargins(2_dpx, 2_dpy, 2_dpx, 2_dpy);

        favouriteButton = new IconedButton(QStringLiteral("tools/effects/favourite_effect"), this);
        favouriteButton->setObjectName(QStringLiteral("favouriteButton"));
        favouriteButton->setContentsMargins(4_dpx, 4_dpy, 4_dpx, 4_dpy);
        auto* const shadow = new QGraphicsDropShadowEffect(favouriteButton);
        shadow->setBlurRadius(3_dpx);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.7));
        favouriteButton->setGraphicsEffect(shadow);
        grid->addWidget(favouriteButton, 0, 0, Qt::AlignTop | Qt::AlignRight);
        connect(favouriteButton, &BaseButton::clicked, owner, &EffectWidget::toggleFavouriteRequested,
                Qt::QueuedConnection);

        // Queued, so this and the next slot read the pointer's state when they run, not when the
        // signal was emitted.
        connect(
            this, &BaseButton::stateChanged, this, [this] { updateBorderColor(); }, Qt::QueuedConnection);
        connect(
            this, &BaseButton::stateChanged, this, [this] { updateVisibleButtons(); }, Qt::QueuedConnection);
        updateVisibleButtons();
    }

    // Qt keeps this attribute set while the pointer is over a child, so moving onto an overlay
    // does not hide it.
    bool hovered() const { return testAttribute(Qt::WA_UnderMouse); }

    QColor borderTarget() const
    {
        QColor const accent = themeColor(&ui::common::theme::Theme::accent, VisualState::normal);
        return selected || hovered() ? accent : invisible(accent);
    }

    // Has to be called after each change of what borderTarget reads: selection, pointer or theme.
    void updateBorderColor() { border.transToColor(borderTarget(), 160); }

    void updateVisibleButtons()
    {
        bool const over = hovered();
        if (removeButton)
            removeButton->setVisible(over);
        // A favourite keeps its button when the pointer leaves; state 1 means favourite.
        favouriteButton->setVisible(over || favouriteButton->activatedStateId() == 1);
    }

    void setRemovable(bool removable)
    {
        // The pointer tells whether the button is on, so a repeated call neither adds a second
        // button nor drops a missing one.
        if (removable == (removeButton != nullptr))
            return;
        if (!removable) {
            // The helper takes a reference to a QWidget pointer, which the typed field cannot bind
            // to; it clears this copy, so the field has to be cleared as well.
            QWidget* button = removeButton;
            dropFromLayout(grid, button);
            removeButton = nullptr;
            return;
        }
        removeButton = new IconedButton(QStringLiteral("tools/effects/remove_effect"), this);
        removeButton->setObjectName(QStringLiteral("removeButton"));
        removeButton->setSVGIconAnimation(ui::common::SVGIconAnimationType::CrossFade);
        grid->addWidget(removeButton, 0, 0, Qt::AlignBottom | Qt::AlignRight);
        connect(removeButton, &BaseButton::clicked, owner, &EffectWidget::removeRequested, Qt::QueuedConnection);
        updateVisibleButtons();
    }

    void setChecked(bool checked)
    {
        if (checked == (checkMark != nullptr))
            return;
        if (!checked) {
            QWidget* mark = checkMark;
            dropFromLayout(grid, mark);
            checkMark = nullptr;
            return;
        }
        checkMark = new ui::controls::SvgIconWidget(QStringLiteral("tools/effects/check"), this);
        checkMark->setObjectName(QStringLiteral("checkMark"));
        grid->addWidget(checkMark, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
        checkMark->show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF const whole(rect());
        double const rx = 6_dpx;
        double const ry = 6_dpy;

        QPainterPath background;
        background.addRoundedRect(whole, rx, ry, Qt::AbsoluteSize);
        painter.fillPath(background, themeColor(&ui::common::theme::Theme::controls, VisualState::normal));

        if (!pixmap.isNull()) {
            double const ratio = pixmap.devicePixelRatio();
            // Size in layout units: a picture of 260 by 160 pixels with ratio 2 counts as 130 by
            // 80.
            QSize const logical(int(std::lround(pixmap.width() / ratio)), int(std::lround(pixmap.height() / ratio)));
            // Fits the whole picture into the tile, enlarging a small one. In a 130 by 80 tile, a
            // 100 by 100 picture becomes 80 by 80 at x 25, y 0, with background at both sides.
            QSize const scaled = logical.scaled(size(), Qt::KeepAspectRatio);
            QRect const target(width() / 2 - scaled.width() / 2, height() / 2 - scaled.height() / 2, scaled.width(),
                               scaled.height());
            painter.save();
            // Rounds the corners of the picture itself, which may be narrower or lower than the
            // tile. The restore below ends the clip, which would otherwise cut the ring.
            QPainterPath clip;
            clip.addRoundedRect(QRectF(target), rx, ry, Qt::AbsoluteSize);
            painter.setClipPath(clip);
            QSize const device(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
            // When the sizes match, the picture is drawn without resampling: 130 by 80 at ratio 2
            // needs exactly 260 by 160. Any other size is scaled smoothly.
            if (device == pixmap.size()) {
                painter.drawPixmap(target.topLeft(), pixmap);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawPixmap(target, pixmap);
            }
            painter.restore();
        }

        // The path of two outlines, filled odd-even, paints only the ring between them.
        QPainterPath ring;
        ring.addRoundedRect(whole, rx, ry, Qt::AbsoluteSize);
        // Two points in from each side: where a point is one pixel, 130 by 80 leaves 126 by 76. A
        // border colour with alpha 0 makes the ring unseen.
        QRect const inner = rect().adjusted(2_dpx, 2_dpy, -int(2_dpx), -int(2_dpy));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        ring.addRoundRect(inner, int(6_dpx), int(6_dpy));
        QT_WARNING_POP
        painter.fillPath(ring, border.currentColor());
    }

public:
    EffectWidget* const owner;
    QPixmap pixmap;
    QGridLayout* grid = nullptr;
    IconedButton* favouriteButton = nullptr;
    IconedButton* removeButton = nullptr;
    bool selected = false;
    ui::controls::SvgIconWidget* checkMark = nullptr;
    ui::helpers::animation::Color border;
};

class EffectWidget::Impl
{
public:
    explicit Impl(EffectWidget* owner) : owner(owner) {}

    EffectWidget* const owner;
    Thumbnail* thumbnail = nullptr;
    QHBoxLayout* nameRow = nullptr;
    NewItemMarker* marker = nullptr;
    ui::controls::PlainText* nameLabel = nullptr;
    ui::controls::LineEdit* nameEditor = nullptr;
    BaseButton* nameButton = nullptr;

    // Brings the label back with the name it holds. Clearing the pointer makes onEditingFinished
    // ignore a report still on its way.
    void dropEditor()
    {
        QWidget* editor = nameEditor;
        dropFromLayout(nameRow, editor);
        nameEditor = nullptr;
        nameLabel->show();
    }
};

EffectWidget::EffectWidget() : d(std::make_unique<Impl>(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    d->thumbnail = new Thumbnail(this);
    d->thumbnail->setObjectName(QStringLiteral("thumbnail"));
    d->thumbnail->setFixedSize(effectThumbnailSize());
    layout->addWidget(d->thumbnail, 1);
    connect(
        d->thumbnail, &BaseButton::clicked, this,
        [this](Qt::KeyboardModifiers modifiers) { emit activated(modifiers.testFlag(Qt::ControlModifier)); },
        Qt::QueuedConnection);

    d->nameButton = new BaseButton();
    d->nameButton->setObjectName(QStringLiteral("nameButton"));
    d->nameButton->setCursor(Qt::IBeamCursor);
    layout->addWidget(d->nameButton, 0);
    d->nameButton->setMinimumHeight(20_dpy);
    connect(d->nameButton, &BaseButton::clicked, this, &EffectWidget::beginEditing, Qt::QueuedConnection);

    d->nameRow = new QHBoxLayout(d->nameButton);
    d->nameRow->setContentsMargins(0, 0, 0, 0);
    d->nameRow->setSpacing(2_dpx);
    d->nameLabel = new ui::controls::PlainText();
    d->nameLabel->setObjectName(QStringLiteral("nameLabel"));
    d->nameRow->addWidget(d->nameLabel, 1);
    d->nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->nameLabel->setElidedText(true);
    // Ignoring the label's width hint keeps a long name from widening the tile; it is elided
    // instead.
    d->nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    connect(d->nameLabel, &ui::controls::PlainText::renderedTextElidedChanged, this, &EffectWidget::onElidedChanged,
            Qt::QueuedConnection);

    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &EffectWidget::updateTheme,
                Qt::QueuedConnection);
    updateTheme();
}

EffectWidget::~EffectWidget() = default;

// Leaves an open editor alone: it took its text when editing began.
void EffectWidget::setName(QString const& name)
{
    d->nameLabel->setText(name);
}

QString EffectWidget::name() const
{
    return d->nameLabel->text();
}

// A null pixmap is allowed and shows the plain background.
void EffectWidget::setPixmap(QPixmap const& pixmap)
{
    d->thumbnail->pixmap = pixmap;
    d->thumbnail->update();
}

QPixmap EffectWidget::pixmap() const
{
    return d->thumbnail->pixmap;
}

void EffectWidget::setSelected(bool selected)
{
    d->thumbnail->selected = selected;
    d->thumbnail->updateBorderColor();
}

bool EffectWidget::isSelected() const
{
    return d->thumbnail->selected;
}

void EffectWidget::setFavourite(bool favourite)
{
    d->thumbnail->favouriteButton->activateState(favourite ? 1 : 0);
    d->thumbnail->updateVisibleButtons();
}

bool EffectWidget::isFavourite() const
{
    return d->thumbnail->favouriteButton->activatedStateId() == 1;
}

void EffectWidget::setChecked(bool checked)
{
    d->thumbnail->setChecked(checked);
}

bool EffectWidget::isChecked() const
{
    return d->thumbnail->checkMark != nullptr;
}

void EffectWidget::setRemovable(bool removable)
{
    d->thumbnail->setRemovable(removable);
}

bool EffectWidget::isRemovable() const
{
    return d->thumbnail->removeButton != nullptr;
}

void EffectWidget::setNotify(bool notify)
{
    if (notify == (d->marker != nullptr))
        return;
    if (!notify) {
        QWidget* marker = d->marker;
        dropFromLayout(d->nameRow, marker);
        d->marker = nullptr;
        return;
    }
    d->marker = new NewItemMarker();
    d->marker->setObjectName(QStringLiteral("newItemMarker"));
    // Position 0 puts the marker in front of the label, and of the editor if one is open.
    d->nameRow->insertWidget(0, d->marker);
    d->marker->show();
}

bool EffectWidget::isNotify() const
{
    return d->marker != nullptr;
}

bool EffectWidget::isEditing() const
{
    return d->nameEditor != nullptr;
}

QColor EffectWidget::borderColor() const
{
    return d->thumbnail->border.currentColor();
}

QWidget* EffectWidget::thumbnailWidget() const
{
    return d->thumbnail;
}

QWidget* EffectWidget::nameWidget() const
{
    return d->nameButton;
}

void EffectWidget::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    // The whole tile counts here, while the border asks the picture only: with the pointer on the
    // name, the text takes the hover colour but an unselected tile's border stays invisible.
    bool const over = testAttribute(Qt::WA_UnderMouse);
    d->nameLabel->setFont(theme->titleFont());
    d->nameLabel->setTextColor(theme->text().color(State(0, over ? VisualState::hover : VisualState::normal)));
    if (d->nameEditor) {
        d->nameEditor->setFont(theme->titleFont());
        d->nameEditor->setTextColors(ColorTable(theme->text().color(State(0, VisualState::hover))));
    }
    d->thumbnail->updateBorderColor();
    d->thumbnail->update();
}

void EffectWidget::onElidedChanged()
{
    setToolTip(d->nameLabel->isRenderedTextElided() ? d->nameLabel->text() : QString());
}

void EffectWidget::beginEditing()
{
    // A second click keeps the open editor and what was typed.
    if (d->nameEditor)
        return;
    d->nameLabel->hide();
    auto* const editor = new ui::controls::LineEdit();
    d->nameEditor = editor;
    editor->setObjectName(QStringLiteral("nameEditor"));
    d->nameRow->addWidget(editor, 1);
    editor->setBorderEnabled(false);
    editor->setBackgroundColors(ColorTable(Qt::transparent));
    editor->setFocusFrameColors(ColorTable(Qt::transparent));
    // With its size hints ignored, the editor does not change the tile's size.
    editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    editor->setContentsMargins(0, 0, 0, 0);
    connect(editor, &ui::controls::LineEdit::editingFinished, this, &EffectWidget::onEditingFinished,
            Qt::QueuedConnection);
    // Gives the new editor its font and text colour, so the field must be set before this call.
    updateTheme();
    editor->setText(d->nameLabel->text());
    editor->selectAll();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

// Takes the text before the editor goes and passes it on as typed, even if empty or unchanged. A
// second report, such as one caused by the focus leaving the hidden editor, finds no editor and
// sends nothing.
void EffectWidget::onEditingFinished()
{
    if (!d->nameEditor)
        return;
    QString const text = d->nameEditor->text();
    d->dropEditor();
    emit renameRequest(text);
}

// Gives up the edit: no renameRequest is emitted and the typed text is lost.
void EffectWidget::endEditing()
{
    if (d->nameEditor)
        d->dropEditor();
}

void EffectWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    updateTheme();
    emit mouseEntered();
}

void EffectWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    updateTheme();
}

} // namespace ui::tools::effects

#include "moc_effect_widget.cpp"
