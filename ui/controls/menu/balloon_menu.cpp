#include "ui/controls/menu/balloon_menu.h"

#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QAction>
#include <QBrush>
#include <QEventLoop>
#include <QMargins>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QVBoxLayout>

namespace ui::controls::menu {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// The balloon's colours in the current theme. The menu was drawn for light windows: a white body, blue-grey text
// and a pale blue highlight. Where the theme's ground is dark the body takes the theme's light ground; the text
// keeps its blue-grey only where it reads on the body and on the highlight, and takes the theme's text elsewhere.
struct BalloonMenuColors
{
    QColor body = Qt::white;
    QColor text = QColor(QStringLiteral("#667A83"));
    QColor highlight = QColor(QStringLiteral("#EDF6FA"));
};

BalloonMenuColors balloonMenuColors()
{
    BalloonMenuColors colors;
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return colors;
    colors.body = theme->backgroundLight();
    colors.highlight = theme->second().hover(0);
    colors.text = common::firstReadableOn({colors.body, colors.highlight},
                                          {colors.text, theme->text().normal(0), theme->text().hover(0)},
                                          common::thinTextContrast);
    return colors;
}

// One row: the action's text, with a light highlight under the pointer and while pressed.
class ActionButton : public BaseButton
{
public:
    explicit ActionButton(QAction* action) : action(action), label(new PlainText(this))
    {
        label->setText(action->text());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setFont(ui::fonts::regularPx(DPIY(13)));
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(DPIX(16), DPIY(5), DPIX(16), DPIY(5));
        layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        setMinimumWidth(DPIX(200));
        applyColors(balloonMenuColors());
    }

    void applyColors(BalloonMenuColors const& colors)
    {
        highlight = colors.highlight;
        label->setTextColor(colors.text);
        update();
    }

    QAction* const action;
    PlainText* const label;
    QColor highlight;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ui::common::VisualState const visual = currentState().visualState();
        if (visual == ui::common::VisualState::hover || visual == ui::common::VisualState::pressed)
            QPainter(this).fillRect(event->rect(), highlight);
    }

    void onStateChanged(ui::common::State const&) override { update(); }
};

} // namespace

class BalloonMenu::Impl : public QObject
{
public:
    Impl() : content(new QWidget()), layout(new QVBoxLayout(content))
    {
        layout->setContentsMargins(0, DPIY(8), 0, DPIY(8));
        layout->setSpacing(0);
    }

    ~Impl() override { content->deleteLater(); }

    void onActionButtonClicked(ActionButton* button)
    {
        if (balloon)
            balloon->hide();
        if (loop)
            loop->quit();
        button->action->activate(QAction::Trigger);
    }

    QWidget* content;
    QVBoxLayout* layout;
    Balloon* balloon = nullptr;
    QEventLoop* loop = nullptr;
};

BalloonMenu::BalloonMenu() : d(std::make_unique<Impl>()) {}

BalloonMenu::~BalloonMenu() = default;

QAction* BalloonMenu::addAction(QString const& text)
{
    auto* const action = new QAction(text, d.get());
    auto* const button = new ActionButton(action);
    QObject::connect(button, &BaseButton::clicked, d.get(), [this, button] { d->onActionButtonClicked(button); });
    d->layout->addWidget(button);
    return action;
}

void BalloonMenu::exec(QWidget* target, Qt::Edge edge, QWidget* boundingWidget)
{
    Balloon balloon(false);
    d->balloon = &balloon;
    BalloonMenuColors const colors = balloonMenuColors();
    // The rows take the theme of this opening; the menu may have been made in another one.
    for (int i = 0; i < d->layout->count(); ++i)
        if (auto* const row = dynamic_cast<ActionButton*>(d->layout->itemAt(i)->widget()))
            row->applyColors(colors);
    balloon.setContentWidget(d->content);
    balloon.setBackground(QBrush(colors.body));
    // Without its shadow the body has no edge on a window of its own colour (the day theme's white).
    balloon.setShadowEnabled(true);
    balloon.setBoundWidget(boundingWidget, QMargins(DPIX(4), DPIY(4), DPIX(4), DPIY(4)));
    QEventLoop loop;
    d->loop = &loop;
    QObject::connect(&balloon, &Balloon::hided, &loop, &QEventLoop::quit);
    balloon.show(target, edge, QRect(), false);
    // A balloon that could not stay open has nothing to wait for.
    if (balloon.isVisible())
        loop.exec();
    d->loop = nullptr;
    d->balloon = nullptr;
}

} // namespace ui::controls::menu
