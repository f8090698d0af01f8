/*
 * Drives the removal from one window: the constructor builds the four pages, and showStep() moves
 * between them. The current row of the step list is the only record of the step, and step() reads
 * it back. The forward button leads from the options into uninstall(), which calls removeVezmora()
 * on the window's own thread and then shows either the options again with the reason or the last
 * page with what stayed. Events still arrive during that call, so removing_ and closeAsked_ hold
 * back a close until the removal has returned.
 */
#include "uninstaller/wizard.h"

#include "uninstaller/remover.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace uninstaller {

namespace {

// Every text names the product through its one placeholder.
QString const kProduct = QStringLiteral("Vezmora");

// Replaces %1 in a UTF-8 format with the product name. A format without %1 would make arg() print
// a warning, so strings that don't name the product are passed as plain literals instead.
QString text(char const* format)
{
    return QString::fromUtf8(format).arg(kProduct);
}

QLabel* wrappedLabel(QString const& content, QString const& name, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Item names and reasons come from the file system: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Gives the page a QVBoxLayout at once; the constructor relies on this when it casts layout() to
// QVBoxLayout to add stretches and nested layouts.
QWidget* page(QString const& name, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    return widget;
}

} // namespace

// Builds the widgets first and calls showStep() near the end, because that function uses the list,
// the pages, both buttons and the options note. Child widgets belong to their Qt parents, so the
// raw member pointers need no delete.
Wizard::Wizard(Locations where, QWidget* parent) : QWidget(parent), where_(std::move(where))
{
    setObjectName(QStringLiteral("uninstallerWindow"));
    setWindowTitle(text("%1 Uninstaller"));
    // Closing deletes the window, so it must be created with new and not be touched by its creator
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    steps_ = new QListWidget(this);
    steps_->setObjectName(QStringLiteral("stepList"));
    steps_->setFocusPolicy(Qt::NoFocus);
    steps_->setSelectionMode(QAbstractItemView::NoSelection);
    // The list shows where the wizard is; only the buttons move it.
    steps_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = font();
    bold.setBold(true);
    // Measured in bold because the current step is drawn bold, and with the longest of the four
    // names. Of the extra 48 pixels, the style sheet's padding takes 28: 8 for the list and 6 for
    // the item on each side.
    steps_->setFixedWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Uninstalling")) + 48);
    // The order must match the Step enum, since row numbers are used as Step values: row 2 is
    // Progress.
    for (char const* name : {"Welcome", "Options", "Uninstalling", "Finished"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), steps_);
        item->setFlags(Qt::ItemIsEnabled);
    }

    pages_ = new QStackedWidget(this);

    QWidget* welcome = page(QStringLiteral("welcomePage"), pages_);
    auto* title = wrappedLabel(text("Welcome to the %1 Uninstaller"), QStringLiteral("welcomeTitle"), welcome);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    welcome->layout()->addWidget(title);
    welcome->layout()->addWidget(
        wrappedLabel(text("This program removes %1 from your computer."), QStringLiteral("subtitle1"), welcome));
    welcome->layout()->addWidget(
        wrappedLabel(text("Quit %1 before you go on. Press Continue to choose what to remove."),
                     QStringLiteral("subtitle2"), welcome));
    static_cast<QVBoxLayout*>(welcome->layout())->addStretch(1);

    QWidget* options = page(QStringLiteral("optionsPage"), pages_);
    options->layout()->addWidget(
        wrappedLabel(QStringLiteral("Choose what to remove:"), QStringLiteral("optionsTitle"), options));
    application_ = new QCheckBox(text("The %1 application: its programs, menu entry and start at login"), options);
    application_->setObjectName(QStringLiteral("applicationCheck"));
    components_ = new QCheckBox(text("The %1 components: the virtual camera"), options);
    components_->setObjectName(QStringLiteral("componentsCheck"));
    effects_ = new QCheckBox(text("The %1 effects, stamps, settings and logs"), options);
    effects_->setObjectName(QStringLiteral("effectsCheck"));
    for (QCheckBox* box : {application_, components_, effects_}) {
        box->setChecked(true);
        options->layout()->addWidget(box);
    }
    optionsNote_ = wrappedLabel(QString(), QStringLiteral("optionsNote"), options);
    // The hidden state also carries meaning: showStep() reads it to tell a first attempt from a
    // retry.
    optionsNote_->hide();
    options->layout()->addWidget(optionsNote_);
    static_cast<QVBoxLayout*>(options->layout())->addStretch(1);

    QWidget* progress = page(QStringLiteral("progressPage"), pages_);
    progress->layout()->addWidget(
        wrappedLabel(text("Removing %1 from your computer…"), QStringLiteral("progressTitle"), progress));
    auto* indicator = new QProgressBar(progress);
    indicator->setObjectName(QStringLiteral("progressIndicator"));
    // Busy: the steps take what they take.
    indicator->setRange(0, 0);
    progress->layout()->addWidget(indicator);
    static_cast<QVBoxLayout*>(progress->layout())->addStretch(1);

    QWidget* finished = page(QStringLiteral("finishedPage"), pages_);
    auto* finishedRow = new QHBoxLayout;
    finishedIcon_ = new QLabel(finished);
    finishedIcon_->setObjectName(QStringLiteral("finishedIcon"));
    finishedText_ = wrappedLabel(QString(), QStringLiteral("finishedText"), finished);
    finishedRow->addWidget(finishedIcon_, 0, Qt::AlignTop);
    finishedRow->addWidget(finishedText_, 1);
    static_cast<QVBoxLayout*>(finished->layout())->addLayout(finishedRow);
    // A long list scrolls inside the page instead of pushing the buttons off the screen.
    auto* listArea = new QScrollArea(finished);
    listArea->setObjectName(QStringLiteral("finishedListArea"));
    listArea->setFrameShape(QFrame::NoFrame);
    // The label follows the width of the view, so long entries wrap and only the height grows.
    listArea->setWidgetResizable(true);
    listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    finishedList_ = wrappedLabel(QString(), QStringLiteral("finishedList"), listArea);
    finishedList_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    finishedList_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    listArea->setWidget(finishedList_);
    finished->layout()->addWidget(listArea);

    // Same order as the Step enum, as showStep() uses the step as the page index.
    for (QWidget* widget : {welcome, options, progress, finished})
        pages_->addWidget(widget);

    back_ = new QPushButton(QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("backButton"));
    forward_ = new QPushButton(QStringLiteral("Continue"), this);
    forward_->setObjectName(QStringLiteral("forwardButton"));
    forward_->setDefault(true);
    connect(back_, &QPushButton::clicked, this, &Wizard::back);
    connect(forward_, &QPushButton::clicked, this, &Wizard::forward);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    auto* right = new QVBoxLayout;
    right->addWidget(pages_, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(steps_);
    layout->addLayout(right, 1);

    applyTheme();
    showStep(Welcome);
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 22)));
}

// Valid once the constructor has called showStep(); before that no row is current and currentRow()
// gives -1.
Wizard::Step Wizard::step() const
{
    return Step(steps_->currentRow());
}

void Wizard::applyTheme()
{
    // The desktop's palette decides between the light and the dark look; the step list marks the current step
    // in its highlight colour either way.
    QPalette const colours = QApplication::palette();
    // Lightness runs from 0 to 255, so 128 splits it in the middle: a window colour of #202020 has
    // lightness 32 and counts as dark.
    bool const dark = colours.color(QPalette::Window).lightness() < 128;
    QString const panel = dark ? QStringLiteral("#2b2f36") : QStringLiteral("#e8eef3");
    steps_->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: none; padding: 8px; }"
                                         "QListWidget::item { padding: 6px; }")
                              .arg(panel));
}

// Keeps list, page and buttons in step with each other. The list allows no selection, so the
// highlight is painted here by hand, row by row.
void Wizard::showStep(Step step)
{
    steps_->setCurrentRow(step);
    QPalette const colours = QApplication::palette();
    for (int row = 0; row < steps_->count(); ++row) {
        QListWidgetItem* item = steps_->item(row);
        bool const current = row == step;
        QFont font = steps_->font();
        font.setBold(current);
        item->setFont(font);
        // An empty brush removes the highlight from the step just left and lets the panel colour
        // show again.
        item->setBackground(current ? colours.brush(QPalette::Highlight) : QBrush());
        item->setForeground(colours.brush(current ? QPalette::HighlightedText : QPalette::WindowText));
    }
    pages_->setCurrentIndex(step);
    switch (step) {
    case Welcome:
        back_->setEnabled(false);
        forward_->setEnabled(true);
        forward_->setText(QStringLiteral("Continue"));
        break;
    case Options:
        back_->setEnabled(true);
        forward_->setEnabled(true);
        // Tests isHidden() and not isVisible(), which would also depend on the page and window
        // being shown. The note must therefore be shown or hidden before this function is called.
        forward_->setText(!optionsNote_->isHidden() ? QStringLiteral("Retry") : QStringLiteral("Uninstall"));
        break;
    case Progress:
        back_->setEnabled(false);
        forward_->setEnabled(false);
        forward_->setText(QStringLiteral("Uninstall"));
        break;
    case Finished:
        back_->setEnabled(false);
        forward_->setEnabled(true);
        forward_->setText(QStringLiteral("Close"));
        break;
    }
}

void Wizard::forward()
{
    switch (step()) {
    case Welcome:
        showStep(Options);
        break;
    case Options:
        uninstall();
        break;
    case Progress:
        break;
    case Finished:
        close();
        break;
    }
}

void Wizard::back()
{
    // Only the options page can go back. Hiding the note drops the old reason, so the next visit
    // offers Uninstall and not Retry.
    if (step() == Options) {
        optionsNote_->hide();
        showStep(Welcome);
    }
}

void Wizard::closeEvent(QCloseEvent* event)
{
    // A removal cut off half-way would leave the user not knowing what stayed: the window closes once it ended.
    if (removing_) {
        // Remembered here and acted on in uninstall(), which calls close() again with removing_
        // already false, so that second close gets through.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Wizard::uninstall()
{
    Choice choice;
    choice.application = application_->isChecked();
    choice.components = components_->isChecked();
    choice.effects = effects_->isChecked();
    for (QCheckBox* box : {application_, components_, effects_})
        box->setEnabled(false);
    // Disables both buttons before the removal starts waiting for events; otherwise a click on the
    // forward button could start a second removal inside the first.
    showStep(Progress);
    removing_ = true;
    Report const report = removeVezmora(where_, choice);
    removing_ = false;
    if (closeAsked_) {
        // Deleted later, once this has returned.
        close();
        return;
    }
    for (QCheckBox* box : {application_, components_, effects_})
        box->setEnabled(true);

    if (report.outcome != Report::Outcome::Finished) {
        // Nothing was changed: the options stay, and the forward button tries again.
        optionsNote_->setText(report.why);
        // Must come before showStep(Options), which then labels the button Retry.
        optionsNote_->show();
        showStep(Options);
        return;
    }
    optionsNote_->hide();
    int const iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    if (report.stayed.isEmpty()) {
        finishedIcon_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(iconSize));
        finishedText_->setText(text("%1 has been removed from your computer."));
        finishedList_->clear();
    } else {
        finishedIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
        finishedText_->setText(QStringLiteral("The uninstaller is done. These items stayed:"));
        // join() puts the separator only between entries, so the first bullet is added in front:
        // "a" and "b" become "• a" and "• b" on two lines.
        finishedList_->setText(QStringLiteral("• ") + report.stayed.join(QStringLiteral("\n• ")));
    }
    showStep(Finished);
}

} // namespace uninstaller

#include "moc_wizard.cpp"
