/*
 * Ties a group of controls to the stored settings of one kind of output file. The constructor
 * fills the controls from the settings and connects them, so that user changes are written
 * straight back. Changes to the copy folders, from here or elsewhere, lead to rebuildRows(), which
 * throws the folder rows away and creates them again from the stored list. The host has to call
 * addTo() to place the controls, and retranslate() and onThemeChanged() to give the labels their
 * text and fonts, since the constructor does none of this.
 */
#include "ui/settings/view/common/output_files_section.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"
#include "ui/settings/view/common/choose_path_button.h"
#include "ui/settings/view/common/path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ui::settings::view::common {

using core::facade::Settings;
using ui::common::State;
using ui::common::VisualState;

class OutputFilesSection::Impl
{
public:
    // The two labels and copyLayout are created without a parent; nothing owns them until addTo()
    // puts them into the page's layout.
    Impl(OutputFilesSection* owner, QWidget* page, Settings* settings, Settings::OutputFiles files, Look const& look)
        : owner(owner), page(page), settings(settings), files(files), look(look),
          saveCopy(new ui::controls::CheckBox(page, look.wrappedSaveCopy)), saveToLabel(new ui::controls::PlainText()),
          namingLabel(new ui::controls::PlainText()), saveTo(new Path(settings->outputFolder(files), page)),
          addButton(new ChoosePathButton(page)), naming(new ui::controls::LineEdit(page)),
          hint(new ui::controls::PlainText(page)), copyLayout(new QVBoxLayout)
    {
        saveCopy->setObjectName(QStringLiteral("saveCopy"));
        saveTo->setObjectName(QStringLiteral("saveTo"));
        addButton->setObjectName(QStringLiteral("addCopyFolder"));
        naming->setObjectName(QStringLiteral("fileNaming"));
        if (look.wrappedSaveCopy) {
            saveCopy->setWordWrap(true);
            saveCopy->setFont(ui::fonts::regularPx(ui::helpers::considerDpiY(12)));
        }
        saveCopy->setChecked(settings->isCopyEnabled(files));
        saveTo->setEnabledDeletedButton(false);
        naming->setFixedHeight(30_dpy);
        naming->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The placeholder keeps the pattern the page was opened with: an emptied field stores it again.
        QString const pattern = settings->fileNamePattern(files);
        naming->setPlaceholderText(pattern);
        naming->setText(pattern);
        hint->setText(QStringLiteral("+ 1, 2, 3 ..."));
        copyLayout->setSpacing(8_dpy);
        copyLayout->setContentsMargins(0, 0, 0, 0);
        rebuildRows();
        // A store may hold more folders than can be added here; adding waits until a row is deleted.
        addButton->setEnabled(settings->copyFolders(files).size() < Settings::maxCopyFolders());

        // this-> is needed in these lambdas: a plain settings or files would name the
        // constructor's parameter, which is not captured. The owner is the context object, so the
        // connections end with it.
        QObject::connect(saveCopy, &ui::controls::BaseButton::clicked, owner, [this] {
            this->settings->setCopyEnabled(this->files, saveCopy->isChecked());
            // The stored list reads differently once copying is switched, so the rows vanish or
            // come back here.
            rebuildRows();
        });
        QObject::connect(saveTo, &Path::pathChanged, owner, [this](QString const&, QString const& chosen) {
            this->settings->setOutputFolder(this->files, chosen);
        });
        QObject::connect(addButton, &ChoosePathButton::clicked, owner, [this] { addFolder(); });
        // Connected after the setText() above, so showing the stored pattern does not store it
        // again.
        QObject::connect(naming, &ui::controls::LineEdit::textChanged, owner, [this] {
            QString const text = naming->text();
            // If the page opened with the pattern "Clip" and the user clears the field, "Clip" is
            // stored, not an empty pattern.
            this->settings->setFileNamePattern(this->files, text.isEmpty() ? naming->placeholderText() : text);
        });
        QObject::connect(settings, &Settings::copyFoldersChanged, owner, [this](Settings::OutputFiles changed) {
            // The signal covers every kind of output file; another section's change is ignored.
            if (changed == this->files)
                rebuildRows();
        });
        QObject::connect(settings, &Settings::copyEnabledChanged, owner,
                         [this](Settings::OutputFiles changed, bool on) {
                             // After a click on this very box the two values agree already, and
                             // the click handler rebuilds the rows itself. The rebuild here serves
                             // changes made elsewhere.
                             if (changed == this->files && on != saveCopy->isChecked())
                                 rebuildRows();
                         });
    }

    // The rows follow the stored list, which reads empty while copying is off.
    void rebuildRows()
    {
        // Read back from the store, not from the box, so that a change made elsewhere shows in the
        // box as well.
        saveCopy->setChecked(settings->isCopyEnabled(files));
        addButton->setVisible(saveCopy->isChecked());
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately. The widget goes through deleteLater() because a rebuild may be running
        // inside a signal of that same row.
        while (QLayoutItem* const item = copyLayout->takeAt(0)) {
            if (QWidget* const widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        // The old pointers refer to rows about to be deleted and must not stay reachable through
        // copyRows().
        rows.clear();
        QStringList const folders = settings->copyFolders(files);
        for (QString const& folder : folders) {
            auto* const row = new Path(folder, page);
            row->setObjectName(QStringLiteral("copyFolder"));
            row->setEnabledDeletedButton(true);
            // A copy row shows the delete button in place of the folder button; clicking the path
            // text still opens the folder dialog.
            row->setFolderButtonVisible(false);
            QObject::connect(row, &Path::pathChanged, owner, [this](QString const& previous, QString const& chosen) {
                // The entry is found by its old text in a freshly read list, not by a remembered
                // index. With "/a" and "/b" stored, changing "/a" to "/c" stores "/c" and "/b", so
                // the order is kept.
                QStringList list = settings->copyFolders(files);
                for (QString& entry : list)
                    if (entry == previous)
                        entry = chosen;
                settings->setCopyFolders(files, list);
            });
            QObject::connect(row, &Path::deleted, owner, [this](QString const& path) { deleteFolder(path); });
            copyLayout->addWidget(row);
            rows.append(row);
        }
        if (!folders.isEmpty())
            copyLayout->setContentsMargins(0, 8_dpy, 0, 0);
    }

    void addFolder()
    {
        QString const chosen = QFileDialog::getExistingDirectory(
            page, QCoreApplication::translate("SettingsDialog", "Open Directory"),
            QStandardPaths::writableLocation(QStandardPaths::HomeLocation), QFileDialog::ShowDirsOnly);
        // The dialog returns an empty string when it is cancelled.
        if (chosen.isEmpty())
            return;
        QStringList list = settings->copyFolders(files);
        // Path shows its folder with native separators too. Storing the same spelling lets the
        // duplicate check here and the exact comparisons made when a row is changed or deleted
        // find the entry.
        QString const folder = QDir::toNativeSeparators(QDir(chosen).absolutePath());
        if (list.contains(folder))
            return;
        list.append(folder);
        // The count is read back from the settings afterwards, so the button follows what was
        // really kept, not the local list.
        settings->setCopyFolders(files, list);
        // A folder beyond the store's limit would be dropped when the program starts again.
        if (settings->copyFolders(files).size() >= Settings::maxCopyFolders())
            addButton->setEnabled(false);
    }

    void deleteFolder(QString const& path)
    {
        QStringList list = settings->copyFolders(files);
        // Removes every entry equal to the path, so a folder listed twice goes completely.
        list.removeAll(path);
        settings->setCopyFolders(files, list);
        // The button comes back only below the limit. If the limit were 5 and 7 folders were
        // stored, deleting one leaves 6 and the button stays off; it returns when 4 are left.
        if (settings->copyFolders(files).size() < Settings::maxCopyFolders())
            addButton->setEnabled(true);
    }

    OutputFilesSection* const owner;
    // Parent of the controls and of the folder dialog.
    QWidget* const page;
    Settings* const settings;
    Settings::OutputFiles const files;
    Look const look;
    ui::controls::CheckBox* const saveCopy;
    ui::controls::PlainText* const saveToLabel;
    ui::controls::PlainText* const namingLabel;
    Path* const saveTo;
    ChoosePathButton* const addButton;
    ui::controls::LineEdit* const naming;
    ui::controls::PlainText* const hint;
    // Holds nothing but the copy rows, so a rebuild can empty it without touching the rest of the
    // page.
    QVBoxLayout* const copyLayout;
    // The rows now in copyLayout, in the order of the stored list; the page owns them.
    QList<Path*> rows;
};

OutputFilesSection::OutputFilesSection(QWidget* page, Settings* settings, Settings::OutputFiles files, Look const& look)
    : QObject(page), d(std::make_unique<Impl>(this, page, settings, files, look))
{}

OutputFilesSection::~OutputFilesSection() = default;

void OutputFilesSection::addTo(QVBoxLayout* layout)
{
    layout->addWidget(d->saveToLabel, 0, Qt::AlignLeft);
    layout->addSpacing(4_dpy);
    layout->addWidget(d->saveTo);
    layout->addSpacing(16_dpy);
    layout->addWidget(d->saveCopy, 0, Qt::AlignLeft);
    layout->addLayout(d->copyLayout);
    layout->addSpacing(8_dpy);
    layout->addWidget(d->addButton);
    // The gaps in Look are unscaled and known only at run time, where the _dpy literal cannot be
    // used, so they are scaled here.
    layout->addSpacing(ui::helpers::considerDpiY(d->look.gapAboveNaming));
    layout->addWidget(d->namingLabel, 0, Qt::AlignLeft);
    layout->addSpacing(ui::helpers::considerDpiY(d->look.gapBelowNaming));
    auto* const row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(d->naming);
    row->addSpacing(10_dpx);
    d->hint->setContentsMargins(0, ui::helpers::considerDpiY(d->look.hintTopMargin), 0, 0);
    row->addWidget(d->hint, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(row);
}

void OutputFilesSection::retranslate()
{
    d->saveToLabel->setText(QCoreApplication::translate("SettingsDialog", "Save to"));
    d->namingLabel->setText(QCoreApplication::translate("SettingsDialog", "Output File Naming"));
    d->saveCopy->setText(QCoreApplication::translate("SettingsDialog", "Save Copy"));
}

void OutputFilesSection::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    // A local copy of the theme's font, changed once and shared by both labels.
    QFont titleFont = theme->titleFont();
    titleFont.setPixelSize(12_dpy);
    titleFont.setWeight(QFont::Medium);
    for (ui::controls::PlainText* const label : {d->saveToLabel, d->namingLabel}) {
        label->setFont(titleFont);
        label->setTextColor(theme->text().color(State(0, VisualState::pressed)));
    }
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    d->hint->setFont(textFont);
    d->hint->setTextColor(theme->text().color(State(0, VisualState::disabled)));
}

Path* OutputFilesSection::saveTo() const
{
    return d->saveTo;
}

ui::controls::CheckBox* OutputFilesSection::saveCopy() const
{
    return d->saveCopy;
}

ChoosePathButton* OutputFilesSection::addButton() const
{
    return d->addButton;
}

ui::controls::LineEdit* OutputFilesSection::naming() const
{
    return d->naming;
}

// The pointers are good until the next rebuildRows(), so fetch them again after any change to the
// copy folders.
QList<Path*> OutputFilesSection::copyRows() const
{
    return d->rows;
}

} // namespace ui::settings::view::common
