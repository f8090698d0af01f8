/*
 * Shows a small dialog that asks for a name and lets it be accepted only while it is neither empty
 * nor reserved. Each change of the text leads to a fresh check that enables or disables the Create
 * button, and accept() checks again, so no route to it skips the rule. The input, the reserved
 * names and the controls are kept in Impl, which the dialog creates first and deletes itself.
 */
#include "ui/dialogs/name_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stroke_line.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QRegExpValidator>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::dialogs {

namespace {

constexpr unsigned int maximumNameLength = 256;

// The line has no parent yet; the dialog takes it over when it is added to the layout.
ui::controls::StrokeLine* createLine(Qt::Alignment alignment)
{
    auto* const line = new ui::controls::StrokeLine;
    line->setColor(Qt::black);
    line->setThickness(0.4_dpy);
    line->setAlignment(alignment);
    return line;
}

} // namespace

// A QObject so that it can be the receiver of the text and theme connections: once it is deleted,
// calls still queued for it are dropped.
class NameDialog::Impl : public QObject
{
public:
    explicit Impl(NameDialog* dialog) : owner(dialog) {}

    // The comparison ignores case, because both sides are lowered: with "Drums" reserved, "drums"
    // and "DRUMS" are refused too.
    bool isNameValid() const
    {
        QString const text = nameEdit->text();
        return !text.isEmpty() && !reservedNames.contains(text.toLower());
    }

    void updateAcceptButton() { createButton->setEnabled(isNameValid()); }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        titleText->setFont(theme->titleFont());
        titleText->setTextColor(theme->text().hover(0));
    }

    NameDialog* owner;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::PlainText* titleText = nullptr;
    ui::controls::StrokeLine* topLine = nullptr;
    ui::controls::LineEdit* nameEdit = nullptr;
    ui::controls::StrokeLine* bottomLine = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* createButton = nullptr;
    // Holds lower-case names; isNameValid looks up lowered text, so an entry with capitals would
    // never match.
    QSet<QString> reservedNames;
};

NameDialog::NameDialog()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(new Impl(this))
{
    setFixedWidth(300_dpx);

    d->closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), this,
                                                  ui::controls::FlatButton::Transparent);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    // Keeps a click or the Tab key from taking the focus out of the name field.
    d->closeButton->setFocusPolicy(Qt::NoFocus);
    d->titleText = new ui::controls::PlainText(this);
    d->topLine = createLine(Qt::AlignTop);
    d->nameEdit = new ui::controls::LineEdit(this);
    // Admits letters, digits, underscores and spaces: "Bass_2 fx" passes, "Bass-2" does not. The
    // star also admits empty text, so the field can be cleared; isNameValid is what refuses an
    // empty name.
    d->nameEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[\\w ]*")), this));
    d->nameEdit->setMaxLength(maximumNameLength);
    d->bottomLine = createLine(Qt::AlignBottom);
    d->cancelButton = new ui::controls::FlatButton(QCoreApplication::translate("Mix", "Cancel"), nullptr,
                                                   ui::controls::FlatButton::Second);
    d->createButton = new ui::controls::FlatButton(QCoreApplication::translate("Mix", "Create"), nullptr,
                                                   ui::controls::FlatButton::Accent);

    // The field has the focus at once and again once the dialog is on screen, where showing may have moved it.
    d->nameEdit->setFocus(Qt::OtherFocusReason);
    // The field is the timer's context object, so if the dialog is gone before the 500 ms are
    // over, the call is dropped.
    QTimer::singleShot(500, d->nameEdit, [edit = d->nameEdit] { edit->setFocus(); });

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    headerRow->setContentsMargins(16_dpx, 8_dpy, 8_dpx, 8_dpy);
    headerRow->addWidget(d->titleText, 0, Qt::AlignVCenter);
    headerRow->addStretch(0);
    headerRow->addWidget(d->closeButton);
    d->closeButton->setFixedSize(30_dpx, 30_dpy);
    layout->addLayout(headerRow);
    layout->addWidget(d->topLine);
    auto* const inputRow = new QHBoxLayout;
    inputRow->setSpacing(0);
    inputRow->setContentsMargins(16_dpx, int(16_dpy) - d->topLine->sizeHint().height(), 16_dpx,
                                 int(16_dpy) - d->bottomLine->sizeHint().height());
    d->nameEdit->setFixedHeight(30_dpy);
    inputRow->addWidget(d->nameEdit);
    layout->addLayout(inputRow);
    layout->addWidget(d->bottomLine);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
    buttons->setSpacing(8_dpx);
    buttons->addStretch(1);
    d->cancelButton->setMinimumHeight(30_dpy);
    buttons->addWidget(d->cancelButton);
    d->createButton->setMinimumSize(90_dpx, 30_dpy);
    buttons->addWidget(d->createButton);
    layout->addLayout(buttons);

    // No text change has been signalled yet, so the button's first state is set here: disabled, as
    // the field is empty.
    d->updateAcceptButton();

    // Queued, so that the dialog closes only after the button's click handling has returned.
    connect(d->closeButton, &ui::controls::FlatButton::clicked, this, &NameDialog::reject, Qt::QueuedConnection);
    connect(d->cancelButton, &ui::controls::FlatButton::clicked, this, &NameDialog::reject, Qt::QueuedConnection);
    // As the call is queued, accept() judges the text as it stands when the call runs, not when
    // the button was clicked.
    connect(d->createButton, &ui::controls::FlatButton::clicked, this, &NameDialog::accept, Qt::QueuedConnection);
    // The field keeps Return to itself: there it means "Create".
    connect(d->nameEdit, &ui::controls::LineEdit::enterPressed, this, &NameDialog::accept, Qt::QueuedConnection);
    connect(
        d->nameEdit, &ui::controls::LineEdit::textChanged, d, [this] { d->updateAcceptButton(); },
        Qt::QueuedConnection);

    // Without a theme manager the dialog keeps the look it gets from the call below.
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

NameDialog::~NameDialog()
{
    // Impl has no parent, so it is deleted by hand. This happens before the base class deletes the
    // child widgets it points to.
    delete d;
}

void NameDialog::setWindowTitle(QString const& title)
{
    // The title is shown in the dialog's own header, and windowTitle() reads it back from there.
    d->titleText->setText(title);
}

QString NameDialog::windowTitle() const
{
    return d->titleText->text();
}

void NameDialog::setInputPlaceholderText(QString const& text)
{
    d->nameEdit->setPlaceholderText(text);
}

QString NameDialog::inputPlaceholderText() const
{
    return d->nameEdit->placeholderText();
}

void NameDialog::setReservedNames(QStringList const& names)
{
    // Names are added to those given before, and names that differ only in case become one entry.
    for (QString const& name : names)
        d->reservedNames.insert(name.toLower());
    // The text already in the field may have just become reserved.
    d->updateAcceptButton();
}

void NameDialog::setName(QString const& name)
{
    d->nameEdit->setText(name);
    // The connection to textChanged is queued, so the button is brought up to date here without
    // waiting for it.
    d->updateAcceptButton();
}

QString NameDialog::name() const
{
    // Returned as it stands in the field, with its case and spaces kept.
    return d->nameEdit->text();
}

// With a name that is empty or reserved nothing happens, and the dialog stays open.
void NameDialog::accept()
{
    // Return on the host reaches here too, so the rule holds for the keyboard as for the button.
    if (d->isNameValid())
        DialogWidget::accept();
}

} // namespace ui::dialogs

#include "moc_name_dialog.cpp"
