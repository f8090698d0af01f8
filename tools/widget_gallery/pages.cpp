/*
 * Builds the table of everything the gallery pictures: nine pages, each a list of entries. An
 * entry is written as a chain of calls on Control, which turns into an Entry when it is put in the
 * page. It holds functions, not widgets, so building the table creates no control; make runs
 * later, and the other functions get the widget that make returned. A function given to opens()
 * brings its window up, calls the picture function it was handed while the window shows, and takes
 * the window down again.
 */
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
#include "ui/controls/svg_icon_widget.h"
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

// Set by Control::toggles() together with the function that checks the control, as the checked
// look needs one.
QVector<Look> const toggleLooks{Look::normal, Look::hover, Look::pressed, Look::checked, Look::disabled};
// For controls that are not pictured under the pointer or pressed.
QVector<Look> const stillLooks{Look::normal, Look::disabled};
// What Control::opens() starts from: only the opened state, unless a later looks() adds the closed
// one.
QVector<Look> const openLook{Look::open};
QVector<Look> const normalLook{Look::normal};
// For the hover box and the panel, which react to the pointer but are not pictured pressed.
QVector<Look> const hoverLooks{Look::normal, Look::hover, Look::disabled};

// Searches the whole tree below the parent, not just its direct children, and gives the first
// match or null; the parent itself is not tested. The dynamic_cast goes by the C++ type, so T does
// not need a Q_OBJECT macro of its own, as a typed findChildren would.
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
    // The lambda holds a plain pointer and deletes it when the owner is destroyed. An object
    // handed over here must therefore not be deleted earlier by anyone else. The object comes back
    // unchanged, so the call can wrap a new expression.
    QObject::connect(owner, &QObject::destroyed, [object] { delete object; });
    return object;
}

// Sizes set straight on a widget go through here, so that they follow the DPI main() sets. Those
// given to Control::size() do not: they are stored as they are written.
int dp(int points)
{
    return ui::helpers::considerDpiX(points);
}

// A text of the caller's inside a control (a row of a list, the content of a popup) in the theme's text colour,
// as the program's own callers give it.
PlainText* themedText(QString const& text)
{
    // Made without a parent: the caller hands it to a layout or a control, which takes it over.
    // The colour is read once, here, so the theme has to be loaded before and a later change of
    // theme does not reach the label.
    auto* const label = new PlainText(text, nullptr);
    label->setTextColor(ui::app()->themeManager()->currentTheme()->text().normal(0));
    return label;
}

// The content a caller gives a popup or a balloon: a text with the margins around it.
QWidget* popupContent(QString const& text)
{
    // Also without a parent, for the popup that gets it. The layout installs itself on the widget
    // through its constructor, and addWidget() gives the label its parent.
    auto* const content = new QWidget();
    auto* const layout = new QHBoxLayout(content);
    layout->setContentsMargins(ui::helpers::considerDpi(QMargins(10, 6, 10, 6)));
    layout->addWidget(themedText(text));
    return content;
}

// Puts a button into its second logical state, counted from 0, which is the "on" of a two-state
// button. It has the signature toggles() expects; a widget that is no BaseButton is left as it is.
void activate(QWidget* widget)
{
    if (auto* const button = dynamic_cast<BaseButton*>(widget))
        button->activateState(1);
}

// Records on the widget, as a dynamic property, the name of the icon it was made with. It returns
// a plain QWidget pointer, so calls of the control's own type have to come before it.
QWidget* withIcon(QWidget* widget, QString const& icon)
{
    widget->setProperty("galleryIcon", icon);
    return widget;
}

// One control of a page, said once: its name and how it is made, then only what it has beyond a button's looks at
// its own size hint.
class Control
{
public:
    // Only stores the function; nothing is created here. Whatever a maker captures must be held by
    // value, because it runs after the page function has returned.
    Control(QString const& name, std::function<QWidget*()> make)
    {
        entry.name = name;
        entry.make = std::move(make);
    }

    // A later call replaces an earlier one. flatButton() sets 120 by 28 for its buttons, and the
    // SecondLeft entry calls size() again to get 160 by 28.
    Control& size(int width, int height)
    {
        entry.size = QSize(width, height);
        return *this;
    }

    // Replaces the whole list and adds nothing to it. toggles() and opens() write the same field,
    // so the last of the three in a chain decides: a looks() placed before opens() would be lost.
    Control& looks(QVector<Look> const& looks)
    {
        entry.looks = looks;
        return *this;
    }

    // A control with a checked look, which check gives it.
    Control& toggles(std::function<void(QWidget*)> check)
    {
        // The looks and the function are set in one step, so an entry made this way cannot list
        // the checked look without having the means to reach it.
        entry.looks = toggleLooks;
        entry.check = std::move(check);
        return *this;
    }

    // For a control built of several widgets: the function gets the made control and returns the
    // widget inside it that is meant, such as the line edit of a number edit or one tab of a tab
    // bar.
    Control& target(std::function<QWidget*(QWidget*)> target)
    {
        entry.target = std::move(target);
        return *this;
    }

    // A control pictured with what it opens; a looks() after this names all its looks when it is pictured closed too.
    Control& opens(decltype(Entry::open) open)
    {
        // The function gets the control and a second function that takes the picture. It has to
        // call that one between showing and hiding its window, since nothing is left to picture
        // once it returns.
        entry.looks = openLook;
        entry.open = std::move(open);
        return *this;
    }

    // The function is called with true to empty the text of the opened window and with false to
    // put it back, so it must be able to do both, in turn, while the window is up.
    Control& blanks(decltype(Entry::blank) blank)
    {
        entry.blank = std::move(blank);
        return *this;
    }

    // A control that paints only a text or an icon ("text", "icon") on the ground.
    Control& paintsOnly(QString const& kind)
    {
        // The flag and the kind go together; the kind has no meaning without the flag.
        entry.paintsOnlyText = true;
        entry.paintedKind = kind;
        return *this;
    }

    // A control whose open window is pictured beside it, where it points at it.
    Control& opensBeside()
    {
        entry.opensBesideControl = true;
        return *this;
    }

    // Lets a chain be streamed straight into a page's entries. The setters return a reference to a
    // temporary that lives until the end of the full expression, and this makes the copy that
    // stays.
    operator Entry() const { return entry; }

private:
    Entry entry;
};

// A ranged control partly filled, so that both sides of its track show.
template <class T> T* partlyFilled(T* control)
{
    // The range goes first, so that 40 is taken against 0 to 100 and fills two fifths of the
    // track. It is a template because the sliders and the progress bar need only share these two
    // setters, and the caller gets its own type back.
    control->setRange(0, 100);
    control->setValue(40);
    return control;
}

// A square with no content of its own, which only gives the menus a place to open at. The size is
// fixed because an empty widget has no useful size hint.
QWidget* anchor()
{
    auto* const widget = new QWidget();
    widget->setFixedSize(dp(20), dp(20));
    return widget;
}

// What a popup, a balloon or a tool tip points at, as in the program: a help mark.
QWidget* helpAnchor()
{
    auto* const widget = new SvgIconWidget(QStringLiteral("common_help"), nullptr);
    widget->setFixedSize(dp(20), dp(20));
    return widget;
}

// The looks of a control that opens something: itself as it is, and with what it opened.
QVector<Look> const closedAndOpen{Look::normal, Look::open};

// A combo box with a disabled item among its items, as a settings page has them.
QWidget* resolutionsComboBox()
{
    auto* const box = new ComboBox();
    box->addItem(QStringLiteral("1920 x 1080"));
    box->addItem(QStringLiteral("1280 x 720"));
    box->addItem(QStringLiteral("Disabled item"), QVariant(), false);
    // The first item is current, so the closed box shows "1920 x 1080"; the disabled item is seen
    // only when the list is open. The inputs page pictures the box closed and the popups page
    // open, both through this maker.
    box->setCurrentIndex(0);
    return box;
}

// All three items begin with "Ca", the text both pages that use this edit put into it. It is
// returned without text, so that each of them decides when the text comes.
AutofillLineEdit* camerasAutofill()
{
    auto* const edit = new AutofillLineEdit();
    edit->setAutofillItems({QStringLiteral("Camera 1"), QStringLiteral("Camera 2"), QStringLiteral("Capture")});
    return edit;
}

// Works for any bar with addTab() and selectTab(), so the plain and the searchable tab bar share
// it without needing a common base class. Each button is marked with its own icon name, as
// withIcon() does for a single button.
template <class Bar> Bar* withIconTabs(Bar* bar, QStringList const& icons)
{
    for (QString const& icon : icons) {
        auto* const button = new tabs::TabButton(icon, Qt::BottomEdge);
        button->setProperty("galleryIcon", icon);
        button->setFixedSize(dp(40), dp(36));
        bar->addTab(button);
    }
    // Comes after the loop because there must be a tab to select. Entries that want to show a
    // selected tab beside an unselected one rely on the first being the selected one.
    bar->selectTab(0);
    return bar;
}

// The name is used twice: "Accent" becomes the caption of the button and the end of the entry's
// name, "flat button Accent". The maker copies the name and the style, as it runs long after this
// function has returned.
Control flatButton(QString const& name, FlatButton::Style style)
{
    return Control(QStringLiteral("flat button ") + name,
                   [name, style] { return new FlatButton(name, nullptr, style); })
        .size(120, 28);
}

// One instance per class, such as setChecked<CheckBox>, fits the function that toggles() takes.
// The static_cast checks nothing: T must be the class that the same entry's maker creates.
template <class T> void setChecked(QWidget* widget)
{
    static_cast<T*>(widget)->setChecked(true);
}

Page buttonsPage()
{
    Page page{QStringLiteral("buttons"), {}};
    // Only the two toggle styles get a checked look, through activate(); the others keep the looks
    // an entry starts with. For these two, toggles() follows the size that flatButton() has set
    // and leaves it alone.
    page.entries << flatButton(QStringLiteral("Accent"), FlatButton::Accent)
                 << flatButton(QStringLiteral("Second"), FlatButton::Second)
                 << flatButton(QStringLiteral("Transparent"), FlatButton::Transparent)
                 << flatButton(QStringLiteral("Controls"), FlatButton::Controls)
                 << flatButton(QStringLiteral("Toggle"), FlatButton::Toggle).toggles(activate)
                 << flatButton(QStringLiteral("TransparentToggle"), FlatButton::TransparentToggle).toggles(activate)
                 << flatButton(QStringLiteral("Link"), FlatButton::Link)
                 << flatButton(QStringLiteral("SecondLeft"), FlatButton::SecondLeft).size(160, 28);

    page.entries << Control(QStringLiteral("frame button"), [] { return new FrameButton(); }).size(80, 28);
    // The name is kept in a variable because it is needed twice, to make the button and to mark
    // it; the two must agree.
    page.entries << Control(QStringLiteral("iconed button"), [] {
        QString const icon = QStringLiteral("common_edit");
        return withIcon(new IconedButton(icon), icon);
    });
    // An icon with a state per logical state (off, on): its checked look is the second one.
    page.entries << Control(QStringLiteral("iconed button (two states)"), [] {
                        QString const icon = QStringLiteral("audio_mic");
                        return withIcon(new IconedButton(icon), icon);
                    }).toggles(activate);
    page.entries << Control(QStringLiteral("text iconed button"), [] {
        auto* const button = new TextIconedButton();
        button->setText(QStringLiteral("Aa"));
        // This button carries a text and an icon, so both are recorded. The text is marked by hand
        // here, and withIcon() comes last because it gives back a plain widget pointer.
        button->setProperty("galleryText", QStringLiteral("Aa"));
        return withIcon(button, QStringLiteral(":/images/video/text-button"));
    });

    // Makes the entry for one style of check box. The box starts unchecked, from the false in its
    // constructor, and gets its mark only through setChecked(), so the same maker serves the
    // normal and the checked look.
    auto checkBox = [](QString const& name, QString const& text, CheckBox::Style style) {
        return Control(name,
                       [text, style] {
                           auto* const box = new CheckBox(nullptr, false, style);
                           box->setText(text);
                           return box;
                       })
            .toggles(setChecked<CheckBox>)
            .size(160, 24);
    };
    page.entries << checkBox(QStringLiteral("check box (check mark)"), QStringLiteral("Check mark"),
                             CheckBox::CheckMarkStyle)
                 << checkBox(QStringLiteral("check box (switch)"), QStringLiteral("Switch"), CheckBox::SwitcherStyle);
    // The radio button has no size() of its own in the chain, unlike the check boxes above: it is
    // pictured at the size it asks for.
    page.entries << Control(QStringLiteral("radio button"), [] {
                        return new RadioButton(QStringLiteral("Radio button"));
                    }).toggles(setChecked<RadioButton>);
    page.entries << Control(QStringLiteral("switcher"), [] { return new Switcher(); }).toggles(activate).size(36, 20);
    return page;
}

Page slidersPage()
{
    Page page{QStringLiteral("sliders"), {}};
    // Both sliders go through partlyFilled(), so their handles stand at the same place and the two
    // can be compared side by side.
    page.entries
        << Control(QStringLiteral("slider"), [] { return partlyFilled(new Slider(Qt::Horizontal)); }).size(160, 24)
        << Control(QStringLiteral("animated slider"), [] { return partlyFilled(new AnimatedSlider(Qt::Horizontal)); })
               .size(160, 24)
        << Control(QStringLiteral("slider with buttons"),
                   [] {
                       auto* const control = new SliderWithButtons();
                       // Set by hand and not by partlyFilled(), because this control calls its
                       // range setter setValueRange(). The numbers are the same, 40 in 0 to 100.
                       control->setValueRange(0, 100);
                       control->setValue(40);
                       return control;
                   })
               .size(200, 28)
               .looks(stillLooks)
        << Control(QStringLiteral("volume bar"),
                   [] {
                       auto* const control = new VolumeBar();
                       control->setVolume(0.6f);
                       return control;
                   })
               .looks(stillLooks)
               .size(240, 48)
        << Control(QStringLiteral("tool weight"), [] {
               auto* const control = new ToolWeight();
               // The range is set before the weight, so that 8 is taken against 1 to 20 and not
               // against whatever range the control starts with.
               control->setRange(1, 20);
               control->setWeight(8);
               return control;
           }).size(120, 28);
    return page;
}

Page inputsPage()
{
    Page page{QStringLiteral("inputs"), {}};
    // The line edits differ only in their contents, so each gives just a function that fills a new
    // edit. The maker captures that function by copy: the parameter refers to a temporary that is
    // gone when the maker runs.
    auto lineEdit = [](QString const& name, std::function<void(LineEdit*)> const& setUp) {
        return Control(name,
                       [setUp] {
                           auto* const edit = new LineEdit();
                           setUp(edit);
                           return edit;
                       })
            .size(200, 28);
    };
    page.entries << lineEdit(QStringLiteral("line edit (placeholder)"), [](LineEdit* edit) {
        // No text is set, since a line edit shows its placeholder only while it is empty.
        edit->setPlaceholderText(QStringLiteral("Search sources"));
    }) << lineEdit(QStringLiteral("line edit (text)"), [](LineEdit* edit) {
        edit->setText(QStringLiteral("Camera 1"));
    }) << lineEdit(QStringLiteral("line edit (error)"), [](LineEdit* edit) {
        edit->setText(QStringLiteral("rtmp:/broken"));
        // The error look is asked for explicitly. The text only gives the picture a plausible
        // reason for it.
        edit->setError(true);
    });

    page.entries << Control(QStringLiteral("title line edit"), [] {
                        auto* const edit = new TitleLineEdit();
                        edit->setText(QStringLiteral("Scene title"));
                        return edit;
                    }).size(200, 28);
    page.entries << Control(QStringLiteral("number edit"),
                            [] {
                                auto* const edit = new NumberEdit();
                                // The mode is set before the value, so that 42 goes into an edit
                                // that already counts in percent. The target is the inner line
                                // edit, the part of this control that takes the input.
                                edit->setNumberMode(NumberEditMode::Percent, true);
                                edit->setValue(42);
                                return edit;
                            })
                        .size(90, 28)
                        .target(
                            [](QWidget* widget) -> QWidget* { return static_cast<NumberEdit*>(widget)->lineEdit(); });
    page.entries << Control(QStringLiteral("text edit"), [] {
                        auto* const edit = new TextEdit();
                        // The line break gives two lines, and the entry is 64 high where the
                        // single-line edits of this page are 28.
                        edit->setText(QStringLiteral("Two lines\nof text"));
                        return edit;
                    }).size(200, 64);
    page.entries << Control(QStringLiteral("combo box"), resolutionsComboBox).size(180, 28);
    page.entries << Control(QStringLiteral("fonts combo box"),
                            [] {
                                auto* const box = new FontsComboBox(false, nullptr);
                                box->setCurrentFont(QFont(QStringLiteral("Roboto")));
                                return box;
                            })
                        .size(180, 28)
                        .target([](QWidget* widget) -> QWidget* {
                            // The box that reacts is a ComboBox inside this control, found by its
                            // type. If there is none the control itself is the target, so the
                            // function never returns null.
                            QWidget* const inner = descendant<ComboBox>(widget);
                            return inner ? inner : widget;
                        });
    page.entries << Control(QStringLiteral("autofill line edit"), [] {
                        auto* const edit = camerasAutofill();
                        // The text is set while the edit is made, so it shows in all looks of this
                        // entry. The popups page has the same edit, but gives it the text only
                        // when it is opened.
                        edit->setText(QStringLiteral("Ca"));
                        return edit;
                    }).size(200, 28);
    return page;
}

Page listsPage()
{
    Page page{QStringLiteral("lists"), {}};
    page.entries << Control(QStringLiteral("list (second row selected)"),
                            [] {
                                auto* const control = new List();
                                control->setSelectionMode(SelectionMode::SingleSelection);
                                // Each row is an item with a layout of its own holding one themed
                                // text. The rows are 28 high, so three of them come to 84 and fit
                                // in the height of 90 given below.
                                for (QString const& text :
                                     {QStringLiteral("Intro"), QStringLiteral("Interview"), QStringLiteral("Outro")}) {
                                    auto* const item = new ListItem();
                                    auto* const layout = new QHBoxLayout(item);
                                    layout->setContentsMargins(dp(8), 0, dp(8), 0);
                                    layout->addWidget(themedText(text));
                                    item->setFixedHeight(dp(28));
                                    control->addItem(item);
                                }
                                // Rows are counted from 0, so 1 is "Interview". This comes after
                                // the loop because the row must exist before it can be selected.
                                control->setSelectedItems({1});
                                return control;
                            })
                        .size(200, 90)
                        .looks(stillLooks);

    page.entries << Control(QStringLiteral("tab bar"),
                            [] {
                                return withIconTabs(new tabs::TabBar(Qt::Horizontal),
                                                    {QStringLiteral("common_edit"), QStringLiteral("common_delete"),
                                                     QStringLiteral("audio_mic")});
                            })
                        .size(140, 40)
                        .toggles([](QWidget* widget) { static_cast<tabs::TabBar*>(widget)->setTabCheck(1, true); })
                        .target([](QWidget* widget) -> QWidget* {
                            // The second tab is the target because toggles() above checks that
                            // same tab, while withIconTabs() leaves the first one selected. The
                            // normal and the checked picture therefore differ on it. The size test
                            // keeps the index inside the list, with the whole bar as the fallback.
                            auto const buttons = static_cast<tabs::TabBar*>(widget)->tabButtons();
                            return buttons.size() > 1 ? static_cast<QWidget*>(buttons[1]) : widget;
                        });

    page.entries << Control(QStringLiteral("tab labels"),
                            [] {
                                auto* const control = new tabs::TabLabelBar();
                                // The ids run 0, 1, 2 in the order of the texts, and the target
                                // function below looks a label up by them.
                                int id = 0;
                                for (QString const& text :
                                     {QStringLiteral("Scenes"), QStringLiteral("Sources"), QStringLiteral("Audio")}) {
                                    auto* const label = new tabs::TabLabel(id++);
                                    label->setText(text);
                                    control->addTab(label);
                                }
                                control->selectFirstTab();
                                return control;
                            })
                        .size(260, 32)
                        .target([](QWidget* widget) -> QWidget* {
                            // Id 1 is "Sources". The first label is the selected one, so the looks
                            // are put on a label that is not selected.
                            auto* const label = static_cast<tabs::TabLabelBar*>(widget)->findTabById(1);
                            return label ? static_cast<QWidget*>(label) : widget;
                        });

    page.entries << Control(QStringLiteral("searchable tab bar"),
                            [] {
                                // Uses the same marked icon buttons as the tab bar above. Only the
                                // normal and the disabled look are pictured, so no target is
                                // needed.
                                return withIconTabs(new tabs::SearchableTabBar(),
                                                    {QStringLiteral("common_edit"), QStringLiteral("common_delete")});
                            })
                        .size(200, 40)
                        .looks(stillLooks);

    page.entries << Control(QStringLiteral("hover box"),
                            [] {
                                auto* const box = new HoverBox();
                                box->setContentWidget(themedText(QStringLiteral("Hover box row")));
                                // Gives the row its edit and remove buttons, so that the looks
                                // have more than the text to show.
                                box->setAppearance(HoverBoxApperance::EditAndRemove);
                                return box;
                            })
                        .size(220, 32)
                        .looks(hoverLooks);

    page.entries << Control(QStringLiteral("panel"),
                            [] {
                                auto* const control = new Panel(QStringLiteral("Panel title"));
                                // Both actions are switched on, so that the panel is pictured with
                                // everything its title row can offer here.
                                control->setEditEnabled(true);
                                control->setDeleteEnabled(true);
                                return control;
                            })
                        .size(240, 40)
                        .looks(hoverLooks);
    return page;
}

// Opens a menu and pictures it (and its open sub-menu) while its own loop runs.
void execMenu(QWidget* control, std::function<void()> const& picture, ui::controls::menu::Menu* menu, QAction* subMenu)
{
    // The picture has to be queued before exec() is called, because exec() does not return until
    // the menu closes. Its own event loop runs these timers. They capture by value, the picture
    // function included, so they do not depend on references.
    QTimer::singleShot(200, [=] {
        // After 200 ms the menu is up, and making the sub-menu's entry the active one opens it. A
        // null entry skips this step and the menu is pictured alone.
        if (auto* const window = qobject_cast<QMenu*>(menu->qMenu())) {
            if (subMenu)
                window->setActiveAction(subMenu);
        }
        // Counted from the first timer, so the picture is taken about 700 ms after the start, when
        // the sub-menu has had time to appear.
        QTimer::singleShot(500, [=] {
            picture();
            // Hiding the menu ends its loop and lets exec() return. The loop after it hides what
            // is still up, such as the sub-menu, which would otherwise get into the next picture.
            menu->qMenu()->hide();
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::Popup)
                    window->hide();
        });
    });
    // The menu's corner goes to the lower left corner of the control, in screen coordinates, so
    // the control must already be in its place on the screen.
    menu->exec(control->mapToGlobal(QPoint(0, control->height())));
}

Page menusPage()
{
    Page page{QStringLiteral("menus"), {}};
    page.entries << Control(QStringLiteral("menu with a sub-menu"), anchor)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // Made on the heap and tied to the control, so the pointers that the
                            // timers of execMenu() hold stay good after this function has
                            // returned.
                            auto* const m = ownedBy(control, new ui::controls::menu::Menu());
                            m->addAction(QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")));
                            // With two texts the first names the icon and the second is the
                            // caption. Together the entries show a shortcut, an icon, both check
                            // states, a separator, a disabled entry and a sub-menu.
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
                            // addMenu() gives the menu and not the action that opens it, so the
                            // action is looked for among the entries: a text action that has a
                            // menu.
                            QAction* subAction = nullptr;
                            for (QAction* const action : m->qMenu()->actions())
                                if (auto* const text = dynamic_cast<ui::controls::menu::TextAction*>(action);
                                    text && action->menu())
                                    subAction = action;
                            // If the search finds nothing the last entry is taken. That is "More"
                            // here, so the sub-menu has to stay the last thing added for this
                            // fallback to hold.
                            if (!subAction && !m->qMenu()->actions().isEmpty())
                                subAction = m->qMenu()->actions().last();
                            execMenu(control, picture, m, subAction);
                        });

    page.entries << Control(QStringLiteral("balloon menu"), anchor)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // Can live on the stack, since exec() below returns only when the menu
                            // is done and the timer does not touch it.
                            ui::controls::menu::BalloonMenu m;
                            m.addAction(QStringLiteral("Fit to frame"));
                            m.addAction(QStringLiteral("Original size"));
                            // Queued before exec() for the same reason as in execMenu(). The menu
                            // object is not captured; its window is found as a visible top-level
                            // window of the popup type, and closing it lets exec() return. Windows
                            // of other types stay open.
                            QTimer::singleShot(400, [=] {
                                picture();
                                for (QWidget* const window : QApplication::topLevelWidgets())
                                    if (window->isVisible() && window->windowType() == Qt::Popup)
                                        window->close();
                            });
                            m.exec(control, Qt::BottomEdge, nullptr);
                        });
    return page;
}

// Shows the popup of a combo box while it is pictured.
void pictureOpen(ComboBox* box, std::function<void()> const& picture)
{
    // Opening the list does not block, so no timer is needed here: the picture is taken between
    // the two calls.
    box->showPopup();
    picture();
    box->hidePopup();
}

Page popupsPage()
{
    Page page{QStringLiteral("popups"), {}};
    // size(), then opens(), then looks(): opens() leaves only the open look, and the looks() after
    // it brings the closed one back. The entries below follow the same order.
    page.entries << Control(QStringLiteral("combo box (open)"), resolutionsComboBox)
                        .size(180, 28)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            pictureOpen(static_cast<ComboBox*>(control), picture);
                        })
                        .looks(closedAndOpen);

    page.entries << Control(QStringLiteral("fonts combo box (open)"),
                            [] {
                                auto* const box = new FontsComboBox(false, nullptr);
                                box->setCurrentFont(QFont(QStringLiteral("Roboto")));
                                return box;
                            })
                        .size(180, 28)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // The list belongs to the ComboBox inside, so that one is opened and
                            // not the control around it. Without an inner box nothing opens and no
                            // picture is taken.
                            if (auto* const box = descendant<ComboBox>(control))
                                pictureOpen(box, picture);
                        })
                        .looks(closedAndOpen);

    page.entries << Control(QStringLiteral("autofill line edit (open)"), camerasAutofill)
                        .size(200, 28)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            auto* const edit = static_cast<AutofillLineEdit*>(control);
                            // Focus and text come before the popup, as when a user types. The text
                            // is set here and not in the maker, so the closed look shows an empty
                            // edit. The popup is then shown explicitly, whether or not the text
                            // has already opened it.
                            edit->setFocus();
                            edit->setText(QStringLiteral("Ca"));
                            if (auto* const popup = edit->popup())
                                popup->showPopup();
                            picture();
                            if (auto* const popup = edit->popup())
                                popup->hidePopup();
                        })
                        .looks(closedAndOpen);

    page.entries << Control(QStringLiteral("popup"), helpAnchor)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // The popup has no parent, so ownedBy() ties its life to the mark. It
                            // gets its content before it is shown, so that it can be placed at its
                            // final size.
                            auto* const p = ownedBy(control, new Popup(false, nullptr));
                            p->setContent(popupContent(QStringLiteral("Popup text")));
                            p->show(control, Qt::BottomEdge, 4);
                            picture();
                            p->hide();
                        })
                        .looks(closedAndOpen);

    page.entries << Control(QStringLiteral("balloon"), helpAnchor)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // A balloon's body is dark in both themes: its owners give it a light text, as the
                            // tool-tip message.
                            auto* const b = ownedBy(control, new Balloon(false));
                            auto* const message = ownedBy(control, ui::controls::tooltip::createMessageWidget());
                            message->setText(QStringLiteral("Balloon text"));
                            b->setContentWidget(message);
                            b->show(control, Qt::BottomEdge, control->rect(), false);
                            picture();
                            b->hide();
                        })
                        .looks(closedAndOpen);

    page.entries << Control(QStringLiteral("tooltip"), helpAnchor)
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            auto* const t = ownedBy(control, new Tooltip(Qt::BottomEdge, control));
                            t->setTooltip(QStringLiteral("Tooltip text"));
                            // Shown directly, without a pointer resting on the mark, and hidden
                            // again before the function returns.
                            t->setVisible(true);
                            picture();
                            t->setVisible(false);
                        })
                        .looks(closedAndOpen);

    // The tool tip paints its text itself: the gallery empties it to find where it is.
    auto shown = std::make_shared<ui::PointingToolTip*>(nullptr);
    // The two functions of this entry share the pointer made above: opens() sets it to the tool
    // tip while that is up, and blanks() reaches the tool tip through it. It is a shared pointer
    // because both functions outlive this one and must see the same value.
    page.entries << Control(QStringLiteral("pointing tooltip"), helpAnchor)
                        .opens([shown](QWidget* control, std::function<void()> const& picture) {
                            // Lives on the stack, only for this one picture.
                            ui::PointingToolTip t;
                            *shown = &t;
                            t.setText(QStringLiteral("Pointing tooltip"));
                            t.setArrorOrientation(ui::ArrowUp);
                            // The tip at the middle of the mark's lower edge, so that the arrow stands under it.
                            t.setPosition(control->mapToGlobal(QPoint(control->width() / 2, control->height())));
                            t.show();
                            picture();
                            // The shared pointer is cleared right after this, before the tool tip
                            // goes out of scope, so a later call of the blank function finds null
                            // and not a destroyed object.
                            t.hide();
                            *shown = nullptr;
                        })
                        // An empty text shrinks the window: it keeps its size while blank, so that the two pictures
                        // compare whole.
                        .blanks([shown](bool blank) {
                            // Outside the time the tool tip is up there is nothing to blank.
                            if (!*shown)
                                return;
                            // The window is found by its object name among the visible top-level
                            // windows, as only the tool tip object is at hand here. If none is
                            // found the text still changes and just the geometry is left alone.
                            QWidget* window = nullptr;
                            for (QWidget* const top : QApplication::topLevelWidgets())
                                if (top->objectName() == QLatin1String("PointingToolTip") && top->isVisible())
                                    window = top;
                            // Must be read before the text changes, because by then the window
                            // would already have its new size. It is put back only when blanking.
                            QRect const kept = window ? window->geometry() : QRect();
                            (*shown)->setText(blank ? QString() : QStringLiteral("Pointing tooltip"));
                            if (blank && window)
                                window->setGeometry(kept);
                        })
                        .looks(closedAndOpen)
                        .opensBeside();

    page.entries << Control(QStringLiteral("dark tooltip icon"),
                            [] {
                                auto* const icon = new DarkTooltipIcon(Qt::BottomEdge);
                                icon->setItems(
                                    {DarkTooltipItem{QStringLiteral("Public"), QStringLiteral("Anyone can watch.")},
                                     DarkTooltipItem{QStringLiteral("Private"), QStringLiteral("Only you.")}});
                                return icon;
                            })
                        .opens([](QWidget* control, std::function<void()> const& picture) {
                            // The icon opens its tip when the pointer enters, so the pointer's
                            // arrival and departure are sent as events. sendEvent() delivers them
                            // before it returns, so the icon has handled the first by the time the
                            // picture is taken.
                            QEvent enter(QEvent::Enter);
                            QApplication::sendEvent(control, &enter);
                            picture();
                            QEvent leave(QEvent::Leave);
                            QApplication::sendEvent(control, &leave);
                        })
                        .looks({Look::normal, Look::open});
    return page;
}

Page colourPage()
{
    Page page{QStringLiteral("colour"), {}};
    page.entries
        << Control(QStringLiteral("colour combo box"),
                   [] {
                       auto* const box = new ColorComboBox();
                       box->setColor(QColor(QStringLiteral("#E84B3C")));
                       return box;
                   })
               // The box only asks for its chooser: its owner shows the colour panel under it, as the program does.
               .opens([](QWidget* control, std::function<void()> const& picture) {
                   auto* const box = static_cast<ColorComboBox*>(control);
                   // Tied to the control by ownedBy(), and the panel goes into it as its content.
                   // Both are made anew each time the function runs.
                   auto* const popup = ownedBy(control, new Popup(false, nullptr));
                   auto* const colours = new ColorPanel(true);
                   popup->setContent(colours);
                   // The panel takes the width of the settings column the box stands in.
                   auto* const column = ownedBy(control, new QWidget());
                   // Only handed to the panel as a measure; it is never shown.
                   column->resize(dp(240), dp(20));
                   // Connected before the click below, which is what makes the box ask. The popup
                   // is the context of the connection, so it ends with the popup and the lambda
                   // cannot run on a deleted one.
                   QObject::connect(box, &ColorComboBox::showContextContent, popup,
                                    [=] { colours->showInPopup(popup, column, box, box->color()); });
                   QPoint const centre = box->rect().center();
                   // A full click at the middle of the box, both halves sent at once. The button
                   // state differs between them: the press reports the left button as held, while
                   // the release reports no button, since that list describes the state after the
                   // event.
                   QMouseEvent press(QEvent::MouseButtonPress, centre, box->mapToGlobal(centre), Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier);
                   QApplication::sendEvent(box, &press);
                   QMouseEvent release(QEvent::MouseButtonRelease, centre, box->mapToGlobal(centre), Qt::LeftButton,
                                       Qt::NoButton, Qt::NoModifier);
                   QApplication::sendEvent(box, &release);
                   // If the click did not bring the popup up, the panel is shown in it directly
                   // with the same arguments, so there is an open chooser to picture either way.
                   if (!popup->isVisible())
                       colours->showInPopup(popup, column, box, box->color());
                   picture();
                   popup->hide();
               })
               .looks({Look::normal, Look::hover, Look::pressed, Look::disabled, Look::open});
    return page;
}

Page indicatorsPage()
{
    Page page{QStringLiteral("indicators"), {}};
    page.entries << Control(QStringLiteral("progress label"),
                            [] {
                                auto* const control = new ProgressLabel();
                                // Fixed values, so that the label paints the same text on every
                                // run.
                                control->setDuration(125);
                                control->setProgress(0.4);
                                return control;
                            })
                        .size(120, 20)
                        .looks(stillLooks)
                        .paintsOnly(QStringLiteral("text"));
    // The bar has no look of its own under the pointer.
    page.entries << Control(QStringLiteral("flat progress bar"), [] { return partlyFilled(new FlatProgressBar()); })
                        .size(160, 12)
                        .looks(stillLooks);
    page.entries << Control(QStringLiteral("spinner"),
                            [] {
                                auto* const control = new SpinnerAnimation();
                                // The spinner takes its time from this function. A clock that
                                // stands at 400 makes it paint the same frame in each run, where
                                // the real time would give a different picture every time.
                                control->setClock([] { return qint64(400); });
                                return control;
                            })
                        .size(32, 32)
                        .looks(normalLook)
                        .paintsOnly(QStringLiteral("icon"));
    page.entries << Control(QStringLiteral("waiting animation"),
                            [] { return new WaitingAnimation(QColor(QStringLiteral("#4094F7"))); })
                        .size(32, 32)
                        .looks(normalLook)
                        .paintsOnly(QStringLiteral("icon"));
    // Like the two entries above, it has nothing to react to, so only the normal look is pictured,
    // and what it paints counts as an icon.
    page.entries << Control(QStringLiteral("animated load"), [] { return new AnimatedLoad(); })
                        .size(40, 40)
                        .looks(normalLook)
                        .paintsOnly(QStringLiteral("icon"));
    page.entries << Control(QStringLiteral("QR code"),
                            [] {
                                auto* const control = new QRCodeWidget(6, 6);
                                // The pattern follows from the text, so a fixed text gives a fixed
                                // picture. The whole pattern is recorded as an icon, as there is
                                // no text in it to find.
                                control->updateQRCode(QStringLiteral("https://vezmora.example/join/42"));
                                return control;
                            })
                        .size(120, 120)
                        .looks(normalLook)
                        .paintsOnly(QStringLiteral("icon"));
    return page;
}

Page dialogsPage()
{
    Page page{QStringLiteral("dialogs"), {}};
    page.entries << Control(QStringLiteral("dialog with buttons"),
                            [] {
                                // The dialog is only built and returned as a widget, never
                                // executed, so it does not block the gallery waiting for an
                                // answer.
                                auto* const widget = new ui::common::DialogWidget();
                                auto* const layout = new QVBoxLayout(widget);
                                layout->setContentsMargins(dp(24), dp(24), dp(24), dp(24));
                                layout->setSpacing(dp(16));
                                layout->addWidget(themedText(QStringLiteral("Delete the scene?")));
                                layout->addWidget(
                                    themedText(QStringLiteral("The scene and its sources will be removed.")));
                                // The buttons are given the dialog they belong to as well as being
                                // put in its layout. The flags are combined with |, one bit for
                                // each button wanted.
                                layout->addWidget(new ui::common::DialogButtons(
                                    widget, ui::common::DialogButtons::Ok | ui::common::DialogButtons::Cancel));
                                return widget;
                            })
                        .size(360, 150)
                        .looks(normalLook);
    // Takes no size(), so the dialog keeps the one it works out from its two texts. As above, it
    // is made but not executed.
    page.entries << Control(QStringLiteral("warning dialog"), [] {
                        return new ui::dialogs::WarningDialog(QStringLiteral("Camera unavailable"),
                                                              QStringLiteral("Another program uses the camera."));
                    }).looks(normalLook);
    return page;
}

} // namespace

// The order here is the order in which main's run() renders the pages and adds the tabs. The table
// is built anew at each call, once per theme, which costs little as the entries hold only
// functions. A new page has to be added here, under a name no other page has: --page selects by
// it, and the files are named after it, so two pages of one name would overwrite each other.
QVector<Page> pages()
{
    return {buttonsPage(), slidersPage(), inputsPage(),     listsPage(),  menusPage(),
            popupsPage(),  colourPage(),  indicatorsPage(), dialogsPage()};
}

} // namespace tools::widget_gallery
