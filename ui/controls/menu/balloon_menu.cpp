#include "ui/controls/menu/balloon_menu.h"

#include "ui/common/state.h"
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

// One row: the action's text, with a light highlight under the pointer and while pressed.
class ActionButton : public BaseButton
{
public:
    explicit ActionButton(QAction* action) : action(action), label(new PlainText(this))
    {
        label->setText(action->text());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextColor(QColor(QStringLiteral("#667A83")));
        label->setFont(ui::fonts::regularPx(DPIY(13)));
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(DPIX(16), DPIY(5), DPIX(16), DPIY(5));
        layout->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
        setMinimumWidth(DPIX(200));
    }

    QAction* const action;
    PlainText* const label;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ui::common::VisualState const visual = currentState().visualState();
        if (visual == ui::common::VisualState::hover || visual == ui::common::VisualState::pressed)
            QPainter(this).fillRect(event->rect(), QColor(QStringLiteral("#EDF6FA")));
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
    balloon.setContentWidget(d->content);
    balloon.setBackground(QBrush(Qt::white));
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
