/*
 * Asks what should happen to the current presets before an import and keeps the answer for its
 * caller. Either choice button goes through choose(), which stores the answer and then accepts the
 * dialog; the cross closes it and leaves the answer at closed. The caller reads selectResult() and
 * dontShowAgain() once the dialog has ended, so the dialog object must still exist at that point.
 */
#include "ui/dialogs/export_import/project_import_warning.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::export_import {

// The controls start without a parent and get one when their layouts join the grid on owner, so Qt
// deletes them with the dialog and the pointers here own nothing.
class ProjectImportWarning::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(ProjectImportWarning* owner) : owner(owner)
    {
        closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr,
                                                   ui::controls::FlatButton::Custom);
        closeButton->setEnabledBorder(false);
        closeButton->setEnabledBackground(false);
        closeButton->setCursor(Qt::PointingHandCursor);
        closeButton->setContentsMargins(8_dpx, 10_dpy, 10_dpx, 8_dpy);
        icon = new ui::controls::SvgIconWidget(QStringLiteral("dialogs/warning"), nullptr);
        message = new ui::controls::PlainText;
        message->setWordWrap(true);
        message->setFixedWidth(256_dpx);
        message->setFont(ui::fonts::regularPx(12_dpy));
        message->setTextColor(QColor(QStringLiteral("#667A83")));
        message->setAlignment(Qt::AlignHCenter);
        saveButton = ui::controls::createCancelButton(QString());
        importButton = ui::controls::createActionButton(QString());
        for (auto* button : {saveButton, importButton}) {
            button->setFont(ui::fonts::mediumPx(12_dpy));
            button->setFixedHeight(28_dpy);
            button->setMinimumWidth(140_dpx);
        }
        dontShow = new ui::controls::CheckBox;

        auto* const column = new QVBoxLayout;
        column->setContentsMargins(24_dpx, 24_dpy, 24_dpx, 24_dpy);
        column->setSpacing(24_dpy);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(message, 0, Qt::AlignHCenter);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8_dpx);
        buttons->addWidget(saveButton);
        buttons->addWidget(importButton);
        column->addLayout(buttons);
        column->addWidget(dontShow, 0, Qt::AlignHCenter);
        auto* const grid = new QGridLayout(owner);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addLayout(column, 0, 0);
        // Shares cell 0,0 with the column, so the cross lies over the top right corner instead of
        // pushing the content down by a row.
        grid->addWidget(closeButton, 0, 0, Qt::AlignRight | Qt::AlignTop);

        connect(closeButton, &ui::controls::FlatButton::clicked, owner, &QWidget::close, Qt::QueuedConnection);
        // Queued, so the dialog ends only after the button has finished emitting its click.
        connect(
            saveButton, &ui::controls::FlatButton::clicked, this, [this] { choose(saveCurrent); },
            Qt::QueuedConnection);
        connect(
            importButton, &ui::controls::FlatButton::clicked, this, [this] { choose(importNew); },
            Qt::QueuedConnection);
        // Needs all the controls to exist; the buttons were created with empty texts and get their
        // first ones here.
        retranslateUI();
        updateTheme();
    }

    void choose(Choice choice)
    {
        // Stored before accept(), because code that reacts to the end of the dialog may read it at
        // once. Both buttons accept, so only this value tells them apart: 1 for saving, 2 for
        // importing.
        result = choice;
        owner->accept();
    }

    void retranslateUI() override
    {
        message->setText(QCoreApplication::translate(
            "ImportProjectWarning", "Importing a preset collection will overwrite your current preset collection, do "
                                    "you want to save it before importing?"));
        saveButton->setText(QCoreApplication::translate("ImportProjectWarning", "Save Current Presets"));
        importButton->setText(QCoreApplication::translate("ImportProjectWarning", "Import New Presets"));
        dontShow->setText(QCoreApplication::translate("Mix", "Don't show this message again"));
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    }

    ProjectImportWarning* const owner;
    // Written only by choose(), so any other way out reads as 0.
    int result = closed;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* message = nullptr;
    ui::controls::FlatButton* saveButton = nullptr;
    ui::controls::FlatButton* importButton = nullptr;
    ui::controls::CheckBox* dontShow = nullptr;
};

ProjectImportWarning::ProjectImportWarning()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>(this))
{}

ProjectImportWarning::~ProjectImportWarning() = default;

int ProjectImportWarning::selectResult() const
{
    return d->result;
}

// Reads the box as it stands, whichever way the dialog ended: a ticked box is reported after the
// cross too, and the caller decides whether that counts.
bool ProjectImportWarning::dontShowAgain() const
{
    return d->dontShow->isChecked();
}

} // namespace ui::dialogs::export_import

#include "moc_project_import_warning.cpp"
