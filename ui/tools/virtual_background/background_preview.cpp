/*
 * Shows the current background as a card whose colours fade with the button's state. A state
 * change reaches Impl, which starts two colour animations; as they progress, their handlers copy
 * the current colour into the rounded frame and ask for a repaint, and paintEvent draws that
 * frame. Theme changes take the same colours without a fade. The picture is painted by a child
 * widget of its own, which makes a checkerboard when it has none.
 */
#include "ui/tools/virtual_background/background_preview.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/transparency_drawer.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/painting/rounded_rect.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui::tools::virtual_background {

using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// Shared by the background and border fades, so that both run for the same time.
constexpr int kColourMs = 180;

// The background's picture, scaled to the whole widget inside rounded corners; a checkerboard while there is none.
class Thumbnail : public QWidget
{
public:
    using QWidget::QWidget;

    // A null pixmap is valid: the next paint puts a checkerboard in its place.
    void setPixmap(QPixmap const& pixmap)
    {
        pixmap_ = pixmap;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The board is built on the first paint without a picture and then kept in pixmap_, so
        // later paints reuse it until setPixmap replaces it. It is made for the widget's size at
        // that moment, which holds because Impl gives the widget a fixed size.
        if (pixmap_.isNull()) {
            QImage board(size(), QImage::Format_ARGB32_Premultiplied);
            board.fill(Qt::transparent);
            QPainter boardPainter(&board);
            boardPainter.setPen(Qt::NoPen);
            boardPainter.setBrush(
                QBrush(ui::common::createTransparencyImage(QSize(DPIX(8), DPIY(8)), QSize(DPIX(4), DPIY(4)))));
            boardPainter.drawRect(board.rect());
            // Ends painting on the image before it is converted to a pixmap.
            boardPainter.end();
            pixmap_ = QPixmap::fromImage(board);
        }
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), DPIX(4), DPIY(4));
        painter.setClipPath(clip);
        // Stretches the pixmap to the widget without keeping its proportions: in a 72 by 42
        // widget, a 144 by 42 picture is squeezed to half its width. A picture of thumbnailSize()
        // keeps its shape.
        painter.drawPixmap(rect(), pixmap_);
    }

private:
    QPixmap pixmap_;
};

// Defined by exclusion, so hover, pressed and whatever else is neither normal nor disabled count
// as lit.
bool lit(VisualState state)
{
    return state != VisualState::normal && state != VisualState::disabled;
}

} // namespace

class BackgroundPreview::Impl : public QObject
{
public:
    // Both colours start invalid; updateTheme at the end of the constructor fills them in when
    // there is a theme.
    explicit Impl(BackgroundPreview* owner)
        : owner(owner), thumbnail(new Thumbnail(owner)), caption(new ui::controls::PlainText(owner)),
          name(new ui::controls::PlainText(owner)),
          arrow(new ui::controls::SvgIconWidget(QStringLiteral("tools/virtual_background/arrow"), owner)),
          background(QColor(), this), border(QColor(), this)
    {
        caption->setElidedText(true);
        name->setElidedText(true);
        arrow->setSvgAnimationType(ui::common::SVGIconAnimationType::CrossFade);
        arrow->setFixedSize(DPIX(16), DPIY(16));
        thumbnail->setFixedSize(DPIX(72), DPIY(42));
        frame.setCornerRadiuses(DPIX(6), DPIY(6), DPIX(6), DPIY(6));
        frame.setBorderWidth(DPIX(2));

        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(DPIX(4), DPIY(4), DPIX(6), DPIY(4));
        row->setSpacing(0);
        row->addWidget(thumbnail);
        auto* const texts = new QVBoxLayout;
        texts->setContentsMargins(DPIX(8), 0, 0, 0);
        texts->setSpacing(DPIY(2));
        // This stretch and the one after the name centre the two lines vertically beside the
        // picture.
        texts->addStretch(1);
        texts->addWidget(caption, 0, Qt::AlignLeft);
        texts->addWidget(name, 0, Qt::AlignLeft);
        texts->addStretch(1);
        // The factor 1 gives spare width to the texts, which keeps the arrow at the right edge.
        row->addLayout(texts, 1);
        row->addWidget(arrow, 0, Qt::AlignVCenter);

        // The lambda captures just this, so it needs this->owner: a bare owner would name the
        // constructor's parameter.
        connect(&background, &ui::helpers::animation::Color::changed, this, [this] {
            frame.setBackgroundColor(background.currentColor());
            this->owner->update();
        });
        connect(&border, &ui::helpers::animation::Color::changed, this, [this] {
            frame.setBorderColor(border.currentColor());
            this->owner->update();
        });
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        retranslate();
    }

    // The card's colours for a visual state: the controls' hover colour and an opaque accent border while lit.
    QColor backgroundFor(VisualState state) const
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return QColor();
        // A pressed card is lit too and therefore uses the hover colour, not one of its own.
        return theme->controls().color(State(0, lit(state) ? VisualState::hover : VisualState::normal));
    }
    QColor borderFor(bool opaque) const
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return QColor();
        QColor accent = theme->accent().color(State(0, VisualState::normal));
        // Both variants share the accent's red, green and blue and differ in alpha alone, so under
        // one theme the border fades in and out without changing hue. Alpha 0 leaves it invisible.
        accent.setAlpha(opaque ? 255 : 0);
        return accent;
    }

    // Also serves as the first colouring, called from the constructor. Without a theme the colours
    // become invalid and the labels keep their font and colour.
    void updateTheme()
    {
        VisualState const state = owner->currentState().visualState();
        background.setColor(backgroundFor(state));
        border.setColor(borderFor(state == VisualState::pressed));
        // Copied explicitly, so the frame is up to date whether or not setting the colours
        // reported a change.
        frame.setBackgroundColor(background.currentColor());
        frame.setBorderColor(border.currentColor());
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            for (ui::controls::PlainText* const label : {caption, name}) {
                label->setFont(theme->textFont());
                label->setTextColor(theme->text().pressed(0));
            }
        }
        owner->update();
    }

    // Going from normal to hover fades the background to the hover colour and the border's alpha
    // from 0 to 255. Going on from hover to pressed gives both the same targets again, so there
    // just the arrow gets a different state.
    void onStateChanged(State const& state)
    {
        background.transToColor(backgroundFor(state.visualState()), kColourMs);
        border.transToColor(borderFor(lit(state.visualState())), kColourMs);
        arrow->transToState(state);
    }

    void retranslate()
    {
        caption->setText(QCoreApplication::translate("Chromakey", "Background"));
        // Fills in the wording for an empty name; a name that is already there stays.
        if (name->text().isEmpty())
            name->setText(QCoreApplication::translate("Chromakey", "Transparent"));
    }

    BackgroundPreview* const owner;
    Thumbnail* const thumbnail;
    ui::controls::PlainText* const caption;
    ui::controls::PlainText* const name;
    ui::controls::SvgIconWidget* const arrow;
    ui::helpers::animation::Color background;
    ui::helpers::animation::Color border;
    // Holds the colours that paintEvent draws. The animations change nothing on screen until their
    // values are copied in here.
    ui::helpers::RoundedRect frame;
};

BackgroundPreview::BackgroundPreview(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this))
{
    setCursor(Qt::PointingHandCursor);
}

// Defined where Impl is complete, as unique_ptr needs that to delete it.
BackgroundPreview::~BackgroundPreview() = default;

void BackgroundPreview::setBackgroundName(QString const& name)
{
    d->name->setText(name);
    // Must come after the text is set: an empty name is written first, and retranslate then finds
    // it empty and puts "Transparent" there.
    d->retranslate();
}

void BackgroundPreview::setBackgroundThumbnail(QPixmap const& thumbnail)
{
    d->thumbnail->setPixmap(thumbnail);
}

QSize BackgroundPreview::thumbnailSize() const
{
    // The fixed size after DPI scaling, so it can be used to prepare a picture before the card has
    // been laid out.
    return d->thumbnail->size();
}

QString BackgroundPreview::shownName() const
{
    return d->name->text();
}

void BackgroundPreview::paintEvent(QPaintEvent* event)
{
    BaseButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double const inset = double(DPIX(2)) / 2.0;
    // The rectangle is drawn in by half the border width on each side, leaving room for the outer
    // half of the border. With a scaled width of 2, a 300 by 50 card gives a 298 by 48 rectangle
    // starting at (1, 1). Child widgets are painted afterwards and so lie on top.
    d->frame.render(&painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void BackgroundPreview::onStateChanged(ui::common::State const& state)
{
    BaseButton::onStateChanged(state);
    // Impl exists by the time this runs: while the base constructor is at work, virtual calls do
    // not reach this override.
    d->onStateChanged(state);
}

void BackgroundPreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    BaseButton::changeEvent(event);
}

} // namespace ui::tools::virtual_background

#include "moc_background_preview.cpp"
