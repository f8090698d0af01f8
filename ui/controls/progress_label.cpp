#include "ui/controls/progress_label.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QFont>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace ui::controls {

namespace {

// Hours are counted on rather than wrapped at a day, so that a recording of a whole day or more shows its real
// length instead of the time of day it would end at.
QString progressLabelTimeText(qint64 milliseconds)
{
    qint64 const seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

PlainText* makeProgressLabelText(QWidget* parent, QColor const& color, QFont const& font, QString const& text)
{
    auto* const label = new PlainText(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextColor(color);
    label->setFont(font);
    label->setText(text);
    return label;
}

QColor const progressLabelElapsedColor(0x66, 0x7A, 0x83);
QColor const progressLabelTotalColor(0x94, 0xA2, 0xA8);

} // namespace

struct ProgressLabel::Impl
{
    explicit Impl(ProgressLabel* owner)
        : owner(owner), font(fonts::regular(8)),
          elapsedText(makeProgressLabelText(owner, progressLabelElapsedColor, font, QStringLiteral("0:00:00"))),
          totalText(makeProgressLabelText(owner, progressLabelTotalColor, font, QStringLiteral(" / 0:00:00")))
    {}

    // The two greys were chosen for a white ground. At its eight points the light regular face keeps only about
    // half of its colour's contrast once its strokes are antialiased (a dark grey of 8:1 on white comes out at
    // 4.4:1), so on the grounds of the panels and dialogs the label is shown in a colour must read at twice the
    // text contrast; a grey that does not gives way to the theme's text colour, the elapsed time taking the
    // stronger one first so that it stands out from the total wherever both need not be the strongest.
    void applyTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        double constexpr smallTextContrast = 2 * common::textContrast;
        common::ColorTable const text = theme->text();
        std::initializer_list<QColor> const grounds{theme->backgroundMiddle(), theme->backgroundLight()};
        elapsedText->setTextColor(common::firstReadableOn(
            grounds, {progressLabelElapsedColor, text.hover(0), text.normal(0)}, smallTextContrast));
        totalText->setTextColor(common::firstReadableOn(
            grounds, {progressLabelTotalColor, text.normal(0), text.hover(0)}, smallTextContrast));
    }

    void refreshElapsed()
    {
        // A share below nothing (or not a number) has played nothing; the product is truncated to whole
        // milliseconds. A share far beyond the whole, such as a position divided by a zero length, stops at the
        // largest count a double holds exactly, which converts to an integer without overflowing.
        constexpr double mostMilliseconds = 9007199254740992.0; // 2^53
        double const played = std::trunc(static_cast<double>(duration) * progress);
        elapsedText->setText(
            progressLabelTimeText(played > 0 ? static_cast<qint64>(std::min(played, mostMilliseconds)) : 0));
    }

    void refreshTotal() { totalText->setText(QStringLiteral(" / ") + progressLabelTimeText(duration)); }

    ProgressLabel* owner;
    double progress = 0.0;
    unsigned int duration = 0;
    QFont font;
    PlainText* elapsedText;
    PlainText* totalText;
};

ProgressLabel::ProgressLabel(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->elapsedText);
    layout->addWidget(d->totalText);
    // The two texts read as one: room beyond what they need stays right of them.
    layout->addStretch(1);
    d->applyTheme();
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { d->applyTheme(); });
}

ProgressLabel::~ProgressLabel()
{
    delete d;
}

void ProgressLabel::setDuration(unsigned int duration)
{
    if (duration == d->duration)
        return;
    d->duration = duration;
    d->refreshTotal();
    d->refreshElapsed();
}

unsigned int ProgressLabel::duration() const
{
    return d->duration;
}

void ProgressLabel::setProgress(double progress)
{
    if (progress == d->progress)
        return;
    d->progress = progress;
    d->refreshElapsed();
}

double ProgressLabel::progress() const
{
    return d->progress;
}

void ProgressLabel::setFont(QFont const& font)
{
    d->font = font;
    d->elapsedText->setFont(font);
    d->totalText->setFont(font);
}

} // namespace ui::controls
