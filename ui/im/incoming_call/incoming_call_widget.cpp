/*
 * Builds the popup's content as a fixed-size column of child widgets and paints the gradient
 * behind them. The children belong to the widget, while the private part keeps plain pointers to
 * them and the caller's name as it was given. Clicks on the two buttons go straight out as the
 * widget's own signals, with no state kept about the choice.
 */
#include "ui/im/incoming_call/incoming_call_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/incoming_call/call_animation.h"
#include "ui/im/incoming_call/call_images.h"
#include "ui/im/outside_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::im {

namespace {

using common::types::DPIX;
using common::types::DPIY;

} // namespace

class IncomingCallWidget::Impl : public WidgetImplBase
{
public:
    explicit Impl(IncomingCallWidget* owner) : owner(owner)
    {
        registerCallImages();
        accept = new controls::IconedButton(callImage("accept_call"), owner);
        accept->setFixedSize(DPIX(48), DPIY(48));
        // Signal to signal: the click is passed on as it comes, so whoever listens has to cope
        // with repeated clicks.
        connect(accept, &controls::IconedButton::clicked, owner, &IncomingCallWidget::callAccepted);
        reject = new controls::IconedButton(callImage("reject_call"), owner);
        reject->setFixedSize(DPIX(48), DPIY(48));
        connect(reject, &controls::IconedButton::clicked, owner, &IncomingCallWidget::callRejected);

        logo = new controls::SvgIconWidget(callImage("vez_mora_logo"), owner);
        logo->setFixedSize(DPIX(117), DPIY(30));

        callerName = new controls::PlainText(owner);
        callerName->setTextColor(Qt::white);
        callerName->setFont(fonts::regularPx(DPIY(24)));
        callerName->setElidedText(true);
        title = new controls::PlainText(owner);
        title->setTextColor(QColor(QStringLiteral("#ffffff")));
        title->setFont(fonts::regularPx(DPIY(13)));
        animation = new CallAnimation(owner);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(DPIX(15), DPIY(15), DPIX(15), DPIY(40));
        layout->addWidget(logo, 0, Qt::AlignLeft);
        // Negative spacing pulls the animation up over the lower 14 points of the logo's row,
        // whose right side is empty because the logo is aligned left.
        layout->addSpacing(-DPIY(14));
        layout->addWidget(animation, 0, Qt::AlignHCenter);
        layout->addSpacing(DPIY(5));
        layout->addWidget(callerName, 0, Qt::AlignHCenter);
        layout->addSpacing(DPIY(4));
        layout->addWidget(title, 0, Qt::AlignHCenter);
        layout->addSpacing(DPIY(15));
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setAlignment(Qt::AlignCenter);
        buttons->addWidget(accept);
        buttons->addSpacing(DPIX(63));
        buttons->addWidget(reject);
        layout->addLayout(buttons);

        // Comes before the name's maximum width, which reads the width back: 300 less the two side
        // margins of 15 leaves 270. In height, the fixed parts and gaps take 385 of the 430
        // points, so the two labels share the remaining 45.
        owner->setFixedSize(DPIX(300), DPIY(430));
        // A long name is cut at the content's width rather than widening the label past the window.
        callerName->setMaximumWidth(owner->width() - DPIX(30));
        // Gives the title its first text, so it has to run after the title is made.
        retranslateUI();
    }

    void retranslateUI() override { title->setText(QCoreApplication::translate("IncomingCall", "Incoming call")); }

    void paint()
    {
        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Ends on the last pixel row, so the second colour is reached exactly at the bottom edge.
        QLinearGradient gradient(0, 0, 0, owner->height() - 1);
        gradient.setColorAt(0, QColor(QStringLiteral("#4cc8f6")));
        gradient.setColorAt(1, QColor(QStringLiteral("#008fd4")));
        painter.setBrush(gradient);
        QRectF const whole(0, 0, owner->width(), owner->height());
        // A window that cannot be see-through shows its whole rectangle: the corners are filled too.
        if (owner->window()->testAttribute(Qt::WA_TranslucentBackground))
            painter.drawRoundedRect(whole, DPIX(5), DPIY(5), Qt::AbsoluteSize);
        else
            painter.drawRect(whole);
    }

    IncomingCallWidget* const owner;
    controls::IconedButton* accept = nullptr;
    controls::IconedButton* reject = nullptr;
    controls::SvgIconWidget* logo = nullptr;
    controls::PlainText* callerName = nullptr;
    controls::PlainText* title = nullptr;
    CallAnimation* animation = nullptr;
    // The name as given. The label holds the isolated form, so comparisons and callerName() use
    // this copy.
    QString name;
};

IncomingCallWidget::IncomingCallWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

IncomingCallWidget::~IncomingCallWidget() = default;

// Setting the same name again leaves the label alone. An empty name equals the initial one, so
// passing it first changes nothing either.
void IncomingCallWidget::setCallerName(QString const& name)
{
    if (name == d->name)
        return;
    d->name = name;
    d->callerName->setText(isolatedText(name));
}

QString IncomingCallWidget::callerName() const
{
    return d->name;
}

void IncomingCallWidget::paintEvent(QPaintEvent*)
{
    d->paint();
}

} // namespace ui::im

#include "moc_incoming_call_widget.cpp"
