/*
 * Builds the editor of one title and ties its controls to a PresetPresenter. The constructor
 * creates and connects the widgets, then makes the presenter and lets it fill the fields through
 * the IPresetView setters. After that, a user's edit goes from a control's signal through the
 * live() check to the presenter, and the facade's answer comes back through the same setters. The
 * flags filling and removed keep those two directions apart: while either is set, live() is false
 * and what the controls report is not sent on. Actions that open a dialog check again afterwards,
 * since the title or the whole editor may go while the dialog is open.
 */
#include "ui/tools/titles/preset_view.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/tools/titles/i_preset_view.h"
#include "ui/tools/titles/preset_presenter.h"
#include "ui/tools/titles/save_dialog.h"
#include "ui/tools/titles/theme_combo_box.h"
#include "ui/tools/tool_expander.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <initializer_list>
#include <memory>
#include <utility>

namespace ui::tools::lower_third {

namespace {

// Looks the text up at the time of the call, so calling it again after a language change gives the
// new wording. The context must be the one named in the QT_TRANSLATE_NOOP marks, or the lookup
// finds nothing and returns the source text.
QString translated(char const* text)
{
    return QCoreApplication::translate("LowerThirdTab", text);
}

// The animations in the order the list offers them; "Custom" comes last, and only for a package that brings one.
struct Animation
{
    char const* text;
    AnimationType type;
};
// A row of the list is a place in this table, not the number of the type. Each item therefore
// carries its type as data, and the rest of the code converts through that data.
constexpr Animation animations[] = {
    {QT_TRANSLATE_NOOP("LowerThirdTab", "None"), AnimationType::None},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Crossfade"), AnimationType::Crossfade},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Fade In Left"), AnimationType::FadeInLeft},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Fade In Right"), AnimationType::FadeInRight},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Fade In Down"), AnimationType::FadeInDown},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Fade In Up"), AnimationType::FadeInUp},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Fade In Top Left"), AnimationType::FadeInTopLeft},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Back In Down"), AnimationType::BackInDown},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Bounce In"), AnimationType::BounceIn},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Bounce Down"), AnimationType::BounceDown},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Bounce Left"), AnimationType::BounceLeft},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Bounce Right"), AnimationType::BounceRight},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Bounce Up"), AnimationType::BounceUp},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Flip In X"), AnimationType::FlipInX},
    {QT_TRANSLATE_NOOP("LowerThirdTab", "Flip In Y"), AnimationType::FlipInY},
};
// Kept out of the table and appended after it: the 15 fixed entries hold rows 0 to 14 with or
// without it, and it takes row 15.
constexpr Animation customAnimation{QT_TRANSLATE_NOOP("LowerThirdTab", "Custom"), AnimationType::Custom};

// Which colour of which line a colour button edits.
enum class ColorSlot
{
    TitleText,
    TitleBackground,
    SubtitleText,
    SubtitleBackground,
};

} // namespace

// The QObject side serves as context for the connections and as the target of the QPointer guards
// around dialogs; the IPresetView side is what the presenter talks to.
class PresetView::Impl : public QObject, public IPresetView
{
public:
    // Creates no widgets. The setters below use the widget pointers unchecked, so build() has to
    // run before a presenter is given this view.
    Impl(PresetView* owner, int titleId, ui::settings::PropertyWidgetSettings* settings)
        : owner(owner), settings(settings), titleId(titleId)
    {}
    ~Impl() override
    {
        // The presenter's connections to the facade go first, so nothing reaches the widgets while they are torn down.
        presenter.reset();
    }

    void build(bool expanded);
    void connectControls();
    void retranslate();
    void updateTheme();
    void refreshHideAfter();
    void fillAnimations(bool fromStart);

    // What the fields report while the presenter fills them is the title's own state coming in, not an edit.
    struct Filling
    {
        // The earlier value is remembered rather than assumed false, because fillings nest: the
        // constructor holds one around init(), and setTitleFont makes another inside it. When the
        // inner one ends, filling goes back to true, not to false.
        explicit Filling(Impl* impl) : impl(impl), was(impl->filling) { impl->filling = true; }
        ~Filling() { impl->filling = was; }
        Filling(Filling const&) = delete;
        Filling& operator=(Filling const&) = delete;
        Impl* const impl;
        bool const was;
    };

    // IPresetView
    void setPresetName(QString const& name) override { expander->setHeaderTitle(name); }
    void setTitleText(QString const& text) override
    {
        // The echo of the user's own typing leaves the cursor and the selection alone.
        if (titleText->toPlainText() != text) {
            Filling const quiet(this);
            titleText->setText(text);
        }
    }
    void setTitleFont(QFont const& font) override
    {
        // Choosing the font makes the box report a change; unguarded, that report would go back to
        // the presenter as an edit.
        Filling const quiet(this);
        titleFont->setCurrentFont(font);
    }
    // Needs no Filling: the user's colours arrive from the panel in showColorMenu, and the
    // button's own colour is not listened to.
    void setTitleColorText(QColor const& color) override { titleColor->setColor(color); }
    void setTitleColorBackground(QColor const& color) override { titleBackground->setColor(color); }
    void enableTitleColorBackground(bool enabled) override { titleBackground->setEnabled(enabled); }
    void setSubtitleVisible(bool visible) override { subtitleSection->setVisible(visible); }
    void setSubtitleText(QString const& text) override
    {
        // As for the title text, an unchanged text is not set again, so the cursor stays where the
        // user is typing.
        if (subtitleText->toPlainText() != text) {
            Filling const quiet(this);
            subtitleText->setText(text);
        }
    }
    void setSubtitleFont(QFont const& font) override
    {
        Filling const quiet(this);
        subtitleFont->setCurrentFont(font);
    }
    void setSubtitleColorText(QColor const& color) override { subtitleColor->setColor(color); }
    void setSubtitleColorBackground(QColor const& color) override { subtitleBackground->setColor(color); }
    void enableSubtitleColorBackground(bool enabled) override { subtitleBackground->setEnabled(enabled); }
    void setAutoTurnOffAfterSecRange(int minimum, int maximum) override { hideAfter->setRange(minimum, maximum); }
    void setAutoTurnOffAfterSec(int seconds) override
    {
        hideAfter->setValue(seconds);
        // Whether the number is drawn dimmed depends on the value, so the colours are worked out
        // again.
        refreshHideAfter();
    }
    void setAutoTurnOffAfterSecError(bool shown, int maximumSeconds) override
    {
        // Both members are set before retranslate(), which builds the error text from them and
        // empties the label when no error is shown.
        errorMaximum = maximumSeconds;
        errorShown = shown;
        hideAfter->setError(shown);
        retranslate();
        refreshHideAfter();
    }
    void setTheme(QString const& packagePath, QImage const& image) override { themeBox->setTheme(packagePath, image); }
    void activatedThemeChoice(QMap<QString, Thumbnail> const& themes) override
    {
        themeBox->activatedThemeChoice(themes);
    }
    void setPresetEnabled(bool enabled) override { enabledSwitch->setChecked(enabled); }
    void setAnimation(AnimationType const& type) override
    {
        Filling const quiet(this);
        // findData gives -1 for a type the list lacks; the current row then stays.
        int const row = animationList->findData(static_cast<int>(type));
        if (row >= 0)
            animationList->setCurrentIndex(row);
    }
    void setCustomAnimationAvailable(bool available) override
    {
        hasCustomAnimation = available;
        // This goes back to the first row, so the caller has to choose the animation afterwards,
        // as the presenter does.
        fillAnimations(true);
    }
    void presetRemoved() override;

    // Whether a user's edit may go to the presenter: not while the presenter fills the fields, nor once the title
    // is gone.
    bool live() const { return presenter && !filling && !removed; }

    void showMenu();
    void saveCurrentLowerthird();
    void renameCurrentLowerthird();
    // The presenter is used unchecked here and in removePreset: both run from the menu's entries,
    // which test live() first.
    void duplicateCurrentLowerthird() { presenter->duplicateLowerThird(); }
    void removePreset() { presenter->removePreset(); }
    void importThemeFromFile();
    void exportThemeToFile();
    void showColorMenu(controls::ColorComboBox* button, ColorSlot slot);
    void colorPicked(ColorSlot slot, QColor const& color);
    void removeTheme(QString const& packagePath);
    void renameTheme(QString const& packagePath);

    PresetView* const owner;
    // Null until the constructor has built the widgets. live() is false for that time, so signals
    // raised during build() send no edit.
    std::unique_ptr<PresetPresenter> presenter;
    // The widgets are null until build() and are not deleted by this class; they belong to the Qt
    // parents they get from the layouts and the expander.
    ToolExpander* expander = nullptr;
    ThemeComboBox* themeBox = nullptr;
    controls::CheckBox* enabledSwitch = nullptr;
    controls::IconedButton* moreButton = nullptr;
    controls::PlainText* titleLabel = nullptr;
    controls::TextEdit* titleText = nullptr;
    controls::FontsComboBox* titleFont = nullptr;
    controls::ColorComboBox* titleColor = nullptr;
    controls::ColorComboBox* titleBackground = nullptr;
    controls::PlainText* subtitleLabel = nullptr;
    controls::TextEdit* subtitleText = nullptr;
    controls::FontsComboBox* subtitleFont = nullptr;
    controls::ColorComboBox* subtitleColor = nullptr;
    controls::ColorComboBox* subtitleBackground = nullptr;
    controls::PlainText* animationLabel = nullptr;
    controls::ComboBox* animationList = nullptr;
    controls::PlainText* hideAfterLabel = nullptr;
    controls::NumberEdit* hideAfter = nullptr;
    controls::PlainText* errorLabel = nullptr;
    controls::Separator* bottomSeparator = nullptr;
    QWidget* content = nullptr;
    QWidget* header = nullptr;
    QWidget* subtitleSection = nullptr;
    // May be null; removeTheme is the one place that uses it.
    ui::settings::PropertyWidgetSettings* const settings;
    int const titleId;
    // Kept, like errorShown, so that the message can be written anew in another language while it
    // is showing.
    int errorMaximum = 0;
    bool errorShown = false;
    // Remembered because retranslate() rebuilds the list and must know whether "Custom" belongs in
    // it.
    bool hasCustomAnimation = false;
    bool expanded = false;
    bool filling = false;
    // Never goes back to false: an editor whose title is gone stays dead until it is deleted.
    bool removed = false;
};

// Runs once, before the presenter exists. All widgets are created first, then laid out and
// connected; updateTheme() and retranslate() come last because they touch nearly all of them
// without null checks.
void PresetView::Impl::build(bool startExpanded)
{
    expander = new ToolExpander(false);
    expander->setHeaderTitleEditable(true);
    expander->setHeaderTitleEditFixedSize(int(170_dpx), int(30_dpy));
    expander->setTitleContentIsHideable(false);

    enabledSwitch = new controls::CheckBox(nullptr, false, controls::CheckBox::SwitcherStyle);
    enabledSwitch->setFixedSize(int(27_dpx), int(16_dpy));
    moreButton = new controls::IconedButton(QStringLiteral("tools/presets/more"));
    moreButton->setFixedSize(int(30_dpx), int(30_dpy));
    moreButton->setIconSize(QSize(int(16_dpx), int(16_dpy)));
    moreButton->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));

    themeBox = new ThemeComboBox;
    themeBox->setFixedSize(int(268_dpx), int(58_dpy));

    auto const textField = [] {
        auto* const field = new controls::TextEdit;
        field->setFixedHeight(int(46_dpy));
        field->setEmulateLineEdit(true);
        return field;
    };
    auto const colorButton = [] {
        auto* const button = new controls::ColorComboBox;
        button->setFixedHeight(int(30_dpy));
        return button;
    };
    titleLabel = new controls::PlainText;
    titleText = textField();
    titleFont = new controls::FontsComboBox(true, nullptr);
    titleColor = colorButton();
    titleBackground = colorButton();
    subtitleLabel = new controls::PlainText;
    subtitleText = textField();
    subtitleFont = new controls::FontsComboBox(true, nullptr);
    subtitleColor = colorButton();
    subtitleBackground = colorButton();
    animationLabel = new controls::PlainText;
    animationList = new controls::ComboBox(false);
    animationList->setFixedHeight(int(30_dpy));
    hideAfterLabel = new controls::PlainText;
    hideAfter = new controls::NumberEdit;
    hideAfter->setFixedHeight(int(30_dpy));
    hideAfter->setIgnoreWheelEvent(true);
    errorLabel = new controls::PlainText;
    bottomSeparator = new controls::Separator;
    bottomSeparator->setFixedHeight(int(1_dpy));
    content = new QWidget;
    header = new QWidget;
    subtitleSection = new QWidget;

    // Given a widget, the layout is installed on it; without one it is loose and must be added to
    // another layout, which then takes it over along with its widgets.
    auto const column = [](int spacing, QWidget* on = nullptr) {
        auto* const layout = on ? new QVBoxLayout(on) : new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        return layout;
    };
    auto const colorRow = [](controls::ColorComboBox* text, controls::ColorComboBox* background) {
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(8_dpx));
        row->addWidget(text);
        row->addWidget(background);
        return row;
    };
    // Gives the title and the subtitle the same arrangement. The extra spacing adds to the
    // column's own: label and text stand 4 apart, but text and font 4 + 4 = 8.
    auto const lineBlock = [&](QVBoxLayout* block, controls::PlainText* label, controls::TextEdit* text,
                               controls::FontsComboBox* font, QHBoxLayout* colors) {
        block->addWidget(label);
        block->addWidget(text);
        block->addSpacing(int(4_dpy));
        block->addWidget(font);
        block->addSpacing(int(4_dpy));
        block->addLayout(colors);
    };
    QVBoxLayout* const titleBlock = column(int(4_dpy));
    lineBlock(titleBlock, titleLabel, titleText, titleFont, colorRow(titleColor, titleBackground));
    // The subtitle block sits on a widget of its own, unlike the title block, so that
    // setSubtitleVisible can hide label, fields and colours in one call.
    lineBlock(column(int(4_dpy), subtitleSection), subtitleLabel, subtitleText, subtitleFont,
              colorRow(subtitleColor, subtitleBackground));
    QVBoxLayout* const animationBlock = column(int(4_dpy));
    animationBlock->addWidget(animationLabel);
    animationBlock->addWidget(animationList);
    QVBoxLayout* const hideAfterBlock = column(int(4_dpy));
    hideAfterBlock->addWidget(hideAfterLabel);
    hideAfterBlock->addWidget(hideAfter);
    hideAfterBlock->addWidget(errorLabel);

    auto* const contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(int(16_dpx), int(1_dpy), int(16_dpx), int(8_dpy));
    contentLayout->setSpacing(int(8_dpy));
    contentLayout->addWidget(themeBox);
    contentLayout->addLayout(titleBlock);
    contentLayout->addWidget(subtitleSection);
    contentLayout->addLayout(animationBlock);
    contentLayout->addLayout(hideAfterBlock);

    auto* const headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(enabledSwitch, 0, Qt::AlignVCenter);
    headerLayout->addSpacing(int(8_dpx));
    headerLayout->addWidget(moreButton, 0, Qt::AlignVCenter);

    // Installed on the owner, which makes the expander and the separator its children; they are
    // deleted with it.
    QVBoxLayout* const editor = column(0, owner);
    editor->addWidget(expander);
    editor->addWidget(bottomSeparator);

    // Named for the tests, which find the controls by these names.
    for (auto const& [widget, name] : std::initializer_list<std::pair<QWidget*, char const*>>{
             {expander, "titleEditorExpander"},
             {themeBox, "titleEditorTheme"},
             {enabledSwitch, "titleEditorSwitch"},
             {moreButton, "titleEditorMore"},
             {titleLabel, "titleEditorTitleLabel"},
             {titleText, "titleEditorTitleText"},
             {titleFont, "titleEditorTitleFont"},
             {titleColor, "titleEditorTitleColor"},
             {titleBackground, "titleEditorTitleBackground"},
             {subtitleLabel, "titleEditorSubtitleLabel"},
             {subtitleText, "titleEditorSubtitleText"},
             {subtitleFont, "titleEditorSubtitleFont"},
             {subtitleColor, "titleEditorSubtitleColor"},
             {subtitleBackground, "titleEditorSubtitleBackground"},
             {animationLabel, "titleEditorAnimationLabel"},
             {animationList, "titleEditorAnimation"},
             {hideAfterLabel, "titleEditorHideAfterLabel"},
             {hideAfter, "titleEditorHideAfter"},
             {errorLabel, "titleEditorError"},
             {bottomSeparator, "titleEditorSeparator"},
             {content, "titleEditorContent"},
             {header, "titleEditorHeader"},
             {subtitleSection, "titleEditorSubtitle"},
         })
        widget->setObjectName(QString::fromLatin1(name));

    connectControls();
    // Stored here as well, so that isExpanded() is right even if the expander reports nothing
    // about its starting state.
    expanded = startExpanded;
    expander->setContent(content, startExpanded, header);
    updateTheme();
    retranslate();
}

// This object is the context of the connections whose handlers use it, so they end with it.
// Handlers that lead to an edit check live(), either here or in the method they call.
void PresetView::Impl::connectControls()
{
    // Not held back by live(): folding is no edit of the title, and whoever stores the state needs
    // to hear of it in any case. The ID tells the receiver which editor it was.
    connect(expander, &ToolExpander::changeExpand, this, [this](bool state) {
        expanded = state;
        emit owner->changedExpandedState(titleId, state);
    });
    connect(expander, &ToolExpander::changedTitle, this, [this] {
        if (live())
            presenter->changePresetName(expander->getTitle());
    });
    // Listens to the click rather than to the checked state, since setPresetEnabled changes that
    // state from the program's side. The direct connection reads the switch while the click is
    // still being handled.
    connect(
        enabledSwitch, &controls::BaseButton::clicked, this,
        [this] {
            if (live())
                presenter->enablePreset(enabledSwitch->isChecked());
        },
        Qt::DirectConnection);
    connect(moreButton, &controls::BaseButton::clicked, this, [this] { showMenu(); });
    // The whole text is sent at each change. The facade's echo then finds the same text in the
    // field and leaves it alone.
    connect(titleText, &controls::TextEdit::textChanged, this, [this] {
        if (live())
            presenter->changeTitleText(titleText->toPlainText());
    });
    connect(subtitleText, &controls::TextEdit::textChanged, this, [this] {
        if (live())
            presenter->changeSubtitleText(subtitleText->toPlainText());
    });
    connect(titleFont, &controls::FontsComboBox::fontChanged, this, [this] {
        if (live())
            presenter->changeTitleFont(titleFont->currentFont());
    });
    connect(subtitleFont, &controls::FontsComboBox::fontChanged, this, [this] {
        if (live())
            presenter->changeSubtitleFont(subtitleFont->currentFont());
    });
    // One handler serves the four buttons; the slot tells it which colour is meant. The captures
    // are written as button = button because a lambda cannot capture a structured binding by its
    // plain name before C++20.
    for (auto const& [button, slot] : std::initializer_list<std::pair<controls::ColorComboBox*, ColorSlot>>{
             {titleColor, ColorSlot::TitleText},
             {titleBackground, ColorSlot::TitleBackground},
             {subtitleColor, ColorSlot::SubtitleText},
             {subtitleBackground, ColorSlot::SubtitleBackground},
         })
        connect(button, &controls::ColorComboBox::showContextContent, this,
                [this, button = button, slot = slot] { showColorMenu(button, slot); });
    // The index is checked before it is used, and the type is taken from the item's data, because
    // rows and types need not have the same numbers.
    connect(animationList, &controls::ComboBox::activated, this, [this](int index, int) {
        if (live() && index >= 0 && index < animationList->count())
            presenter->changeAnimation(static_cast<AnimationType>(animationList->itemData(index).toInt()));
    });
    connect(hideAfter, &controls::NumberEdit::valueChanged, this, [this] {
        if (live())
            presenter->changeAutoTurnOffAfterSec(hideAfter->value());
        // Outside the live() check on purpose: the colours must follow the number also when the
        // presenter has set it.
        refreshHideAfter();
    });
    // Direct, so the themes are already in the box when its request returns.
    connect(
        themeBox, &ThemeComboBox::requestThemeChoice, this,
        [this] {
            if (live())
                presenter->activateThemeChoice();
        },
        Qt::DirectConnection);
    connect(
        themeBox, &ThemeComboBox::themeChosen, this,
        [this](QString const& path) {
            if (live())
                presenter->activateTheme(path);
        },
        Qt::DirectConnection);
    connect(
        themeBox, &ThemeComboBox::requestRemoveTheme, this, [this](QString const& path) { removeTheme(path); },
        Qt::DirectConnection);
    connect(
        themeBox, &ThemeComboBox::editTheme, this, [this](QString const& path) { renameTheme(path); },
        Qt::DirectConnection);
    // Queued, so the colours are fetched from the event loop, after the manager has finished
    // announcing the theme. Without a manager the editor keeps the look it got in build().
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
            Qt::QueuedConnection);
}

// Sets the wording of the labels, hints and lists and leaves the title's own texts alone. It can
// run at any time after the widgets exist: at the end of build(), on a language change, and
// whenever the error appears or goes.
void PresetView::Impl::retranslate()
{
    titleLabel->setText(translated("Title Heading"));
    titleFont->setToolTip(translated("Title font"));
    titleColor->setToolTip(translated("Title text color"), Qt::BottomEdge);
    titleBackground->setToolTip(translated("Title background color"), Qt::BottomEdge);
    subtitleLabel->setText(translated("Subtitle"));
    subtitleFont->setToolTip(translated("Subtitle font"));
    subtitleColor->setToolTip(translated("Subtitle text color"), Qt::BottomEdge);
    subtitleBackground->setToolTip(translated("Subtitle background color"), Qt::BottomEdge);
    animationLabel->setText(translated("Animation"));
    hideAfterLabel->setText(translated("Hide Title after"));
    // With a maximum of 60 this reads "The maximum time is 60 seconds". An empty text takes the
    // message away again.
    errorLabel->setText(errorShown ? translated("The maximum time is %1 seconds").arg(errorMaximum) : QString());
    titleText->setPlaceholderText(translated("Enter title"));
    subtitleText->setPlaceholderText(translated("Enter subtitle"));
    hideAfter->setPostfixText(translated("| seconds"));
    // Item texts are fixed when they are added, so a new language means a new list; false keeps
    // the chosen row.
    fillAnimations(false);
}

// Rebuilds the whole list. With fromStart the first row is chosen; otherwise the row chosen before
// is kept, which still names the same animation because the order does not change.
void PresetView::Impl::fillAnimations(bool fromStart)
{
    // Read before clear(), which would lose it. An empty list has the index -1, which becomes row
    // 0.
    int const selected = fromStart || animationList->currentIndex() < 0 ? 0 : animationList->currentIndex();
    animationList->clear();
    for (Animation const& animation : animations)
        animationList->addItem(translated(animation.text), static_cast<int>(animation.type), true, false, QFont());
    if (hasCustomAnimation)
        animationList->addItem(translated(customAnimation.text), static_cast<int>(customAnimation.type), true, false,
                               QFont());
    // Guards against a row the new list no longer has: row 15 is valid among 16 items with
    // "Custom", but among 15 it falls back to 0.
    animationList->setCurrentIndex(selected < animationList->count() ? selected : 0);
}

// Reads fonts and colours from the current theme; without a theme the controls keep what they
// have.
void PresetView::Impl::updateTheme()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QFont const font = theme->titleFont();
    QColor const color = theme->text().pressed(0);
    // The hide-after label and the error label are left out because refreshHideAfter(), called at
    // the end, styles them together with their field.
    for (controls::PlainText* const label : {titleLabel, subtitleLabel, animationLabel}) {
        label->setFont(font);
        label->setTextColor(color);
    }
    for (controls::TextEdit* const field : {titleText, subtitleText})
        field->setFont(font);
    bottomSeparator->setFillColor(theme->backgroundDark());
    refreshHideAfter();
}

// Styles the hide-after row from three things that change separately: the theme, the value and the
// error. It is therefore called after a change to any of them.
void PresetView::Impl::refreshHideAfter()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QFont const font = theme->titleFont();
    hideAfterLabel->setFont(font);
    hideAfter->setFont(font);
    errorLabel->setFont(font);
    QColor const normal = theme->text().pressed(0);
    QColor const dimmed = theme->text().disabled(0);
    hideAfterLabel->setTextColor(normal);
    // A 0 (never hide) and its "| seconds" are drawn dimmed.
    QColor const number = hideAfter->value() != 0 ? normal : dimmed;
    hideAfter->setNumberColors(ui::common::ColorTable(number));
    hideAfter->setPostfixTextColors(number);
    // The mark follows errorShown because the number cannot tell: an entry of 75 is cut to 60, a
    // time that is itself allowed, while the error still has to show.
    hideAfter->setError(errorShown);
    errorLabel->setTextColor(theme->errorColor());
}

void PresetView::Impl::presetRemoved()
{
    // The title's removal and the object's removal both lead here, so a second call must do
    // nothing.
    if (removed)
        return;
    // Set before the fields are emptied. Clearing the texts makes them report changes, and with
    // live() already false these are not sent on as edits.
    removed = true;
    // Nothing is left to edit: the fields are emptied and the whole block refuses input; the titles panel takes the
    // editor away in its own time.
    titleText->setText(QString());
    subtitleText->setText(QString());
    themeBox->setTheme(QString(), QImage());
    enabledSwitch->setChecked(false);
    // Disabling the owner disables all the controls inside it, the menu button included.
    owner->setEnabled(false);
}

// Builds the menu anew each time it opens, in the current language, and runs it until it closes.
// The menu and its actions live on the stack of this call.
void PresetView::Impl::showMenu()
{
    if (!live())
        return;
    controls::menu::Menu menu;
    // Each entry carries its own translation context, since "Remove" is looked up under "Mix" and
    // the others under "LowerThirdTab". The member pointer names the method to run.
    struct Entry
    {
        char const* context;
        char const* text;
        void (Impl::*run)();
    };
    Entry const entries[] = {
        {"LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Save"), &Impl::saveCurrentLowerthird},
        {"LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Rename"), &Impl::renameCurrentLowerthird},
        {"LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Duplicate"), &Impl::duplicateCurrentLowerthird},
        {"LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Import"), &Impl::importThemeFromFile},
        {"LowerThirdTab", QT_TRANSLATE_NOOP("LowerThirdTab", "Export..."), &Impl::exportThemeToFile},
        {"Mix", QT_TRANSLATE_NOOP("Mix", "Remove"), &Impl::removePreset},
    };
    for (Entry const& entry : entries) {
        controls::menu::TextAction* const action =
            menu.addAction(QCoreApplication::translate(entry.context, entry.text));
        // The untranslated text serves as the name, so an action can be found in whatever language
        // the menu is shown.
        action->setObjectName(QString::fromLatin1(entry.text));
        auto const run = entry.run;
        // live() is tested again because the title may have been removed while the menu was open.
        connect(action, &QAction::triggered, this, [this, run] {
            if (live())
                (this->*run)();
        });
    }
    // The menu's right edge lines up with the button's.
    QPoint const corner = moreButton->mapToGlobal(QPoint(moreButton->width(), 0));
    // The menu is placed by its left edge, so its width is taken off: with the button's right edge
    // at 500 and a menu 120 wide it starts at 380. Without a menu widget the width counts as 0.
    int const width = menu.qMenu() ? menu.qMenu()->sizeHint().width() : 0;
    menu.exec(corner - QPoint(width, 0));
}

// Asks for a name and saves the title under it; any result other than 1 saves nothing.
void PresetView::Impl::saveCurrentLowerthird()
{
    // The dialog runs an event loop in which this editor may be deleted. The pointer then turns
    // null, and it is tested before live(), which would read members of a deleted object.
    QPointer<QObject> const self(this);
    SaveLowerThirdDialog dialog;
    dialog.showDialog(-1);
    if (self && dialog.result() == 1 && live())
        presenter->saveLowerThird(dialog.savedName());
}

// Offers the name now in the header and sends the new one the same way as an edit made in the
// header itself.
void PresetView::Impl::renameCurrentLowerthird()
{
    SaveLowerThirdDialog dialog;
    dialog.setTitle(translated("Rename Title"));
    dialog.setSavedName(expander->getTitle());
    QPointer<QObject> const self(this);
    dialog.showDialog(-1);
    if (self && dialog.result() == 1 && live())
        presenter->changePresetName(dialog.savedName());
}

void PresetView::Impl::importThemeFromFile()
{
    // The filter offered reads "Title file (*.vzlt2)" before translation.
    static QString const ext = translated("Title file (%1)").arg(QStringLiteral("*") + QStringLiteral(".vzlt2"));
    static QString const defaultPath = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QPointer<QObject> const self(this);
    QString const path = QFileDialog::getOpenFileName(owner, translated("Import"), defaultPath, ext);
    // A cancelled dialog returns an empty path, and nothing is imported. The check on self comes
    // first, since the editor may be gone by the time the dialog closes.
    if (self && !path.isEmpty() && live())
        presenter->importTheme(path);
}

// The counterpart of the import, with the same guards: the title is written if the user named a
// file and the editor and its title are still there.
void PresetView::Impl::exportThemeToFile()
{
    static QString const ext = translated("Title file (%1)").arg(QStringLiteral("*") + QStringLiteral(".vzlt2"));
    static QString const defaultPath = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QPointer<QObject> const self(this);
    QString const path = QFileDialog::getSaveFileName(owner, translated("Export..."), defaultPath, ext);
    if (self && !path.isEmpty() && live())
        presenter->exportTheme(path);
}

// Opens a colour panel under the button and sends each change of colour at once, while the menu is
// still open. The menu, its action and the panel are made for this one call and deleted at its
// end.
void PresetView::Impl::showColorMenu(controls::ColorComboBox* button, ColorSlot slot)
{
    if (!live()) {
        // The button has asked for its content and waits to hear that it was closed; without this
        // signal it would not learn that nothing was opened.
        emit button->contextContentHidden();
        return;
    }
    auto* const menu = new controls::menu::Menu;
    menu->setObjectName(QStringLiteral("titleEditorColorMenu"));
    // The menu can close by a click outside or by a triggered action; both are passed on so that
    // the button hears of either.
    connect(menu, &controls::menu::Menu::hidenByMouseClick, button, &controls::ColorComboBox::contextContentHidden);
    connect(menu, &controls::menu::Menu::triggered, button, &controls::ColorComboBox::contextContentHidden);
    auto* const panel = new controls::ColorPanel(true);
    panel->setObjectName(QStringLiteral("titleEditorColorPanel"));
    // Set before colorChanged is connected, so that showing the present colour does not count as a
    // pick.
    panel->setCurrentColor(button->color());
    connect(panel, &controls::ColorPanel::colorChanged, this,
            [this, slot](QColor const& color, bool) { colorPicked(slot, color); });
    auto* const action = new controls::menu::Action(nullptr);
    // The action takes over the panel, which is why the panel is not deleted separately below.
    action->setDefaultWidget(panel);
    menu->addAction(action);
    // Opens at the button's lower left corner, in screen coordinates, and returns when the menu is
    // closed.
    menu->execWithOrigin(button->mapToGlobal(QPoint(0, button->height())), button->width() - int(14_dpx));
    // The action goes before the menu: deleting it takes it out of the menu, which is then deleted
    // without it.
    delete action;
    delete menu;
}

// Checks live() for each pick, because the title may be removed while the panel is open. The
// switch has a case for each ColorSlot, so a new slot needs one here too.
void PresetView::Impl::colorPicked(ColorSlot slot, QColor const& color)
{
    if (!live())
        return;
    switch (slot) {
    case ColorSlot::TitleText:
        presenter->changeTitleColorText(color);
        break;
    case ColorSlot::TitleBackground:
        presenter->changeTitleColorBackground(color);
        break;
    case ColorSlot::SubtitleText:
        presenter->changeSubtitleColorText(color);
        break;
    case ColorSlot::SubtitleBackground:
        presenter->changeSubtitleColorBackground(color);
        break;
    }
}

// Deletes a package, not the title being edited. The question is skipped if the stored settings
// say so; otherwise the user must confirm first.
void PresetView::Impl::removeTheme(QString const& packagePath)
{
    if (!live())
        return;
    // Without stored settings the question is always asked.
    if (settings && !settings->showDeleteTitlePresetDialog()) {
        presenter->removeTheme(packagePath);
        return;
    }
    bool dontShowAgain = false;
    QPointer<QObject> const self(this);
    // After the dialog self is tested before settings or live() is touched, as both are members of
    // an object that may have been deleted meanwhile.
    if (!ui::dialogs::showDeleteDialog(translated("Are you sure you want to delete this Title?"), &dontShowAgain) ||
        !self)
        return;
    // The choice not to be asked again is stored after a confirmation alone; ticking the box and
    // then declining changes nothing. It is kept even if the title vanished during the question.
    if (dontShowAgain && settings)
        settings->setShowDeleteTitlePresetDialog(false);
    if (live())
        presenter->removeTheme(packagePath);
}

// Renames a package from the theme list, not the title. The dialog starts with the name the
// package gives itself, which is empty if the package cannot be read.
void PresetView::Impl::renameTheme(QString const& packagePath)
{
    if (!live())
        return;
    SaveLowerThirdDialog dialog;
    dialog.setTitle(translated("Edit Preset Name"));
    dialog.setSavedName(presenter->getThemeName(packagePath));
    QPointer<QObject> const self(this);
    dialog.showDialog(-1);
    if (self && dialog.result() == 1 && live())
        presenter->changeThemeName(packagePath, dialog.savedName());
}

// The order matters: build() creates the widgets the presenter writes to, and init() needs both to
// be ready.
PresetView::PresetView(core::facade::Facades* core, int objectId, int titleId, bool expanded,
                       ui::settings::PropertyWidgetSettings* settings, QWidget* parent)
    : QWidget(parent), d(new Impl(this, titleId, settings))
{
    d->build(expanded);
    d->presenter = std::make_unique<PresetPresenter>(d, core, objectId, titleId);
    // Covers the whole first filling, including setters without a guard of their own. Setting the
    // hide-after time, for example, could otherwise come back as an edit and be written to the
    // title just read.
    Impl::Filling const quiet(d);
    d->presenter->init();
}

PresetView::~PresetView()
{
    // Deleted here, before the QWidget base deletes the child controls, so the handlers are
    // already disconnected when the controls go.
    delete d;
}

int PresetView::titleId() const
{
    return d->titleId;
}

bool PresetView::isExpanded() const
{
    return d->expanded;
}

void PresetView::changeEvent(QEvent* event)
{
    // The wording is renewed first, then the event goes on to QWidget, which must see other kinds
    // of change as well.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::lower_third

#include "moc_preset_view.cpp"
