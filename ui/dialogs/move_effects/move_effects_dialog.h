#pragma once

#include <QObject>
#include <QPointer>

namespace ui::common {
class DialogWidget;
}

namespace ui::tools::effects {
class EffectManager;
}

namespace ui::dialogs {

namespace move_effects {
class View;
}

// The window of the move-effects page, held by the effects panel's manager for as long as the manager lives. Each
// showing builds a new page in a modal dialog over the main window's content; while one shows, a new request only
// changes its destination pack.
//
// Interface thread only.
class MoveEffectsDialog : public QObject
{
    Q_OBJECT

public:
    // The manager is not owned; the page works through it.
    explicit MoveEffectsDialog(tools::effects::EffectManager* manager);
    // A dialog still showing is closed, and its page, which works on the manager, goes at once.
    ~MoveEffectsDialog() override;

    // Shows the page with every effect as the source and the pack as the destination and returns once the dialog
    // has closed (at once without a main window). While a dialog shows, only sets its destination and returns.
    void showWithEffectPack(int packId);

    // The page being shown; null while none is.
    move_effects::View* page() const;

public slots:
    // Rejects the dialog being shown; nothing while none is.
    void close();

private:
    tools::effects::EffectManager* const m_manager;
    QPointer<move_effects::View> m_page;
    QPointer<common::DialogWidget> m_dialog;
};

} // namespace ui::dialogs
