#include "ui/controls/hover_box.h"

#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace ui::controls {

using ui::common::types::DPIX;

class HoverBox::Impl : public QObject
{
public:
    explicit Impl(HoverBox* box) : box(box) {}

    void replaceStrip(QWidget* widget)
    {
        if (widget == appearance)
            return;
        delete appearance;
        appearance = widget;
        if (appearance) {
            appearance->setParent(box);
            appearance->setVisible(hovered);
            appearance->raise();
        }
        layout();
    }

    void setFavoriteFlag(bool value)
    {
        favorite = value;
        if (favoriteButton)
            favoriteButton->activateState(value ? 1 : 0);
        emit box->favoriteStateChanged(value);
    }

    void buildStrip(HoverBoxApperance kind, int spacing)
    {
        bool const keepFavorite = kind == HoverBoxApperance::FavoriteAndRemove && favorite;
        favorite = keepFavorite;
        favoriteButton = nullptr;
        if (kind == HoverBoxApperance::None) {
            replaceStrip(nullptr);
            return;
        }
        auto* const strip = new QWidget;
        auto* const row = new QHBoxLayout(strip);
        row->setContentsMargins(DPIX(2), 0, DPIX(10), 0);
        row->setSpacing(spacing > 0 ? spacing : static_cast<int>(DPIX(8)));
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (kind == HoverBoxApperance::FavoriteAndRemove) {
            auto* const star = new IconedButton(QStringLiteral(":images/different/favourite"), keepFavorite ? 1 : 0);
            connect(star, &BaseButton::clicked, this, [this] { setFavoriteFlag(!favorite); });
            row->addWidget(star);
            favoriteButton = star;
        } else if (kind == HoverBoxApperance::EditAndRemove) {
            auto* const edit = new IconedButton(QStringLiteral(":images/different/mode_edit"));
            connect(edit, &BaseButton::clicked, box, [this] { emit box->editButtonClicked(); });
            row->addWidget(edit);
        }
        auto* const remove = new IconedButton(QStringLiteral(":images/different/close"));
        connect(remove, &BaseButton::clicked, box, [this] { emit box->removeButtonClicked(); });
        row->addWidget(remove);
        replaceStrip(strip);
    }

    void applyHover()
    {
        if (appearance) {
            appearance->setVisible(hovered);
            appearance->raise();
        }
    }

    void layout()
    {
        QRect const area = box->contentsRect();
        int stripLeft = area.right() + 1;
        if (appearance) {
            QSize const size = appearance->sizeHint();
            QRect strip(QPoint(box->width() - size.width(), std::max(0, (box->height() - size.height()) / 2)), size);
            appearance->setGeometry(strip);
            stripLeft = strip.left();
        }
        if (content) {
            QRect room = area;
            if (appearance)
                room.setRight(stripLeft - 1);
            // The content keeps the size it was given: the row only ever takes room away from it.
            room.setSize(room.size().boundedTo(content->size()));
            content->setGeometry(room);
        }
    }

    HoverBox* box;
    QPointer<QWidget> content;
    QPointer<QWidget> appearance;
    int leftLineWidth = DPIX(2);
    QColor leftLineColor = Qt::transparent;
    QPointer<IconedButton> favoriteButton;
    bool favorite = false;
    bool hovered = false;
};

namespace {

// The row's pale grey ground suits the day theme's dark text; the night theme's light text vanishes on it (1.3 to
// 1), and there the row takes the theme's light ground.
QColor hoverBoxGround()
{
    QColor const ownGround(QStringLiteral("#f3f3f3"));
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    if (!theme || common::contrastRatio(theme->text().normal(0), ownGround) >= common::thinTextContrast)
        return ownGround;
    return theme->backgroundLight();
}

} // namespace

HoverBox::HoverBox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    auto const applyGround = [this] {
        QPalette ground = palette();
        ground.setColor(QPalette::All, QPalette::Window, hoverBoxGround());
        setPalette(ground);
    };
    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, applyGround);
    applyGround();
    setAutoFillBackground(true);
}

HoverBox::~HoverBox() = default;

void HoverBox::setContentWidget(QWidget* widget)
{
    // Giving the present content again must not delete what is then kept.
    if (widget != d->content)
        delete d->content;
    d->content = widget;
    if (widget)
        widget->setParent(this);
    d->applyHover();
    if (widget)
        widget->show();
    d->layout();
}

void HoverBox::setAppearanceWidget(QWidget* widget)
{
    d->replaceStrip(widget);
}

void HoverBox::setAppearance(HoverBoxApperance appearance, int spacing)
{
    d->buildStrip(appearance, spacing);
}

QSize HoverBox::appearanceSize() const
{
    return d->appearance ? d->appearance->sizeHint() : QSize(0, 0);
}

void HoverBox::setLeftLineColor(QColor const& color)
{
    d->leftLineColor = color;
    repaint();
}

bool HoverBox::favorite() const
{
    return d->favorite;
}

void HoverBox::setFavorite(bool favorite)
{
    if (favorite == d->favorite || !d->favoriteButton)
        return;
    d->setFavoriteFlag(favorite);
}

bool HoverBox::isHovered() const
{
    return d->hovered;
}

void HoverBox::updateHoverState()
{
    bool const hovered = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (hovered == d->hovered)
        return;
    d->hovered = hovered;
    d->applyHover();
    d->layout();
    hoverStateChanged(hovered);
}

QSize HoverBox::sizeHint() const
{
    int const contentHeight = d->content ? d->content->sizeHint().height() : -1;
    int const stripHeight = d->appearance ? d->appearance->sizeHint().height() : -1;
    QMargins const margins = contentsMargins();
    return QSize(-1, std::max(contentHeight, stripHeight) + margins.top() + margins.bottom());
}

QSize HoverBox::minimumSizeHint() const
{
    return sizeHint();
}

void HoverBox::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    updateHoverState();
}

void HoverBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    updateHoverState();
}

void HoverBox::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, d->leftLineWidth, height()), d->leftLineColor);
}

void HoverBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->applyHover();
    d->layout();
}

void HoverBox::hoverStateChanged(bool) {}

} // namespace ui::controls

#include "moc_hover_box.cpp"
