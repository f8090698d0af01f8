#include "tools/widget_gallery/gallery.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/animated_load.h"
#include "ui/controls/animated_slider.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/controls/autofill/autofill_line_edit_popup.h"
#include "ui/controls/balloon.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/dark_tooltip_icon.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/flat_progress_bar.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/frame_button.h"
#include "ui/controls/hover_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/list.h"
#include "ui/controls/menu/balloon_menu.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/progress_label.h"
#include "ui/controls/qr_code_widget.h"
#include "ui/controls/radio_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/slider_with_buttons.h"
#include "ui/controls/spinner_animation.h"
#include "ui/controls/switcher.h"
#include "ui/controls/tabs/searchable_tab_bar.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/controls/tabs/tab_label.h"
#include "ui/controls/text_edit.h"
#include "ui/controls/text_iconed_button.h"
#include "ui/controls/title_line_edit.h"
#include "ui/controls/tool_weight.h"
#include "ui/controls/tooltip/message_widget.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/controls/volume_bar.h"
#include "ui/controls/waiting_animation.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/pointing_tool_tip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMargins>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tools::widget_gallery {

namespace {

using namespace ui::controls;

QVector<Look> const buttonLooks{Look::normal, Look::hover, Look::pressed, Look::disabled};
QVector<Look> const toggleLooks{Look::normal, Look::hover, Look::pressed, Look::checked, Look::disabled};
QVector<Look> const stillLooks{Look::normal, Look::disabled};
QVector<Look> const openLook{Look::open};

template <class T> T* descendant(QObject* parent)
{
    for (QObject* const child : parent->findChildren<QObject*>())
        if (T* const found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// Keeps a helper object (a popup, a menu) alive as long as the control it was made for.
template <class T> T* ownedBy(QWidget* owner, T* object)
{
    QObject::connect(owner, &QObject::destroyed, [object] { delete object; });
    return object;
}

int dp(int points)
{
    return ui::helpers::considerDpiX(points);
}

// A text of the caller's inside a control (a row of a list, the content of a popup) in the theme's text colour,
// as the program's own callers give it.
PlainText* themedText(QString const& text)
{
    auto* const label = new PlainText(text, nullptr);
    label->setTextColor(ui::app()->themeManager()->currentTheme()->text().normal(0));
    return label;
}

// The content a caller gives a popup or a balloon: a text with the margins around it.
QWidget* popupContent(QString const& text)
{
    auto* const content = new QWidget();
    auto* const layout = new QHBoxLayout(content);
    layout->setContentsMargins(ui::helpers::considerDpi(QMargins(10, 6, 10, 6)));
    layout->addWidget(themedText(text));
    return content;
}

void activate(QWidget* widget)
{
    if (auto* const button = dynamic_cast<BaseButton*>(widget))
        button->activateState(1);
}

QWidget* withIcon(QWidget* widget, QString const& icon)
{
    widget->setProperty("galleryIcon", icon);
    return widget;
}

Entry flatButton(QString const& name, FlatButton::Style style, bool toggle)
{
    Entry entry;
    entry.name = QStringLiteral("flat button ") + name;
    entry.make = [name, style] { return new FlatButton(name, nullptr, style); };
    if (toggle) {
        entry.looks = toggleLooks;
        entry.check = activate;
    }
    return entry;
}

Page buttonsPage()
{
    Page page{QStringLiteral("buttons"), {}};
    page.entries << flatButton(QStringLiteral("Accent"), FlatButton::Accent, false)
                 << flatButton(QStringLiteral("Second"), FlatButton::Second, false)
                 << flatButton(QStringLiteral("Transparent"), FlatButton::Transparent, false)
                 << flatButton(QStringLiteral("Controls"), FlatButton::Controls, false)
                 << flatButton(QStringLiteral("Toggle"), FlatButton::Toggle, true)
                 << flatButton(QStringLiteral("TransparentToggle"), FlatButton::TransparentToggle, true)
                 << flatButton(QStringLiteral("Link"), FlatButton::Link, false)
                 << flatButton(QStringLiteral("SecondLeft"), FlatButton::SecondLeft, false);
    page.entries.last().size = QSize(160, 28);
    for (Entry& entry : page.entries)
        if (!entry.size.isValid())
            entry.size = QSize(120, 28);

    Entry frame;
    frame.name = QStringLiteral("frame button");
    frame.make = [] { return new FrameButton(); };
    frame.size = QSize(80, 28);
    page.entries << frame;

    Entry iconed;
    iconed.name = QStringLiteral("iconed button");
    iconed.make = [] {
        QString const icon = QStringLiteral("common_edit");
        return withIcon(new IconedButton(icon), icon);
    };
    page.entries << iconed;

    // An icon with a state per logical state (off, on): its checked look is the second one.
    Entry stateful;
    stateful.name = QStringLiteral("iconed button (two states)");
    stateful.make = [] {
        QString const icon = QStringLiteral("audio_mic");
        return withIcon(new IconedButton(icon), icon);
    };
    stateful.looks = toggleLooks;
    stateful.check = activate;
    page.entries << stateful;

    Entry textIconed;
    textIconed.name = QStringLiteral("text iconed button");
    textIconed.make = [] {
        auto* const button = new TextIconedButton();
        button->setText(QStringLiteral("Aa"));
        button->setProperty("galleryText", QStringLiteral("Aa"));
        return withIcon(button, QStringLiteral(":/images/video/text-button"));
    };
    page.entries << textIconed;

    Entry checkMark;
    checkMark.name = QStringLiteral("check box (check mark)");
    checkMark.make = [] {
        auto* const box = new CheckBox(nullptr, false, CheckBox::CheckMarkStyle);
        box->setText(QStringLiteral("Check mark"));
        return box;
    };
    checkMark.looks = toggleLooks;
    checkMark.check = [](QWidget* widget) { static_cast<CheckBox*>(widget)->setChecked(true); };
    checkMark.size = QSize(160, 24);
    page.entries << checkMark;

    Entry switchBox = checkMark;
    switchBox.name = QStringLiteral("check box (switch)");
    switchBox.make = [] {
        auto* const box = new CheckBox(nullptr, false, CheckBox::SwitcherStyle);
        box->setText(QStringLiteral("Switch"));
        return box;
    };
    page.entries << switchBox;

    Entry radio;
    radio.name = QStringLiteral("radio button");
    radio.make = [] { return new RadioButton(QStringLiteral("Radio button")); };
    radio.looks = toggleLooks;
    radio.check = [](QWidget* widget) { static_cast<RadioButton*>(widget)->setChecked(true); };
    page.entries << radio;

    Entry switcher;
    switcher.name = QStringLiteral("switcher");
    switcher.make = [] { return new Switcher(); };
    switcher.looks = toggleLooks;
    switcher.check = activate;
    switcher.size = QSize(36, 20);
    page.entries << switcher;
    return page;
}

Page slidersPage()
{
    Page page{QStringLiteral("sliders"), {}};
    Entry slider;
    slider.name = QStringLiteral("slider");
    slider.make = [] {
        auto* const control = new Slider(Qt::Horizontal);
        control->setRange(0, 100);
        control->setValue(40);
        return control;
    };
    slider.size = QSize(160, 24);
    page.entries << slider;

    Entry animated = slider;
    animated.name = QStringLiteral("animated slider");
    animated.make = [] {
        auto* const control = new AnimatedSlider(Qt::Horizontal);
        control->setRange(0, 100);
        control->setValue(40);
        return control;
    };
    page.entries << animated;

    Entry withButtons;
    withButtons.name = QStringLiteral("slider with buttons");
    withButtons.make = [] {
        auto* const control = new SliderWithButtons();
        control->setValueRange(0, 100);
        control->setValue(40);
        return control;
    };
    withButtons.size = QSize(200, 28);
    withButtons.looks = stillLooks;
    page.entries << withButtons;

    Entry volume;
    volume.name = QStringLiteral("volume bar");
    volume.make = [] {
        auto* const control = new VolumeBar();
        control->setVolume(0.6f);
        return control;
    };
    volume.looks = stillLooks;
    volume.size = QSize(240, 48);
    page.entries << volume;

    Entry weight;
    weight.name = QStringLiteral("tool weight");
    weight.make = [] {
        auto* const control = new ToolWeight();
        control->setRange(1, 20);
        control->setWeight(8);
        return control;
    };
    weight.size = QSize(120, 28);
    page.entries << weight;
    return page;
}

Page inputsPage()
{
    Page page{QStringLiteral("inputs"), {}};
    QVector<Look> const editLooks{Look::normal, Look::hover, Look::pressed, Look::disabled};
    auto lineEdit = [&](QString const& name, std::function<void(LineEdit*)> const& setUp) {
        Entry entry;
        entry.name = name;
        entry.make = [setUp] {
            auto* const edit = new LineEdit();
            setUp(edit);
            return edit;
        };
        entry.size = QSize(200, 28);
        entry.looks = editLooks;
        return entry;
    };
    page.entries << lineEdit(QStringLiteral("line edit (placeholder)"), [](LineEdit* edit) {
        edit->setPlaceholderText(QStringLiteral("Search sources"));
    }) << lineEdit(QStringLiteral("line edit (text)"), [](LineEdit* edit) {
        edit->setText(QStringLiteral("Camera 1"));
    }) << lineEdit(QStringLiteral("line edit (error)"), [](LineEdit* edit) {
        edit->setText(QStringLiteral("rtmp:/broken"));
        edit->setError(true);
    });

    Entry title;
    title.name = QStringLiteral("title line edit");
    title.make = [] {
        auto* const edit = new TitleLineEdit();
        edit->setText(QStringLiteral("Scene title"));
        return edit;
    };
    title.size = QSize(200, 28);
    title.looks = editLooks;
    page.entries << title;

    Entry number;
    number.name = QStringLiteral("number edit");
    number.make = [] {
        auto* const edit = new NumberEdit();
        edit->setNumberMode(NumberEditMode::Percent, true);
        edit->setValue(42);
        return edit;
    };
    number.size = QSize(90, 28);
    number.looks = editLooks;
    number.target = [](QWidget* widget) -> QWidget* { return static_cast<NumberEdit*>(widget)->lineEdit(); };
    page.entries << number;

    Entry text;
    text.name = QStringLiteral("text edit");
    text.make = [] {
        auto* const edit = new TextEdit();
        edit->setText(QStringLiteral("Two lines\nof text"));
        return edit;
    };
    text.size = QSize(200, 64);
    text.looks = editLooks;
    page.entries << text;

    Entry combo;
    combo.name = QStringLiteral("combo box");
    combo.make = [] {
        auto* const box = new ComboBox();
        box->addItem(QStringLiteral("1920 x 1080"));
        box->addItem(QStringLiteral("1280 x 720"));
        box->addItem(QStringLiteral("Disabled item"), QVariant(), false);
        box->setCurrentIndex(0);
        return box;
    };
    combo.size = QSize(180, 28);
    page.entries << combo;

    Entry fonts;
    fonts.name = QStringLiteral("fonts combo box");
    fonts.make = [] {
        auto* const box = new FontsComboBox(false);
        box->setCurrentFont(QFont(QStringLiteral("Roboto")));
        return box;
    };
    fonts.size = QSize(180, 28);
    fonts.target = [](QWidget* widget) -> QWidget* {
        QWidget* const inner = descendant<ComboBox>(widget);
        return inner ? inner : widget;
    };
    page.entries << fonts;

    Entry autofill;
    autofill.name = QStringLiteral("autofill line edit");
    autofill.make = [] {
        auto* const edit = new AutofillLineEdit();
        edit->setAutofillItems({QStringLiteral("Camera 1"), QStringLiteral("Camera 2"), QStringLiteral("Capture")});
        edit->setText(QStringLiteral("Ca"));
        return edit;
    };
    autofill.size = QSize(200, 28);
    autofill.looks = editLooks;
    page.entries << autofill;
    return page;
}

Page listsPage()
{
    Page page{QStringLiteral("lists"), {}};
    Entry list;
    list.name = QStringLiteral("list (second row selected)");
    list.make = [] {
        auto* const control = new List();
        control->setSelectionMode(SelectionMode::SingleSelection);
        for (QString const& text : {QStringLiteral("Intro"), QStringLiteral("Interview"), QStringLiteral("Outro")}) {
            auto* const item = new ListItem();
            auto* const layout = new QHBoxLayout(item);
            layout->setContentsMargins(dp(8), 0, dp(8), 0);
            layout->addWidget(themedText(text));
            item->setFixedHeight(dp(28));
            control->addItem(item);
        }
        control->setSelectedItems({1});
        return control;
    };
    list.size = QSize(200, 90);
    list.looks = stillLooks;
    page.entries << list;

    Entry bar;
    bar.name = QStringLiteral("tab bar");
    bar.make = [] {
        auto* const control = new tabs::TabBar(Qt::Horizontal);
        for (QString const& icon :
             {QStringLiteral("common_edit"), QStringLiteral("common_delete"), QStringLiteral("audio_mic")}) {
            auto* const button = new tabs::TabButton(icon, Qt::BottomEdge);
            button->setProperty("galleryIcon", icon);
            button->setFixedSize(dp(40), dp(36));
            control->addTab(button);
        }
        control->selectTab(0);
        return control;
    };
    bar.size = QSize(140, 40);
    bar.looks = toggleLooks;
    bar.target = [](QWidget* widget) -> QWidget* {
        auto const buttons = static_cast<tabs::TabBar*>(widget)->tabButtons();
        return buttons.size() > 1 ? static_cast<QWidget*>(buttons[1]) : widget;
    };
    bar.check = [](QWidget* widget) { static_cast<tabs::TabBar*>(widget)->setTabCheck(1, true); };
    page.entries << bar;

    Entry labels;
    labels.name = QStringLiteral("tab labels");
    labels.make = [] {
        auto* const control = new tabs::TabLabelBar();
        int id = 0;
        for (QString const& text : {QStringLiteral("Scenes"), QStringLiteral("Sources"), QStringLiteral("Audio")}) {
            auto* const label = new tabs::TabLabel(id++);
            label->setText(text);
            control->addTab(label);
        }
        control->selectFirstTab();
        return control;
    };
    labels.size = QSize(260, 32);
    labels.target = [](QWidget* widget) -> QWidget* {
        auto* const label = static_cast<tabs::TabLabelBar*>(widget)->findTabById(1);
        return label ? static_cast<QWidget*>(label) : widget;
    };
    page.entries << labels;

    Entry searchable;
    searchable.name = QStringLiteral("searchable tab bar");
    searchable.make = [] {
        auto* const control = new tabs::SearchableTabBar();
        for (QString const& icon : {QStringLiteral("common_edit"), QStringLiteral("common_delete")}) {
            auto* const button = new tabs::TabButton(icon, Qt::BottomEdge);
            button->setProperty("galleryIcon", icon);
            button->setFixedSize(dp(40), dp(36));
            control->addTab(button);
        }
        control->selectTab(0);
        return control;
    };
    searchable.size = QSize(200, 40);
    searchable.looks = stillLooks;
    page.entries << searchable;

    Entry hover;
    hover.name = QStringLiteral("hover box");
    hover.make = [] {
        auto* const box = new HoverBox();
        box->setContentWidget(themedText(QStringLiteral("Hover box row")));
        box->setAppearance(HoverBoxApperance::EditAndRemove);
        return box;
    };
    hover.size = QSize(220, 32);
    hover.looks = {Look::normal, Look::hover, Look::disabled};
    page.entries << hover;

    Entry panel;
    panel.name = QStringLiteral("panel");
    panel.make = [] {
        auto* const control = new Panel(QStringLiteral("Panel title"));
        control->setEditEnabled(true);
        control->setDeleteEnabled(true);
        return control;
    };
    panel.size = QSize(240, 40);
    panel.looks = {Look::normal, Look::hover, Look::disabled};
    page.entries << panel;
    return page;
}

// Opens a menu and pictures it (and its open sub-menu) while its own loop runs.
void execMenu(QWidget* control, std::function<void()> const& picture, ui::controls::menu::Menu* menu, QAction* subMenu)
{
    QTimer::singleShot(200, [=] {
        if (auto* const window = qobject_cast<QMenu*>(menu->qMenu())) {
            if (subMenu)
                window->setActiveAction(subMenu);
        }
        QTimer::singleShot(500, [=] {
            picture();
            menu->qMenu()->hide();
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::Popup)
                    window->hide();
        });
    });
    menu->exec(control->mapToGlobal(QPoint(0, control->height())));
}

Page menusPage()
{
    Page page{QStringLiteral("menus"), {}};
    Entry menu;
    menu.name = QStringLiteral("menu with a sub-menu");
    menu.make = [] {
        auto* const anchor = new QWidget();
        anchor->setFixedSize(dp(20), dp(20));
        return anchor;
    };
    menu.looks = openLook;
    menu.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const m = ownedBy(control, new ui::controls::menu::Menu());
        m->addAction(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")));
        m->addAction(QStringLiteral("common_edit"), QStringLiteral("Rename"));
        auto* const checked = m->addAction(QStringLiteral("Checked entry"));
        checked->setCheckable(true);
        checked->setChecked(true);
        auto* const unchecked = m->addAction(QStringLiteral("Unchecked entry"));
        unchecked->setCheckable(true);
        m->addSeparator();
        auto* const disabled = m->addAction(QStringLiteral("Disabled entry"));
        disabled->setEnabled(false);
        auto* const sub = m->addMenu(QStringLiteral("More"));
        sub->addAction(QStringLiteral("Sub-menu entry"));
        sub->addAction(QStringLiteral("Another entry"));
        QAction* subAction = nullptr;
        for (QAction* const action : m->qMenu()->actions())
            if (auto* const text = dynamic_cast<ui::controls::menu::TextAction*>(action); text && action->menu())
                subAction = action;
        if (!subAction && !m->qMenu()->actions().isEmpty())
            subAction = m->qMenu()->actions().last();
        execMenu(control, picture, m, subAction);
    };
    page.entries << menu;

    Entry balloon;
    balloon.name = QStringLiteral("balloon menu");
    balloon.make = menu.make;
    balloon.looks = openLook;
    balloon.open = [](QWidget* control, std::function<void()> const& picture) {
        ui::controls::menu::BalloonMenu m;
        m.addAction(QStringLiteral("Fit to frame"));
        m.addAction(QStringLiteral("Original size"));
        QTimer::singleShot(400, [=] {
            picture();
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::Popup)
                    window->close();
        });
        m.exec(control, Qt::BottomEdge, nullptr);
    };
    page.entries << balloon;
    return page;
}

Page popupsPage()
{
    Page page{QStringLiteral("popups"), {}};
    auto anchor = [] {
        auto* const widget = new QWidget();
        widget->setFixedSize(dp(20), dp(20));
        return widget;
    };

    Entry combo;
    combo.name = QStringLiteral("combo box (open)");
    combo.make = [] {
        auto* const box = new ComboBox();
        box->addItem(QStringLiteral("1920 x 1080"));
        box->addItem(QStringLiteral("1280 x 720"));
        box->addItem(QStringLiteral("Disabled item"), QVariant(), false);
        box->setCurrentIndex(0);
        return box;
    };
    combo.size = QSize(180, 28);
    combo.looks = openLook;
    combo.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const box = static_cast<ComboBox*>(control);
        box->showPopup();
        picture();
        box->hidePopup();
    };
    page.entries << combo;

    Entry fonts;
    fonts.name = QStringLiteral("fonts combo box (open)");
    fonts.make = [] { return new FontsComboBox(false); };
    fonts.size = QSize(180, 28);
    fonts.looks = openLook;
    fonts.open = [](QWidget* control, std::function<void()> const& picture) {
        if (auto* const box = descendant<ComboBox>(control)) {
            box->showPopup();
            picture();
            box->hidePopup();
        }
    };
    page.entries << fonts;

    Entry autofill;
    autofill.name = QStringLiteral("autofill line edit (open)");
    autofill.make = [] {
        auto* const edit = new AutofillLineEdit();
        edit->setAutofillItems({QStringLiteral("Camera 1"), QStringLiteral("Camera 2"), QStringLiteral("Capture")});
        return edit;
    };
    autofill.size = QSize(200, 28);
    autofill.looks = openLook;
    autofill.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const edit = static_cast<AutofillLineEdit*>(control);
        edit->setFocus();
        edit->setText(QStringLiteral("Ca"));
        if (auto* const popup = edit->popup())
            popup->showPopup();
        picture();
        if (auto* const popup = edit->popup())
            popup->hidePopup();
    };
    page.entries << autofill;

    Entry popup;
    popup.name = QStringLiteral("popup");
    popup.make = anchor;
    popup.looks = openLook;
    popup.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const p = ownedBy(control, new Popup(false, nullptr));
        p->setContent(popupContent(QStringLiteral("Popup text")));
        p->show(control, Qt::BottomEdge, 4);
        picture();
        p->hide();
    };
    page.entries << popup;

    Entry balloon;
    balloon.name = QStringLiteral("balloon");
    balloon.make = anchor;
    balloon.looks = openLook;
    balloon.open = [](QWidget* control, std::function<void()> const& picture) {
        // A balloon's body is dark in both themes: its owners give it a light text, as the tool-tip message.
        auto* const b = ownedBy(control, new Balloon(false));
        auto* const message = ownedBy(control, ui::controls::tooltip::createMessageWidget());
        message->setText(QStringLiteral("Balloon text"));
        b->setContentWidget(message);
        b->show(control, Qt::BottomEdge, control->rect(), false);
        picture();
        b->hide();
    };
    page.entries << balloon;

    Entry tooltip;
    tooltip.name = QStringLiteral("tooltip");
    tooltip.make = anchor;
    tooltip.looks = openLook;
    tooltip.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const t = ownedBy(control, new Tooltip(Qt::BottomEdge, control));
        t->setTooltip(QStringLiteral("Tooltip text"));
        t->setVisible(true);
        picture();
        t->setVisible(false);
    };
    page.entries << tooltip;

    Entry pointing;
    pointing.name = QStringLiteral("pointing tooltip");
    pointing.make = anchor;
    pointing.looks = openLook;
    // The tool tip paints its text itself: the gallery empties it to find where it is.
    auto shown = std::make_shared<ui::PointingToolTip*>(nullptr);
    pointing.open = [shown](QWidget* control, std::function<void()> const& picture) {
        ui::PointingToolTip t;
        *shown = &t;
        t.setText(QStringLiteral("Pointing tooltip"));
        t.setArrorOrientation(ui::ArrowUp);
        t.setPosition(control->mapToGlobal(control->rect().bottomLeft()));
        t.show();
        picture();
        t.hide();
        *shown = nullptr;
    };
    // An empty text shrinks the window: it keeps its size while blank, so that the two pictures compare whole.
    pointing.blank = [shown](bool blank) {
        if (!*shown)
            return;
        QWidget* window = nullptr;
        for (QWidget* const top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("PointingToolTip") && top->isVisible())
                window = top;
        QRect const kept = window ? window->geometry() : QRect();
        (*shown)->setText(blank ? QString() : QStringLiteral("Pointing tooltip"));
        if (blank && window)
            window->setGeometry(kept);
    };
    page.entries << pointing;

    Entry dark;
    dark.name = QStringLiteral("dark tooltip icon");
    dark.make = [] {
        auto* const icon = new DarkTooltipIcon(Qt::BottomEdge);
        icon->setItems({DarkTooltipItem{QStringLiteral("Public"), QStringLiteral("Anyone can watch.")},
                        DarkTooltipItem{QStringLiteral("Private"), QStringLiteral("Only you.")}});
        return icon;
    };
    dark.looks = {Look::normal, Look::open};
    dark.open = [](QWidget* control, std::function<void()> const& picture) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        picture();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
    };
    page.entries << dark;
    return page;
}

Page colourPage()
{
    Page page{QStringLiteral("colour"), {}};
    Entry combo;
    combo.name = QStringLiteral("colour combo box");
    combo.make = [] {
        auto* const box = new ColorComboBox();
        box->setColor(QColor(QStringLiteral("#E84B3C")));
        return box;
    };
    combo.looks = {Look::normal, Look::hover, Look::pressed, Look::disabled, Look::open};
    // The box only asks for its chooser: its owner shows the colour panel under it, as the program does.
    combo.open = [](QWidget* control, std::function<void()> const& picture) {
        auto* const box = static_cast<ColorComboBox*>(control);
        auto* const popup = ownedBy(control, new Popup(false, nullptr));
        auto* const colours = new ColorPanel(true);
        popup->setContent(colours);
        // The panel takes the width of the settings column the box stands in.
        auto* const column = ownedBy(control, new QWidget());
        column->resize(dp(240), dp(20));
        QObject::connect(box, &ColorComboBox::showContextContent, popup,
                         [=] { colours->showInPopup(popup, column, box, box->color()); });
        QMouseEvent press(QEvent::MouseButtonPress, box->rect().center(), box->mapToGlobal(box->rect().center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, box->rect().center(), box->mapToGlobal(box->rect().center()),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
        if (!popup->isVisible())
            colours->showInPopup(popup, column, box, box->color());
        picture();
        popup->hide();
    };
    page.entries << combo;

    return page;
}

Page indicatorsPage()
{
    Page page{QStringLiteral("indicators"), {}};
    Entry label;
    label.name = QStringLiteral("progress label");
    label.make = [] {
        auto* const control = new ProgressLabel();
        control->setDuration(125);
        control->setProgress(0.4);
        return control;
    };
    label.size = QSize(120, 20);
    label.looks = stillLooks;
    label.paintsOnlyText = true;
    page.entries << label;

    Entry bar;
    bar.name = QStringLiteral("flat progress bar");
    bar.make = [] {
        auto* const control = new FlatProgressBar();
        control->setRange(0, 100);
        control->setValue(40);
        return control;
    };
    bar.size = QSize(160, 12);
    // The bar has no look of its own under the pointer.
    bar.looks = {Look::normal, Look::disabled};
    page.entries << bar;

    Entry spinner;
    spinner.name = QStringLiteral("spinner");
    spinner.make = [] {
        auto* const control = new SpinnerAnimation();
        control->setClock([] { return qint64(400); });
        return control;
    };
    spinner.size = QSize(32, 32);
    spinner.looks = {Look::normal};
    spinner.paintsOnlyText = true;
    spinner.paintedKind = QStringLiteral("icon");
    page.entries << spinner;

    Entry waiting;
    waiting.name = QStringLiteral("waiting animation");
    waiting.make = [] { return new WaitingAnimation(QColor(QStringLiteral("#4094F7"))); };
    waiting.size = QSize(32, 32);
    waiting.looks = {Look::normal};
    waiting.paintsOnlyText = true;
    waiting.paintedKind = QStringLiteral("icon");
    page.entries << waiting;

    Entry load;
    load.name = QStringLiteral("animated load");
    load.make = [] { return new AnimatedLoad(); };
    load.size = QSize(40, 40);
    load.looks = {Look::normal};
    load.paintsOnlyText = true;
    load.paintedKind = QStringLiteral("icon");
    page.entries << load;

    Entry qr;
    qr.name = QStringLiteral("QR code");
    qr.make = [] {
        auto* const control = new QRCodeWidget(6, 6);
        control->updateQRCode(QStringLiteral("https://vezmora.example/join/42"));
        return control;
    };
    qr.size = QSize(120, 120);
    qr.looks = {Look::normal};
    qr.paintsOnlyText = true;
    qr.paintedKind = QStringLiteral("icon");
    page.entries << qr;
    return page;
}

Page dialogsPage()
{
    Page page{QStringLiteral("dialogs"), {}};
    Entry dialog;
    dialog.name = QStringLiteral("dialog with buttons");
    dialog.make = [] {
        auto* const widget = new ui::common::DialogWidget();
        auto* const layout = new QVBoxLayout(widget);
        layout->setContentsMargins(dp(24), dp(24), dp(24), dp(24));
        layout->setSpacing(dp(16));
        layout->addWidget(themedText(QStringLiteral("Delete the scene?")));
        layout->addWidget(themedText(QStringLiteral("The scene and its sources will be removed.")));
        layout->addWidget(
            new ui::common::DialogButtons(widget, ui::common::DialogButtons::Ok | ui::common::DialogButtons::Cancel));
        return widget;
    };
    dialog.size = QSize(360, 150);
    dialog.looks = {Look::normal};
    page.entries << dialog;

    Entry warning;
    warning.name = QStringLiteral("warning dialog");
    warning.make = [] {
        return new ui::dialogs::WarningDialog(QStringLiteral("Camera unavailable"),
                                              QStringLiteral("Another program uses the camera."));
    };
    warning.looks = {Look::normal};
    page.entries << warning;
    return page;
}

} // namespace

QVector<Page> pages()
{
    return {buttonsPage(), slidersPage(), inputsPage(),     listsPage(),  menusPage(),
            popupsPage(),  colourPage(),  indicatorsPage(), dialogsPage()};
}

} // namespace tools::widget_gallery
