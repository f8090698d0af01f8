#include "ui/dialogs/move_effects/move_effects_dialog.h"

#include "ui/common/dialog_widget.h"
#include "ui/common/dialog_widget_indents.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/move_effects/view.h"

#include <QVBoxLayout>

namespace ui::dialogs {

MoveEffectsDialog::MoveEffectsDialog(tools::effects::EffectManager* manager) : QObject(nullptr), m_manager(manager) {}

MoveEffectsDialog::~MoveEffectsDialog()
{
    // The manager goes with this holder (it owns it) while the dialog may still be in its modal run: the page and
    // its tiles use the manager's models, so they go now, and the run ends with the dialog's rejection.
    delete m_page.data();
    close();
}

void MoveEffectsDialog::showWithEffectPack(int packId)
{
    if (m_dialog && m_page) {
        m_page->selectDestinationEffectPack(packId);
        return;
    }
    auto* const page = new move_effects::View(m_manager);
    page->setFixedSize(int(632_dpx), int(480_dpy));
    page->selectAllEffectAsSource();
    page->selectDestinationEffectPack(packId);
    connect(page, &move_effects::View::closeRequest, this, &MoveEffectsDialog::close, Qt::QueuedConnection);

    common::DialogWidget dialog(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1));
    auto* const layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    m_page = page;
    m_dialog = &dialog;

    // The holder may go while the modal run lasts (its manager's panel closed from elsewhere).
    QPointer<MoveEffectsDialog> const alive(this);
    dialog.showInMainWindow(-1);
    if (!alive)
        return;
    m_page = nullptr;
    m_dialog = nullptr;
}

move_effects::View* MoveEffectsDialog::page() const
{
    return m_page.data();
}

void MoveEffectsDialog::close()
{
    if (m_dialog)
        m_dialog->reject();
}

} // namespace ui::dialogs

#include "moc_move_effects_dialog.cpp"
