/*
 * Lets the user choose what an export contains and where it goes, but writes no export itself. The
 * type in the given options decides once which controls exist: a project gets the audio choice,
 * any other type gets the template choice with its preview block. show() copies options into the
 * controls and collect() reads the controls back into a new set. Save and Cancel clicks are
 * forwarded to the dialog's saveClicked and cancelClicked, and the caller shows a running export
 * through setProgressAnimationState() and setProgress().
 */
#include "ui/dialogs/export_import/project_export.h"

#include "libcore/misc/file_kinds.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/spinner_animation.h"
#include "ui/controls/stroke_line.h"
#include "ui/dialogs/dependencies/progress_bar.h"
#include "ui/dialogs/header.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace ui::dialogs::export_import {

namespace {

// The English text is the lookup key within this one context, and Qt returns it unchanged when no
// translation is found. Changing a literal therefore also detaches it from its translations.
QString dialogText(char const* text)
{
    return QCoreApplication::translate("ProjectExportDialog", text);
}

// The folder of the path joined with its name up to its last dot, in native separators.
QString withoutExtension(QString const& path)
{
    QFileInfo const file(path);
    // An empty path stays empty, which collect() relies on to leave it without an extension.
    // Otherwise only the last suffix is cut: "/shows/tour.v2.abc" becomes "/shows/tour.v2".
    if (path.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QDir(file.path()).filePath(file.completeBaseName()));
}

ui::controls::FlatButton* makeBrowseButton()
{
    auto* const button = new ui::controls::FlatButton(QStringLiteral("common_folder"), 0, QString(), nullptr,
                                                      ui::controls::FlatButton::Transparent);
    button->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

ui::controls::CheckBox* makeCheckBox()
{
    auto* const box = new ui::controls::CheckBox;
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

} // namespace

// Holds the widgets by plain pointer; once they are laid out, Qt's parent-child tree owns them.
// Controls that the export type does not use stay null, so code touching them must test first.
class ProjectExport::Impl : public ui::WidgetImplBase
{
public:
    // The order matters: the widgets are created, then laid out, then connected, and only then
    // filled, since the four calls at the end use nearly all of them without a check.
    Impl(ProjectExport* owner, ui::project::ExportOptions const& options) : owner(owner), type(options.type)
    {
        bool const project = type == ui::project::ExportOptions::projectType;

        header = new ui::dialogs::Header;
        topLine = new ui::controls::StrokeLine;
        topLine->setAlignment(Qt::AlignTop);
        topLine->setThickness(double(0.4_dpy));
        topLine->setColor(Qt::black);
        bottomLine = new ui::controls::StrokeLine;
        bottomLine->setAlignment(Qt::AlignBottom);
        bottomLine->setThickness(double(0.4_dpy));
        bottomLine->setColor(Qt::black);

        saveAsLabel = new ui::controls::PlainText;
        // The label is disabled together with the scroll area while an export runs. Full opacity
        // here leaves the dimming to the one effect set in setProgressAnimationState(), so that it
        // is not applied twice.
        saveAsLabel->setDisabledOpacity(1.0);
        targetEdit = new ui::controls::LineEdit;
        // The path changes only through show() and chooseTarget(), which both pass it through
        // withoutExtension(); typing could break that form.
        targetEdit->setReadonly(true);
        targetEdit->setFixedHeight(30_dpy);
        targetBrowse = makeBrowseButton();
        layoutBox = makeCheckBox();
        // Purely informative: it is checked, cannot be changed, and collect() does not read it.
        layoutBox->setChecked(true);
        layoutBox->setEnabled(false);
        if (project)
            audioBox = makeCheckBox();
        effectsBox = makeCheckBox();
        if (!project) {
            templateBox = makeCheckBox();
            // Groups the preview controls so that the template choice can show or hide them in one
            // step.
            templateBlock = new QWidget;
            previewLabel = new ui::controls::PlainText;
            previewLabel->setDisabledOpacity(1.0);
            previewEdit = new ui::controls::LineEdit;
            previewEdit->setReadonly(true);
            previewEdit->setFixedHeight(30_dpy);
            previewBrowse = makeBrowseButton();
        }
        separator = new ui::controls::Separator;
        separator->setFixedHeight(1_dpy);
        sourcesLabel = new ui::controls::PlainText;
        sourcesLabel->setDisabledOpacity(1.0);
        sourcesLabel->setWordWrap(true);
        // Taken by reference to the pointer, so that the loop fills the array itself and not a
        // copy of each element.
        for (auto*& box : fileBoxes)
            box = makeCheckBox();

        auto* const content = new QWidget;
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        column->setSpacing(0);
        column->addWidget(saveAsLabel, 0, Qt::AlignLeft);
        column->addSpacing(4_dpy);
        auto* const target = new QHBoxLayout;
        target->setContentsMargins(0, 0, 0, 0);
        target->setSpacing(8_dpy);
        target->addWidget(targetEdit, 1);
        target->addWidget(targetBrowse);
        column->addLayout(target);
        column->addSpacing(24_dpy);
        auto* const choices = new QVBoxLayout;
        choices->setContentsMargins(0, 0, 0, 0);
        choices->setSpacing(16_dpy);
        choices->addWidget(layoutBox, 0, Qt::AlignLeft);
        // The null tests here and below repeat the decision made from the type, so exactly the
        // controls that were created enter the layout.
        if (audioBox)
            choices->addWidget(audioBox, 0, Qt::AlignLeft);
        choices->addWidget(effectsBox, 0, Qt::AlignLeft);
        if (templateBox) {
            choices->addWidget(templateBox, 0, Qt::AlignLeft);
            auto* const block = new QVBoxLayout(templateBlock);
            block->setContentsMargins(0, 0, 0, 0);
            block->setSpacing(0);
            block->addWidget(previewLabel, 0, Qt::AlignLeft);
            block->addSpacing(4_dpy);
            auto* const preview = new QHBoxLayout;
            preview->setContentsMargins(0, 0, 0, 0);
            preview->setSpacing(8_dpy);
            preview->addWidget(previewEdit, 1);
            preview->addWidget(previewBrowse);
            block->addLayout(preview);
            choices->addWidget(templateBlock);
        }
        column->addLayout(choices);
        column->addSpacing(24_dpy);
        column->addWidget(separator);
        column->addSpacing(16_dpy);
        auto* const files = new QVBoxLayout;
        files->setContentsMargins(0, 0, 0, 0);
        files->setSpacing(16_dpy);
        files->addWidget(sourcesLabel);
        for (auto* box : fileBoxes)
            files->addWidget(box, 0, Qt::AlignLeft);
        column->addLayout(files);
        // Takes the spare height when the dialog is taller than its content, keeping the controls
        // together at the top.
        column->addStretch(1);

        scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setScrollPadding(4_dpx);
        scroll->setScrollThickness(6_dpx, 6_dpx);
        scroll->setWidget(content);

        spinner = new ui::controls::SpinnerAnimation;
        spinner->setLineThickness(double(4_dpx));
        spinner->setFixedSize(40_dpx, 40_dpy);

        panel = new ui::controls::SimpleColoredWidget;
        auto* const panelGrid = new QGridLayout(panel);
        panelGrid->setContentsMargins(0, 0, 0, 0);
        // Both widgets share one grid cell, so the spinner lies centred over the scroll area. As a
        // sibling and not a child it is neither disabled nor dimmed along with it.
        panelGrid->addWidget(scroll, 0, 0);
        panelGrid->addWidget(spinner, 0, 0, Qt::AlignCenter);

        percentLabel = new ui::controls::PlainText;
        percentLabel->setAlignment(Qt::AlignCenter);
        progressBar = new ui::dialogs::dependencies::ProgressBar;
        progressBar->setFixedHeight(8_dpy);
        // The hidden bar keeps its place in the footer. Otherwise its stretch would vanish with it
        // and the footer's other items would shift whenever an export starts or ends.
        QSizePolicy keep = progressBar->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        progressBar->setSizePolicy(keep);
        cancelButton = ui::controls::createCancelButton(QString());
        cancelButton->setMinimumWidth(86_dpx);
        cancelButton->setFixedHeight(32_dpx);
        saveButton = ui::controls::createActionButton(QString());
        saveButton->setMinimumWidth(102_dpx);
        saveButton->setFixedHeight(32_dpx);

        footer = new ui::controls::SimpleColoredWidget;
        footer->setFixedHeight(46_dpy);
        auto* const foot = new QHBoxLayout(footer);
        foot->setContentsMargins(16_dpx, 0, 8_dpx, 0);
        foot->setSpacing(0);
        foot->addWidget(percentLabel, 0, Qt::AlignCenter);
        foot->addSpacing(13_dpx);
        foot->addWidget(progressBar, 1);
        foot->addSpacing(24_dpx);
        foot->addWidget(cancelButton, 0, Qt::AlignRight | Qt::AlignVCenter);
        foot->addSpacing(6_dpx);
        foot->addWidget(saveButton, 0, Qt::AlignRight | Qt::AlignVCenter);

        // Installing the layout on the dialog makes the header, lines, panel and footer its
        // children, which settles their ownership.
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(header);
        layout->addWidget(topLine);
        layout->addWidget(panel, 1);
        layout->addWidget(bottomLine);
        layout->addWidget(footer);
        // Only the height can change, and the panel takes all of the gain through its stretch
        // factor.
        owner->setFixedWidth(540_dpx);
        owner->setMinimumHeight(420_dpy);

        // This and the other queued connections run after the button has finished handling its
        // click, so closing the dialog or opening a file dialog does not happen inside the
        // button's own event handling.
        connect(header, &ui::dialogs::Header::closeClicked, owner, &QWidget::close, Qt::QueuedConnection);
        connect(saveButton, &ui::controls::FlatButton::clicked, owner, &ProjectExport::saveClicked,
                Qt::QueuedConnection);
        connect(cancelButton, &ui::controls::FlatButton::clicked, owner, &ProjectExport::cancelClicked,
                Qt::QueuedConnection);
        connect(
            targetBrowse, &ui::controls::FlatButton::clicked, this, [this] { chooseTarget(); }, Qt::QueuedConnection);
        if (templateBox) {
            // Follows the user's clicks only; show() sets the block's visibility itself when it
            // fills the check box.
            connect(templateBox, &ui::controls::CheckBox::clicked, this,
                    [this] { templateBlock->setVisible(templateBox->isChecked()); });
            connect(
                previewBrowse, &ui::controls::FlatButton::clicked, this, [this] { choosePreview(); },
                Qt::QueuedConnection);
        }

        // Comes after the connections and uses the same controls that collect() reads, so
        // options() is meaningful as soon as the constructor returns.
        show(options);
        retranslateUI();
        updateTheme();
        // Brings the widgets in line with `running` being false: the spinner, percentage and bar
        // would otherwise appear with the dialog.
        setProgressAnimationState(false);
    }

    // The target is shown without its extension; collect() puts it back according to the type.
    void show(ui::project::ExportOptions const& options)
    {
        targetEdit->setText(withoutExtension(options.path));
        if (audioBox)
            audioBox->setChecked(options.exportAudioSettings);
        effectsBox->setChecked(options.exportActiveEffects);
        if (templateBox) {
            templateBox->setChecked(options.exportAsTemplate);
            templateBlock->setVisible(options.exportAsTemplate);
        }
        // The order must match the meaning of the indexes in fileBoxes, which collect() and
        // retranslateUI() also rely on.
        bool const flags[] = {options.exportEffectFiles, options.exportImageFiles, options.exportMovieFiles,
                              options.exportPdfFiles, options.exportPptFiles};
        for (int k = 0; k < 5; ++k)
            fileBoxes[k]->setChecked(flags[k]);
    }

    // Every type other than projectType is given the preset extension, the same split as in the
    // constructor.
    QString extension() const
    {
        return type == ui::project::ExportOptions::projectType ? core::misc::projectFileExtension()
                                                               : core::misc::videoPresetFileExtension();
    }

    // Builds a fresh set from the present state of the controls. If the extension were "abc", the
    // shown "tour" would give "tour.abc", while "tour.ABC" would stay as it is because case is
    // ignored. An empty target gives an empty path and not a bare extension.
    ui::project::ExportOptions collect() const
    {
        ui::project::ExportOptions options;
        options.type = type;
        QString path = targetEdit->text();
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + extension(), Qt::CaseInsensitive))
            path += QLatin1Char('.') + extension();
        // The edit shows native separators; the options carry Qt's forward slashes.
        options.path = QDir::fromNativeSeparators(path);
        // The pointer test comes first because this box exists only for a project; for other types
        // the result is false. The template flag below works the same way round.
        options.exportAudioSettings = audioBox && audioBox->isChecked();
        options.exportActiveEffects = effectsBox->isChecked();
        options.exportAsTemplate = templateBox && templateBox->isChecked();
        // A preview picked earlier stays in the hidden edit when the template box is cleared, but
        // is not handed out. With the box checked, an empty path means that no preview file was
        // picked.
        options.templatePreviewPath = options.exportAsTemplate ? previewEdit->text() : QString();
        options.exportEffectFiles = fileBoxes[0]->isChecked();
        options.exportImageFiles = fileBoxes[1]->isChecked();
        options.exportMovieFiles = fileBoxes[2]->isChecked();
        options.exportPdfFiles = fileBoxes[3]->isChecked();
        options.exportPptFiles = fileBoxes[4]->isChecked();
        return options;
    }

    void chooseTarget()
    {
        // The dialog opens at the present target. An empty answer means nothing was chosen, and
        // the old target stays.
        QString const chosen =
            ui::helpers::saveFileDialogAt(QCoreApplication::translate("ExportPresets", "Save Project"),
                                          targetEdit->text(), ui::helpers::openProjectFilter());
        if (!chosen.isEmpty())
            targetEdit->setText(withoutExtension(chosen));
    }

    void choosePreview()
    {
        // Starts at the file picked before, or in the user's pictures folder the first time. An
        // empty answer keeps the earlier choice.
        QString start = previewEdit->text();
        if (start.isEmpty())
            start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QString const chosen =
            ui::helpers::openFileDialogAt(dialogText("Open Preview File"), start, ui::helpers::savePNGFilesFilter());
        if (!chosen.isEmpty())
            previewEdit->setText(chosen);
    }

    // Switches between choosing and exporting. Only the scroll area is disabled; the header and
    // footer lie outside it, so Cancel and Save still take clicks during a run.
    void setProgressAnimationState(bool on)
    {
        running = on;
        scroll->setEnabled(!on);
        spinner->setVisible(on);
        percentLabel->setVisible(on);
        progressBar->setVisible(on);
        if (on) {
            // Made anew each time because the widget owns its effect: installing another one or
            // passing null deletes it, so a kept pointer would dangle. Calling this twice with
            // true just replaces the first effect.
            auto* const effect = new QGraphicsOpacityEffect(scroll);
            effect->setOpacity(0.3);
            scroll->setGraphicsEffect(effect);
        } else {
            scroll->setGraphicsEffect(nullptr);
        }
    }

    // Takes a fraction, where 1.0 is the whole. The percentage is cut and not rounded: 0.999 shows
    // 99%, so 100% does not appear before the end.
    void setProgress(double progress)
    {
        percentLabel->setText(QString::number(qint64(std::trunc(progress * 100.0))) + QLatin1Char('%'));
        progressBar->setProgress(progress);
    }

    // Sets texts only and leaves paths, check marks and the percentage alone, so it can be
    // repeated at any time without losing what the user chose.
    void retranslateUI() override
    {
        bool const project = type == ui::project::ExportOptions::projectType;
        header->setText(project ? QCoreApplication::translate("ExportPresets", "Save Project")
                                : QCoreApplication::translate("ExportPresets", "Export Preset"));
        saveAsLabel->setText(dialogText("Save As"));
        layoutBox->setText(dialogText("Export preset layout"));
        if (audioBox)
            audioBox->setText(dialogText("Export audio settings (audio inputs and playlist)"));
        effectsBox->setText(dialogText("Export active effects"));
        if (templateBox) {
            templateBox->setText(dialogText("Export as a Template"));
            previewLabel->setText(dialogText("Template Preview"));
            previewEdit->setPlaceholderText(dialogText("Generate Template Preview"));
        }
        sourcesLabel->setText(dialogText("Also export source files (for further use on another machine):"));
        // Same order as the indexes of fileBoxes; moving an entry here would put a wrong caption
        // on a box that still sets its old option.
        char const* const files[] = {"Effect files", "Image files", "Movie files", "PDF files", "PPT files"};
        for (int k = 0; k < 5; ++k)
            fileBoxes[k]->setText(dialogText(files[k]));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
        saveButton->setText(QCoreApplication::translate("Mix", "Save"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the controls keep the look they have.
        if (!theme)
            return;
        separator->setFillColor(theme->backgroundDark());
        separator->setBackgroundColor(theme->backgroundDark());
        panel->setColor(theme->backgroundLight());
        footer->setColor(theme->backgroundLight());
        QFont title = theme->titleFont();
        title.setPixelSize(12_dpy);
        title.setWeight(57);
        QFont percent = theme->titleFont();
        percent.setPixelSize(14_dpy);
        percent.setWeight(57);
        QFont text = theme->textFont();
        text.setPixelSize(12_dpy);
        QColor const strong = theme->text().pressed(0);
        // previewLabel is null for a project, hence the test inside the loop.
        for (auto* label : {saveAsLabel, previewLabel}) {
            if (!label)
                continue;
            label->setFont(title);
            label->setTextColor(strong);
        }
        percentLabel->setFont(percent);
        percentLabel->setTextColor(strong);
        sourcesLabel->setFont(text);
        // The disabled text colour only sets this hint apart from the headings; the label itself
        // is not disabled by it.
        sourcesLabel->setTextColor(theme->text().disabled(0));
        owner->update();
    }

    // Not owned: the dialog holds this object and therefore outlives it.
    ProjectExport* const owner;
    // Constant because the set of controls was built for it; a different type needs a new dialog.
    int const type;
    // Written only by setProgressAnimationState(), so it stays in step with what the widgets show.
    bool running = false;
    ui::dialogs::Header* header = nullptr;
    ui::controls::StrokeLine* topLine = nullptr;
    ui::controls::StrokeLine* bottomLine = nullptr;
    ui::controls::SimpleColoredWidget* panel = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    ui::controls::SpinnerAnimation* spinner = nullptr;
    ui::controls::PlainText* saveAsLabel = nullptr;
    ui::controls::LineEdit* targetEdit = nullptr;
    ui::controls::FlatButton* targetBrowse = nullptr;
    ui::controls::CheckBox* layoutBox = nullptr;
    // Null unless a project is exported.
    ui::controls::CheckBox* audioBox = nullptr;
    ui::controls::CheckBox* effectsBox = nullptr;
    // This box and the four preview members after it exist together or not at all: they are null
    // for a project.
    ui::controls::CheckBox* templateBox = nullptr;
    QWidget* templateBlock = nullptr;
    ui::controls::PlainText* previewLabel = nullptr;
    ui::controls::LineEdit* previewEdit = nullptr;
    ui::controls::FlatButton* previewBrowse = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::controls::PlainText* sourcesLabel = nullptr;
    // By index: 0 effects, 1 images, 2 movies, 3 PDF, 4 PPT. show(), collect() and retranslateUI()
    // each depend on this order.
    ui::controls::CheckBox* fileBoxes[5] = {};
    ui::controls::SimpleColoredWidget* footer = nullptr;
    ui::controls::PlainText* percentLabel = nullptr;
    ui::dialogs::dependencies::ProgressBar* progressBar = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* saveButton = nullptr;
};

// Impl's constructor already lays out this dialog while `d` is not set yet, so nothing it calls
// may go through `d`.
ProjectExport::ProjectExport(ui::project::ExportOptions const& options)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, options))
{}

// Defined here because unique_ptr needs the complete Impl to delete it. Impl goes before the base
// class deletes the child widgets, which also cuts the connections that have it as context.
ProjectExport::~ProjectExport() = default;

// Reads the controls at the time of the call, so a result obtained earlier does not follow later
// clicks.
ui::project::ExportOptions ProjectExport::options() const
{
    return d->collect();
}

void ProjectExport::setProgressAnimationState(bool running)
{
    d->setProgressAnimationState(running);
}

bool ProjectExport::isProgressAnimationRunning() const
{
    return d->running;
}

// Updates the values only; the label and the bar stay hidden until setProgressAnimationState(true)
// shows them.
void ProjectExport::setProgress(double progress)
{
    d->setProgress(progress);
}

} // namespace ui::dialogs::export_import

#include "moc_project_export.cpp"
