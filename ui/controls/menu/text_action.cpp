#include "ui/controls/menu/text_action.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ui::controls::menu {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

using ui::common::State;
using ui::common::VisualState;

namespace {

double constexpr disabledTextOpacity = 0.6;

} // namespace

class TextAction::Frame : public QFrame
{
public:
    Frame(TextAction* action, QString const& text, QString const& rightText);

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
    SvgIcon* leftIcon;
    int leftStateId = -1;
    QLabel* leftPicture;
    SvgIcon* rightIcon;
    int rightStateId = -1;
    QLabel* rightPicture;

protected:
    void paintEvent(QPaintEvent* event) override;
};

TextAction::Frame::Frame(TextAction* action, QString const& textValue, QString const& rightTextValue)
    : action(action), text(new PlainText(this)), leftIcon(new SvgIcon(this)), leftPicture(new QLabel(this)),
      rightIcon(new SvgIcon(this)), rightPicture(new QLabel(this))
{
    setMinimumHeight(DPIY(24));
    setMinimumWidth(DPIX(80));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);

    // Named for whoever inspects a row (tests, style sheets).
    text->setObjectName(QStringLiteral("text"));
    leftIcon->setObjectName(QStringLiteral("leftIcon"));
    leftPicture->setObjectName(QStringLiteral("leftPicture"));
    rightIcon->setObjectName(QStringLiteral("rightIcon"));
    rightPicture->setObjectName(QStringLiteral("rightPicture"));
    // The parts take no mouse input: a move over them must reach the menu, which follows only widgets that track
    // the mouse, and QMenu works out the hovered entry from the row.
    for (QWidget* const part : std::initializer_list<QWidget*>{text, leftPicture, rightPicture})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setText(textValue);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!rightTextValue.isEmpty()) {
        rightText = new PlainText(this);
        rightText->setObjectName(QStringLiteral("rightText"));
        rightText->setAttribute(Qt::WA_TransparentForMouseEvents);
        rightText->setText(rightTextValue);
        rightText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    leftIcon->setFixedSize(DPIX(16), DPIY(16));
    leftIcon->setContentsMargins(0, 0, 0, 0);
    leftPicture->setMargin(0);
    leftPicture->setFixedSize(DPIX(16), DPIY(16));
    rightPicture->setFixedSize(DPIX(18), DPIY(18));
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
    left->addWidget(leftPicture, 0, Qt::AlignLeft);
    left->addWidget(leftIcon, 0, Qt::AlignLeft);
    left->addSpacing(DPIX(8));
    left->addWidget(text, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* const right = new QHBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(DPIX(10));
    if (rightText)
        right->addWidget(rightText, 0, Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(rightIcon, 0, Qt::AlignLeft);
    right->addWidget(rightPicture, 0, Qt::AlignLeft);
    outer->addLayout(left);
    outer->addStretch(1);
    outer->addLayout(right);

    // Without a path the left icon draws nothing but keeps the icon column.
    leftIcon->show();
    leftPicture->hide();
    rightIcon->setVisible(!rightText);
    rightPicture->hide();

    QObject::connect(action, &QAction::changed, this, [this] { changed(); });
    QObject::connect(action, &Action::iconPathChanged, this, [this] { iconPathChanged(); });
    if (common::theme::ThemeManager* const manager = common::themeManager())
        QObject::connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();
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
        leftPicture->setPixmap(icon.pixmap(QSize(DPIX(16), DPIY(16)), QIcon::Normal, QIcon::Off));
        leftPicture->show();
        leftIcon->hide();
    }
    if (action->isCheckable()) {
        if (action->isChecked()) {
            setLeftIcon(QStringLiteral("menu_check"), -1);
        } else {
            // Unchecked entries keep the column of the mark.
            leftPicture->setPixmap(QPixmap());
            leftPicture->show();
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
        leftPicture->hide();
        leftIcon->setPath(path);
        leftIcon->show();
        leftIcon->setState(State(std::max(stateId, 0), VisualState::hover));
    } else {
        leftPicture->setPixmap(QPixmap());
        leftPicture->show();
        leftIcon->hide();
    }
}

void TextAction::Frame::setRightIcon(QString const& path, int stateId)
{
    rightStateId = stateId;
    if (!path.isEmpty()) {
        rightPicture->hide();
        rightIcon->setPath(path);
        rightIcon->show();
        rightIcon->setState(State(std::max(stateId, 0), VisualState::normal));
    } else {
        rightPicture->setPixmap(QPixmap());
        rightPicture->show();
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
        frame->setHovered(true);
}

void TextAction::onNormal()
{
    if (frame)
        frame->setHovered(false);
}

void TextAction::setLeftIcon(QString const& path, int stateId)
{
    frame->setLeftIcon(path, stateId);
}

void TextAction::setRightIcon(QString const& path, int stateId)
{
    frame->setRightIcon(path, stateId);
}

void TextAction::setLeftIcon(QPixmap const& pixmap)
{
    frame->leftPicture->setPixmap(pixmap);
    frame->leftPicture->show();
    frame->leftIcon->hide();
}

void TextAction::setRightIcon(QPixmap const& pixmap)
{
    frame->rightPicture->setPixmap(pixmap);
    frame->rightPicture->show();
    frame->rightIcon->hide();
}

void TextAction::setTightOffset()
{
    frame->leftIcon->hide();
    frame->leftPicture->hide();
}

void TextAction::setWideOffset()
{
    frame->leftPicture->setPixmap(QPixmap());
    frame->leftPicture->show();
    frame->leftIcon->hide();
}

} // namespace ui::controls::menu
