/*
 * Builds the titles panel: a header, then a scrolling list with one editor per title and the row
 * that asks for a new one. Requests go to the presenter, and titles come back through the
 * ILowerThirdView overrides, which create and drop editors. Whether an editor is unfolded is kept
 * in the settings, as a list of title and state pairs under the ID of the scene the presenter
 * names. That state is read when an editor is made, written when the user folds or unfolds it, and
 * erased when its title is removed.
 */
#include "ui/tools/titles/lower_third_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/titles/empty_element.h"
#include "ui/tools/titles/i_lower_third_view.h"
#include "ui/tools/titles/lower_third_presenter.h"
#include "ui/tools/titles/preset_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::lower_third {

using namespace ui::common::types;
using ui::settings::VideoBoxesPresets;

namespace {

// The first pair of the title, or the vector's end.
VideoBoxesPresets::iterator pairOf(VideoBoxesPresets& pairs, int titleId)
{
    // For the pairs (4, true), (7, false), title 7 gives the second pair and title 9 gives end(),
    // so callers must test the result before reading it. The iterator is void once the vector
    // grows or loses an element.
    return std::find_if(pairs.begin(), pairs.end(),
                        [titleId](QPair<int, bool> const& pair) { return pair.first == titleId; });
}

} // namespace

// ---- EmptyElement ----

class EmptyElement::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(EmptyElement* owner) : owner(owner)
    {
        // The button fills the whole row and holds the label and the icon, which is what makes the
        // row clickable anywhere.
        area = new ui::controls::BaseButton(owner);
        area->setObjectName(QStringLiteral("addTitleButton"));
        area->setCursor(Qt::PointingHandCursor);
        label = new ui::controls::PlainText;
        label->setObjectName(QStringLiteral("addTitleLabel"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        icon = new ui::controls::SvgIconWidget(QStringLiteral("common_add_plus"), nullptr);
        // The label and the icon were made without a parent; adding them to this layout makes them
        // children of the button.
        auto* const row = new QHBoxLayout(area);
        row->setContentsMargins(int(16_dpx), int(15_dpy), int(15_dpx), int(15_dpy));
        row->setSpacing(0);
        row->addWidget(label, 1, Qt::AlignVCenter);
        row->addWidget(icon, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(area);

        // The icon follows the button's state, so it reacts to the mouse anywhere on the row and
        // not just over itself.
        connect(area, &ui::controls::BaseButton::stateChanged, this, [this] { icon->setState(area->currentState()); });
        connect(area, &ui::controls::BaseButton::clicked, owner, &EmptyElement::createLowerThird);
        updateTheme();
        retranslateUI();
    }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        label->setFont(theme->titleFont());
        // A fixed colour, that of the pressed state; unlike the icon, the label does not follow
        // the button.
        label->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::pressed)));
        owner->update();
    }

    void retranslateUI() override { label->setText(QCoreApplication::translate("LowerThirdTab", "Add a new Title")); }

    EmptyElement* const owner;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* label = nullptr;
    ui::controls::BaseButton* area = nullptr;
};

EmptyElement::EmptyElement(QWidget* parent) : QWidget(parent), d(nullptr)
{
    d = new Impl(this);
}

EmptyElement::~EmptyElement()
{
    // Runs before the QWidget base deletes the child widgets, so the Impl never outlives the
    // widgets it points to.
    delete d;
}

// ---- LowerThirdWidget ----

class LowerThirdWidget::Impl : public ui::WidgetImplBase, public ILowerThirdView
{
public:
    // Only stores its arguments. The widgets are made in build(), which the owner calls once it
    // holds this object, because listing the titles already calls back into it.
    Impl(LowerThirdWidget* owner, core::facade::Facades* core, int objectId,
         ui::settings::PropertyWidgetSettings* settings, ui::shortcuts::AppShortcutManager* shortcuts)
        : owner(owner), core(core), objectId(objectId), settings(settings),
          shortcut(shortcuts, ui::shortcuts::AppShortcut::show_hide_next_lower_third, 0)
    {}

    ~Impl() override
    {
        // The editors stay with the panel's children; nothing of the facade reaches this one any more.
        editors.clear();
        // With the presenter gone stateKey() gives an empty key, so a fold change reported after
        // this point is not stored.
        presenter.reset();
    }

    void build()
    {
        header = new QWidget(owner);
        header->setFixedHeight(int(46_dpy));
        back = new ui::tools::common::BackButton;
        back->setObjectName(QStringLiteral("titlesBackButton"));
        title = new ui::controls::PlainText;
        title->setObjectName(QStringLiteral("titlesTitle"));
        headerLine = new ui::controls::Separator;
        headerLine->setFixedHeight(int(1_dpy));
        scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scroll->setObjectName(QStringLiteral("titlesList"));
        empty = new EmptyElement;
        empty->setFixedHeight(int(47_dpy));
        emptyLine = new ui::controls::Separator;
        emptyLine->setObjectName(QStringLiteral("addTitleSeparator"));
        emptyLine->setFixedHeight(int(1_dpy));

        auto* const headerRow = new QHBoxLayout(header);
        headerRow->setSpacing(0);
        headerRow->setContentsMargins(int(8_dpx), 0, int(16_dpx), 0);
        headerRow->addWidget(back, 0, Qt::AlignVCenter);
        headerRow->addSpacing(int(8_dpx));
        headerRow->addWidget(title, 1, Qt::AlignVCenter);

        auto* const content = new QWidget;
        content->setObjectName(QStringLiteral("titlesListContent"));
        list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // The list ends in this row, its separator and the stretch. Editors are inserted before
        // the row, so these three stay last, and the stretch keeps a short list at the top.
        list->addWidget(empty);
        list->addWidget(emptyLine);
        list->addStretch(1);
        scroll->setWidget(content);

        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header);
        column->addWidget(headerLine);
        column->addWidget(scroll, 1);

        connect(&shortcut, &ui::shortcuts::Shortcut::triggered, this, &Impl::onShowHideNextLowerThird);
        connect(back, &ui::tools::common::BackButton::clicked, this, &Impl::stopEdit);
        connect(empty, &EmptyElement::createLowerThird, this, &Impl::requestCreatePreset);
        updateTheme();
        retranslateUI();

        // Creation and init() are two steps for a reason: init() lists the titles at once, and
        // each addLowerThird() looks up its fold state through this member. Were the titles listed
        // from the presenter's constructor, the member would still be null, no scene would be
        // found and every editor would open unfolded. The widgets above must also be complete by
        // now.
        presenter = std::make_unique<LowerThirdPresenter>(this, core, objectId);
        presenter->init();
    }

    void onShowHideNextLowerThird()
    {
        // The connections in build() are older than the presenter, so it may still be null here
        // and in the next two methods.
        if (presenter)
            presenter->showHideNextLowerThird();
    }
    void requestCreatePreset()
    {
        if (presenter)
            presenter->createLowerThird();
    }
    void stopEdit()
    {
        if (presenter)
            presenter->stopEdit();
    }
    void onChangedExpandedState(int titleId, bool expanded) { store(titleId, expanded); }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        // paintEvent() uses this copy and not the theme, so it has to be renewed at each theme
        // change.
        background = theme->backgroundLight();
        owner->update();
        headerLine->setFillColor(theme->backgroundDark());
        emptyLine->setFillColor(theme->backgroundDark());
        title->setFont(theme->titleFont());
        title->setTextColor(theme->text().hover(0));
    }

    void retranslateUI() override { title->setText(QCoreApplication::translate("LowerThirdTab", "Titles")); }

    void addLowerThird(int titleId) override
    {
        // A title listed at the start may be reported once more as added.
        if (emptied || editors.contains(titleId))
            return;
        // The fold state is looked up first, so the editor is built in its final state. For a
        // title not yet known in this scene the lookup also stores a pair.
        auto* const editor = new PresetView(core, objectId, titleId, lookUp(titleId), settings);
        // Connected after construction, so nothing the editor emits while it is being built is
        // taken for a user's change.
        connect(editor, &PresetView::changedExpandedState, this, &Impl::onChangedExpandedState);
        editors.insert(titleId, editor);
        // With two editors listed, the row sits at index 2; the new editor takes index 2 and the
        // row moves to 3.
        list->insertWidget(list->indexOf(empty), editor);
    }

    void removeLowerThird(int titleId) override
    {
        // take() gives null for a title without an editor. The stored pair below is erased all the
        // same.
        if (PresetView* const editor = editors.take(titleId))
            drop(editor);
        // Only the pairs of the scene named now are touched; a pair for the same title under
        // another scene stays.
        QString const key = stateKey();
        if (key.isEmpty() || !settings)
            return;
        QMap<QString, QVariant> presets = settings->lowerThirdPresets();
        QVariant const value = presets.value(key);
        // A value of another type is left as it is here, while store() replaces it.
        if (!presets.contains(key) || !value.canConvert<VideoBoxesPresets>())
            return;
        VideoBoxesPresets pairs = value.value<VideoBoxesPresets>();
        auto const found = pairOf(pairs, titleId);
        if (found == pairs.end())
            return;
        // Both pairs and presets are local copies, so the shortened list goes back into the map
        // and the map into the settings. Removing title 4 from (4, true), (7, false) under scene 3
        // leaves (7, false) there, and the other scenes keep their lists.
        pairs.erase(found);
        presets.insert(key, QVariant::fromValue(pairs));
        settings->setLowerThirdPresets(presets);
    }

    void objectRemoved() override
    {
        // Never reset: from here on addLowerThird() refuses every title. This can happen as early
        // as build(), when init() finds no object. The stored pairs are not erased, unlike in
        // removeLowerThird().
        emptied = true;
        // drop() leaves the map alone, so it can be called while iterating; the map is cleared
        // afterwards.
        for (PresetView* const editor : std::as_const(editors))
            drop(editor);
        editors.clear();
        scroll->hide();
    }

    // An editor on its way out writes no fold state back.
    void drop(PresetView* editor)
    {
        disconnect(editor, nullptr, this, nullptr);
        // Out of the layout at once, so editors() no longer reports it, though it lives on until
        // the event loop deletes it.
        list->removeWidget(editor);
        // Leaving the layout does not hide a widget; without this it would stay painted at its old
        // place until it is deleted.
        editor->hide();
        // Deletion is put off because the removal may have been set off from inside the editor's
        // own code.
        editor->deleteLater();
    }

    // The scene's ID in decimal; empty while there is no scene.
    QString stateKey() const
    {
        // 0 counts as a scene and gives the key "0"; only negative IDs give the empty key. The
        // scene is asked for at each call, so a fold change is stored under the scene that holds
        // at that moment.
        int const scene = presenter ? presenter->stateScene() : -1;
        return scene >= 0 ? QString::number(scene) : QString();
    }

    // Whether the title's editor opens unfolded; a title with nothing usable stored opens so and is stored so.
    bool lookUp(int titleId)
    {
        // Without a scene or settings the editor opens unfolded and nothing is stored.
        QString const key = stateKey();
        if (key.isEmpty() || !settings)
            return true;
        QMap<QString, QVariant> const presets = settings->lowerThirdPresets();
        QVariant const value = presets.value(key);
        if (presets.contains(key) && value.canConvert<VideoBoxesPresets>()) {
            VideoBoxesPresets pairs = value.value<VideoBoxesPresets>();
            auto const found = pairOf(pairs, titleId);
            if (found != pairs.end())
                return found->second;
        }
        // Reached when the scene has no usable list or its list lacks the title. With (4, false)
        // stored, looking up title 7 returns true and leaves (4, false), (7, true).
        store(titleId, true);
        return true;
    }

    void store(int titleId, bool expanded)
    {
        QString const key = stateKey();
        if (key.isEmpty() || !settings)
            return;
        QMap<QString, QVariant> presets = settings->lowerThirdPresets();
        QVariant const value = presets.value(key);
        VideoBoxesPresets pairs;
        if (presets.contains(key) && value.canConvert<VideoBoxesPresets>()) {
            pairs = value.value<VideoBoxesPresets>();
            auto const found = pairOf(pairs, titleId);
            // Changing the pair in place keeps one pair per title. With (4, true) stored, storing
            // false for title 4 gives (4, false), while storing true for title 7 appends (7,
            // true).
            if (found != pairs.end())
                found->second = expanded;
            else
                pairs.append(qMakePair(titleId, expanded));
        } else {
            // No list under this scene yet, or a value of another type: a new list with this one
            // pair takes its place.
            pairs.append(qMakePair(titleId, expanded));
        }
        presets.insert(key, QVariant::fromValue(pairs));
        // The settings take the whole map, so it has to be the one read above with just this
        // scene's entry changed.
        settings->setLowerThirdPresets(presets);
    }

    LowerThirdWidget* const owner;
    core::facade::Facades* const core;
    int const objectId;
    ui::settings::PropertyWidgetSettings* const settings;
    // Null until the end of build() and again during destruction, so its users test it first.
    std::unique_ptr<LowerThirdPresenter> presenter;
    QWidget* header = nullptr;
    ui::tools::common::BackButton* back = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::Separator* headerLine = nullptr;
    EmptyElement* empty = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    QColor background;
    ui::controls::Separator* emptyLine = nullptr;
    QVBoxLayout* list = nullptr;
    // Finds an editor by title ID and does not own it. It is sorted by ID, which need not be the
    // order on screen; that order is kept by the layout.
    QMap<int, PresetView*> editors;
    bool emptied = false;
    // Last, so that it goes first: no key reaches a panel being taken down.
    ui::shortcuts::Shortcut shortcut;
};

LowerThirdWidget::LowerThirdWidget(core::facade::Facades* core, int objectId,
                                   ui::settings::PropertyWidgetSettings* settings,
                                   ui::shortcuts::AppShortcutManager* shortcuts, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, objectId, settings, shortcuts))
{
    // Called when d is already set, so the owner's accessors work while the titles are being
    // listed.
    d->build();
}

LowerThirdWidget::~LowerThirdWidget() = default;

QList<PresetView*> LowerThirdWidget::editors() const
{
    QList<PresetView*> shown;
    // Read from the layout to give the editors from top to bottom. The cast drops the row for a
    // new title and its separator, and also the stretch, whose item has no widget and gives null.
    for (int i = 0; i < d->list->count(); ++i)
        if (auto* const editor = qobject_cast<PresetView*>(d->list->itemAt(i)->widget()))
            shown << editor;
    return shown;
}

EmptyElement* LowerThirdWidget::emptyElement() const
{
    return d->empty;
}

bool LowerThirdWidget::isEmptied() const
{
    return d->emptied;
}

void LowerThirdWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the whole contents rectangle with the colour kept at the last theme update.
    painter.fillRect(contentsRect(), d->background);
}

} // namespace ui::tools::lower_third

#include "moc_empty_element.cpp"
#include "moc_lower_third_widget.cpp"
