/*
 * Binds the controls of a scrolling form to one stored YouTube description. load() carries the
 * settings into the form; in the immediate mode each control's slot writes its own value back,
 * while in the deferred mode apply() writes them all on applyChanges(). The settings' change
 * signals update the form in both modes, so a value just written can come straight back, and some
 * slots compare first so as not to disturb the user. The category list arrives separately, from
 * the presenter through setVideoCategories(), after which the stored category is selected again.
 */
#include "ui/dialogs/rtmp_connect/youtube_edit_widget.h"

#include "core/facade/streaming.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/dark_tooltip_icon.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/rtmp_connect/thumbnail_editor.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_view.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_widget_presenter.h"
#include "ui/settings/view/common/field_labels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

namespace {

using core::facade::YoutubeMadeForKids;
using core::facade::YoutubePrivacy;

// The two lengths are only handed to the input fields; neither the slots nor apply() test them
// again before storing.
constexpr unsigned youtubeTitleMaxLength = 128;
constexpr int youtubeDescriptionMaxLength = 10000;
// YouTube takes thumbnails of at most 2 MiB.
constexpr unsigned long youtubeThumbnailMaxBytes = 2097152;

// The text is looked up at run time and is itself the key: a changed wording finds no translation
// and is shown as written here.
QString rtmpText(char const* text)
{
    return QCoreApplication::translate("RtmpConnectDialog", text);
}

// The value a box's current item carries, or the fallback when it has none of that type.
template <typename Value> Value currentValue(ui::controls::ComboBox const* box, Value fallback)
{
    // The type must match exactly. canConvert() alone would also accept data that Qt can merely
    // convert, such as a plain integer for an enumeration.
    QVariant const data = box->itemData(box->currentIndex());
    return data.canConvert<Value>() && data.userType() == qMetaTypeId<Value>() ? data.value<Value>() : fallback;
}

// Makes the first item that carries the value current; no such item leaves the box as it is.
template <typename Value> void selectValue(ui::controls::ComboBox* box, Value value)
{
    // The type is compared before the value, so an item with no data or with data of another type
    // cannot match a default value such as the first enumerator.
    for (int i = 0; i < box->count(); ++i) {
        QVariant const data = box->itemData(i);
        if (data.userType() == qMetaTypeId<Value>() && data.value<Value>() == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// Fills the box with the items again, keeping the index that was current (or taking the first).
template <typename Value>
void refill(ui::controls::ComboBox* box, std::initializer_list<std::pair<char const*, Value>> items)
{
    // Read before clear(), which drops it. Keeping the index keeps the choice only because the
    // callers pass the same values in the same order each time. With three items, index 2 stays 2,
    // while a box without a current item goes to 0.
    int const current = box->currentIndex();
    box->clear();
    for (auto const& item : items)
        box->addItem(rtmpText(item.first), QVariant::fromValue(item.second));
    box->setCurrentIndex(current >= 0 && current < box->count() ? current : 0);
}

// The button has no parent yet; it gets one when its row joins the form's layout. Its tooltip is
// set in retranslate(), so that it follows the language.
ui::controls::IconedButton* makeHelpButton()
{
    auto* const button = new ui::controls::IconedButton(QStringLiteral("common_help_accent"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The stretch at the end takes the spare width, which keeps the help button next to the check box
// instead of at the far edge.
QHBoxLayout* optionRow(ui::controls::CheckBox* box, ui::controls::IconedButton* help)
{
    auto* const row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5_dpx);
    row->addWidget(box, 0, Qt::AlignLeft);
    row->addWidget(help, 0, Qt::AlignRight);
    row->addStretch(1);
    return row;
}

} // namespace

// Owns the binding between controls and settings, and is the view that the presenter sees,
// narrowed to setVideoCategories(). As a QObject it is the receiver of the form's slots, so those
// connections end with it. The controls themselves belong to the widget tree.
class YoutubeEditWidget::Impl : public QObject, public IYoutubeEditWidget
{
public:
    // The presenter is constructed here while the control pointers are still null; nothing may be
    // published to the view until the body has made the controls.
    Impl(YoutubeEditWidget* owner, core::facade::StreamingAccount* youtube,
         core::facade::YoutubeDescription* description)
        : owner(owner), youtube(youtube), settings(description), presenter(this, youtube)
    {
        // The scroll area fills the widget and the form lives on content inside it, so a form
        // taller than the dialog can be scrolled.
        scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scroll->setScrollBarHiddable(false);
        scroll->setScrollThickness(6_dpx, 6_dpx);
        if (QLayout* const layout = scroll->layout())
            layout->setContentsMargins(0, 0, 0, 0);
        scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        content = new ui::controls::SimpleColoredWidget;
        content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

        // The order matters: the layout needs the controls, and retranslate() fills the privacy
        // and audience boxes before it loads the stored values into them.
        makeControls();
        layOut();
        scroll->setWidget(content);
        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(scroll);

        retranslate();
        // Connected after retranslate() has loaded the form, so the first load is done by load()
        // alone.
        connectSettings();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
        // Last, because setVideoCategories() uses the category box and then selects the stored
        // category in it.
        presenter.setDataToView();
    }

    // Creates the controls without any visible text, which retranslate() supplies. Those made
    // without a parent, such as the switches and the help buttons, receive content as parent in
    // layOut(). The object names are identifiers and are not translated.
    void makeControls()
    {
        using namespace ui::controls;
        titleLabel = new PlainText(content);
        title = new LineEdit(content);
        title->setObjectName(QStringLiteral("youtubeTitle"));
        title->setFixedHeight(30_dpy);
        title->setMaxLength(youtubeTitleMaxLength);
        descriptionLabel = new PlainText(content);
        description = new TextEdit(content);
        description->setObjectName(QStringLiteral("youtubeDescription"));
        description->setFixedHeight(62_dpy);
        description->setMaxLength(youtubeDescriptionMaxLength);
        privacyLabel = new PlainText(content);
        privacyHelp = new DarkTooltipIcon(Qt::TopEdge);
        privacyHelp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        privacy = new ComboBox(false, content);
        privacy->setObjectName(QStringLiteral("youtubePrivacy"));
        privacy->setFixedSize(206_dpx, 30_dpy);
        categoryLabel = new PlainText(content);
        category = new ComboBox(false, content);
        category->setObjectName(QStringLiteral("youtubeCategory"));
        category->setFixedSize(206_dpx, 30_dpy);
        kidsLabel = new PlainText(content);
        kids = new ComboBox(false, content);
        kids->setObjectName(QStringLiteral("youtubeMadeForKids"));
        kids->setFixedSize(240_dpx, 30_dpy);
        thumbnailLabel = new PlainText(content);
        thumbnail = new ThumbnailEditor(content);
        thumbnail->setObjectName(QStringLiteral("youtubeThumbnail"));
        // Set before load() hands over a stored file name, because the limit applies only to files
        // chosen after it.
        thumbnail->setMaximumFileSize(youtubeThumbnailMaxBytes);
        separator = new Separator(content);
        separator->setFixedHeight(1_dpy);
        optionsLabel = new PlainText(content);
        lowLatency = new CheckBox(nullptr, false, CheckBox::SwitcherStyle);
        lowLatency->setObjectName(QStringLiteral("youtubeLowLatency"));
        lowLatencyHelp = makeHelpButton();
        note4k = new PlainText(content);
        dvr = new CheckBox(nullptr, false, CheckBox::SwitcherStyle);
        dvr->setObjectName(QStringLiteral("youtubeDvr"));
        dvrHelp = makeHelpButton();
        embedding = new CheckBox(nullptr, false, CheckBox::SwitcherStyle);
        embedding->setObjectName(QStringLiteral("youtubeEmbedding"));
        embeddingHelp = makeHelpButton();

        // Text fields are followed at each change of text, boxes when an item is activated and
        // switches when clicked. The connections exist in both modes; each slot asks immediate()
        // before it writes.
        connect(title, &LineEdit::textChanged, this, &Impl::onStreamTitleEdited);
        connect(description, &TextEdit::textChanged, this, &Impl::onStreamDescriptionEdited);
        connect(privacy, &ComboBox::activated, this, &Impl::onPrivacyBoxActivated);
        connect(category, &ComboBox::activated, this, &Impl::onCategoryBoxActivated);
        connect(kids, &ComboBox::activated, this, &Impl::onMadeForKidsBoxActivated);
        connect(lowLatency, &CheckBox::clicked, this, &Impl::onLowLatencyCheckBoxClicked);
        connect(dvr, &CheckBox::clicked, this, &Impl::onEnableDVRCheckBoxClicked);
        connect(embedding, &CheckBox::clicked, this, &Impl::onAllowEmbeddingCheckBoxClicked);
        connect(thumbnail, &ThumbnailEditor::filenameChanged, this, &Impl::onThumbnailEditorFilenameChanged);
    }

    void layOut()
    {
        auto* const form = new QVBoxLayout(content);
        form->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        form->setSpacing(0);
        form->addWidget(titleLabel, 0, Qt::AlignLeft);
        form->addSpacing(3_dpy);
        form->addWidget(title);
        form->addSpacing(15_dpy);
        form->addWidget(descriptionLabel, 0, Qt::AlignLeft);
        form->addSpacing(3_dpy);
        form->addWidget(description);
        form->addSpacing(15_dpy);

        // Two columns side by side: the captions in row 0 and their boxes in row 1. The left
        // alignment keeps the columns together instead of spreading them over the form's width.
        auto* const grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(4_dpx);
        grid->setAlignment(Qt::AlignLeft);
        // The caption and its help icon share one grid cell, so they need a row of their own; the
        // stretch keeps the icon beside the text.
        auto* const privacyHead = new QHBoxLayout;
        privacyHead->setContentsMargins(0, 0, 0, 0);
        privacyHead->setSpacing(4_dpx);
        privacyHead->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        privacyHead->addWidget(privacyLabel);
        privacyHead->addWidget(privacyHelp);
        privacyHead->addStretch(1);
        grid->addLayout(privacyHead, 0, 0);
        grid->addWidget(categoryLabel, 0, 1);
        grid->addWidget(privacy, 1, 0);
        grid->addWidget(category, 1, 1);
        form->addLayout(grid);
        form->addSpacing(16_dpy);

        form->addWidget(kidsLabel);
        form->addSpacing(4_dpy);
        form->addWidget(kids);
        form->addSpacing(30_dpy);
        form->addWidget(thumbnailLabel);
        form->addSpacing(4_dpy);
        form->addWidget(thumbnail);
        form->addSpacing(16_dpy);
        form->addWidget(separator);
        form->addSpacing(16_dpy);
        form->addWidget(optionsLabel);
        form->addSpacing(16_dpy);
        form->addLayout(optionRow(lowLatency, lowLatencyHelp));
        form->addSpacing(8_dpy);
        form->addWidget(note4k);
        form->addSpacing(16_dpy);
        form->addLayout(optionRow(dvr, dvrHelp));
        form->addSpacing(16_dpy);
        form->addLayout(optionRow(embedding, embeddingHelp));
        // Room left over goes below the form, which keeps to the top.
        form->addStretch(1);
    }

    // Follows changes made to the settings from anywhere, including this form's own writes.
    // Without settings the form stays unbound.
    void connectSettings()
    {
        if (!settings)
            return;
        using D = core::facade::YoutubeDescription;
        connect(settings, &D::titleChanged, this, &Impl::onStreamTitleChanged);
        connect(settings, &D::descriptionChanged, this, &Impl::onStreamDescriptionChanged);
        connect(settings, &D::privacyChanged, this, &Impl::onPrivacyChanged);
        connect(settings, &D::videoCategoryIdChanged, this, &Impl::onVideoCategoryIdChanged);
        connect(settings, &D::madeForKidsChanged, this, &Impl::onMadeForKidsChanged);
        connect(settings, &D::thumbnailFilenameChanged, this, &Impl::onThumbnailFilenameChanged);
        // The switches take the new value directly, with no lookup or comparison in between. The
        // receiver is the check box itself, so these three connections last as long as it does.
        connect(settings, &D::lowLatencyChanged, lowLatency, &ui::controls::CheckBox::setChecked);
        connect(settings, &D::enableDVRChanged, dvr, &ui::controls::CheckBox::setChecked);
        connect(settings, &D::allowEmbeddingChanged, embedding, &ui::controls::CheckBox::setChecked);
    }

    // Runs once during construction and again at each change of language. The category titles are
    // not touched here, since they come from the presenter.
    void retranslate()
    {
        titleLabel->setText(rtmpText("Stream title"));
        descriptionLabel->setText(rtmpText("Description"));
        description->setPlaceholderText(rtmpText("Tell more about your stream..."));
        privacyLabel->setText(rtmpText("Privacy Status"));
        categoryLabel->setText(QCoreApplication::translate("Mix", "Category"));
        kidsLabel->setText(rtmpText("Is this video made for kids?"));
        thumbnailLabel->setText(rtmpText("Thumbnail"));
        optionsLabel->setText(rtmpText("Additional settings"));
        lowLatency->setText(rtmpText("Enable low latency"));
        // The typographic apostrophe belongs to the key: with a plain one the translation would no
        // longer be found.
        lowLatencyHelp->setToolTip(
            rtmpText("Stream latency is the delay between what your camera captures and when it’s shown to viewers"),
            Qt::TopEdge);
        note4k->setText(rtmpText("This setting does not support 4K resolution."));
        dvr->setText(rtmpText("Enable DVR"));
        dvrHelp->setToolTip(rtmpText("Enable the viewer to control the video playback experience by pausing, "
                                     "rewinding, or fast forwarding content"),
                            Qt::TopEdge);
        embedding->setText(rtmpText("Allow embedding"));
        embeddingHelp->setToolTip(rtmpText("Allow others to embed your video in their sites"), Qt::TopEdge);
        // The items carry the enumeration values as data, so reading and selecting a choice does
        // not depend on the translated text. Both boxes are emptied and filled here, which is why
        // load() has to come afterwards.
        refill<YoutubePrivacy>(privacy, {{"Public", YoutubePrivacy::Public},
                                         {"Unlisted", YoutubePrivacy::Unlisted},
                                         {"Private", YoutubePrivacy::Private}});
        refill<YoutubeMadeForKids>(kids, {{"Not specified", YoutubeMadeForKids::NotSpecified},
                                          {"Yes, it's made for kids", YoutubeMadeForKids::MadeForKids},
                                          {"No, it's not made for kids", YoutubeMadeForKids::NotMadeForKids}});
        // A language change reloads the form: edits not applied yet in the deferred mode are dropped.
        load();
        privacyHelp->setItems(
            {{rtmpText("Public"), rtmpText("Visible to anyone on YouTube")},
             {rtmpText("Unlisted"), rtmpText("Visible to anyone with a link to view it")},
             {rtmpText("Private"), rtmpText("Visible to users who have been explicitly invited to watch it")}});
    }

    // Fonts and colours are copied into the controls, so they have to be copied again whenever the
    // theme changes. Without a theme the controls keep what they have.
    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Only the six field captions get the shared caption style. The heading of the additional
        // settings takes just a colour below, and the 4K note the theme's disabled text colour.
        ui::settings::view::common::styleFieldLabels(
            *theme, {titleLabel, descriptionLabel, privacyLabel, categoryLabel, kidsLabel, thumbnailLabel});
        QFont small = theme->textFont();
        small.setPixelSize(12_dpy);
        QColor const text = theme->text().pressed(0);
        for (ui::controls::CheckBox* const box : {lowLatency, dvr, embedding}) {
            box->setFont(small);
            box->setTextColor(ui::common::ColorTable(text));
        }
        note4k->setFont(small);
        note4k->setTextColor(theme->text().disabled(0));
        optionsLabel->setTextColor(text);
        content->setColor(theme->backgroundLight());
        content->update();
        separator->setFillColor(theme->backgroundDark());
    }

    // Overwrites the whole form with the stored values. reset() relies on this to discard edits
    // that have not been applied.
    void load()
    {
        if (!settings)
            return;
        title->setText(settings->title());
        // Goes through the slot for its comparison, so that reloading an unchanged description
        // leaves the cursor where it is.
        onStreamDescriptionChanged(settings->description());
        selectValue(privacy, settings->privacy());
        // Before the categories have arrived the box is empty and this selects nothing;
        // setVideoCategories() repeats it once the box is filled.
        onVideoCategoryIdChanged(settings->videoCategoryId());
        selectValue(kids, settings->madeForKids());
        thumbnail->setFilename(settings->thumbnailFilename());
        lowLatency->setChecked(settings->isLowLatency());
        dvr->setChecked(settings->isDVREnabled());
        embedding->setChecked(settings->isEmbeddingAllowed());
    }

    // Writes every field in turn, for the deferred mode. A setter may make the settings signal
    // back into the form in the middle of this, which does no harm to the values still to be read,
    // because each signal touches only the control of its own field.
    void apply()
    {
        if (!settings)
            return;
        settings->setTitle(title->text());
        settings->setDescription(description->toPlainText());
        // The fallback is stored only when the current item carries no privacy value, as with no
        // item selected.
        settings->setPrivacy(currentValue(privacy, YoutubePrivacy::Public));
        settings->setVideoCategoryId(currentCategoryId());
        settings->setMadeForKids(currentValue(kids, YoutubeMadeForKids::NotSpecified));
        settings->setThumbnailFilename(thumbnail->filename());
        settings->setLowLatency(lowLatency->isChecked());
        settings->setEnableDVR(dvr->isChecked());
        settings->setAllowEmbedding(embedding->isChecked());
    }

    // The stored id is the item's data; the title is for display and changes with the language.
    QString currentCategoryId() const { return category->itemData(category->currentIndex()).toString(); }

    // Order, ids and titles must all agree. The same ids with titles in another language count as
    // a different list, so the box is filled again.
    bool showsCategories(QVector<QPair<QString, QString>> const& categories) const
    {
        if (category->count() != categories.size())
            return false;
        for (int i = 0; i < categories.size(); ++i)
            if (category->itemData(i).toString() != categories[i].first ||
                category->itemText(i) != categories[i].second)
                return false;
        return true;
    }

    void setVideoCategories(QVector<QPair<QString, QString>> const& categories) override
    {
        // Each editor's request is answered to every editor: a list that has not changed is left as it is, so that
        // an answer coming in while the list is open does not close it under the pointer.
        if (showsCategories(categories))
            return;
        {
            // While the blocker lives the box emits nothing, so no slot sees it empty or half
            // filled. It ends with the block, before the stored category is selected.
            QSignalBlocker const blocker(category);
            category->clear();
            for (auto const& entry : categories)
                category->addItem(entry.second, entry.first);
        }
        // The selection is taken from the settings, since the index from the old list need not
        // mean the same category in the new one. With no settings there is nothing to select by.
        if (settings)
            onVideoCategoryIdChanged(settings->videoCategoryId());
    }

    // Settings to the form, in both modes.
    void onStreamTitleChanged(QString const& text) { title->setText(text); }
    // Receives the form's own edits too. In the immediate mode each key stores the text, and the
    // change signal then returns the same text while the user is still typing.
    void onStreamDescriptionChanged(QString const& text)
    {
        // Setting the text again would move the cursor of the one typing.
        if (description->toPlainText() != text)
            description->setText(text);
    }
    void onPrivacyChanged(YoutubePrivacy value) { selectValue(privacy, value); }
    // Looks the id up among the loaded items; an id that the list does not contain leaves the box
    // as it is.
    void onVideoCategoryIdChanged(QString const& id)
    {
        for (int i = 0; i < category->count(); ++i) {
            if (category->itemData(i).toString() == id) {
                category->setCurrentIndex(i);
                return;
            }
        }
    }
    void onMadeForKidsChanged(YoutubeMadeForKids value) { selectValue(kids, value); }
    // A refused file leaves the editor with an empty name and an error line. Once that empty name
    // is stored and reported back, the two are equal and the error stays visible.
    void onThumbnailFilenameChanged(QString const& name)
    {
        // The editor's own change coming back: choosing it again would hide the error it shows.
        if (thumbnail->filename() != name)
            thumbnail->setFilename(name);
    }

    // The form to the settings, at once in the immediate mode only.
    bool immediate() const { return settings && !owner->deferredApply(); }
    // Also entered when code sets the text, if the field reports that; the deferred mode then
    // still writes nothing.
    void onStreamTitleEdited()
    {
        if (immediate())
            settings->setTitle(title->text());
    }
    // Stored as plain text, the same form that onStreamDescriptionChanged() compares, so the value
    // coming back is recognised as equal.
    void onStreamDescriptionEdited()
    {
        if (immediate())
            settings->setDescription(description->toPlainText());
    }
    // Reads the value carried by the item rather than its position, so items can be reordered
    // without changing what is stored.
    void onPrivacyBoxActivated()
    {
        if (immediate())
            settings->setPrivacy(currentValue(privacy, YoutubePrivacy::Public));
    }
    void onCategoryBoxActivated()
    {
        if (immediate())
            settings->setVideoCategoryId(currentCategoryId());
    }
    void onMadeForKidsBoxActivated()
    {
        if (immediate())
            settings->setMadeForKids(currentValue(kids, YoutubeMadeForKids::NotSpecified));
    }
    // The three switch slots read the state from the check box after the click instead of tracking
    // it, so form and settings cannot drift apart through a missed click.
    void onLowLatencyCheckBoxClicked()
    {
        if (immediate())
            settings->setLowLatency(lowLatency->isChecked());
    }
    void onEnableDVRCheckBoxClicked()
    {
        if (immediate())
            settings->setEnableDVR(dvr->isChecked());
    }
    void onAllowEmbeddingCheckBoxClicked()
    {
        if (immediate())
            settings->setAllowEmbedding(embedding->isChecked());
    }
    // Choosing a file that the editor refuses arrives here as an empty name, so in the immediate
    // mode it also clears a thumbnail stored before.
    void onThumbnailEditorFilenameChanged()
    {
        if (immediate())
            settings->setThumbnailFilename(thumbnail->filename());
    }

    YoutubeEditWidget* const owner;
    core::facade::StreamingAccount* const youtube;
    // Null is allowed: load(), apply(), connectSettings() and immediate() each test it, and the
    // slots reach it only through immediate().
    core::facade::YoutubeDescription* const settings;
    // Set at the first showing, so that needShowWidgetToUser is emitted once in the form's life.
    bool shown = false;
    // The pointers below are null until the constructor's body has run. They refer to widgets
    // owned by their Qt parents and are not deleted here.
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    ui::controls::SimpleColoredWidget* content = nullptr;
    ui::controls::PlainText* titleLabel = nullptr;
    ui::controls::LineEdit* title = nullptr;
    ui::controls::PlainText* descriptionLabel = nullptr;
    ui::controls::TextEdit* description = nullptr;
    ui::controls::PlainText* privacyLabel = nullptr;
    ui::controls::DarkTooltipIcon* privacyHelp = nullptr;
    ui::controls::ComboBox* privacy = nullptr;
    ui::controls::PlainText* categoryLabel = nullptr;
    ui::controls::ComboBox* category = nullptr;
    ui::controls::PlainText* kidsLabel = nullptr;
    ui::controls::ComboBox* kids = nullptr;
    ui::controls::PlainText* thumbnailLabel = nullptr;
    ThumbnailEditor* thumbnail = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::controls::PlainText* optionsLabel = nullptr;
    ui::controls::CheckBox* lowLatency = nullptr;
    ui::controls::IconedButton* lowLatencyHelp = nullptr;
    ui::controls::PlainText* note4k = nullptr;
    ui::controls::CheckBox* dvr = nullptr;
    ui::controls::IconedButton* dvrHelp = nullptr;
    ui::controls::CheckBox* embedding = nullptr;
    ui::controls::IconedButton* embeddingHelp = nullptr;
    // Last: it publishes into the controls above, and is built after them in the constructor's body.
    YoutubeEditWidgetPresenter presenter;
};

// The base class is complete before Impl is made, as it must be: Impl hangs its layout and scroll
// area on this widget.
YoutubeEditWidget::YoutubeEditWidget(bool deferredApply, core::facade::StreamingAccount* youtube,
                                     core::facade::YoutubeDescription* description)
    : IDescriptionWidget(deferredApply), d(std::make_unique<Impl>(this, youtube, description))
{}

// Defined here, where Impl is a complete type, as unique_ptr needs for deleting it. Impl goes
// first, and the controls it points to are deleted afterwards by the QWidget base.
YoutubeEditWidget::~YoutubeEditWidget() = default;

// A fixed number that tells this form from those of other services; the Twitch form answers 2.
int YoutubeEditWidget::serviceType() const
{
    return 0;
}

// In the immediate mode the slots have already stored each edit, so there is nothing left to
// write. The result is true in both modes, because nothing here reports a failure.
bool YoutubeEditWidget::applyChanges()
{
    if (deferredApply())
        d->apply();
    return true;
}

// Takes back edits only in the deferred mode; in the immediate mode the settings already contain
// them, and the form is just read afresh.
void YoutubeEditWidget::reset()
{
    d->load();
}

void YoutubeEditWidget::showEvent(QShowEvent* event)
{
    // The flag is set before the signal, so a receiver that causes another show event does not
    // trigger it a second time.
    if (!d->shown) {
        d->shown = true;
        emit needShowWidgetToUser(this);
    }
    IDescriptionWidget::showEvent(event);
}

void YoutubeEditWidget::changeEvent(QEvent* event)
{
    // Texts set earlier do not follow a new translator by themselves, so all of them are looked up
    // again.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    IDescriptionWidget::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_youtube_edit_widget.cpp"
