/*
 * Lays out and runs a message box whose parts stay hidden until a setter gives them content. Impl
 * creates the widgets, connects the buttons to the dialog's own accept, reject and close, and
 * installs the layout. The setters write straight to those widgets and derive their visibility
 * from whether the text is empty. That visibility then steers the keyboard: showEvent picks the
 * button to focus from it, and keyPressEvent uses it to decide whether Return may go on to the
 * base class. The size offered to the presenter is computed from the layout, so texts should be
 * set before it is asked for.
 */
#include "ui/dialogs/standard_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/label_colour.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ui::dialogs {

namespace {

// Starts hidden, so a title or message that is not set takes no room in the layout. The label has
// no parent yet; installing the layout in the dialog gives it one.
QLabel* createLabel()
{
    auto* const label = new QLabel;
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContextMenuPolicy(Qt::NoContextMenu);
    label->hide();
    return label;
}

} // namespace

class StandardDialog::Impl : public ui::WidgetImplBase
{
public:
    // The owner's DialogWidget part is already built when this runs, so it can serve as signal
    // receiver and take the layout. Texts and theme are left to the calls in the dialog's
    // constructor.
    Impl(StandardDialog* dialog, QString const& iconName) : owner(dialog)
    {
        closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr,
                                                   ui::controls::FlatButton::Custom);
        closeButton->setCursor(Qt::PointingHandCursor);
        closeButton->setEnabledBorder(false);
        closeButton->setEnabledBackground(false);
        closeButton->setFixedSize(30_dpx, 30_dpy);
        // Escape is the keyboard's way out; with the focus on the cross, Return would close instead of accept.
        closeButton->setFocusPolicy(Qt::NoFocus);
        icon = new ui::controls::SvgIconWidget(iconName, nullptr);
        titleLabel = createLabel();
        titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A title is shown character for character, even where it contains markup; the message, in
        // contrast, may be rich text.
        titleLabel->setTextFormat(Qt::PlainText);
        messageLabel = createLabel();
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        messageLabel->setTextFormat(Qt::AutoText);
        messageLabel->setOpenExternalLinks(true);
        dontShowAgainBox = new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle);
        dontShowAgainBox->hide();
        acceptButton = new ui::controls::FlatButton(QString(), nullptr, ui::controls::FlatButton::Accent);
        acceptButton->setFixedHeight(30_dpy);
        acceptButton->hide();
        rejectButton = new ui::controls::FlatButton(QString(), nullptr, ui::controls::FlatButton::Second);
        rejectButton->setFixedHeight(30_dpy);
        rejectButton->hide();

        // Queued, so that the dialog closes only after the button's own click handling has returned.
        connect(closeButton, &ui::controls::FlatButton::clicked, owner, &QWidget::close, Qt::QueuedConnection);
        connect(acceptButton, &ui::controls::FlatButton::clicked, owner, &StandardDialog::accept, Qt::QueuedConnection);
        connect(rejectButton, &ui::controls::FlatButton::clicked, owner, &StandardDialog::reject, Qt::QueuedConnection);
        // Connected once for good: QLabel emits the signal only while it does not open links
        // itself, so setOpenExternalLinks alone switches between the two behaviours.
        connect(messageLabel, &QLabel::linkActivated, owner, &StandardDialog::linkActivated);

        auto* const content = new QVBoxLayout;
        content->setContentsMargins(16_dpx, 24_dpy, 16_dpx, 16_dpy);
        content->setSpacing(24_dpy);
        content->addWidget(icon, 0, Qt::AlignHCenter);
        auto* const textBlock = new QVBoxLayout;
        textBlock->setContentsMargins(0, 0, 0, 0);
        textBlock->setSpacing(8_dpy);
        auto* const texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(10_dpy);
        texts->addWidget(titleLabel);
        texts->addWidget(messageLabel);
        textBlock->addLayout(texts);
        textBlock->addWidget(dontShowAgainBox, 0, Qt::AlignHCenter);
        content->addLayout(textBlock);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8_dpx);
        buttons->addWidget(rejectButton, 0);
        buttons->addWidget(acceptButton, 0);
        content->addLayout(buttons);

        auto* const grid = new QGridLayout;
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addLayout(content, 0, 0);
        auto* const closeRow = new QHBoxLayout;
        closeRow->setSpacing(0);
        closeRow->setContentsMargins(0, 8_dpy, 8_dpx, 0);
        closeRow->addWidget(closeButton);
        // Shares cell (0, 0) with the content, so the cross lies over the top right corner and
        // adds no row. It reaches 8 + 30 = 38 in from the top and the right edge, while the
        // content starts 24 down. At the minimum width of 300 a centred icon up to 300 - 2 * 38 =
        // 224 wide stays clear of it.
        grid->addLayout(closeRow, 0, 0, Qt::AlignRight | Qt::AlignTop);
        owner->setLayout(grid);
    }

    void retranslateUI() override
    {
        dontShowAgainBox->setText(QCoreApplication::translate("Mix", "Don't show this message again"));
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    }

    // Leaves fonts and colours alone when there is no theme. The links' colour is not set here; it
    // travels inside the message text.
    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        titleLabel->setFont(theme->titleFont());
        messageLabel->setFont(theme->textFont());
        applyLabelColour(titleLabel, theme->text().pressed(0));
        applyLabelColour(messageLabel, theme->text().normal(0));
    }

    StandardDialog* owner;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* messageLabel = nullptr;
    // Kept apart from the label, whose text also carries the style prefix, so that message() can
    // return what the caller passed.
    QString message;
    ui::controls::CheckBox* dontShowAgainBox = nullptr;
    ui::controls::FlatButton* acceptButton = nullptr;
    ui::controls::FlatButton* rejectButton = nullptr;
};

StandardDialog::StandardDialog(QString const& iconName)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, iconName))
{
    d->retranslateUI();
    d->updateTheme();
    setMinimumWidth(300_dpx);
}

StandardDialog::~StandardDialog() = default;

void StandardDialog::setTitle(QString const& title)
{
    d->titleLabel->setText(title);
    d->titleLabel->setVisible(!title.isEmpty());
}

QString StandardDialog::message() const
{
    return d->message;
}

// The leading style tag makes the label treat the whole message as rich text, so a bare newline in
// it collapses into a space.
void StandardDialog::setMessage(QString const& message)
{
    // The style goes in with the text: a rich text takes its links' colour when it is parsed.
    QString const style = QStringLiteral("<style> a {color:%1; text-decoration: none;} </style>")
                              .arg(QColor(QStringLiteral("#17C0FF")).name());
    // Only the style string goes through arg(), and the message is appended afterwards, so a "%1"
    // inside a message stays as it is.
    d->message = message;
    d->messageLabel->setText(style + message);
    // Tests the message and not the label's text, which is not empty even for an empty message
    // because of the style.
    d->messageLabel->setVisible(!message.isEmpty());
}

void StandardDialog::setOpenExternalLinks(bool open)
{
    d->messageLabel->setOpenExternalLinks(open);
}

void StandardDialog::setDontShowAgainVisible(bool visible)
{
    d->dontShowAgainBox->setVisible(visible);
}

// Reads the box whether or not it is visible; a caller that did not offer it can ignore the
// answer.
bool StandardDialog::dontShowAgain() const
{
    return d->dontShowAgainBox->isChecked();
}

void StandardDialog::setAcceptButtonText(QString const& text)
{
    d->acceptButton->setText(text);
    d->acceptButton->setVisible(!text.isEmpty());
}

void StandardDialog::setRejectButtonText(QString const& text)
{
    d->rejectButton->setText(text);
    d->rejectButton->setVisible(!text.isEmpty());
}

void StandardDialog::setIconFixedSize(QSize const& size)
{
    d->icon->setFixedSize(size);
}

// The base class handles the event first, then the focus is placed. isHidden() reads a button's
// own hidden flag, the one the text setters control. With neither button shown the focus is left
// alone.
void StandardDialog::showEvent(QShowEvent* event)
{
    DialogWidget::showEvent(event);
    if (!d->acceptButton->isHidden())
        d->acceptButton->setFocus(Qt::OtherFocusReason);
    else if (!d->rejectButton->isHidden())
        d->rejectButton->setFocus(Qt::OtherFocusReason);
}

void StandardDialog::keyPressEvent(QKeyEvent* event)
{
    bool const enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Swallowed here, so that the base class cannot act on it: in a box with just a reject button,
    // a Return that reaches the dialog does nothing. Other keys, Escape among them, go on to the
    // base class.
    if (enter && d->acceptButton->isHidden()) {
        event->accept();
        return;
    }
    DialogWidget::keyPressEvent(event);
}

// Asks for a size below any minimum, which Qt raises to the smallest one the dialog accepts: at
// least 300 wide, and high enough for the wrapped texts at that width. The result therefore
// depends on the texts set so far.
QSize StandardDialog::sizeForPresenter() const
{
    return QLayout::closestAcceptableSize(this, QSize(-1, -1));
}

} // namespace ui::dialogs

#include "moc_standard_dialog.cpp"
