/*
 * Builds the contents of the theme popup: a scrolling column of clickable cards, saved themes
 * above the system ones. The list makes one card per thumbnail and turns the cards' signals into
 * its own two, where triggered carries a flag that tells removing from choosing. A card composes
 * its picture once, in its constructor, and afterwards repaints only its background and the frame
 * that fades in and out under the pointer. Colours are read while list and cards are built, or on
 * hovering, and nothing here listens for a theme change.
 */
#include "ui/tools/titles/theme_list.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/helpers/animation/color.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui::tools::lower_third {

namespace {

// The list and its cards keep the dark look whatever theme the application uses.
std::shared_ptr<ui::common::theme::Theme> darkTheme()
{
    // Null when there is no theme manager; callers then leave out the theme's colours and fonts or
    // use a fallback.
    ui::common::theme::ThemeManager* const manager = ui::common::themeManager();
    return manager ? manager->vezmoraDarkTheme() : nullptr;
}

constexpr int frameMs = 150;

} // namespace

// Passes the cards' signals on under the list's name, so that users of the list need not know its
// cards.
class DropDownList::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(DropDownList* owner, QString const& current) : owner(owner), currentThemeId(current) {}

public slots:
    // The flag says whether the theme is to be removed: false for a click on the card, true for
    // its delete button.
    void themeActivate(QString const& id) { emit owner->triggered(id, false); }
    void themeRemove(QString const& id) { emit owner->triggered(id, true); }
    void themeEdit(QString const& id) { emit owner->edited(id); }

public:
    DropDownList* owner;
    QString currentThemeId;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    // Both headings and the separator stay null when no theme is saved.
    ui::controls::PlainText* systemHeader = nullptr;
    ui::controls::PlainText* savedHeader = nullptr;
    ui::controls::Separator* separator = nullptr;
};

DropDownList::DropDownList(QString const& currentThemeId, QMap<QString, Thumbnail> const& thumbnails)
    : d(new Impl(this, currentThemeId))
{
    d->scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
    // Fixed, however many themes there are. A card without a name row is 8 + 62 + 8 = 78 high, so
    // fewer than six fit at a time and the rest is reached by scrolling.
    d->scroll->setFixedHeight(460_dpy);
    auto* const content = new QWidget;
    auto* const systemList = new QVBoxLayout;
    systemList->setContentsMargins(0, 0, 0, 0);
    systemList->setSpacing(0);
    auto* savedList = new QVBoxLayout;
    savedList->setContentsMargins(0, 0, 0, 0);
    savedList->setSpacing(0);
    // QMap iterates its keys in ascending order: the cards follow the theme ids.
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it) {
        // Map keys are unique, so at most one card is marked as current, and none if the current
        // theme is not among the thumbnails. The card has no parent yet; it gets one when its
        // column joins the content's layout.
        auto* const card = new ActionTheme(it.key(), it->image, it->name, it.key() == currentThemeId, it->saved);
        connect(card, &ActionTheme::activate, d, &Impl::themeActivate);
        connect(card, &ActionTheme::remove, d, &Impl::themeRemove);
        connect(card, &ActionTheme::edit, d, &Impl::themeEdit);
        (it->saved ? savedList : systemList)->addWidget(card);
    }

    auto* const contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Decides the whole arrangement: with saved themes there are two headed groups and a line
    // between them, without them a single group with no heading.
    bool const anySaved = savedList->count() > 0;
    if (anySaved) {
        d->savedHeader = new ui::controls::PlainText;
        auto* const savedRow = new QHBoxLayout;
        savedRow->setContentsMargins(16_dpx, 8_dpy, 0, 4_dpy);
        savedRow->setSpacing(0);
        savedRow->addWidget(d->savedHeader);
        contentLayout->addLayout(savedRow);
        contentLayout->addLayout(savedList);
        d->separator = new ui::controls::Separator;
        d->separator->setFixedHeight(1_dpy);
        contentLayout->addWidget(d->separator);
    } else {
        // This layout was never added to another one, so nothing else would delete it.
        delete savedList;
        savedList = nullptr;
    }
    auto* const systemRow = new QHBoxLayout;
    systemRow->setSpacing(0);
    if (anySaved) {
        systemRow->setContentsMargins(16_dpx, 16_dpy, 0, 4_dpy);
        d->systemHeader = new ui::controls::PlainText;
        systemRow->addWidget(d->systemHeader);
    } else {
        systemRow->setContentsMargins(8_dpx, 8_dpy, 0, 4_dpy);
    }
    // The system group is added last in both cases and so ends up below the saved themes.
    contentLayout->addLayout(systemRow);
    contentLayout->addLayout(systemList);
    d->scroll->setWidget(content);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8_dpy, 0, 8_dpy);
    layout->setSpacing(0);
    layout->addWidget(d->scroll);

    auto const theme = darkTheme();
    for (ui::controls::PlainText* const header : {d->savedHeader, d->systemHeader}) {
        // Without saved themes both entries are null.
        if (!header)
            continue;
        if (theme) {
            header->setFont(theme->titleFont());
            header->setTextColor(theme->textAccent().normal(0));
        }
    }
    if (d->savedHeader)
        d->savedHeader->setText(QCoreApplication::translate("LowerThirdTab", "Saved"));
    if (d->systemHeader)
        d->systemHeader->setText(QCoreApplication::translate("LowerThirdTab", "System"));
    // The separator exists only along with the saved group.
    if (d->separator && theme) {
        d->separator->setBackgroundColor(theme->header().pressed(0));
        d->separator->setFillColor(theme->header().pressed(0));
    }
}

DropDownList::~DropDownList()
{
    // The cards' connections to the helper end here; the cards themselves are deleted later, with
    // the child widgets.
    delete d;
}

// Holds one card's state. It declares no slots or signals, so it needs no Q_OBJECT; the card
// connects its buttons by lambdas.
class ActionTheme::Impl : public QObject
{
public:
    explicit Impl(ActionTheme* owner, QString const& id) : owner(owner), themeId(id) {}

    ActionTheme* owner;
    QLabel* picture = nullptr;
    // The two buttons and the name exist on saved themes only and are null on system ones.
    ui::controls::IconedButton* editButton = nullptr;
    ui::controls::IconedButton* removeButton = nullptr;
    ui::controls::PlainText* nameLabel = nullptr;
    // Starts invalid, which paintEvent takes as "no frame yet".
    ui::helpers::animation::Color frameColor{QColor()};
    QColor cardColor;
    QString themeId;
    bool pressed = false;
};

ActionTheme::ActionTheme(QString const& themeId, QImage const& image, QString const& name, bool current, bool saved)
    : d(new Impl(this, themeId))
{
    auto const theme = darkTheme();
    // The fallback gives the picture a visible plate even when there is no theme.
    QColor const plate = theme ? theme->header().pressed(0) : QColor(Qt::darkGray);
    QSize const plateSize(232_dpx, 62_dpy);
    // A null image is kept out of the scaling and leaves the plate empty. The limit of 216 x 50
    // inside a plate of 232 x 62 keeps at least 8 free at each side and 6 above and below.
    QImage const scaled =
        image.isNull() ? QImage() : image.scaled(QSize(216_dpx, 50_dpy), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap(plateSize);
    // A new pixmap has undefined contents; clearing it lets the card's colour show through at the
    // plate's rounded corners.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(plateSize)), 6_dpx, 6_dpy);
        painter.fillPath(path, plate);
        if (!scaled.isNull())
            painter.drawImage((plateSize.width() - scaled.width()) / 2, (plateSize.height() - scaled.height()) / 2,
                              scaled);
    }
    d->picture = new QLabel;
    d->picture->setFixedSize(plateSize);
    d->picture->setPixmap(pixmap);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 8_dpy);
    layout->setSpacing(0);
    layout->addWidget(d->picture);
    // System themes get neither name nor buttons, so the name passed for them is not shown.
    if (saved) {
        d->nameLabel = new ui::controls::PlainText;
        d->nameLabel->setText(name);
        d->editButton = new ui::controls::IconedButton(QStringLiteral("common_edit_hover"));
        d->removeButton = new ui::controls::IconedButton(QStringLiteral("common_delete_accent"));
        for (ui::controls::IconedButton* const button : {d->editButton, d->removeButton}) {
            button->setFixedSize(16_dpx, 16_dpy);
            button->setCursor(Qt::PointingHandCursor);
        }
        // The card is the context object, so the connection ends with it and the lambda can't run
        // on a deleted card.
        connect(d->editButton, &ui::controls::IconedButton::clicked, this, [this] { emit edit(d->themeId); });
        connect(d->removeButton, &ui::controls::IconedButton::clicked, this, [this] { emit remove(d->themeId); });
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 4_dpy, 0, 0);
        row->setSpacing(0);
        row->addWidget(d->nameLabel);
        row->addStretch();
        row->addWidget(d->editButton, 0, Qt::AlignRight);
        row->addSpacing(8_dpx);
        row->addWidget(d->removeButton, 0, Qt::AlignRight);
        layout->addLayout(row);
        if (theme) {
            d->nameLabel->setFont(theme->textFont());
            d->nameLabel->setTextColor(theme->textAccent().normal(0));
        }
    }
    if (theme)
        d->cardColor = current ? theme->header().hover(0) : theme->header().normal(0);
    connect(&d->frameColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
}

ActionTheme::~ActionTheme()
{
    delete d;
}

void ActionTheme::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const outer = contentsRect();
    QRectF const inner = outer.adjusted(2_dpx, 2_dpy, -2_dpx, -2_dpy);
    QPainterPath ring;
    // Square corners here, unlike the plate, so that neighbouring cards join without gaps.
    ring.addRect(outer);
    QPainterPath inside;
    inside.addRect(inner);
    // No frame until the pointer first came in: an invalid colour would paint as black.
    QColor const frame = d->frameColor.currentColor();
    if (frame.isValid())
        painter.fillPath(ring.subtracted(inside), frame);
    // Fills only the inside, so until the first hover the 2 wide border shows what lies behind the
    // card.
    painter.fillPath(inside, d->cardColor);
}

void ActionTheme::enterEvent(QEvent* event)
{
    if (auto const theme = darkTheme())
        d->frameColor.transToColor(theme->accent().hover(0), frameMs);
    QWidget::enterEvent(event);
}

void ActionTheme::leaveEvent(QEvent* event)
{
    if (auto const theme = darkTheme())
        d->frameColor.transToColor(theme->header().normal(0), frameMs);
    QWidget::leaveEvent(event);
}

void ActionTheme::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->pressed = true;
    QWidget::mousePressEvent(event);
}

void ActionTheme::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release that follows a left press on this card chooses the theme, so a release
    // left over from elsewhere is ignored.
    if (event->button() == Qt::LeftButton && d->pressed) {
        d->pressed = false;
        emit activate(d->themeId);
    }
    // Runs on this card after the slots of activate, so a slot called directly must not delete the
    // card; deleteLater() is the way to do that.
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui::tools::lower_third

#include "moc_theme_list.cpp"
#include "theme_list.moc"
