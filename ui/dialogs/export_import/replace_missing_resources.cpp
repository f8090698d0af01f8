/*
 * Turns a list of missing sources into rows of possible replacements, and the user's picks back
 * into one value per source ID. buildRows() groups the sources that miss the same thing, and
 * createRow() gives each group a device list or a file field, depending on its kind. A row keeps
 * its own error mark up to date and returns a null QVariant from choice() while it is unresolved.
 * Apply gathers the other rows' values into chosen and only then accepts, so replacements() is to
 * be read after the dialog has ended.
 */
#include "ui/dialogs/export_import/replace_missing_resources.h"

#include "core/facade/facades.h"
#include "core/facade/sources.h"
#include "ui/common/registered_sign.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/fonts.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace ui::dialogs::export_import {

namespace {

using core::facade::MissingSource;
using Kind = core::video::source::info::Type;

QColor bodyColour()
{
    return QColor(QStringLiteral("#667A83"));
}

ui::controls::PlainText* rowTitle(QString const& text)
{
    auto* const label = new ui::controls::PlainText;
    label->setText(text);
    label->setTextColor(bodyColour());
    label->setFont(ui::fonts::mediumPx(12_dpy));
    return label;
}

ui::controls::PlainText* errorLabel()
{
    auto* const label = new ui::controls::PlainText;
    label->setText(QCoreApplication::translate("ReplaceMissingResources", "Not found or missing, please replace"));
    label->setFont(ui::fonts::regularPx(11_dpy));
    label->setTextColor(QColor(QStringLiteral("#F64C49")));
    // The hidden label keeps its place. Otherwise the stretches in the row would centre the
    // remaining parts anew, and the title and control would jump each time the error comes or
    // goes.
    QSizePolicy keep = label->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    label->setSizePolicy(keep);
    return label;
}

// The key by which missing sources of one kind are one missing thing.
QString keyOf(MissingSource const& source)
{
    // Keys are compared only between sources of equal kind, so a webcam and an IP camera of the
    // same name stay apart. Every kind that createRow() offers a row for needs a key here; without
    // one, its sources would all fall into one row and get the same value.
    switch (source.kind) {
    case Kind::Camera:
    case Kind::IpCamera:
        return source.name;
    case Kind::Image:
    case Kind::Movie:
    case Kind::Presentation:
    case Kind::Pdf:
        return source.file;
    case Kind::Screen:
        return source.monitor;
    case Kind::Application:
        // The window ID and not the caption, so two missing windows with the same caption get a
        // row each.
        return QString::number(source.window);
    case Kind::NDI:
        return source.ndiName;
    default:
        // Sources of such a kind share the empty key and form one group, for which createRow()
        // returns null.
        return QString();
    }
}

using Group = QList<MissingSource>;

// One row: what is missing, what can stand for it, and the error mark while nothing valid is chosen.
class ResourceRow : public QWidget
{
public:
    // The choice for every source of the row's group; a null value when the row is unresolved.
    virtual QVariant choice() const = 0;

    // Set by createRow() after construction, so it is still empty while a row's constructor runs.
    Group group;

protected:
    // Called once from the derived constructor, when its control line is filled. It creates the
    // error label, so check() may run only after it. The stretches at both ends centre the block
    // in the fixed row height.
    void build(QString const& title, QLayout* control)
    {
        error = errorLabel();
        auto* const column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(rowTitle(title), 0, Qt::AlignLeft);
        column->addSpacing(4_dpy);
        column->addLayout(control);
        column->addSpacing(2_dpy);
        column->addWidget(error, 0, Qt::AlignLeft);
        column->addStretch(1);
    }

    ui::controls::PlainText* error = nullptr;
};

// A device picked from a list; the first entry is the missing one itself and resolves nothing.
class ListRow final : public ResourceRow
{
public:
    ListRow(QString const& title, QString const& current, QList<QPair<QString, QVariant>> const& entries)
    {
        list = new ui::controls::ComboBox(false);
        list->setFixedHeight(24_dpy);
        // The null value is what marks this entry as unresolved. With "Cam A" missing and "Cam B"
        // and "Cam C" present, index 0 gives null, index 1 "Cam B" and index 2 "Cam C".
        list->addItem(current, QVariant());
        for (auto const& entry : entries)
            list->addItem(entry.first, entry.second);
        list->setCurrentIndex(0);
        auto* const line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(list);
        build(title, line);
        // Shows the error mark from the start, since entry 0 is selected and no signal has been
        // connected yet.
        check();
        QObject::connect(
            list, &ui::controls::ComboBox::activated, this, [this] { check(); }, Qt::QueuedConnection);
    }

    QVariant choice() const override { return list->itemData(list->currentIndex()); }

    void check()
    {
        bool const unresolved = choice().isNull();
        error->setVisible(unresolved);
        list->setError(unresolved);
    }

    ui::controls::ComboBox* list = nullptr;
};

// A file typed or browsed for; valid once it names something that exists.
class FileRow final : public ResourceRow
{
public:
    // The parameters hide the members of the same names, and filter has been moved from by the
    // time the body runs. The body must not read it; choose() uses the members.
    FileRow(QString const& title, QString const& current, QString filter) : title(title), filter(std::move(filter))
    {
        path = new ui::controls::LineEdit;
        path->setFixedHeight(24_dpy);
        path->setText(QDir::toNativeSeparators(current));
        browse = ui::controls::createCancelButton(QCoreApplication::translate("SettingsDialog", "Browse..."));
        browse->setMinimumWidth(84_dpx);
        auto* const line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8_dpx);
        line->addWidget(path, 1);
        line->addWidget(browse);
        build(title, line);
        // The text was set before the signal was connected, so the first check has to be made by
        // hand.
        check();
        QObject::connect(
            path, &ui::controls::LineEdit::textChanged, this, [this] { check(); }, Qt::QueuedConnection);
        QObject::connect(
            browse, &ui::controls::FlatButton::clicked, this, [this] { choose(); }, Qt::QueuedConnection);
    }

    QVariant choice() const override
    {
        // Looks at the disk again instead of relying on the error mark: a file deleted after the
        // last edit makes the row unresolved at Apply, even if no mark is showing.
        if (!valid())
            return QVariant();
        // Undoes the conversion made for display. On Windows the field shows D:\show\a.png and the
        // value handed on is D:/show/a.png.
        return QDir::fromNativeSeparators(path->text());
    }

    bool valid() const { return !path->text().isEmpty() && QFileInfo::exists(path->text()); }

    void check()
    {
        bool const unresolved = !valid();
        error->setVisible(unresolved);
        path->setError(unresolved);
    }

    void choose()
    {
        // The file dialog can process events while it is open, and the row may be deleted
        // meanwhile. The pointer then turns null.
        QPointer<FileRow> const alive(this);
        // Worked out from the text alone, so it also gives a folder for a file that is gone:
        // D:/show/a.png leads to D:/show.
        QString const folder = QFileInfo(path->text()).absolutePath();
        QString const chosen = ui::helpers::openFileDialogAt(title, folder, filter);
        // The row must be tested before any member is touched. An empty result leaves the old path
        // in place.
        if (!alive || chosen.isEmpty())
            return;
        path->setText(QDir::toNativeSeparators(chosen));
        // The check triggered by the text change is queued, so this direct call updates the mark
        // without waiting for it.
        check();
    }

    QString const title;
    QString const filter;
    ui::controls::LineEdit* path = nullptr;
    ui::controls::FlatButton* browse = nullptr;
};

// For devices that are identified by name: the shown text is also the value handed back.
QList<QPair<QString, QVariant>> named(QStringList const& names)
{
    QList<QPair<QString, QVariant>> entries;
    for (auto const& name : names)
        entries << qMakePair(name, QVariant(name));
    return entries;
}

QString text(char const* context, char const* source)
{
    return QCoreApplication::translate(context, source);
}

// The row for a group, or null for a kind the user cannot replace here.
ResourceRow* createRow(Group const& group, ReplacementChoices const& choices)
{
    // front() below must not be called on an empty list.
    if (group.isEmpty())
        return nullptr;
    // One source can speak for the group, as all of them share kind and key. Where the key is not
    // the name, as with windows, the row shows the first source's name.
    MissingSource const& first = group.front();
    ResourceRow* row = nullptr;
    switch (first.kind) {
    case Kind::Camera:
        row = new ListRow(text("PresetsTab", "Webcam"), first.name, named(choices.cameras));
        break;
    case Kind::Image:
        row = new FileRow(text("Mix", "Image"), first.file, ui::helpers::openImageFilesFilter());
        break;
    case Kind::Movie:
        row = new FileRow(text("Mix", "Movie"), first.file, ui::helpers::openMovieFilesFilter());
        break;
    case Kind::Screen:
        row = new ListRow(text("SettingsDialog", "Desktop"), first.monitor, named(choices.displays));
        break;
    case Kind::Application: {
        QList<QPair<QString, QVariant>> windows;
        for (auto const& window : choices.windows)
            windows << qMakePair(window.first, QVariant::fromValue<qulonglong>(window.second));
        row = new ListRow(text("SourceMenu", "App Window"), first.name, windows);
        break;
    }
    case Kind::IpCamera:
        row = new ListRow(text("SettingsDialog", "IP Camera"), first.name, named(choices.ipCameras));
        break;
    case Kind::NDI:
        row = new ListRow(text("SourceMenu", "NDI%1").arg(ui::common::registeredSign()), first.name,
                          named(choices.ndiSources));
        break;
    case Kind::Presentation:
        row = new FileRow(text("SourceMenu", "PowerPoint"), first.file, ui::helpers::openPresentationFilter());
        break;
    case Kind::Pdf:
        row = new FileRow(text("SourceMenu", "PDF"), first.file, ui::helpers::openPdfFilter());
        break;
    default:
        // Reached before any row is created, so nothing has to be freed; buildRows() skips the
        // group.
        return nullptr;
    }
    row->group = group;
    return row;
}

} // namespace

// Takes a snapshot: the lists are filled once, and a device plugged in later does not appear in
// them.
ReplacementChoices machineChoices(core::facade::Facades* facades)
{
    ReplacementChoices choices;
    if (!facades)
        return choices;
    core::facade::Sources const& sources = facades->sources();
    for (auto const& camera : sources.cameras())
        choices.cameras << camera.name;
    for (auto const& screen : sources.screens())
        choices.displays << screen.name;
    for (auto const& window : sources.windows())
        choices.windows << qMakePair(window.caption, window.id);
    for (auto const& camera : sources.ipCameras())
        choices.ipCameras << camera.id;
    choices.ndiSources = sources.ndiSources();
    return choices;
}

// A QObject so that it can be the context of the Apply connection, which ends when Impl is
// destroyed.
class ReplaceMissingResources::Impl : public QObject
{
public:
    Impl(ReplaceMissingResources* owner, QString const& title, QList<MissingSource> const& missing,
         ReplacementChoices const& choices)
        : owner(owner)
    {
        // Must be set before the first separator() call, which uses it; buildRows() also counts it
        // into the height limit.
        separatorHeight = int(1_dpy);

        closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr,
                                                   ui::controls::FlatButton::Custom);
        closeButton->setEnabledBorder(false);
        closeButton->setEnabledBackground(false);
        closeButton->setCursor(Qt::PointingHandCursor);
        closeButton->setContentsMargins(8_dpx, 10_dpy, 10_dpx, 8_dpy);
        titleLabel = rowTitle(title);
        subtitleLabel = new ui::controls::PlainText;
        subtitleLabel->setText(text("ReplaceMissingResources", "Some preset content is missing:"));
        subtitleLabel->setFont(ui::fonts::regularPx(12_dpy));
        subtitleLabel->setTextColor(bodyColour());
        scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setScrollPadding(4_dpx);
        // The width wanted by the rows is ignored, so a long name cannot press against the
        // dialog's fixed width.
        scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        cancelButton = ui::controls::createCancelButton(text("Mix", "Cancel"));
        applyButton = ui::controls::createActionButton(text("ReplaceMissingResources", "Apply"));
        for (auto* button : {cancelButton, applyButton}) {
            button->setFixedHeight(24_dpy);
            button->setMinimumWidth(84_dpx);
        }

        auto* const head = new QVBoxLayout;
        head->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        head->setSpacing(0);
        head->addWidget(titleLabel, 0, Qt::AlignLeft);
        head->addSpacing(8_dpy);
        head->addWidget(subtitleLabel, 0, Qt::AlignLeft);
        head->addSpacing(16_dpy);
        head->addWidget(separator());
        auto* const foot = new QVBoxLayout;
        foot->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        foot->setSpacing(0);
        foot->addWidget(separator());
        foot->addSpacing(16_dpy);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8_dpx);
        buttons->addStretch(1);
        buttons->addWidget(cancelButton);
        buttons->addWidget(applyButton);
        foot->addLayout(buttons);
        auto* const column = new QVBoxLayout;
        column->setContentsMargins(0, 16_dpy, 0, 16_dpy);
        column->setSpacing(0);
        column->addLayout(head);
        column->addWidget(scroll);
        column->addLayout(foot);
        auto* const grid = new QGridLayout(owner);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addLayout(column, 0, 0);
        grid->addWidget(closeButton, 0, 0, Qt::AlignRight | Qt::AlignTop);

        // Needs the scroll area and the separator height, so it comes after both.
        buildRows(missing, choices);
        owner->setFixedWidth(530_dpx);

        connect(closeButton, &ui::controls::FlatButton::clicked, owner, &QWidget::close, Qt::QueuedConnection);
        // Leaves chosen empty, as only onProceedClicked() fills it.
        connect(cancelButton, &ui::controls::FlatButton::clicked, owner, &ReplaceMissingResources::reject,
                Qt::QueuedConnection);
        connect(
            applyButton, &ui::controls::FlatButton::clicked, this, [this] { onProceedClicked(); },
            Qt::QueuedConnection);
    }

    // Makes a new line on each call, because a widget can stand in only one place. It has no
    // parent until the caller adds it to a layout.
    ui::controls::Separator* separator() const
    {
        auto* const line = new ui::controls::Separator;
        line->setBackgroundColor(QColor(QStringLiteral("#DEEAF0")));
        line->setFillColor(QColor(QStringLiteral("#DEEAF0")));
        line->setFixedHeight(separatorHeight);
        return line;
    }

    void buildRows(QList<MissingSource> const& missing, ReplacementChoices const& choices)
    {
        // Without sources the scroll area gets neither content nor a height limit, and rowCount()
        // is 0.
        if (missing.isEmpty())
            return;
        QList<Group> groups;
        // Groups keep the order in which their first source appears. Camera A, image X, camera A
        // gives two groups: both cameras first, then the image. The replacements later come out in
        // that order as well.
        for (auto const& source : missing) {
            bool joined = false;
            for (auto& group : groups) {
                if (group.front().kind == source.kind && keyOf(group.front()) == keyOf(source)) {
                    group << source;
                    joined = true;
                    break;
                }
            }
            if (!joined)
                groups << Group{source};
        }
        auto* const container = new QWidget;
        auto* const list = new QVBoxLayout(container);
        list->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        list->setSpacing(0);
        int const rowHeight = 76_dpy;
        for (auto const& group : groups) {
            ResourceRow* const row = createRow(group, choices);
            if (!row)
                continue;
            // Tests the rows made so far and not the group's position, so a skipped first group
            // leaves no line above the first visible row.
            if (!rows.isEmpty())
                list->addWidget(separator());
            row->setFixedHeight(rowHeight);
            list->addWidget(row);
            rows << row;
        }
        scroll->setWidget(container);
        // Room for three rows and the two lines between them; further rows scroll. With a row
        // height of 76 and a line of 1 that is 3 * 76 + 2 * 1 = 230.
        scroll->setMaximumHeight(3 * rowHeight + 2 * separatorHeight);
    }

    void onProceedClicked()
    {
        // Starts afresh, so a second run cannot add the same sources twice.
        chosen.clear();
        for (ResourceRow* row : rows) {
            QVariant const value = row->choice();
            // Unresolved rows do not block Apply; their sources are simply left out, and the list
            // may end up empty.
            if (value.isNull())
                continue;
            // Every source behind the row gets the same value: a row for sources 4 and 9 with "Cam
            // B" picked adds two replacements, one for each ID.
            for (auto const& source : row->group)
                chosen << Replacement{source.id, value};
        }
        owner->accept();
    }

    ReplaceMissingResources* const owner;
    int separatorHeight = 1;
    // In display order. The widgets belong to the scroll area's container, not to this list.
    QList<ResourceRow*> rows;
    QList<Replacement> chosen;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::PlainText* titleLabel = nullptr;
    ui::controls::PlainText* subtitleLabel = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* applyButton = nullptr;
};

// The lists are read only during construction and the rows keep copies of their sources, so the
// caller need not keep them alive.
ReplaceMissingResources::ReplaceMissingResources(QString const& title, QList<MissingSource> const& missing,
                                                 ReplacementChoices const& choices)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)),
      d(std::make_unique<Impl>(this, title, missing, choices))
{}

ReplaceMissingResources::~ReplaceMissingResources() = default;

QList<Replacement> ReplaceMissingResources::replacements() const
{
    return d->chosen;
}

// Counts rows and not sources: equal missing things share one, and kinds without a row are left
// out.
int ReplaceMissingResources::rowCount() const
{
    return d->rows.size();
}

} // namespace ui::dialogs::export_import

#include "moc_replace_missing_resources.cpp"
