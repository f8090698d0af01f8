/*
 * Builds the question asked before a project is closed and turns the answer into one number that
 * the caller reads afterwards. Impl creates the widgets, lays them out and keeps the answer. The
 * three buttons and the Return and Enter keys go through choose(), which stores the answer and
 * then accepts or rejects the dialog. The answer starts as cancel, so closing the dialog without
 * choose() reads as a cancel.
 */
#include "ui/dialogs/new_project_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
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

// The values leave the class as the plain int of newProjectResult(), so renumbering them changes
// what callers receive.
enum Choice
{
    save = 0,
    dontSave = 1,
    cancel = 2,
};

} // namespace

class NewProjectDialog::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(NewProjectDialog* dialog) : owner(dialog)
    {
        // The widgets start without a parent; installing the layout at the end of this constructor
        // hands them to the dialog, which then deletes them.
        closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr,
                                                   ui::controls::FlatButton::Custom);
        closeButton->setCursor(Qt::PointingHandCursor);
        closeButton->setEnabledBorder(false);
        closeButton->setEnabledBackground(false);
        closeButton->setContentsMargins(8_dpx, 10_dpy, 10_dpx, 8_dpy);
        // Escape is the keyboard's way out; the focus starts on "Save", the accent choice.
        closeButton->setFocusPolicy(Qt::NoFocus);
        icon = new ui::controls::SvgIconWidget(QStringLiteral("dialogs/warning"), nullptr);
        questionLabel = new QLabel;
        questionLabel->setWordWrap(true);
        questionLabel->setAlignment(Qt::AlignCenter);
        questionLabel->setMinimumWidth(320_dpx);
        questionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        questionLabel->setTextFormat(Qt::PlainText);
        questionLabel->setContextMenuPolicy(Qt::NoContextMenu);
        questionLabel->setText(QCoreApplication::translate("NewProjectDialog", "Save the project before closing?"));
        saveButton = ui::controls::createActionButton(QString());
        saveButton->setText(QCoreApplication::translate("Mix", "Save"));
        saveButton->setFixedHeight(32_dpy);
        dontSaveButton = ui::controls::createCancelButton(QString());
        dontSaveButton->setText(QCoreApplication::translate("NewProjectDialog", "Do not save"));
        dontSaveButton->setFixedHeight(32_dpy);
        cancelButton = ui::controls::createCancelButton(QString());
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
        cancelButton->setFixedHeight(32_dpy);

        // Queued: the dialog closes only after the button's click handling has returned.
        connect(
            saveButton, &ui::controls::FlatButton::clicked, owner, [this] { choose(save); }, Qt::QueuedConnection);
        connect(
            dontSaveButton, &ui::controls::FlatButton::clicked, owner, [this] { choose(dontSave); },
            Qt::QueuedConnection);
        connect(
            cancelButton, &ui::controls::FlatButton::clicked, owner, [this] { choose(cancel); }, Qt::QueuedConnection);
        // Closing does not pass through choose(), so the stored answer keeps its initial value,
        // cancel.
        connect(closeButton, &ui::controls::FlatButton::clicked, owner, &QWidget::close, Qt::QueuedConnection);

        auto* const content = new QVBoxLayout;
        content->setContentsMargins(40_dpx, 50_dpy, 40_dpx, 40_dpy);
        content->setSpacing(30_dpy);
        content->addWidget(icon, 0, Qt::AlignHCenter);
        auto* const texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(10_dpy);
        texts->addWidget(questionLabel);
        content->addLayout(texts);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(14_dpx);
        buttons->addWidget(dontSaveButton);
        buttons->addWidget(cancelButton);
        buttons->addWidget(saveButton);
        content->addLayout(buttons);
        auto* const grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addLayout(content, 0, 0);
        // The button shares the one grid cell with the content, so it lies over the top right
        // corner and takes no room from the question.
        grid->addWidget(closeButton, 0, 0, Qt::AlignRight | Qt::AlignTop);
        owner->setLayout(grid);
    }

    void choose(Choice choice)
    {
        // Stored first, because accept() and reject() can end the caller's wait and the answer
        // must be readable by then. For example, dontSave stores 1 and accepts, while cancel
        // stores 2 and rejects.
        newProjectResult = choice;
        if (choice == cancel)
            owner->reject();
        else
            owner->accept();
    }

    void retranslateUI() override { closeButton->setToolTip(QCoreApplication::translate("Mix", "Close")); }

    void updateTheme() override
    {
        // Without a theme the label keeps the font and colour it has.
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(QFont::Medium);
        questionLabel->setFont(font);
        applyLabelColour(questionLabel, theme->text().pressed(0));
    }

    NewProjectDialog* owner;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    QLabel* questionLabel = nullptr;
    ui::controls::FlatButton* saveButton = nullptr;
    ui::controls::FlatButton* dontSaveButton = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    int newProjectResult = cancel;
};

// Impl's constructor sets neither the tooltip nor the label's font and colour, so both updates run
// once here, when d is ready.
NewProjectDialog::NewProjectDialog()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>(this))
{
    d->retranslateUI();
    d->updateTheme();
}

// Defaulted here, where Impl is a complete type, as the unique_ptr needs to delete it.
NewProjectDialog::~NewProjectDialog() = default;

int NewProjectDialog::newProjectResult() const
{
    return d->newProjectResult;
}

void NewProjectDialog::showEvent(QShowEvent* event)
{
    DialogWidget::showEvent(event);
    d->saveButton->setFocus(Qt::OtherFocusReason);
}

void NewProjectDialog::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key, Key_Enter the keypad's. Both end here and are not passed on, so
    // the base class cannot act on them as well; choose() runs at once, not queued as for the
    // buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        d->choose(save);
        return;
    }
    DialogWidget::keyPressEvent(event);
}

QSize NewProjectDialog::sizeForPresenter() const
{
    // An invalid size asks for nothing in particular, so the result is the smallest size the
    // layout accepts, including the height the wrapped question needs at that width.
    return QLayout::closestAcceptableSize(this, QSize(-1, -1));
}

} // namespace ui::dialogs

#include "moc_new_project_dialog.cpp"
