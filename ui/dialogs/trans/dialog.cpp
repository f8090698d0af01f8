/*
 * Lets the user choose a transition type and a length, and hands both to the scenes once the
 * choice is accepted. The picks live as plain values in Impl: a type picked in the drop-down list
 * or with the preview's arrows arrives in onType, which stores it and sets both widgets, while a
 * picked length goes only into the stored value. The widgets' setters emit nothing, so that answer
 * does not come back as a new pick. editTransition runs the whole round: fill from the facade,
 * show, write back.
 */
#include "ui/dialogs/trans/dialog.h"

#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/duration.h"
#include "ui/dialogs/trans/type_list.h"
#include "ui/dialogs/trans/type_preview_combo_widget.h"
#include "ui/dialogs/trans/type_preview_selector.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::trans {

using core::video::transition::Type;
using std::chrono::milliseconds;

// A QObject, so that it can be the receiver of the connections: they end when it is destroyed,
// which happens before the base class deletes the child widgets.
class Dialog::Impl : public QObject
{
public:
    // Only stores the pointer, because the dialog is still under construction and its d is not set
    // yet.
    explicit Impl(Dialog* owner) : owner(owner) {}

    // From the list or from the selector: both follow, and the preview plays the type.
    void onType(Type picked)
    {
        // The sender is set again as well: the selector already shows the new type, but the list
        // waits for this answer.
        type = picked;
        typeList->setCurrentType(type);
        preview->setType(type);
    }

    // The preview keeps its own speed here.
    void onDuration(milliseconds picked) { duration = picked; }

    // Runs at the end of construction and again after a theme change. It writes to the header and
    // both captions, so these must exist before the first call.
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the labels and the background keep what they have.
        if (!theme)
            return;
        QColor const text = theme->text().color(ui::common::State(0, ui::common::VisualState::normal));
        for (auto* const label : {header, typeCaption, speedCaption}) {
            label->setTextColor(text);
            label->setFont(theme->titleFont());
        }
        // Starts from the dialog's present palette, so that only the window role changes; All
        // covers the active, inactive and disabled groups.
        QPalette palette = owner->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(theme->backgroundDark(), Qt::SolidPattern));
        owner->setPalette(palette);
        owner->update();
    }

    Dialog* const owner;
    // The picks, held as plain values; they start where a new transition does, and the opener sets both before
    // showing.
    Type type = Type::Crossfade;
    milliseconds duration{500};
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::PlainText* header = nullptr;
    ui::controls::FlatButton* saveButton = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::PlainText* typeCaption = nullptr;
    ui::controls::PlainText* speedCaption = nullptr;
    TypePreviewComboWidget* preview = nullptr;
    Duration* durationList = nullptr;
    TypeList* typeList = nullptr;
};

// Creates the widgets first, then nests the layouts, then applies the theme and the caption texts.
// Impl is made in the initialiser list because the body fills its fields from the first line on.
Dialog::Dialog()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>(this))
{
    // The themed close icon of the dialog headers, which reads on both themes' grounds.
    d->closeButton = new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), this,
                                                  ui::controls::FlatButton::Custom);
    d->closeButton->setEnabledBorder(false);
    d->closeButton->setEnabledBackground(false);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    // Keeps the cross out of the tab order, and a click on it does not take the focus from another
    // control.
    d->closeButton->setFocusPolicy(Qt::NoFocus);
    connect(d->closeButton, &ui::controls::FlatButton::clicked, this, &Dialog::reject, Qt::QueuedConnection);

    d->header = new ui::controls::PlainText(this);
    d->header->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Made without a parent, like the lists and the preview below: the dialog becomes their parent
    // when the nested layouts join its own layout, and deletes them with itself.
    d->typeCaption = new ui::controls::PlainText(nullptr);
    d->speedCaption = new ui::controls::PlainText(nullptr);

    d->preview = new TypePreviewComboWidget(nullptr);
    connect(d->preview->selector(), &TypePreviewSelector::typeSelected, d.get(), &Impl::onType);
    d->durationList = new Duration(nullptr);
    connect(d->durationList, &Duration::durationChanged, d.get(), &Impl::onDuration);
    d->typeList = new TypeList(false, nullptr);
    connect(d->typeList, &TypeList::typeClicked, d.get(), &Impl::onType);

    d->saveButton = ui::controls::createActionButton(QString());
    d->saveButton->setText(QCoreApplication::translate("Mix", "Save"));
    d->saveButton->setFixedHeight(30_dpy);
    // Queued, so that the dialog closes only after the button's click handling has returned.
    connect(d->saveButton, &ui::controls::FlatButton::clicked, this, &Dialog::accept, Qt::QueuedConnection);
    d->cancelButton = ui::controls::createCancelButton(QString());
    d->cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
    d->cancelButton->setFixedHeight(30_dpy);
    connect(d->cancelButton, &ui::controls::FlatButton::clicked, this, &Dialog::reject, Qt::QueuedConnection);

    auto* const grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8_dpx);
    // Captions in row 0 and their lists in row 1, so that each caption stands over its own column.
    grid->addWidget(d->typeCaption, 0, 0);
    grid->addWidget(d->speedCaption, 0, 1);
    grid->addWidget(d->typeList, 1, 0);
    grid->addWidget(d->durationList, 1, 1);

    auto* const boxA = new QVBoxLayout;
    boxA->setContentsMargins(0, 0, 0, 0);
    boxA->setSpacing(0);
    boxA->addLayout(grid);
    boxA->addSpacing(10_dpy);
    auto* const previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(0);
    // Equal stretches on both sides keep the fixed-size preview centred.
    previewRow->addStretch();
    previewRow->addWidget(d->preview);
    previewRow->addStretch();
    boxA->addLayout(previewRow);

    auto* const boxB = new QHBoxLayout;
    boxB->setContentsMargins(0, 0, 0, 0);
    boxB->setSpacing(10_dpx);
    boxB->addWidget(d->saveButton);
    boxB->addWidget(d->cancelButton);

    auto* const boxC = new QVBoxLayout;
    boxC->setContentsMargins(0, 0, 0, 0);
    boxC->setSpacing(0);
    boxC->addWidget(d->header);
    boxC->addSpacing(30_dpy);
    boxC->addLayout(boxA);
    boxC->addSpacing(30_dpy);
    boxC->addLayout(boxB);

    auto* const layout = new QGridLayout(this);
    layout->setContentsMargins(13_dpx, 15_dpy, 13_dpx, 15_dpy);
    layout->addLayout(boxC, 0, 0);
    // Shares cell 0, 0 with the whole content, so the cross sits in the top right corner without
    // taking room from the header.
    layout->addWidget(d->closeButton, 0, 0, Qt::AlignRight | Qt::AlignTop);
    // Made first, it would lie under the header that shares its corner.
    d->closeButton->raise();

    // Without a manager the theme is applied just once, by the call below. The queued connection
    // runs the update from the event loop and not inside the signal.
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();

    d->typeCaption->setText(QCoreApplication::translate("PlayListTab", "Transition"));
    d->speedCaption->setText(QCoreApplication::translate("TextTab", "Speed"));
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Dialog::~Dialog() = default;

void Dialog::setHeader(QString const& header)
{
    d->header->setText(header);
}

// Sets the same three places as a user's pick in onType, so the stored value and the widgets
// agree.
void Dialog::setTransitionType(Type type)
{
    d->type = type;
    d->typeList->setCurrentType(type);
    d->preview->setType(type);
}

Type Dialog::transitionType() const
{
    return d->type;
}

// The stored value is exact even when the list has no such row: after 700 ms and no pick by the
// user, duration() returns 700 while the drop-down keeps its former row.
void Dialog::setDuration(milliseconds const& duration)
{
    d->duration = duration;
    d->durationList->setDuration(duration);
}

milliseconds Dialog::duration()
{
    return d->duration;
}

bool editTransition(core::facade::Scenes* scenes)
{
    if (!scenes)
        return false;
    Dialog dialog;
    dialog.setHeader(QCoreApplication::translate("TransTab", "Select transition type"));
    // Both values must be set before showing; otherwise accepting an untouched dialog would write
    // Crossfade and 500 ms over the scenes' own.
    dialog.setTransitionType(scenes->transitionType());
    dialog.setDuration(scenes->transitionDuration());
    // Any result other than 1 leaves the scenes as they were.
    if (dialog.showDialog(-1) != 1)
        return false;
    scenes->setTransitionType(dialog.transitionType());
    scenes->setTransitionDuration(dialog.duration());
    return true;
}

} // namespace ui::dialogs::trans

#include "moc_dialog.cpp"
