#include "ui/dialogs/delay_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::dialogs {

namespace {

int decimalDigits(int number)
{
    return QString::number(number).remove(QLatin1Char('-')).size();
}

ui::common::ColorTable transparentTable()
{
    ui::common::ColorTable table(Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent);
    table.setStateColors(1, Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent);
    return table;
}

} // namespace

DelayDialog::SpinBox::SpinBox(int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent), edit(new ui::controls::LineEdit(this)), minimum(minimum), maximum(maximum), initial(value)
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(5_dpx, 0, 5_dpx, 0);
    layout->setSpacing(0);

    edit->setMinimumWidth(160_dpx);
    edit->setTextAlignment(Qt::AlignCenter);
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]*")), edit));
    edit->setText(QString::number(value));
    edit->setMaxLength(decimalDigits(maximum));
    // The frame is the spin box's own; the field draws neither ground nor focus ring.
    edit->setBackgroundColors(transparentTable());
    edit->setFocusFrameColors(transparentTable());

    auto* const unit = new ui::controls::PlainText(QCoreApplication::translate("Mix", "s").trimmed(), this);
    unit->setFont(ui::fonts::regular(8));

    layout->addWidget(edit);
    layout->addSpacing(4_dpy);
    layout->addWidget(unit, 0, Qt::AlignCenter);

    connect(edit, &ui::controls::LineEdit::textChanged, this, &SpinBox::textChanged);
}

DelayDialog::SpinBox::~SpinBox() = default;

int DelayDialog::SpinBox::value() const
{
    QString const text = edit->text();
    if (text.isEmpty())
        return initial;
    return text.toInt(nullptr, 10);
}

void DelayDialog::SpinBox::setValue(int value)
{
    value = std::max(std::min(value, maximum), minimum);
    edit->setText(QString::number(value));
}

ui::controls::LineEdit* DelayDialog::SpinBox::input() const
{
    return edit;
}

void DelayDialog::SpinBox::textChanged()
{
    // An empty field is left alone while the user types; anything else is brought into the range at once.
    QString const text = edit->text();
    if (text.isEmpty())
        return;
    int const clamped = std::max(std::min(text.toInt(nullptr, 10), maximum), minimum);
    if (QString::number(clamped) != text) {
        edit->setText(QString::number(clamped));
        edit->moveCursorToEnd();
    }
}

void DelayDialog::SpinBox::paintEvent(QPaintEvent*)
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const frame =
        QRectF(0, 0, width(), height()).adjusted(double(0.5_dpx), double(0.5_dpy), -double(0.5_dpx), -double(0.5_dpy));
    painter.setPen(QPen(theme->accent().normal(0), double(2_dpx)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, double(4_dpx), double(4_dpy), Qt::AbsoluteSize);
}

void DelayDialog::SpinBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    edit->setFocus(Qt::OtherFocusReason);
}

class DelayDialog::Impl : public QObject
{
public:
    explicit Impl(DelayDialog* dialog) : owner(dialog) {}

    // The field moves its caret on Up and Down; here they step the value, wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            int const key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void onMinusClicked() { step(-1); }
    void onPlusClicked() { step(1); }

    void step(int by)
    {
        spinBox->setValue(spinBox->value() + by);
        spinBox->input()->setFocus(Qt::OtherFocusReason);
    }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        titleText->setTextColor(theme->text().normal(0));
        titleText->setFont(theme->titleFont());
        topSeparator->setFillColor(theme->backgroundDark());
        bottomSeparator->setFillColor(theme->backgroundDark());
        owner->update();
    }

    DelayDialog* owner;
    ui::controls::Separator* topSeparator = nullptr;
    ui::controls::Separator* bottomSeparator = nullptr;
    SpinBox* spinBox = nullptr;
    ui::controls::IconedButton* closeButton = nullptr;
    ui::controls::PlainText* titleText = nullptr;
    ui::controls::FlatButton* minusButton = nullptr;
    ui::controls::FlatButton* plusButton = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* setButton = nullptr;
};

DelayDialog::DelayDialog(int minimum, int maximum, int value, QString const& title)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(new Impl(this))
{
    setFixedSize(300_dpx, 161_dpy);

    d->topSeparator = new ui::controls::Separator(this);
    d->topSeparator->setFixedHeight(1_dpy);
    d->bottomSeparator = new ui::controls::Separator(this);
    d->bottomSeparator->setFixedHeight(1_dpy);
    d->closeButton = new ui::controls::IconedButton(QStringLiteral("header_close"), this);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    d->titleText = new ui::controls::PlainText(this);
    d->minusButton = new ui::controls::FlatButton(QStringLiteral("common_delete_minus"), 0, QString(), this,
                                                  ui::controls::FlatButton::Controls);
    d->plusButton = new ui::controls::FlatButton(QStringLiteral("common_add_plus"), 0, QString(), this,
                                                 ui::controls::FlatButton::Controls);
    for (ui::controls::FlatButton* const button : {d->minusButton, d->plusButton}) {
        button->setFixedHeight(30_dpy);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    d->spinBox = new SpinBox(minimum, maximum, value, this);
    d->spinBox->setFixedHeight(30_dpy);
    d->cancelButton = new ui::controls::FlatButton(QCoreApplication::translate("Mix", "Cancel"), this,
                                                   ui::controls::FlatButton::Controls);
    d->cancelButton->setFixedHeight(30_dpy);
    d->setButton =
        new ui::controls::FlatButton(QCoreApplication::translate("Mix", "Set"), this, ui::controls::FlatButton::Accent);
    d->setButton->setFixedHeight(30_dpy);

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(13_dpx, 15_dpy, 13_dpx, 15_dpy);
    titleRow->setSpacing(0);
    titleRow->addWidget(d->titleText);
    titleRow->addStretch(0);
    auto* const closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addWidget(d->closeButton);
    titleRow->addLayout(closeRow);
    layout->addLayout(titleRow);
    layout->addWidget(d->topSeparator);
    layout->addSpacing(16_dpy);
    auto* const valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(0);
    valueRow->addSpacing(16_dpx);
    valueRow->addWidget(d->minusButton);
    valueRow->addSpacing(8_dpx);
    valueRow->addWidget(d->spinBox);
    valueRow->addSpacing(8_dpx);
    valueRow->addWidget(d->plusButton);
    valueRow->addSpacing(16_dpx);
    layout->addLayout(valueRow);
    layout->addSpacing(16_dpy);
    layout->addWidget(d->bottomSeparator);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
    buttons->setSpacing(8_dpx);
    buttons->addStretch(0);
    buttons->addWidget(d->cancelButton);
    buttons->addWidget(d->setButton);
    layout->addLayout(buttons);

    d->titleText->setText(title);

    d->spinBox->input()->installEventFilter(d);
    // The field keeps Return to itself: there it means "Set".
    connect(d->spinBox->input(), &ui::controls::LineEdit::enterPressed, this, &DelayDialog::accept);
    connect(d->closeButton, &ui::controls::IconedButton::clicked, this, &DelayDialog::reject);
    connect(d->cancelButton, &ui::controls::FlatButton::clicked, this, &DelayDialog::reject);
    connect(d->setButton, &ui::controls::FlatButton::clicked, this, &DelayDialog::accept);
    connect(d->minusButton, &ui::controls::FlatButton::clicked, d, [this] { d->onMinusClicked(); });
    connect(d->plusButton, &ui::controls::FlatButton::clicked, d, [this] { d->onPlusClicked(); });

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

DelayDialog::~DelayDialog()
{
    delete d;
}

int DelayDialog::currentDelay() const
{
    return d->spinBox->value();
}

void DelayDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        d->step(1);
        return;
    case Qt::Key_Down:
        d->step(-1);
        return;
    default:
        DialogWidget::keyPressEvent(event);
    }
}

} // namespace ui::dialogs

#include "moc_delay_dialog.cpp"
