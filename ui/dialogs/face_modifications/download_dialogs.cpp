/*
 * Provides the dialogs around the download of the face detection module: one asks for it, one
 * shows its progress and one reports its end. They download nothing themselves: the first answers
 * through accept() or reject(), the second shows the numbers passed to setProgress(), and the last
 * just closes. The local helpers build the parts they share; the layout has to exist before the
 * close row, which adds itself to it. Clicks are connected as queued calls, so a dialog ends only
 * after the button has finished its own handling.
 */
#include "ui/dialogs/face_modifications/download_dialogs.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/dialog_widget_indents.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/face_detector/progress_bar.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui::dialogs::face_modifications {

namespace {

// The dialogs' texts are dark grey on the light ground; on a dark one they take the theme's text colour instead.
QColor textColour()
{
    QColor const grey(QStringLiteral("#404040"));
    auto const theme = common::currentTheme();
    // Without a theme there is no background to compare with, so the grey is taken as it is.
    if (!theme)
        return grey;
    return common::firstReadableOn({theme->backgroundLight()},
                                   {grey, theme->text().color(common::State(0, common::VisualState::pressed))});
}

// The close cross in its top row, right and top aligned; the row is the first item of the dialog's layout.
controls::IconedButton* addCloseRow(common::DialogWidget* dialog, QVBoxLayout* layout)
{
    // Only created here. Each dialog connects the click itself, as the cross means reject() in the
    // asking dialog and close() in the others.
    auto* const close = new controls::IconedButton(QStringLiteral("header_close"), dialog);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QCoreApplication::translate("Mix", "Close"));
    auto* const row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 10_dpy, 10_dpx, 0);
    row->addStretch();
    row->addWidget(close, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(row);
    return close;
}

QVBoxLayout* dialogLayout(QWidget* dialog)
{
    auto* const layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    // No margins or spacing of its own, so the distances are just those that each constructor
    // adds.
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

controls::PlainText* wrappedMessage(QWidget* dialog, int width)
{
    auto* const message = new controls::PlainText(dialog);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message->setFont(ui::fonts::regular(11));
    message->setTextColor(textColour());
    // The width must be fixed before fitHeight() is called, which works out the number of lines
    // from it.
    message->setFixedWidth(width);
    return message;
}

void fitHeight(controls::PlainText* message)
{
    // To be repeated after every change of text: the height fixed for a one-line message would cut
    // off one that wraps into two. A fixed width takes effect even before the dialog is shown, so
    // width() can be relied on here.
    message->setFixedHeight(message->heightForWidth(message->width()));
}

common::DialogButtons* buttonRow(QWidget* dialog, QFlags<common::DialogButtons::Type> types)
{
    auto* const buttons = new common::DialogButtons(dialog, types);
    buttons->setFont(ui::fonts::regular(10));
    return buttons;
}

} // namespace

// ---- asking -----------------------------------------------------------------------------------------------------

struct NeedDownloadDialog::Impl
{
    QWidget* dialog = nullptr;
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* message = nullptr;
    common::DialogButtons* buttons = nullptr;
    QVBoxLayout* layout = nullptr;
};

// The base gets a null parent whatever is passed in, so no parent window deletes this dialog along
// with itself.
NeedDownloadDialog::NeedDownloadDialog(QWidget*)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>())
{
    d->dialog = this;
    setFixedWidth(460_dpx);
    d->layout = dialogLayout(this);
    d->closeButton = addCloseRow(this, d->layout);
    d->message = wrappedMessage(this, 310_dpx);
    d->buttons = buttonRow(this, common::DialogButtons::Ok | common::DialogButtons::Cancel);
    d->buttons->changeOkButtonText(QCoreApplication::translate("NeedDownloadDialog", "Download"));
    d->buttons->changeCancelButtonText(QCoreApplication::translate("NeedDownloadDialog", "Later"));
    // A default text that callers may replace. It goes through setMessage() so that the height is
    // fitted too, which needs the label to exist already.
    setMessage(QCoreApplication::translate("NeedDownloadDialog",
                                           "You need to download the Vezmora Face Detection module to continue."));

    d->layout->addSpacing(4_dpy);
    d->layout->addSpacing(15_dpy);
    d->layout->addWidget(d->message, 0, Qt::AlignHCenter | Qt::AlignTop);
    d->layout->addSpacing(32_dpy);
    d->layout->addWidget(d->buttons, 0, Qt::AlignBottom);
    // Takes up any surplus height, so the message and the buttons stay together below the close
    // row.
    d->layout->addStretch();

    connect(
        d->buttons, &common::DialogButtons::okButtonClicked, this, [this] { acceptClick(); }, Qt::QueuedConnection);
    connect(
        d->buttons, &common::DialogButtons::cancelButtonClicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
    // The cross counts as "Later": the caller sees only a yes or a no.
    connect(
        d->closeButton, &controls::BaseButton::clicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
}

NeedDownloadDialog::~NeedDownloadDialog() = default;

void NeedDownloadDialog::setMessage(QString const& text)
{
    d->message->setText(text);
    fitHeight(d->message);
}

// Replaces both labels at once; what the buttons do stays the same.
void NeedDownloadDialog::setButtonMessages(QString const& ok, QString const& cancel)
{
    d->buttons->changeOkButtonText(ok);
    d->buttons->changeCancelButtonText(cancel);
}

QString NeedDownloadDialog::message() const
{
    return d->message->text();
}

void NeedDownloadDialog::closeClick()
{
    reject();
}

void NeedDownloadDialog::acceptClick()
{
    accept();
}

// ---- progress ---------------------------------------------------------------------------------------------------

struct DownloadProgressDialog::Impl
{
    QVBoxLayout* layout = nullptr;
    QWidget* dialog = nullptr;
    controls::IconedButton* closeButton = nullptr;
    controls::face_detector::ProgressBar* progressBar = nullptr;
    controls::PlainText* percentage = nullptr;
    common::DialogButtons* buttons = nullptr;
};

DownloadProgressDialog::DownloadProgressDialog()
    : DialogWidget(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>())
{
    d->dialog = this;
    setFixedWidth(460_dpx);
    d->layout = dialogLayout(this);
    d->closeButton = addCloseRow(this, d->layout);

    d->percentage = new controls::PlainText(this);
    d->percentage->setFixedHeight(35_dpy);
    d->percentage->setAlignment(Qt::AlignCenter);
    d->percentage->setFont(ui::fonts::light(21));
    d->percentage->setTextColor(textColour());
    d->percentage->setContentsMargins(0, 0, 0, 0);

    d->progressBar = new controls::face_detector::ProgressBar(this);
    d->progressBar->setFixedSize(400_dpx, 10_dpy);

    d->buttons = buttonRow(this, common::DialogButtons::Ok);
    d->buttons->changeOkButtonText(QCoreApplication::translate("DownloadProgressDialog", "Download in the background"));
    // The row is added with a centring alignment and would otherwise shrink to its preferred
    // width; this makes it span the whole dialog.
    d->buttons->setFixedWidth(460_dpx);

    d->layout->addSpacing(9_dpy);
    d->layout->addWidget(d->percentage, 0, Qt::AlignHCenter | Qt::AlignTop);
    d->layout->addSpacing(28_dpy);
    d->layout->addWidget(d->progressBar, 0, Qt::AlignHCenter | Qt::AlignTop);
    d->layout->addSpacing(38_dpy);
    d->layout->addWidget(d->buttons, 0, Qt::AlignHCenter | Qt::AlignBottom);
    d->layout->addStretch();

    // The button does the same as the cross: it closes the window and sends no word to the
    // download.
    connect(
        d->buttons, &common::DialogButtons::okButtonClicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
    connect(
        d->closeButton, &controls::BaseButton::clicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
    // Gives the label its first text, "0%". Both the bar and the label must exist by now.
    setProgress(0.0);
}

DownloadProgressDialog::~DownloadProgressDialog() = default;

void DownloadProgressDialog::setProgress(double progress)
{
    // Caught first, because clamp() would let a NaN through and converting it to int is undefined.
    if (std::isnan(progress))
        progress = 0.0;
    // The bar receives the value as given, and only the label's number is limited below: for 1.2
    // the bar is handed 1.2 while the label reads 100%.
    d->progressBar->setProgress(progress);
    double const shown = std::clamp(progress, 0.0, 1.0);
    // Cut off and not rounded, so that 100% does not appear early: 0.999 becomes 99.9 and shows as
    // 99%, and only 1.0 or more shows 100%.
    d->percentage->setText(QString::number(static_cast<int>(std::trunc(shown * 100.0))) + QLatin1Char('%'));
}

// Takes the same path as a direct call, so the rules for NaN and for values out of range hold here
// too.
void DownloadProgressDialog::progressChanged(double progress)
{
    setProgress(progress);
}

// Puts the bar and the label back together, so the dialog can be used for another run.
void DownloadProgressDialog::resetProgress()
{
    setProgress(0.0);
}

QString DownloadProgressDialog::percentText() const
{
    return d->percentage->text();
}

// Asks the bar itself, which was given the unlimited value, so the answer need not match
// percentText().
double DownloadProgressDialog::barProgress() const
{
    return d->progressBar->progress();
}

void DownloadProgressDialog::closeClick()
{
    // There is no answer to give, so the window is closed without accepting or rejecting.
    close();
}

// ---- the end ----------------------------------------------------------------------------------------------------

struct DownloadFinishDialog::Impl
{
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* message = nullptr;
    common::DialogButtons* buttons = nullptr;
    QVBoxLayout* layout = nullptr;
    QWidget* dialog = nullptr;
};

DownloadFinishDialog::DownloadFinishDialog(QWidget*, IconType)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>())
{
    d->dialog = this;
    setFixedWidth(460_dpx);
    d->layout = dialogLayout(this);
    d->closeButton = addCloseRow(this, d->layout);
    // The message gets its width here and its height in setMessage() below, so the two calls must
    // stay in this order.
    d->message = wrappedMessage(this, 312_dpx);
    d->buttons = buttonRow(this, common::DialogButtons::Ok);
    d->buttons->changeOkButtonText(QStringLiteral("OK"));
    setMessage(
        QCoreApplication::translate("DownloadFinishDialog", "The face detection module was successfully installed."));

    d->layout->addSpacing(4_dpy);
    d->layout->addSpacing(10_dpy);
    d->layout->addWidget(d->message, 0, Qt::AlignHCenter | Qt::AlignTop);
    d->layout->addSpacing(32_dpy);
    d->layout->addWidget(d->buttons, 0, Qt::AlignBottom);
    d->layout->addStretch();

    // The button and the cross share one handler, so the caller cannot tell which of them was
    // used.
    connect(
        d->buttons, &common::DialogButtons::okButtonClicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
    connect(
        d->closeButton, &controls::BaseButton::clicked, this, [this] { closeClick(); }, Qt::QueuedConnection);
}

DownloadFinishDialog::~DownloadFinishDialog() = default;

void DownloadFinishDialog::setMessage(QString const& text)
{
    d->message->setText(text);
    // The label's height is fixed, so without this a longer text would be cut off at the old
    // height.
    fitHeight(d->message);
}

QString DownloadFinishDialog::message() const
{
    return d->message->text();
}

// The height fixed by the latest setMessage(); it grows with the number of lines the text wraps
// into.
int DownloadFinishDialog::messageHeight() const
{
    return d->message->height();
}

void DownloadFinishDialog::closeClick()
{
    close();
}

} // namespace ui::dialogs::face_modifications
