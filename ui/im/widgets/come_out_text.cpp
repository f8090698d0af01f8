#include "ui/im/widgets/come_out_text.h"

#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::im {

struct ComeOutText::Private
{
    ComeOutText* owner = nullptr;
    ui::controls::PlainText* label = nullptr;
    ui::containers::RollFrame* roller = nullptr;
    // Black at half opacity: the conversation stays visible under the notice.
    QColor background{0, 0, 0, 0x7f};
};

ComeOutText::ComeOutText() : d(new Private)
{
    using ui::helpers::considerDpiX;
    using ui::helpers::considerDpiY;

    d->owner = this;
    d->label = new ui::controls::PlainText();
    d->label->setTextColor(Qt::white);
    d->label->setFont(ui::fonts::regularPx(considerDpiY(10)));
    d->label->setAlignment(Qt::AlignCenter);
    d->label->setWordWrap(true);

    auto* inner = new QWidget();
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(considerDpiX(22), considerDpiY(14), considerDpiX(22), considerDpiY(14));
    innerLayout->addWidget(d->label);

    d->roller = new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, this);
    d->roller->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
    // The text wraps at the width the banner is given; it never asks for the width of its text on one line.
    d->roller->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    d->roller->setWidget(inner);
    // A new frame keeps a pixel until its first roll; the banner starts with none, so it rolls in at once.
    d->roller->setRollingDuration(std::chrono::milliseconds(1));
    d->roller->rollOut(true);
    d->roller->rollIn();
    d->roller->setRollingDuration(std::chrono::milliseconds(300));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->roller);
}

ComeOutText::~ComeOutText()
{
    delete d;
}

void ComeOutText::setText(QString const& text)
{
    d->label->setText(text);
    if (text.isEmpty())
        d->roller->rollIn();
    else
        d->roller->rollOut(false);
}

QString ComeOutText::text() const
{
    return d->label->text();
}

void ComeOutText::setFont(QFont const& font)
{
    d->label->setFont(font);
}

void ComeOutText::setAppearanceDuration(std::chrono::milliseconds duration)
{
    d->roller->setRollingDuration(duration);
}

bool ComeOutText::isShownOut() const
{
    return d->roller->isRolledOut();
}

bool ComeOutText::isHiddenIn() const
{
    return d->roller->isRolledIn();
}

void ComeOutText::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), d->background);
}

} // namespace ui::im
