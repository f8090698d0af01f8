/*
 * Builds the text tool panel and connects its controls to a TextPresenter. A user's action calls
 * the presenter, which changes the text; the text's report then returns through the ITextView
 * methods and sets the controls. Handlers therefore test the presenter first, as it is null until
 * the panel is complete. The scrolling controls are the one part with a shorter life: they are
 * built and dropped as the text starts and stops scrolling, so code that uses them tests
 * scrollingControls beforehand.
 */
#include "ui/tools/draw/text_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/slider.h"
#include "ui/controls/text_edit.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/draw/i_text_view.h"
#include "ui/tools/draw/text_presenter.h"
#include "ui/tools/tool_expander.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

namespace ui::tools::draw {

namespace {

using controls::FlatButton;

// Context and text together form the key into the translations, so both must match an entry there.
// Qt gives the text itself back when it finds no translation.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// No corner rounded.
constexpr int squareCorners = 5;

FlatButton* formatButton(QString const& name, int rounding, QWidget* parent)
{
    auto* const button = new FlatButton(QStringLiteral("text_tools/") + name, 0, QString(), parent, FlatButton::Toggle);
    if (QLayout* const inner = button->layout())
        inner->setContentsMargins(0, 0, 0, 0);
    button->setFixedSize(int(36_dpx), int(30_dpy));
    // The middle of a group rounds no corner (any type past the four sides), so that the group reads as one
    // segmented control.
    button->setRoundingType(FlatButton::RoundingType(rounding));
    return button;
}

// The value is a whole percentage from 0 to 100; opacityEdited divides it by 100 to get the alpha.
controls::NumberEdit* opacityField(QWidget* parent)
{
    auto* const field = new controls::NumberEdit;
    field->setParent(parent);
    field->setPrefixIcon(QStringLiteral("tools/layer_settings/transparency"));
    field->setNumberMode(controls::NumberEditMode::Percent, false);
    field->setRange(0, 100);
    // Room for "100%" after the icon: 68 points, with the line edit's margins, cut it to "100".
    field->setFixedSize(int(80_dpx), int(30_dpy));
    return field;
}

// State 1 is active and 0 is not. onFontChosen reads the same numbers back from the underline and
// strike-out buttons, so the two places must agree.
void activate(FlatButton* button, bool active)
{
    button->activate(static_cast<FlatButton::StandardState>(active ? 1 : 0));
}

// The scrolling directions in the order the type box lists them.
struct Direction
{
    char const* text;
    ScrollingType type;
};
// The texts are only marked for translation here and are looked up when the box is filled, so a
// change of language reaches them. Each row carries its type as data, so the order can differ from
// the enum's values.
constexpr Direction directions[] = {
    {QT_TRANSLATE_NOOP("TextTab", "Left to right"), ScrollingType::HorizontalLeftToRight},
    {QT_TRANSLATE_NOOP("TextTab", "Right to left"), ScrollingType::HorizontalRightToLeft},
    {QT_TRANSLATE_NOOP("TextTab", "Top to bottom"), ScrollingType::VerticalTopToBottom},
    {QT_TRANSLATE_NOOP("TextTab", "Bottom to top"), ScrollingType::VerticalBottomToTop},
};

} // namespace

// Is both the view the presenter drives and the context of the panel's connections. It has no
// QObject parent; the TextWidget deletes it.
class TextWidget::Impl : public QObject, public ITextView
{
public:
    Impl(TextWidget* owner, core::facade::Facades* core) : owner(owner), core(core) {}
    // The presenter holds a plain pointer to this view, so it goes first, while every member of
    // the view still exists.
    ~Impl() override { presenter.reset(); }

    void build();
    void connectControls();
    void retranslate();
    void updateTheme();

    // ITextView
    void setEnabled(bool enabled) override { owner->setEnabled(enabled); }
    void setTextVisible(bool visible) override { visibility->setChecked(visible); }
    void setFont(QFont const& font) override;
    // Sets all three buttons each time, so at most one is active. With AlignmentType::None none of
    // them is.
    void setAlignment(AlignmentType alignment) override
    {
        activate(alignLeft, alignment == AlignmentType::Left);
        activate(alignCenter, alignment == AlignmentType::Center);
        activate(alignRight, alignment == AlignmentType::Right);
    }
    void setText(QString const& text) override
    {
        // The echo of the user's own typing leaves the cursor and the selection alone.
        if (textBox->toPlainText() != text)
            textBox->setText(text);
    }
    void setTextColor(QColor const& color) override { showColor(textColor, textOpacity, color); }
    void setBackgroundColor(QColor const& color) override { showColor(backgroundColor, backgroundOpacity, color); }
    void setScrolling(ScrollingType type, float speed) override;
    void setFloatingToolsMode(bool floating) override
    {
        header->setVisible(!floating);
        lowerSeparator->setVisible(!floating);
    }
    void enableScrolling() override;
    void disableScrolling() override;
    // The expander's content is what counts, not scrollingControls; the presenter asks this before
    // it calls enableScrolling.
    bool isScrollingEnabled() const override { return scrolling->haveContent(); }

    // The row of the style list for the font, as the font display picks it.
    QString styleNameFor(QFont const& font) const;
    void onFontChosen();
    void showColor(controls::ColorComboBox* button, controls::NumberEdit* field, QColor const& color)
    {
        button->setColor(color);
        field->setValue(int(color.alphaF() * 100));
    }
    void opacityEdited(controls::ColorComboBox* button, controls::NumberEdit* field, bool text);
    void openColorChooser(controls::ColorComboBox* button, bool text);
    void fillDirections();

    TextWidget* const owner;
    core::facade::Facades* const core;
    // Null while the panel is being built and while the first state is pushed; the handlers take
    // that as a sign to do nothing.
    std::unique_ptr<TextPresenter> presenter;
    QFontDatabase fonts;

    controls::SimpleColoredWidget* root = nullptr;
    containers::scrolling::ScrollArea* scrollArea = nullptr;
    QWidget* content = nullptr;
    QWidget* header = nullptr;
    common::BackButton* back = nullptr;
    controls::PlainText* title = nullptr;
    controls::CheckBox* visibility = nullptr;
    controls::FontsComboBox* fontBox = nullptr;
    controls::ComboBox* sizeBox = nullptr;
    controls::ComboBox* styleList = nullptr;
    FlatButton* alignLeft = nullptr;
    FlatButton* alignCenter = nullptr;
    FlatButton* alignRight = nullptr;
    FlatButton* underline = nullptr;
    FlatButton* strikeOut = nullptr;
    controls::PlainText* textColorLabel = nullptr;
    controls::PlainText* backgroundLabel = nullptr;
    controls::ColorComboBox* textColor = nullptr;
    controls::ColorComboBox* backgroundColor = nullptr;
    controls::NumberEdit* textOpacity = nullptr;
    controls::NumberEdit* backgroundOpacity = nullptr;
    controls::TextEdit* textBox = nullptr;
    controls::Separator* upperSeparator = nullptr;
    controls::Separator* lowerSeparator = nullptr;
    ToolExpander* scrolling = nullptr;

    // The scrolling controls, while the text scrolls.
    QPointer<QWidget> scrollingControls;
    controls::ComboBox* typeBox = nullptr;
    controls::PlainText* speedLabel = nullptr;
    controls::Slider* speedSlider = nullptr;
    controls::NumberEdit* speedField = nullptr;
};

// Nests a coloured root, a scroll area and a content widget, with the header, the sections and the
// scrolling expander in one column. Many controls are made with the panel as parent and move to
// the content widget when their layout joins its column. Nothing is given a text or a theme colour
// here; retranslate and updateTheme do that, and both need the controls made by this method.
void TextWidget::Impl::build()
{
    auto* const outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    root = new controls::SimpleColoredWidget(owner);
    outer->addWidget(root);
    auto* const rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    scrollArea = containers::scrolling::ScrollArea::createDefault(owner);
    rootLayout->addWidget(scrollArea);
    content = new QWidget;
    auto* const column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header = new QWidget(content);
    header->setFixedHeight(int(46_dpy));
    auto* const headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(int(8_dpx), 0, int(16_dpx), 0);
    headerRow->setSpacing(0);
    back = new common::BackButton(header);
    title = new controls::PlainText(header);
    visibility = new controls::CheckBox(header, false, controls::CheckBox::SwitcherStyle);
    visibility->setFixedSize(int(27_dpx), int(16_dpy));
    headerRow->addWidget(back, 0, Qt::AlignVCenter);
    headerRow->addSpacing(int(8_dpx));
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addStretch();
    headerRow->addWidget(visibility, 0, Qt::AlignVCenter);
    column->addWidget(header);

    auto* const sections = new QVBoxLayout;
    sections->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(16_dpy));
    sections->setSpacing(0);

    auto* const fontRow = new QHBoxLayout;
    fontRow->setContentsMargins(0, 0, 0, int(8_dpy));
    fontRow->setSpacing(int(8_dpx));
    fontBox = new controls::FontsComboBox(true, nullptr, owner);
    fontBox->setFixedSize(int(192_dpx), int(30_dpy));
    sizeBox = new controls::ComboBox(false, owner);
    sizeBox->setFixedSize(int(68_dpx), int(30_dpy));
    fontRow->addWidget(fontBox);
    fontRow->addWidget(sizeBox);
    fontRow->addStretch();
    sections->addLayout(fontRow);
    // Holds the styles of the family shown last; never shown.
    styleList = new controls::ComboBox(false, owner);
    styleList->setFixedSize(int(110_dpx), int(24_dpy));
    styleList->hide();

    auto* const formatRow = new QHBoxLayout;
    formatRow->setContentsMargins(0, int(8_dpy), 0, int(8_dpy));
    formatRow->setSpacing(int(8_dpx));
    alignLeft = formatButton(QStringLiteral("align_left"), FlatButton::Left, owner);
    alignCenter = formatButton(QStringLiteral("align_center"), squareCorners, owner);
    alignRight = formatButton(QStringLiteral("align_right"), FlatButton::Right, owner);
    underline = formatButton(QStringLiteral("underline"), FlatButton::Left, owner);
    strikeOut = formatButton(QStringLiteral("strikethrough"), FlatButton::Right, owner);
    // Each inner list becomes one tight group with a gap of 1 unit, while the row keeps 8 between
    // the groups. The order in the list is the order on the panel and has to fit the rounding
    // given to each button above.
    for (std::initializer_list<FlatButton*> const group :
         {std::initializer_list<FlatButton*>{alignLeft, alignCenter, alignRight},
          std::initializer_list<FlatButton*>{underline, strikeOut}}) {
        auto* const pair = new QHBoxLayout;
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(int(1_dpx));
        for (FlatButton* const button : group)
            pair->addWidget(button);
        formatRow->addLayout(pair);
    }
    formatRow->addStretch();
    sections->addLayout(formatRow);

    // Takes the member pointers by reference and fills them, so one piece of code builds both the
    // text colour and the background section. They are null before the call.
    auto const colorSection = [&](controls::PlainText*& label, controls::ColorComboBox*& button,
                                  controls::NumberEdit*& field) {
        auto* const section = new QVBoxLayout;
        section->setContentsMargins(0, int(8_dpy), 0, int(8_dpy));
        section->setSpacing(int(4_dpy));
        label = new controls::PlainText(owner);
        section->addWidget(label);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(8_dpx));
        button = new controls::ColorComboBox(owner);
        // Beside the opacity field the row keeps the panel's width.
        button->setFixedSize(int(180_dpx), int(30_dpy));
        field = opacityField(owner);
        row->addWidget(button);
        row->addWidget(field);
        row->addStretch();
        section->addLayout(row);
        sections->addLayout(section);
    };
    colorSection(textColorLabel, textColor, textOpacity);
    colorSection(backgroundLabel, backgroundColor, backgroundOpacity);

    auto* const textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, int(16_dpy), 0, 0);
    textRow->setSpacing(0);
    textBox = new controls::TextEdit(owner);
    textBox->setFixedHeight(int(80_dpy));
    textRow->addWidget(textBox);
    sections->addLayout(textRow);
    column->addLayout(sections);

    upperSeparator = new controls::Separator(owner);
    upperSeparator->setFixedHeight(int(1_dpy));
    column->addWidget(upperSeparator);
    scrolling = new ToolExpander(true, owner);
    column->addWidget(scrolling);
    lowerSeparator = new controls::Separator(owner);
    lowerSeparator->setFixedHeight(int(1_dpy));
    column->addWidget(lowerSeparator);
    // Takes up the spare height at the end, so that the sections stay together at the top of a
    // tall panel.
    column->addStretch();
    scrollArea->setWidget(content);

    // Named for the tests, which find the controls by these names.
    for (auto const& [widget, name] : std::initializer_list<std::pair<QWidget*, char const*>>{
             {header, "textHeader"},
             {back, "textBack"},
             {title, "textTitle"},
             {visibility, "textVisible"},
             {fontBox, "textFontFamily"},
             {sizeBox, "textFontSize"},
             {styleList, "textFontStyles"},
             {alignLeft, "textAlignLeft"},
             {alignCenter, "textAlignCenter"},
             {alignRight, "textAlignRight"},
             {underline, "textUnderline"},
             {strikeOut, "textStrikethrough"},
             {textColor, "textColor"},
             {textOpacity, "textColorOpacity"},
             {backgroundColor, "textBackgroundColor"},
             {backgroundOpacity, "textBackgroundOpacity"},
             {textBox, "textText"},
             {upperSeparator, "textUpperSeparator"},
             {scrolling, "textScrolling"},
             {lowerSeparator, "textLowerSeparator"},
         })
        widget->setObjectName(QString::fromLatin1(name));
}

// Runs once, after build and before the presenter exists. The context of these connections is the
// Impl, so they end when it is deleted, before the panel's child widgets are destroyed.
void TextWidget::Impl::connectControls()
{
    auto const queued = Qt::QueuedConnection;
    connect(back, &controls::BaseButton::clicked, this, [this] {
        if (presenter)
            presenter->stopEdit();
    });
    // The check box has already changed when the click is reported, so its state is the wanted
    // visibility.
    connect(visibility, &controls::BaseButton::clicked, this, [this] {
        if (presenter)
            presenter->setTextVisible(visibility->isChecked());
    });
    connect(fontBox, &controls::FontsComboBox::fontChanged, this, [this] { onFontChosen(); });
    // The number comes from the data of the row, not from its text.
    connect(sizeBox, &controls::ComboBox::activated, this, [this](int index) {
        if (presenter)
            presenter->selectFontSize(sizeBox->itemData(index).toInt());
    });
    // The lambda copies the alignment under its own name, because a structured binding cannot be
    // captured directly before C++20.
    for (auto const& [button, alignment] : std::initializer_list<std::pair<FlatButton*, AlignmentType>>{
             {alignLeft, AlignmentType::Left},
             {alignCenter, AlignmentType::Center},
             {alignRight, AlignmentType::Right},
         })
        connect(button, &controls::BaseButton::clicked, this, [this, alignment = alignment] {
            if (presenter)
                presenter->selectTextAlignment(alignment);
        });
    connect(underline, &controls::BaseButton::clicked, this, [this] {
        if (presenter)
            presenter->selectTextUnderline();
    });
    connect(strikeOut, &controls::BaseButton::clicked, this, [this] {
        if (presenter)
            presenter->selectTextStrikethrough();
    });
    connect(textColor, &controls::ColorComboBox::showContextContent, this,
            [this] { openColorChooser(textColor, true); });
    connect(backgroundColor, &controls::ColorComboBox::showContextContent, this,
            [this] { openColorChooser(backgroundColor, false); });
    // Queued, so the handler runs from the event loop after the field has finished its own signal,
    // and reads the colour and the percentage as they stand then.
    connect(
        textOpacity, &controls::NumberEdit::valueChanged, this, [this] { opacityEdited(textColor, textOpacity, true); },
        queued);
    connect(
        backgroundOpacity, &controls::NumberEdit::valueChanged, this,
        [this] { opacityEdited(backgroundColor, backgroundOpacity, false); }, queued);
    // Must stay a direct connection: a queued report of the text pushed during construction would
    // arrive after the presenter is stored, pass the test and be sent back as if the user had
    // typed it.
    connect(textBox, &controls::TextEdit::textChanged, this, [this] {
        // The text pushed while the presenter is being made is the text's own.
        if (presenter)
            presenter->changeText(textBox->toPlainText());
    });
    // The controls are not built here. The call changes the scrolling type, and the text's report
    // leads to enableScrolling, which gives the expander its content. Queued, so that the expander
    // has finished its signal before its content is replaced; the same holds for the removal
    // below.
    connect(
        scrolling, &ToolExpander::createContent, this,
        [this] {
            if (presenter)
                presenter->setScrollingEnabled(true);
        },
        queued);
    connect(
        scrolling, &ToolExpander::removeContent, this,
        [this] {
            if (presenter)
                presenter->setScrollingEnabled(false);
        },
        queued);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); }, queued);
}

// Runs at construction and again on each change of language, so it sets the texts and must not add
// anything twice. The scrolling controls may be absent here; enableScrolling gives new ones their
// texts itself.
void TextWidget::Impl::retranslate()
{
    title->setText(translated("Mix", "Text"));
    textColorLabel->setText(translated("DrawTab", "Text color"));
    backgroundLabel->setText(translated("DrawTab", "Background color"));
    scrolling->setHeaderTitle(translated("DrawTab", "Text Scrolling"));
    textBox->setPlaceholderText(translated("TextTab", "Type something..."));
    alignLeft->setToolTip(translated("DrawTab", "Left align"));
    alignCenter->setToolTip(translated("DrawTab", "Center align"));
    alignRight->setToolTip(translated("DrawTab", "Right align"));
    underline->setToolTip(translated("DrawTab", "Underline"));
    strikeOut->setToolTip(translated("DrawTab", "Strikethrough"));
    textColor->setToolTip(translated("DrawTab", "Text color"), Qt::BottomEdge);
    backgroundColor->setToolTip(translated("DrawTab", "Background color"), Qt::BottomEdge);
    if (scrollingControls) {
        speedLabel->setText(translated("DrawTab", "Scroll Speed"));
        fillDirections();
    }
}

void TextWidget::Impl::fillDirections()
{
    // The row number survives the refill because the order of the directions is fixed. If row 2,
    // top to bottom, was chosen, it is chosen again under its new text. An empty box gives -1, so
    // a first fill selects nothing until setScrolling does.
    int const current = typeBox->count() > 0 ? typeBox->currentIndex() : -1;
    typeBox->clear();
    for (Direction const& direction : directions)
        typeBox->addItem(translated("TextTab", direction.text), int(direction.type));
    typeBox->setCurrentIndex(current);
}

void TextWidget::Impl::updateTheme()
{
    // Without a theme the controls keep the look they have.
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    root->setColor(theme->backgroundLight());
    root->update();
    for (controls::Separator* const separator : {upperSeparator, lowerSeparator})
        separator->setFillColor(theme->backgroundDark());
    QFont const font = theme->titleFont();
    QColor const colour = theme->text().hover(0);
    for (controls::PlainText* const label : {title, textColorLabel, backgroundLabel}) {
        label->setFont(font);
        label->setTextColor(colour);
    }
    // These exist only while the text scrolls. Controls built later take the same font and colour
    // in enableScrolling, since no theme signal comes at that moment.
    if (scrollingControls) {
        speedLabel->setFont(font);
        speedLabel->setTextColor(colour);
    }
}

QString TextWidget::Impl::styleNameFor(QFont const& font) const
{
    // An oblique font counts as upright.
    bool const italic = font.style() == QFont::StyleItalic;
    // A row fits when its weight is the font's, the database agrees on italic, and the font made
    // from the row has exactly the wanted slant, which keeps oblique faces out. For a bold upright
    // font, Regular fails by its weight, Bold Italic by its slant, and Bold fits. The size of 12
    // only serves to make that font.
    auto const fits = [&](int row) {
        QString const name = styleList->itemText(row);
        return styleList->itemData(row).toInt() == font.weight() && fonts.italic(font.family(), name) == italic &&
               fonts.font(font.family(), name, 12).style() == (italic ? QFont::StyleItalic : QFont::StyleNormal);
    };
    // The face the font is drawn with, when it fits: a family may also hold condensed faces of the same weight and
    // slant, and the database calls an oblique face not italic, either of which would otherwise come first.
    int const drawn = styleList->findText(QFontInfo(font).styleName());
    if (drawn >= 0 && fits(drawn))
        return styleList->itemText(drawn);
    // The drawn face is absent from the list or does not fit, so the first fitting row wins.
    for (int row = 0; row < styleList->count(); ++row)
        if (fits(row))
            return styleList->itemText(row);
    // With no fitting row the first style of the list stands in; an empty list gives an empty
    // name.
    return styleList->count() > 0 ? styleList->itemText(0) : QString();
}

// The steps depend on one another: the family gives the styles, styleNameFor picks one of them,
// and family and style give the sizes. Both lists are cleared first because each report of a font
// fills them anew.
void TextWidget::Impl::setFont(QFont const& font)
{
    fontBox->setCurrentFont(font);
    QString const family = font.family();
    styleList->clear();
    for (QString const& style : fonts.styles(family))
        styleList->addItem(style, fonts.weight(family, style));
    QString const style = styleNameFor(font);
    styleList->setCurrentIndex(styleList->findText(style));

    sizeBox->clear();
    for (int const size : fonts.smoothSizes(family, style))
        sizeBox->addItem(QString::number(size), size);
    // The row of the size, else the first of those nearest to it.
    int best = -1;
    int bestDistance = 0;
    for (int row = 0; row < sizeBox->count(); ++row) {
        int const distance = std::abs(sizeBox->itemData(row).toInt() - font.pointSize());
        if (best < 0 || distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    sizeBox->setCurrentIndex(best);
    activate(underline, font.underline());
    activate(strikeOut, font.strikeOut());
}

// The presenter's selectFont replaces the whole font, so the size and the decorations shown on the
// panel are put into the chosen font before it is sent. Otherwise choosing a family would also
// change them to whatever the font box's font holds.
void TextWidget::Impl::onFontChosen()
{
    if (!presenter)
        return;
    QFont font = fontBox->currentFont();
    QString const style = styleNameFor(font);
    QStringList const styles = fonts.styles(font.family());
    if (!styles.isEmpty() && !styles.contains(style)) {
        int const row = styleList->findText(styles.first());
        if (row >= 0) {
            font.setWeight(styleList->itemData(row).toInt());
            font.setStyle(fonts.italic(font.family(), styles.first()) ? QFont::StyleItalic : QFont::StyleNormal);
        }
    }
    // With no size selected the font box's own size stays.
    if (sizeBox->currentIndex() >= 0)
        font.setPointSize(sizeBox->itemData(sizeBox->currentIndex()).toInt());
    font.setUnderline(underline->activatedStateId() == 1);
    font.setStrikeOut(strikeOut->activatedStateId() == 1);
    presenter->selectFont(font);
}

// The button supplies red, green and blue, and the field the alpha: 40 in the field gives 0.4. The
// flag only chooses which of the text's two colours is set.
void TextWidget::Impl::opacityEdited(controls::ColorComboBox* button, controls::NumberEdit* field, bool text)
{
    if (!presenter)
        return;
    QColor color = button->color();
    color.setAlphaF(field->value() / 100.0);
    if (text)
        presenter->selectTextColor(color);
    else
        presenter->selectBackgroundColor(color);
}

// The menu lives on the stack, so this call lasts until it is closed. Colours chosen meanwhile go
// to the presenter at once, and the text changes while the menu is still open.
void TextWidget::Impl::openColorChooser(controls::ColorComboBox* button, bool text)
{
    controls::menu::Menu menu;
    menu.setContentPaddings(QMargins(0, 0, 0, 0));
    // Closing by a click outside and closing by a choice are separate signals; the button needs to
    // hear of both to learn that its content is hidden.
    connect(&menu, &controls::menu::Menu::hidenByMouseClick, button, &controls::ColorComboBox::contextContentHidden);
    connect(&menu, &controls::menu::Menu::triggered, button, &controls::ColorComboBox::contextContentHidden);
    auto* const panel = new controls::ColorPanel(true);
    // Set before colorChanged is connected, so that showing the present colour is not taken for a
    // choice.
    panel->setCurrentColor(button->color());
    panel->setObjectName(QStringLiteral("textColorPanel"));
    connect(panel, &controls::ColorPanel::colorChanged, this, [this, text](QColor const& color, bool) {
        if (!presenter)
            return;
        if (text)
            presenter->selectTextColor(color);
        else
            presenter->selectBackgroundColor(color);
    });
    auto* const action = new controls::menu::Action(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    // Opens at the button's lower left corner.
    menu.execWithOrigin(button->mapToGlobal(QPoint(0, button->height())), button->width() - int(14_dpx));
}

// Builds the controls on the first call and reuses them while they exist. They come up without a
// row or a speed; the presenter calls setScrolling right afterwards to fill them in.
void TextWidget::Impl::enableScrolling()
{
    bool const made = !scrollingControls;
    if (made) {
        auto* const controlsWidget = new QWidget;
        controlsWidget->setObjectName(QStringLiteral("textScrollingControls"));
        typeBox = new controls::ComboBox(false, owner);
        typeBox->setParent(controlsWidget);
        typeBox->setFixedSize(int(268_dpx), int(30_dpy));
        typeBox->setObjectName(QStringLiteral("textScrollingType"));
        speedLabel = new controls::PlainText(controlsWidget);
        speedSlider = new controls::Slider(false, false, controlsWidget);
        // The slider and the field share the range 0 to 100, so one number serves both, and
        // dividing by the slider's maximum gives the text's speed from 0 to 1.
        speedSlider->setRange(0, 100);
        speedSlider->setMinimumWidth(int(184_dpx));
        speedSlider->setMaximumWidth(int(184_dpx));
        speedSlider->setObjectName(QStringLiteral("textScrollingSpeedSlider"));
        speedField = new controls::NumberEdit;
        speedField->setParent(controlsWidget);
        speedField->setRange(0, 100);
        speedField->setMinimumWidth(int(68_dpx));
        speedField->setFixedHeight(int(30_dpy));
        speedField->setObjectName(QStringLiteral("textScrollingSpeedField"));

        auto* const speedGroup = new QVBoxLayout;
        speedGroup->setContentsMargins(0, 0, 0, int(8_dpy));
        speedGroup->setSpacing(int(2_dpy));
        speedGroup->addWidget(speedLabel);
        speedGroup->addWidget(speedSlider);
        auto* const speedRow = new QHBoxLayout;
        speedRow->setContentsMargins(0, int(16_dpy), 0, 0);
        speedRow->setSpacing(int(16_dpx));
        speedRow->addLayout(speedGroup);
        speedRow->addWidget(speedField);
        auto* const layout = new QVBoxLayout(controlsWidget);
        layout->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(8_dpy));
        layout->setSpacing(0);
        layout->addWidget(typeBox);
        layout->addLayout(speedRow);

        connect(typeBox, &controls::ComboBox::activated, this, [this](int index) {
            if (presenter && typeBox)
                presenter->selectScrollingType(ScrollingType(typeBox->itemData(index).toInt()));
        });
        // A queued call can still be waiting when the controls are deleted, because its receiver
        // is the Impl, which lives on. The captured QPointers are null by then; the members would
        // not do, as they may already point to a newer set of controls.
        QPointer<controls::Slider> const slider = speedSlider;
        // Qt emits sliderMoved only while the user holds the slider, so a position set by
        // setScrolling is not sent back from here. Moving it to 25 of 100 asks for a speed of
        // 0.25.
        connect(
            speedSlider, &QSlider::sliderMoved, this,
            [this, slider](int position) {
                if (presenter && slider)
                    presenter->selectScrollingSpeed(float(position) / float(slider->maximum()));
            },
            Qt::QueuedConnection);
        QPointer<controls::NumberEdit> const field = speedField;
        connect(
            speedField, &controls::NumberEdit::valueChanged, this,
            [this, slider, field] {
                if (presenter && slider && field)
                    presenter->selectScrollingSpeed(float(field->value()) / float(slider->maximum()));
            },
            Qt::QueuedConnection);
        // Set as soon as the controls are complete; from here on retranslate, updateTheme and
        // setScrolling include them.
        scrollingControls = controlsWidget;
        speedLabel->setText(translated("DrawTab", "Scroll Speed"));
        fillDirections();
        if (auto const theme = ui::common::currentTheme()) {
            speedLabel->setFont(theme->titleFont());
            speedLabel->setTextColor(theme->text().hover(0));
        }
    }
    // Also runs for controls that already exist, with made false, so the expander gets the same
    // widget again.
    scrolling->setContent(scrollingControls, made);
}

void TextWidget::Impl::disableScrolling()
{
    scrolling->clearContent();
    // Read after clearContent: if the widget was deleted there, the QPointer is null and nothing
    // is left to do.
    if (QWidget* const gone = scrollingControls) {
        // Cleared by hand because the widget lives on until the event loop deletes it. Otherwise
        // an enableScrolling in the meantime would find it and reuse a widget about to disappear.
        scrollingControls = nullptr;
        typeBox = nullptr;
        speedLabel = nullptr;
        speedSlider = nullptr;
        speedField = nullptr;
        gone->hide();
        // Deleted later, not at once, since the call may come from a signal that one of these
        // controls is still sending.
        gone->deleteLater();
    }
}

// Shows what the text reports. Without controls there is nothing to set, which also covers a speed
// report that follows the end of scrolling.
void TextWidget::Impl::setScrolling(ScrollingType type, float speed)
{
    if (!scrollingControls)
        return;
    // No direction is selected for None, and the speed shown stays as it was.
    if (type == ScrollingType::None) {
        typeBox->setCurrentIndex(-1);
        return;
    }
    // Looked up by the type in the row's data, so neither the language nor the order of the rows
    // matters. A type without a row leaves the selection unchanged.
    int const row = typeBox->findData(int(type));
    if (row >= 0)
        typeBox->setCurrentIndex(row);
    // The speed as a part of the slider's range, cut to a whole number: 0.25 of 100 gives 25 for
    // both controls.
    int const position = int(float(speedSlider->maximum()) * speed);
    speedSlider->setSliderPosition(position);
    speedField->setValue(position);
}

// The order matters: connectControls, retranslate and updateTheme use what build has made, and the
// presenter comes last because its constructor already calls the view. For a missing text that
// constructor leaves the panel disabled.
TextWidget::TextWidget(core::facade::Facades* core, int objectId, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core))
{
    d->build();
    d->connectControls();
    d->retranslate();
    d->updateTheme();
    // Stored only once complete: what the text box reports while the text's state is pushed is dropped.
    auto made = std::make_unique<TextPresenter>(d, core, objectId);
    d->presenter = std::move(made);
}

TextWidget::~TextWidget()
{
    // Deleted in the destructor's body, while the child widgets still exist, since QWidget
    // destroys them only afterwards. The connections are gone by then and no control can call into
    // a deleted Impl.
    delete d;
}

void TextWidget::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed; the texts set in code do not
    // follow by themselves.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

void TextWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Typing can start as soon as the panel appears, and with the cursor at the end it continues
    // the present text instead of going in front of it.
    d->textBox->setFocus(Qt::OtherFocusReason);
    d->textBox->moveCursor(controls::TextEdit::MoveOperation::End);
}

} // namespace ui::tools::draw

#include "moc_text_widget.cpp"
