/*
 * Builds the page for picking a layer's background, fills it from the library and imports the
 * user's own files. Page, filter and search clicks, typing and library changes lead to
 * onListChanged, which filters the collected items again from the start and hands the result to
 * the three views and the watcher. The button states and the search text are themselves the
 * filter; no copy of them is kept. An import leaves the interface thread in
 * onAddBackgroundClicked, runs in importFiles and comes back through queued calls to apply and
 * reportSkipped, so the destructor must wait for it before the members go.
 */
#include "ui/tools/virtual_background/background_selection_tab.h"

#include "core/facade/backgrounds.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/misc/file_kinds.h"
#include "platform/av/media_decoder.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/window_drag_handle.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/list_controller.h"
#include "ui/tools/virtual_background/backgrounds/list_extra_items_provider.h"
#include "ui/tools/virtual_background/backgrounds/list_item_collector.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"
#include "ui/tools/virtual_background/backgrounds/selected_list_item_watcher.h"
#include "ui/tools/virtual_background/backgrounds/splitted_list_items.h"
#include "ui/tools/virtual_background/i_error_router.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureSynchronizer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>

namespace ui::tools::virtual_background {

using namespace backgrounds;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::FlatButton;

namespace {

// The button has no parent yet; the caller has to put it into a layout, which gives it one. Its
// background colours are set later by updateTheme.
FlatButton* makeSelectionTabButton(QString const& icon, QString const& name)
{
    auto* const button = new FlatButton(icon, 0, QString(), nullptr, FlatButton::Custom);
    button->setFixedSize(int(30_dpx), int(30_dpy));
    button->setEnabledBorder(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(name);
    return button;
}

// Whether the file is a picture or a movie the background can show: decided by its suffix first, then by reading
// it (a whole picture, or a movie's first frame), so that a damaged or empty file, or one that is something else
// under a picture's name, is refused before anything is copied.
bool isUsableBackgroundFile(QString const& path)
{
    // The cheap tests come first: an unsupported suffix, a folder or a missing path is refused
    // before any decoder is opened.
    if (!core::misc::isSupportedByVirtualBackground(path) || !QFileInfo(path).isFile())
        return false;
    if (core::misc::isImage(path)) {
        QImageReader reader(path);
        return !reader.read().isNull();
    }
    platform::av::MediaDecoder::Options options;
    // Only a picture is looked for, so the sound track is left out. The loop below still accepts a
    // Sound result and reads on.
    options.audio = false;
    platform::av::MediaDecoder decoder(QFile::encodeName(path).toStdString(), options);
    if (decoder.error() != platform::av::media_error::none || !decoder.hasVideo())
        return false;
    platform::av::MediaDecoder::Picture picture;
    platform::av::MediaDecoder::Sound sound;
    // Reads until the first picture or the end. Results of Sound, Sound, Picture give true on the
    // third read; Sound, End gives false, so a movie that claims a video track but yields no frame
    // is refused.
    for (;;) {
        switch (decoder.read(picture, sound)) {
        case platform::av::MediaDecoder::Result::Picture:
            return true;
        case platform::av::MediaDecoder::Result::Sound:
            continue;
        case platform::av::MediaDecoder::Result::End:
        case platform::av::MediaDecoder::Result::Error:
            return false;
        }
    }
}

} // namespace

class BackgroundSelectionTab::Impl : public ui::WidgetImplBase
{
public:
    // Collector and extra items get the same size, 130 by 80 scaled units, so that library
    // thumbnails and the fixed entries match in the grid. The order in the body matters: build
    // makes the widgets that the next three calls use without checking most of them for null, and
    // onListChanged comes last because it fills the finished views.
    Impl(BackgroundSelectionTab* owner, IErrorRouter* router, core::facade::Facades* core, Config const& config)
        : owner(owner), router(router), core(core), config(config), collector(core, QSize(int(130_dpx), int(80_dpy))),
          extras(QSize(int(130_dpx), int(80_dpy))), controller(std::make_shared<ListController>(router, core)),
          watcher(core)
    {
        // Waiting does not try to cancel the jobs; the stop flag is what ends them early.
        futures.setCancelOnWait(false);
        build();
        connectAll();
        retranslateUI();
        updateTheme();
        onListChanged();
    }

    ~Impl() override
    {
        // A running import ends after the file it is at; what it posts afterwards is dropped with this object.
        stop.exchange(true);
        // This must happen in the body, while the members still exist, because a job reads core
        // and stop through this object. A job still waiting for a pool thread has to start too,
        // but it returns at its first look at the flag. The wait can last as long as checking,
        // hashing and copying one file.
        futures.waitForFinished();
    }

    void build()
    {
        auto* const main = new QVBoxLayout(owner);
        main->setContentsMargins(0, 0, 0, 0);
        main->setSpacing(0);

        // Without the header the fields title, backward, close and topSeparator stay null, which
        // is why connectAll, retranslateUI and updateTheme test them.
        if (config.showHeader) {
            header = new ui::controls::WindowDragHandle(false);
            header->setObjectName(QStringLiteral("backgroundSelectionHeader"));
            auto* const row = new QHBoxLayout(header);
            row->setContentsMargins(int(8_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
            row->setSpacing(0);
            if (config.showBackwardButton) {
                backward = new ui::controls::IconedButton(QStringLiteral("tools/virtual_background/backward"));
                backward->setObjectName(QStringLiteral("backgroundSelectionBackward"));
                backward->setCursor(Qt::PointingHandCursor);
                row->addWidget(backward, 0, Qt::AlignVCenter);
            } else {
                row->addSpacing(int(8_dpx));
            }
            title = new ui::controls::PlainText(nullptr);
            title->setObjectName(QStringLiteral("backgroundSelectionTitle"));
            row->addWidget(title, 1, Qt::AlignVCenter);
            row->addStretch(1);
            close = new FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr, FlatButton::Transparent);
            close->setObjectName(QStringLiteral("backgroundSelectionClose"));
            close->setCursor(Qt::PointingHandCursor);
            close->setFixedSize(int(30_dpx), int(30_dpy));
            row->addWidget(close, 0, Qt::AlignVCenter);
            main->addWidget(header);
            topSeparator = new ui::controls::Separator(nullptr);
            topSeparator->setFixedHeight(int(1_dpy));
            main->addWidget(topSeparator);
        }
        main->addSpacing(int(8_dpy));

        auto* const tools = new QWidget(nullptr);
        tools->setFixedHeight(int(46_dpy));
        auto* const toolRow = new QHBoxLayout(tools);
        toolRow->setContentsMargins(int(16_dpx), 0, int(8_dpx), 0);
        toolRow->setSpacing(0);

        typeSwitch = new QWidget(nullptr);
        typeSwitch->setObjectName(QStringLiteral("backgroundSelectionTypeSwitch"));
        auto* const switchRow = new QHBoxLayout(typeSwitch);
        switchRow->setContentsMargins(0, 0, 0, 0);
        switchRow->setSpacing(0);
        imageButton = new FlatButton(QString(), nullptr, FlatButton::Toggle);
        imageButton->setObjectName(QStringLiteral("backgroundSelectionImages"));
        imageButton->setFixedSize(int(88_dpx), int(30_dpy));
        imageButton->setRoundingType(FlatButton::Left);
        // State 1 means chosen and 0 not chosen. imagePageShown reads this button alone, so the
        // two must always be switched together; the page starts on images.
        imageButton->activateState(1);
        videoButton = new FlatButton(QString(), nullptr, FlatButton::Toggle);
        videoButton->setObjectName(QStringLiteral("backgroundSelectionVideos"));
        videoButton->setFixedSize(int(88_dpx), int(30_dpy));
        videoButton->setRoundingType(FlatButton::Right);
        videoButton->activateState(0);
        switchRow->addWidget(imageButton);
        switchRow->addWidget(videoButton);
        // The gap lies inside the switch, so it disappears along with it when the search field
        // takes its place.
        switchRow->addSpacing(int(8_dpx));
        toolRow->addWidget(typeSwitch);

        searchBox = new QWidget(nullptr);
        searchBox->setObjectName(QStringLiteral("backgroundSelectionSearchBox"));
        auto* const grid = new QGridLayout(searchBox);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        searchField = new ui::controls::LineEdit(nullptr);
        searchField->setObjectName(QStringLiteral("backgroundSelectionSearchField"));
        searchField->setFixedHeight(int(30_dpy));
        searchField->setPrefixWidget(
            new ui::controls::SvgIconWidget(QStringLiteral("tools/virtual_background/search"), nullptr));
        grid->addWidget(searchField, 0, 0);
        // The clear button shares grid cell 0, 0 with the field and is added after it, so it lies
        // on top of the field's right end instead of taking width from it.
        auto* const clearRow = new QHBoxLayout;
        clearRow->setContentsMargins(0, 0, int(8_dpx), 0);
        clearRow->setSpacing(0);
        clearButton = new ui::controls::IconedButton(QStringLiteral("draw_tools/remove_item"));
        clearButton->setObjectName(QStringLiteral("backgroundSelectionSearchClear"));
        clearButton->setFixedSize(int(16_dpx), int(16_dpy));
        clearButton->setIconSize(QSize(int(16_dpx), int(16_dpy)));
        clearButton->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
        clearRow->addWidget(clearButton);
        grid->addLayout(clearRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
        // Hidden at the start while the switch and the search button are shown.
        // onSearchButtonClicked flips all three, so they have to begin in opposite states.
        searchBox->hide();
        toolRow->addWidget(searchBox, 1);
        toolRow->addSpacing(int(8_dpx));

        searchButton = makeSelectionTabButton(QStringLiteral("tools/virtual_background/search"),
                                              QStringLiteral("backgroundSelectionSearch"));
        likeFilterButton = makeSelectionTabButton(QStringLiteral("tools/virtual_background/like_filter"),
                                                  QStringLiteral("backgroundSelectionFavourites"));
        addButton = makeSelectionTabButton(QStringLiteral("common_add_plus"), QStringLiteral("backgroundSelectionAdd"));
        // Without the search field the buttons stand at the row's end.
        toolRow->addStretch(0);
        toolRow->addWidget(searchButton);
        toolRow->addWidget(likeFilterButton);
        toolRow->addWidget(addButton);
        main->addWidget(tools);

        main->addSpacing(int(8_dpy));
        bottomSeparator = new ui::controls::Separator(nullptr);
        bottomSeparator->setFixedHeight(int(1_dpy));
        main->addWidget(bottomSeparator);
        main->addSpacing(int(8_dpy));

        auto* const sections = new QVBoxLayout;
        sections->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(12_dpy));
        sections->setSpacing(int(24_dpy));
        // The three views share one controller, so its picked signal covers clicks in each of them
        // and is connected once.
        imageView = new ListView(controller, owner);
        imageView->setObjectName(QStringLiteral("backgroundSelectionImageView"));
        sections->addWidget(imageView);

        // The section is what gets hidden, not the view inside it; for downloads this takes the
        // heading away together with the thumbnails.
        videoSection = new QWidget(owner);
        videoSection->setObjectName(QStringLiteral("backgroundSelectionVideoSection"));
        auto* const videoColumn = new QVBoxLayout(videoSection);
        videoColumn->setContentsMargins(0, 0, 0, 0);
        videoView = new ListView(controller, owner);
        videoView->setObjectName(QStringLiteral("backgroundSelectionVideoView"));
        videoColumn->addWidget(videoView, 1);
        sections->addWidget(videoSection);

        downloadSection = new QWidget(owner);
        downloadSection->setObjectName(QStringLiteral("backgroundSelectionDownloadSection"));
        auto* const downloadColumn = new QVBoxLayout(downloadSection);
        downloadColumn->setContentsMargins(0, 0, 0, 0);
        downloadColumn->setSpacing(int(8_dpy));
        downloadHeading = new ui::controls::PlainText(nullptr);
        downloadHeading->setObjectName(QStringLiteral("backgroundSelectionDownloadHeading"));
        downloadHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        downloadColumn->addWidget(downloadHeading, 0, Qt::AlignLeft);
        downloadView = new ListView(controller, owner);
        downloadView->setObjectName(QStringLiteral("backgroundSelectionDownloadView"));
        downloadColumn->addWidget(downloadView, 1);
        sections->addWidget(downloadSection);

        if (config.useScrollArea) {
            // The views and sections were made as children of the tab. Setting the layout on this
            // widget moves them under it, so they scroll with the content.
            auto* const content = new QWidget;
            content->setLayout(sections);
            scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
            scroll->setObjectName(QStringLiteral("backgroundSelectionScroll"));
            scroll->setWidget(content);
            main->addWidget(scroll, 1);
        } else {
            main->addLayout(sections);
            main->addStretch(0);
        }
    }

    void connectAll()
    {
        // The page buttons are handled directly, while the search, filter and add buttons below
        // are queued and run from the event loop once the click has been dealt with.
        connect(imageButton, &FlatButton::clicked, this, [this] { onImageTabClicked(); });
        connect(videoButton, &FlatButton::clicked, this, [this] { onVideoTabClicked(); });
        connect(
            searchField, &ui::controls::LineEdit::textChanged, this, [this] { onListChanged(); }, Qt::QueuedConnection);
        connect(
            searchButton, &FlatButton::clicked, this, [this] { onSearchButtonClicked(); }, Qt::QueuedConnection);
        connect(
            clearButton, &ui::controls::IconedButton::clicked, this, [this] { onSearchButtonClicked(); },
            Qt::QueuedConnection);
        connect(
            likeFilterButton, &FlatButton::clicked, this, [this] { onLikeFilterButtonClicked(); },
            Qt::QueuedConnection);
        // Queuing matters most here: the handler opens a dialog with its own event loop, during
        // which the tab and this button may be destroyed. Run directly, it would return into the
        // click handling of a deleted button.
        connect(
            addButton, &FlatButton::clicked, this, [this] { onAddBackgroundClicked(); }, Qt::QueuedConnection);
        // Signal to signal: a pick in the list leaves the tab as the same backgroundPicked that
        // apply emits after an import.
        connect(controller.get(), &ListController::picked, owner, &BackgroundSelectionTab::backgroundPicked);
        if (backward)
            connect(backward, &ui::controls::IconedButton::clicked, owner, &BackgroundSelectionTab::backwardClicked);
        if (close)
            connect(close, &FlatButton::clicked, owner, &BackgroundSelectionTab::closeClicked);
        connect(&collector, &ListItemCollector::listChanged, this, [this] { onListChanged(); });
    }

    void retranslateUI() override
    {
        imageButton->setText(QCoreApplication::translate("Mix", "Image"));
        videoButton->setText(QCoreApplication::translate("Mix", "Video"));
        if (title)
            title->setText(QCoreApplication::translate("Chromakey", "Background"));
        searchField->setPlaceholderText(QCoreApplication::translate("Mix", "Search"));
        addButton->setToolTip(QCoreApplication::translate("VirtualBackground", "Add image or video"));
        downloadHeading->setText(QCoreApplication::translate("VirtualBackground", "Available for download"));
        // The fixed entries' names follow the language, and the search matches them by those names.
        if (!searchField->text().isEmpty())
            onListChanged();
    }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        // Without a theme the colours already set stay as they are.
        if (!theme)
            return;
        QColor const headingColour = theme->text().color(State(0, VisualState::hover));
        for (ui::controls::PlainText* const text : {title, downloadHeading}) {
            if (!text)
                continue;
            text->setFont(theme->titleFont());
            text->setTextColor(headingColour);
        }
        QColor line = theme->header().color(State(0, VisualState::normal));
        line.setAlphaF(0.5);
        for (ui::controls::Separator* const separator : {topSeparator, bottomSeparator}) {
            if (!separator)
                continue;
            separator->setBackgroundColor(line);
            separator->setFillColor(line);
        }
        // The icons turn the accent colour under the pointer and while the filter is on (a filled heart), so the
        // ground behind them is only a tint of it, in both states: a full accent ground would hide them.
        QColor const accent = theme->accent().color(State(0, VisualState::normal));
        // Works on a copy, so accent keeps its full strength for the next call.
        auto const tint = [&accent](double alpha) {
            QColor colour = accent;
            colour.setAlphaF(alpha);
            return colour;
        };
        ui::common::ColorTable colours(tint(0.0), tint(0.16), tint(0.28), tint(0.0));
        // State 1, the filter switched on, takes over the colours of state 0, so the ground does
        // not change when the heart is filled.
        colours.setStateColorsFromTable(1, colours, 0);
        for (FlatButton* const button : {searchButton, likeFilterButton, addButton})
            button->setBackgroundColors(colours);
    }

    bool imagePageShown() const { return imageButton->currentState().id() == 1; }
    bool favouritesOnly() const { return likeFilterButton->currentState().id() == 1; }

    // Returns a new list in the same order, without null entries. The result shares the items with
    // the source, so a caller may assign it back to the list it passed in.
    static ListItems matching(ListItems const& items, std::function<bool(IListItem const&)> const& keep)
    {
        ListItems kept;
        for (std::shared_ptr<IListItem> const& item : items)
            if (item && keep(*item))
                kept.push_back(item);
        return kept;
    }

    // Starts from the collector's full list on each call, so switching a filter off brings its
    // items back without any undo. Example: the split gives 3 images, 1 of them a favourite, and 2
    // videos. On the image page with the favourites filter on, 1 image is left, the videos drop to
    // 0, and the fixed entries are added in front of that image. A search text then applies to all
    // of them.
    void onListChanged()
    {
        SplittedListItems lists = splitListItems(collector.itemList());
        // Downloads are not touched by this filter: they stay listed while only favourites are
        // shown. The fixed entries stay as well, because they are added further down.
        if (favouritesOnly()) {
            auto const favourite = [](IListItem const& item) {
                return item.type() == ItemType::Background && item.backgroundInfo() &&
                       item.backgroundInfo()->isFavourite();
            };
            lists.images = matching(lists.images, favourite);
            lists.videos = matching(lists.videos, favourite);
        }
        // One wanted type is applied to all three lists. On the image page this empties the video
        // list, and that in turn hides the video section, so no separate page switching is needed.
        MediaType const wanted = imagePageShown() ? MediaType::Image : MediaType::Video;
        auto const ofWantedType = [wanted](IListItem const& item) {
            if (item.type() == ItemType::Background)
                return item.backgroundInfo() && item.backgroundInfo()->mediaType() == wanted;
            // Anything that is not a Background must carry download information of the wanted
            // type, or it is dropped. The fixed entries are added after this pass and so do not
            // depend on it.
            return item.downloadInfo() && item.downloadInfo()->mediaType() == wanted;
        };
        lists.images = matching(lists.images, ofWantedType);
        lists.videos = matching(lists.videos, ofWantedType);
        lists.downloads = matching(lists.downloads, ofWantedType);
        if (imagePageShown()) {
            // Added after the favourites and type filters but before the search: the fixed entries
            // survive the first two and can be removed by the third.
            ListItems const fixed = extras.itemList();
            lists.images.insert(lists.images.begin(), fixed.begin(), fixed.end());
        }
        // Typed as it stands: blanks before or after the words take part in the match.
        QString const search = searchField->text();
        if (!search.isEmpty()) {
            auto const named = [&search](IListItem const& item) {
                return item.name().contains(search, Qt::CaseInsensitive);
            };
            lists.images = matching(lists.images, named);
            lists.videos = matching(lists.videos, named);
            lists.downloads = matching(lists.downloads, named);
        }
        // Sorting comes after the fixed entries have been added, so they pass through it too.
        // Downloads keep the order in which the split delivered them.
        lists.images = sortListItems(lists.images);
        lists.videos = sortListItems(lists.videos);

        imageView->setItems(lists.images);
        videoView->setItems(lists.videos);
        downloadView->setItems(lists.downloads);
        imageView->setVisible(!lists.images.empty());
        videoSection->setVisible(!lists.videos.empty());
        downloadSection->setVisible(!lists.downloads.empty());
        // The watcher gets the lists exactly as shown, filtered and sorted. They are moved from,
        // so this has to stay the last use.
        watcher.setItems(std::move(lists));
    }

    void onImageTabClicked()
    {
        // A click on the page already shown ends here, which saves rebuilding the lists.
        if (videoButton->currentState().id() != 1)
            return;
        imageButton->activateState(1);
        videoButton->activateState(0);
        onListChanged();
    }

    void onVideoTabClicked()
    {
        if (imageButton->currentState().id() != 1)
            return;
        imageButton->activateState(0);
        videoButton->activateState(1);
        onListChanged();
    }

    void onLikeFilterButtonClicked()
    {
        // The state is flipped by hand and must change before the rebuild, which reads it through
        // favouritesOnly.
        likeFilterButton->activateState(favouritesOnly() ? 0 : 1);
        onListChanged();
    }

    // Serves both the search button and the clear button, as only one of them can be reached at a
    // time. The first click hides the switch and the search button and shows the field; the next
    // one reverses this. The chosen page is kept in the hidden buttons, so a search covers only
    // images or only videos.
    void onSearchButtonClicked()
    {
        for (QWidget* const widget : std::initializer_list<QWidget*>{typeSwitch, searchButton, searchBox})
            widget->setVisible(widget->isHidden());
        // The change signal refreshes the list on its own only when there was text to clear.
        QSignalBlocker const quiet(searchField);
        searchField->clear();
        onListChanged();
        // Only the opening click moves the focus; after the closing one the field is hidden.
        if (searchBox->isVisible())
            searchField->setFocus(Qt::OtherFocusReason);
    }

    void onHidden()
    {
        // Has to be worked out before the resets below, after which it would always be false. It
        // spares an unfiltered page the rebuild on each hide.
        bool const filtered = !searchField->text().isEmpty() || favouritesOnly();
        {
            // The text change must not queue a rebuild of its own; the single one at the end
            // covers both the text and the filter.
            QSignalBlocker const quiet(searchField);
            searchField->setText(QString());
        }
        if (favouritesOnly())
            likeFilterButton->activateState(0);
        if (filtered)
            onListChanged();
    }

    QStringList chooseFiles() const
    {
        // An empty function, the state before setPrompts is called, falls through to the program's
        // dialog. An empty list of paths means nothing is imported.
        if (prompts.chooseFiles)
            return prompts.chooseFiles();
        return ui::helpers::openFilesDialog(ui::helpers::FileKind::VirtualBackgrounds,
                                            ui::helpers::openVirtualBackgroundFilter(), nullptr);
    }

    void tell(QString const& title, QString const& message) const
    {
        if (prompts.tell) {
            prompts.tell(title, message);
            return;
        }
        ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/warning"));
        dialog.setTitle(title);
        dialog.setMessage(message);
        dialog.setAcceptButtonText(QCoreApplication::translate("Mix", "OK"));
        dialog.showDialog(-1);
    }

    void onAddBackgroundClicked()
    {
        // The dialog runs an event loop of its own, in which the panel may go and the tab with it.
        QPointer<BackgroundSelectionTab> const alive(owner);
        QStringList const paths = chooseFiles();
        // The test of alive must come first: if the tab has gone, this object went with it, and
        // reading core would touch freed memory.
        if (!alive || paths.isEmpty() || !core)
            return;
        // The layer selected now receives the import, even when the selection moves on while the files are copied.
        int const layer = core->layers().selectedLayer();
        // 0 means that no layer is selected; the files are then not even copied.
        if (layer == 0)
            return;
        // Paths and layer are captured by value because this function returns long before the job
        // ends. The plain pointer to this object holds because the destructor waits for each
        // future added here.
        futures.addFuture(
            QtConcurrent::run(QThreadPool::globalInstance(), [this, paths, layer] { importFiles(paths, layer); }));
    }

    // On a pool thread: stores each usable file that the library lacks, applies the first one stored or found, and
    // names the others to the user. Everything but the library's thread-safe calls is posted to the interface
    // thread, where the layer is looked up again.
    void importFiles(QStringList const& paths, int layer)
    {
        // core is not null here, as onAddBackgroundClicked starts no job without it.
        core::facade::Backgrounds& library = core->backgrounds();
        // Set once an apply has been posted, whatever its result. Example: a new a.png, then
        // notes.txt, then b.mp4 that the library already has. a.png is stored and applied,
        // notes.txt is reported, and b.mp4 is neither applied nor reported.
        bool applied = false;
        QStringList skipped;
        for (QString const& path : paths) {
            // Returns instead of leaving the loop, so that no message about skipped files is
            // posted for a tab that is going away.
            if (stop.load())
                return;
            // Starts out invalid, so each way of failing below (unusable file, empty ID, failed
            // copy) ends in the same test and puts the file on the skipped list.
            core::facade::LocalBackground stored;
            if (isUsableBackgroundFile(path)) {
                QString const id = core::facade::Backgrounds::calculateCustomBackgroundID(path);
                if (!id.isEmpty())
                    stored = library.localBackground(id);
                // A valid entry found under this ID means the library already has the file, so
                // nothing is copied and that entry is used.
                if (!id.isEmpty() && !stored.isValid()) {
                    // The copy comes before the library entry, so a failed copy leaves no entry
                    // behind that points to a missing file.
                    stored = core::facade::Backgrounds::copyFileToCustomBackgrounds(path, id);
                    // Another import of the same content may have added it meanwhile; its entry stands.
                    if (stored.isValid() && !library.addLocalBackground(stored))
                        stored = library.localBackground(id);
                }
            }
            if (!stored.isValid()) {
                skipped.append(QFileInfo(path).fileName());
                continue;
            }
            if (!applied) {
                applied = true;
                // The path of the stored copy is applied, not the user's own, so the layer does
                // not depend on the original staying where it is. It is copied into the call
                // because stored ends with this pass of the loop.
                QString const file = stored.filePath;
                QMetaObject::invokeMethod(
                    this, [this, layer, file] { apply(layer, file); }, Qt::QueuedConnection);
            }
        }
        // One message for the whole import, posted after the last file. The apply was posted
        // earlier from the same thread, so it runs first.
        if (!skipped.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, skipped] { reportSkipped(skipped); }, Qt::QueuedConnection);
    }

    // The layer may have left its scene, or the scene may be gone: the facade then reaches nothing and nothing is
    // applied.
    void apply(int layer, QString const& file)
    {
        core::facade::Effects& effects = core->effects();
        // The mode is set first, and the image only if that worked. From then on change holds the
        // result of whichever step ran last, so the tests below cover both.
        core::facade::BackgroundChange change =
            effects.setVirtualBackgroundMode(layer, core::facade::BackgroundMode::Replace);
        if (change.done())
            change = effects.setVirtualBackgroundImage(layer, file);
        // Listeners hear of the pick only when both steps succeeded. Missing components go to the
        // router if there is one; other failures end here without a message.
        if (change.done())
            emit owner->backgroundPicked();
        else if (change.componentsMissing() && router)
            router->onReplaceDependenciesMissing();
    }

    void reportSkipped(QStringList const& names) const
    {
        QStringList escaped;
        // The names are joined with line-break tags into one rich text, so a character such as &
        // or an angle bracket in a file name has to be escaped to appear as typed.
        for (QString const& name : names)
            escaped.append(name.toHtmlEscaped());
        tell(QCoreApplication::translate("VirtualBackground", "Some files were not added"),
             QCoreApplication::translate("VirtualBackground",
                                         "These files are not images or videos that can be used as a background, or "
                                         "they could not be read or copied:") +
                 QStringLiteral("<br><br>") + escaped.join(QStringLiteral("<br>")));
    }

    // Not owned: the tab owns this object through d and therefore outlives it.
    BackgroundSelectionTab* const owner;
    IErrorRouter* const router;
    core::facade::Facades* const core;
    Config const config;
    // Both functions are empty until setPrompts is called. They are read at the moment of use, so
    // a later change also affects an import that is already running.
    Prompts prompts;

    // The widgets from here on belong to the tab's widget tree, not to this object. They are
    // deleted by the QWidget destructor, after this object has gone.
    ui::controls::WindowDragHandle* header = nullptr;
    ui::controls::IconedButton* backward = nullptr;
    ui::controls::PlainText* title = nullptr;
    FlatButton* close = nullptr;
    ui::controls::Separator* topSeparator = nullptr;
    QWidget* typeSwitch = nullptr;
    FlatButton* imageButton = nullptr;
    FlatButton* videoButton = nullptr;
    QWidget* searchBox = nullptr;
    ui::controls::LineEdit* searchField = nullptr;
    ui::controls::IconedButton* clearButton = nullptr;
    FlatButton* searchButton = nullptr;
    FlatButton* likeFilterButton = nullptr;
    FlatButton* addButton = nullptr;
    ui::controls::Separator* bottomSeparator = nullptr;
    ListView* imageView = nullptr;
    QWidget* videoSection = nullptr;
    ListView* videoView = nullptr;
    QWidget* downloadSection = nullptr;
    ui::controls::PlainText* downloadHeading = nullptr;
    ListView* downloadView = nullptr;
    // Null unless the configuration asks for a scroll area.
    ui::containers::scrolling::ScrollArea* scroll = nullptr;

    // Declared in the order they are made; destroyed after the jobs have ended (the destructor's body).
    ListItemCollector collector;
    ListExtraItemsProvider extras;
    // Shared because the views receive it too and are deleted later than this object; a view that
    // keeps its copy still has a live controller until then.
    std::shared_ptr<ListController> const controller;
    SelectedListItemWatcher watcher;
    // Written on the interface thread and read by the jobs on pool threads, hence atomic.
    std::atomic<bool> stop{false};
    QFutureSynchronizer<void> futures;
};

// The Impl is built while d is still unset, so nothing in its constructor may go through the tab's
// d. The QWidget base is complete by then and can take the layout and children.
BackgroundSelectionTab::BackgroundSelectionTab(IErrorRouter* router, core::facade::Facades* core, Config const& config,
                                               QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, router, core, config))
{}

// Defined here because the header only declares Impl, and unique_ptr needs the full type to delete
// it.
BackgroundSelectionTab::~BackgroundSelectionTab() = default;

void BackgroundSelectionTab::setPrompts(Prompts prompts)
{
    // Replaces both functions together: a second call that sets only tell brings back the default
    // file dialog.
    d->prompts = std::move(prompts);
}

// It does not ask why the widget is hidden, so a hide that comes from the window system also
// resets the search and the filter.
void BackgroundSelectionTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->onHidden();
}

} // namespace ui::tools::virtual_background

#include "moc_background_selection_tab.cpp"
