/*
 * Runs the General tab as two pages in a stack, the settings page and the form for a virtual
 * webcam. The stack's current id is the only record of which one is open, and the title, the
 * bottom panel and the meaning of Back all follow from it. A request from the page opens the form;
 * Back, Cancel and the action button only tell the form to cancel or apply, and the form's
 * completed signal brings the page back.
 */
#include "ui/settings/view/general_view.h"

#include "core/facade/facades.h"
#include "ui/controls/stacked_widget.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/general/bottom_panel.h"
#include "ui/settings/view/general/settings_page.h"
#include "ui/settings/virtual_webcams/item_form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

namespace {

// Ids under which the stack knows its two pages; the third value is the duration handed to it when
// it changes between them.
int const settingsPageId = 0;
int const webcamFormId = 1;
int const slideMs = 300;

} // namespace

class General::Impl : public QObject
{
public:
    // The owner must already be a constructed widget, since the stack and the layout are attached
    // to it here. The form stays null without a core, and then its id is never added to the stack.
    Impl(General* owner, ui::settings::tab_bar::Header* header, general::BottomPanel* panel,
         core::facade::Facades* core, ui::Services const& services)
        : owner(owner), header(header), panel(panel), page(new general::SettingsPage(core, services)),
          // Without an engine there is no name to store: the page's requests for the form are then ignored.
          form(core ? new ui::settings::virtual_webcams::ItemForm(core->outputs()) : nullptr),
          stack(new ui::controls::StackedWidget(Qt::Horizontal, owner))
    {
        header->addBackButton();
        // Queued, so the page has finished handling its own event before the stack moves. The
        // state may have changed by then, which is why the handlers check the current id again.
        connect(page, &general::SettingsPage::virtualWebcamCreationRequested, this, &Impl::requestToBeCreated,
                Qt::QueuedConnection);
        connect(page, &general::SettingsPage::virtualWebcamEditRequested, this, &Impl::requestToBeEdited,
                Qt::QueuedConnection);
        connect(page, &general::SettingsPage::needShowWidgetToUser, owner, &General::needShowWidgetToUser,
                Qt::QueuedConnection);
        stack->setAutoSizeForCurrentWidget(true);
        stack->addWidget(settingsPageId, page);
        if (form) {
            form->setObjectName(QStringLiteral("virtualWebcamForm"));
            connect(form, &ui::settings::virtual_webcams::ItemForm::completed, this, &Impl::pageCompleted,
                    Qt::QueuedConnection);
            stack->addWidget(webcamFormId, form);
        }
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        connect(header, &ui::settings::tab_bar::Header::backClicked, this, &Impl::backClicked);
        if (panel) {
            connect(panel, &general::BottomPanel::actionButtonClicked, this, &Impl::actionButtonClicked);
            connect(panel, &general::BottomPanel::cancelButtonClicked, this, &Impl::backClicked);
            panel->hide();
        }
        // Comes before applyTexts, which reads the current id to choose the title.
        stack->setCurrentId(settingsPageId);
        applyTexts();
    }

    void applyTexts()
    {
        if (stack->currentId() == settingsPageId) {
            header->setText(QCoreApplication::translate("SettingsDialog", "General Settings"));
            return;
        }
        // The form is not null here: only openForm leaves the settings page, and it refuses to
        // without a form. An empty device name means a new webcam, any other name an edit.
        bool const editing = !form->deviceName().isEmpty();
        header->setText(editing ? QCoreApplication::translate("VirtualWebcamsDialog", "Edit Virtual Webcam")
                                : QCoreApplication::translate("VirtualWebcamsDialog", "Add Virtual Webcam"));
        if (panel)
            panel->setActionButtonText(editing ? QCoreApplication::translate("Mix", "Edit")
                                               : QCoreApplication::translate("Mix", "Create"));
    }

    // An empty name opens the form for a new webcam. Of two requests queued by a double click, the
    // first opens the form and the second finds another current id and is dropped, so the name in
    // the form is not overwritten.
    void openForm(QString const& name)
    {
        if (!form || stack->currentId() != settingsPageId)
            return;
        // The name must be set before applyTexts, which tells adding from editing by it.
        form->setDeviceName(name);
        if (panel)
            panel->show();
        stack->setCurrentId(webcamFormId, slideMs);
        applyTexts();
    }

    void requestToBeCreated() { openForm(QString()); }
    void requestToBeEdited(QString const& name) { openForm(name); }

    // The one way back from the form, whether it was applied or cancelled. A second completed
    // signal finds the settings page current and does nothing.
    void pageCompleted()
    {
        if (stack->currentId() != webcamFormId)
            return;
        // Reloaded before the slide, so the list is up to date when the page comes into view.
        page->reloadVirtualWebcamsList();
        if (panel)
            panel->hide();
        stack->setCurrentId(settingsPageId, slideMs);
        applyTexts();
    }

    // Serves the header's Back and the panel's Cancel. With the form open the stack is not moved
    // here; pageCompleted does that once the form reports that it is done.
    void backClicked()
    {
        if (stack->currentId() == webcamFormId)
            form->cancel();
        else
            emit owner->backRequested();
    }

    // Applying leaves the form open until it emits completed.
    void actionButtonClicked()
    {
        if (stack->currentId() == webcamFormId)
            form->applyChanges();
    }

    General* const owner;
    ui::settings::tab_bar::Header* const header;
    general::BottomPanel* const panel;
    general::SettingsPage* const page;
    ui::settings::virtual_webcams::ItemForm* const form;
    ui::controls::StackedWidget* const stack;
};

// The base widget is built before Impl, which needs it as the parent of the stack and the layout.
General::General(ui::settings::tab_bar::Header* header, general::BottomPanel* panel, core::facade::Facades* core,
                 ui::Services const& services, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, panel, core, services))
{}

General::~General() = default;

general::SettingsPage* General::settingsPage() const
{
    return d->page;
}

// Touches d only for a language change, as other change events can arrive while Impl is still
// being built and d is empty. Impl is the context of the queued call, so the call is dropped if
// the view is destroyed first.
void General::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        d->applyTexts();
        // The bottom panel puts its own default text back when it hears of the change, which may come after this
        // view: the form's action text is set again once every widget has heard.
        QMetaObject::invokeMethod(
            d.get(), [impl = d.get()] { impl->applyTexts(); }, Qt::QueuedConnection);
    }
    ui::settings::ViewWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_general_view.cpp"
