#include "ui/controls/menu/text_action.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ui::controls::menu {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

using ui::common::State;
using ui::common::VisualState;

namespace {

double constexpr disabledTextOpacity = 0.6;

} // namespace

// The row of an entry. Menus hold many rows that are never seen (the entries of sub-menus nobody opens), so a row
// is made in two steps: its texts at once, since they are what the entry says, and its icons, pictures, layout,
// fonts and colours only when its menu is about to show it (the row is polished) or something asks for its size.
// What is asked of a row before then waits, in order, and runs when the rest of the row is made.
class TextAction::Frame : public QFrame
{
public:
    Frame(TextAction* action, QString const& text, QString const& rightText);

    // Runs the change now on a complete row, else when the row is completed.
    void apply(std::function<void()> change);
    void complete();

    void setTextColors(bool hovered);
    void setHovered(bool hovered);
    void onThemeChanged();
    void changed();
    void iconPathChanged();
    void setLeftIcon(QString const& path, int stateId);
    void setRightIcon(QString const& path, int stateId);

    TextAction* action;
    double hover = 0.0;
    QColor highlightColor;
    PlainText* text;
    PlainText* rightText = nullptr;
    SvgIconWidget* leftIcon = nullptr;
    int leftStateId = -1;
    QLabel* leftPicture = nullptr;
    SvgIconWidget* rightIcon = nullptr;
    int rightStateId = -1;
    QLabel* rightPicture = nullptr;
    QHBoxLayout* leftColumn = nullptr;
    QHBoxLayout* rightColumn = nullptr;

    // The pictures are made the first time one is shown: most rows never show one.
    void showPicture(bool onLeft, QPixmap const& pixmap);
    static void hidePart(QWidget* part)
    {
        if (part)
            part->hide();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool completed = false;
    std::vector<std::function<void()>> waiting;
    // The action's own changes come in runs (text, then checkable, then checked, ...) and are read from the
    // action when they run: one of a run is enough.
    bool changeWaiting = false;
};

TextAction::Frame::Frame(TextAction* action, QString const& textValue, QString const& rightTextValue)
    : action(action), text(new PlainText(this))
{
    setMinimumHeight(DPIY(24));
    setMinimumWidth(DPIX(80));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);

    // Named for whoever inspects a row (tests, style sheets).
    text->setObjectName(QStringLiteral("text"));
    // The parts take no mouse input: a move over them must reach the menu, which follows only widgets that track
    // the mouse, and QMenu works out the hovered entry from the row.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setText(textValue);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!rightTextValue.isEmpty()) {
        rightText = new PlainText(this);
        rightText->setObjectName(QStringLiteral("rightText"));
        rightText->setAttribute(Qt::WA_TransparentForMouseEvents);
        rightText->setText(rightTextValue);
        rightText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    QObject::connect(action, &QAction::changed, this, [this] {
        // The text is what the entry says, kept current also while the row waits to be completed.
        this->text->setText(this->action->text());
        if (completed) {
            changed();
        } else if (!changeWaiting) {
            changeWaiting = true;
            waiting.push_back([this] {
                changeWaiting = false;
                changed();
            });
        }
    });
    QObject::connect(action, &Action::iconPathChanged, this, [this] { apply([this] { iconPathChanged(); }); });
}

void TextAction::Frame::apply(std::function<void()> change)
{
    if (completed) {
        change();
        return;
    }
    changeWaiting = false;
    waiting.push_back(std::move(change));
}

void TextAction::Frame::complete()
{
    if (completed)
        return;
    completed = true;

    leftIcon = new SvgIconWidget(this);
    rightIcon = new SvgIconWidget(this);
    leftIcon->setObjectName(QStringLiteral("leftIcon"));
    rightIcon->setObjectName(QStringLiteral("rightIcon"));
    leftIcon->setFixedSize(DPIX(16), DPIY(16));
    leftIcon->setContentsMargins(0, 0, 0, 0);
    // A disabled entry's texts are painted dimmed; the text widgets' own dimming lets the day theme's dark text
    // all but vanish into the menu's blue-grey body, so the rows dim less and the entry stays there to read.
    for (PlainText* const part : {text, rightText})
        if (part)
            part->setDisabledOpacity(disabledTextOpacity);

    auto* const outer = new QHBoxLayout(this);
    outer->setContentsMargins(DPIX(8), 0, DPIX(8), 0);
    outer->setSpacing(DPIX(11));
    auto* const left = new QHBoxLayout();
    left->setContentsMargins(0, 0, DPIX(8), 0);
    left->setSpacing(0);
    left->addWidget(leftIcon, 0, Qt::AlignLeft);
    left->addSpacing(DPIX(8));
    left->addWidget(text, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* const right = new QHBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(DPIX(10));
    if (rightText)
        right->addWidget(rightText, 0, Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(rightIcon, 0, Qt::AlignLeft);
    outer->addLayout(left);
    outer->addStretch(1);
    outer->addLayout(right);

    // Without a path the left icon draws nothing but keeps the icon column.
    leftIcon->show();
    rightIcon->setVisible(!rightText);
    leftColumn = left;
    rightColumn = right;

    if (common::theme::ThemeManager* const manager = common::themeManager())
        QObject::connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();

    std::vector<std::function<void()>> const changes = std::move(waiting);
    waiting.clear();
    changeWaiting = false;
    for (std::function<void()> const& change : changes)
        change();
}

void TextAction::Frame::showPicture(bool onLeft, QPixmap const& pixmap)
{
    QLabel*& picture = onLeft ? leftPicture : rightPicture;
    if (!picture) {
        picture = new QLabel(this);
        picture->setObjectName(onLeft ? QStringLiteral("leftPicture") : QStringLiteral("rightPicture"));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (onLeft) {
            picture->setMargin(0);
            picture->setFixedSize(DPIX(16), DPIY(16));
            // Ahead of the icon, as the row's columns have it.
            leftColumn->insertWidget(0, picture, 0, Qt::AlignLeft);
        } else {
            picture->setFixedSize(DPIX(18), DPIY(18));
            rightColumn->insertWidget(rightColumn->indexOf(rightIcon) + 1, picture, 0, Qt::AlignLeft);
        }
    }
    picture->setPixmap(pixmap);
    picture->show();
}

QSize TextAction::Frame::sizeHint() const
{
    const_cast<Frame*>(this)->complete();
    return QFrame::sizeHint();
}

QSize TextAction::Frame::minimumSizeHint() const
{
    const_cast<Frame*>(this)->complete();
    return QFrame::minimumSizeHint();
}

bool TextAction::Frame::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        complete();
    return QFrame::event(event);
}

void TextAction::Frame::setTextColors(bool hovered)
{
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    if (!theme)
        return;
    common::ColorTable const table = hovered ? theme->textAccent() : theme->text();
    text->setTextColor(table.color(State(0, VisualState::hover)));
    if (!rightText)
        return;
    if (hovered) {
        rightText->setTextColor(table.hover(0));
        return;
    }
    // The right text is quieter than the entry's: the theme's disabled text where it reads on the menu's body (the
    // night theme's black), a darker text of the theme where it does not (the day theme's blue-grey). A disabled
    // entry's texts are dimmed by the text widgets themselves, which paint at reduced opacity.
    QColor const body = theme->backgroundDark();
    rightText->setTextColor(common::firstReadableOn({body}, {table.disabled(0), table.normal(0), table.hover(0)},
                                                    common::thinTextContrast));
}

void TextAction::Frame::setHovered(bool hovered)
{
    hover = hovered ? 1.0 : 0.0;
    setTextColors(hovered);
    int const id = hovered ? 1 : 0;
    for (auto [icon, stateId, visual] : {std::make_tuple(leftIcon, leftStateId, VisualState::hover),
                                         std::make_tuple(rightIcon, rightStateId, VisualState::normal)}) {
        if (stateId < 0 && icon->isVisibleTo(this) && icon->availableStateCount() >= 2)
            icon->setState(State(id, visual));
    }
    update();
}

void TextAction::Frame::onThemeChanged()
{
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    if (!theme)
        return;
    // The accent's normal shade carries white text at barely three to one; the row takes the first shade of the
    // accent on which the highlighted text reads.
    common::ColorTable const accent = theme->accent();
    QColor const highlightedText = theme->textAccent().hover(0);
    highlightColor = common::firstReadableOn({highlightedText}, {accent.normal(0), accent.hover(0), accent.pressed(0)},
                                             common::thinTextContrast);
    text->setFont(theme->textFont());
    if (rightText)
        rightText->setFont(theme->textFont());
    setTextColors(false);
}

void TextAction::Frame::changed()
{
    text->setText(action->text());
    QIcon const icon = action->icon();
    if (!icon.isNull()) {
        showPicture(true, icon.pixmap(QSize(DPIX(16), DPIY(16)), QIcon::Normal, QIcon::Off));
        leftIcon->hide();
    }
    if (action->isCheckable()) {
        if (action->isChecked()) {
            setLeftIcon(QStringLiteral("menu_check"), -1);
        } else {
            // Unchecked entries keep the column of the mark.
            showPicture(true, QPixmap());
            leftIcon->hide();
        }
    }
    bool const enabled = action->isEnabled();
    leftIcon->setState(State(leftIcon->state().id(), enabled ? VisualState::hover : VisualState::disabled));
    rightIcon->setState(State(rightIcon->state().id(), enabled ? VisualState::normal : VisualState::disabled));
    update();
}

void TextAction::Frame::iconPathChanged()
{
    setLeftIcon(action->iconPath(), leftStateId);
    update();
}

void TextAction::Frame::setLeftIcon(QString const& path, int stateId)
{
    leftStateId = stateId;
    if (!path.isEmpty()) {
        hidePart(leftPicture);
        leftIcon->setPath(path);
        leftIcon->show();
        leftIcon->setState(State(std::max(stateId, 0), VisualState::hover));
    } else {
        showPicture(true, QPixmap());
        leftIcon->hide();
    }
}

void TextAction::Frame::setRightIcon(QString const& path, int stateId)
{
    rightStateId = stateId;
    if (!path.isEmpty()) {
        hidePart(rightPicture);
        rightIcon->setPath(path);
        rightIcon->show();
        rightIcon->setState(State(std::max(stateId, 0), VisualState::normal));
    } else {
        showPicture(false, QPixmap());
        rightIcon->hide();
    }
}

void TextAction::Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(hover);
    painter.fillRect(rect(), highlightColor);
}

TextAction::TextAction(QString const& text, QString const& rightText, QObject* parent)
    : Action(parent), frame(new Frame(this, text, rightText))
{
    setDefaultWidget(frame);
    setText(text);
}

TextAction::~TextAction() = default;

void TextAction::onHover()
{
    if (frame)
        frame->apply([row = frame] { row->setHovered(true); });
}

void TextAction::onNormal()
{
    if (frame)
        frame->apply([row = frame] { row->setHovered(false); });
}

void TextAction::setLeftIcon(QString const& path, int stateId)
{
    frame->apply([row = frame, path, stateId] { row->setLeftIcon(path, stateId); });
}

void TextAction::setRightIcon(QString const& path, int stateId)
{
    frame->apply([row = frame, path, stateId] { row->setRightIcon(path, stateId); });
}

void TextAction::setLeftIcon(QPixmap const& pixmap)
{
    frame->apply([row = frame, pixmap] {
        row->showPicture(true, pixmap);
        row->leftIcon->hide();
    });
}

void TextAction::setRightIcon(QPixmap const& pixmap)
{
    frame->apply([row = frame, pixmap] {
        row->showPicture(false, pixmap);
        row->rightIcon->hide();
    });
}

void TextAction::setTightOffset()
{
    frame->apply([row = frame] {
        row->leftIcon->hide();
        Frame::hidePart(row->leftPicture);
    });
}

void TextAction::setWideOffset()
{
    frame->apply([row = frame] {
        row->showPicture(true, QPixmap());
        row->leftIcon->hide();
    });
}

} // namespace ui::controls::menu

#include "moc_text_action.cpp"
