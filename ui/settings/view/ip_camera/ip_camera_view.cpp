#include "ui/settings/view/ip_camera/ip_camera_view.h"

#include "core/facade/sources.h"
#include "ui/controls/stacked_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/ip_camera/editor.h"
#include "ui/settings/view/ip_camera/main_state.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::settings::view {

namespace {
constexpr int kListPage = 0;
constexpr int kEditorPage = 1;
constexpr int kSlideMs = 300;
} // namespace

class IpCamera::Impl : public WidgetImplBase
{
public:
    Impl(IpCamera* owner, ui::settings::tab_bar::Header* header, core::facade::Sources* sources)
        : owner(owner), header(header), sources(sources), stack(new ui::controls::StackedWidget(Qt::Horizontal, owner)),
          list(new ui::settings::view::ip_camera::MainState(sources, owner))
    {
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, this, &Impl::back);
        connect(list, &ip_camera::MainState::newIpCameraRequested, this, &Impl::createNewIpCamera);
        connect(list, &ip_camera::MainState::editIpCameraRequested, this, &Impl::editIpCamera);
        stack->addWidget(kListPage, list);
        stack->setCurrentId(kListPage);
        // A closed editor leaves the stack once the slide back to the list has ended, and never from inside its
        // own signal.
        connect(stack, &ui::controls::StackedWidget::currentTabChanged, this, [this] {
            if (stack->currentId() == kListPage && closed)
                QMetaObject::invokeMethod(this, &Impl::dropClosedEditor, Qt::QueuedConnection);
        });
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(stack, 1);
        retranslateUI();
    }

    void retranslateUI() override
    {
        if (!editor)
            header->setText(QCoreApplication::translate("SettingsDialog", "IP Camera Settings"));
        else if (editor->isCreating())
            header->setText(QCoreApplication::translate("SourceMenu", "Add IP Camera"));
        else
            header->setText(QCoreApplication::translate("PresetsTab", "Edit IP Camera"));
    }

    void dropClosedEditor()
    {
        if (closed && stack->currentId() == kListPage)
            stack->deleteWidget(closed);
    }

    void openEditor(core::settings::IPCameraDescriptor const& camera)
    {
        closeEditor();
        if (closed)
            stack->deleteWidget(closed);
        editor = new ip_camera::Editor(sources, camera);
        editor->setObjectName(QStringLiteral("ipCameraEditor"));
        stack->addWidget(kEditorPage, editor);
        stack->setCurrentId(kEditorPage, kSlideMs);
        connect(editor, &ip_camera::Editor::canceled, this, &Impl::closeEditor);
        retranslateUI();
    }

    void createNewIpCamera()
    {
        openEditor(core::settings::IPCameraDescriptor());
        connect(editor, &ip_camera::Editor::editingDone, this, [this] {
            if (sources)
                sources->addIpCamera(editor->desc());
            closeEditor();
        });
    }

    void editIpCamera(core::settings::IPCameraDescriptor const& camera)
    {
        openEditor(camera);
        // The record is found by the name the camera had when the editor opened; the facade keeps its crop.
        QString const oldName = camera.name;
        connect(editor, &ip_camera::Editor::editingDone, this, [this, oldName] {
            if (sources)
                sources->changeIpCamera(oldName, editor->desc());
            closeEditor();
        });
    }

    void closeEditor()
    {
        if (!editor)
            return;
        closed = editor;
        editor = nullptr;
        stack->setCurrentId(kListPage, kSlideMs);
        retranslateUI();
    }

    void back()
    {
        if (editor)
            closeEditor();
        else
            emit owner->backRequested();
    }

    IpCamera* const owner;
    ui::settings::tab_bar::Header* const header;
    core::facade::Sources* const sources;
    ui::controls::StackedWidget* const stack;
    ip_camera::MainState* const list;
    ip_camera::Editor* editor = nullptr;
    QPointer<ip_camera::Editor> closed;
};

IpCamera::IpCamera(ui::settings::tab_bar::Header* header, core::facade::Sources* sources, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, sources))
{}

IpCamera::~IpCamera() = default;

bool IpCamera::isEditorOpen() const
{
    return d->editor != nullptr;
}

} // namespace ui::settings::view

#include "moc_ip_camera_view.cpp"
