#pragma once

// The state of a title model, for the files of the model's own implementation only.

#include "libcore/video/titles/lower_third_model.h"
#include "libcore/video/titles/meta_info_settings_object.h"

#include <QColor>
#include <QReadWriteLock>

#include <memory>
#include <vector>

namespace core::video::lower_third {

class ActivationDeactivationManager;
class IPainter;
class MovementResizingHandler;

struct LowerThirdModel::Impl
{
    // The groups of a title's settings object that a store writes; Binding writes none, it only binds.
    enum class Groups
    {
        Title,
        Subtitle,
        Common,
        All,
        Binding
    };

    // Writes `copy`, taken of a listed title under the titles lock, into the settings store; called with no lock
    // of the model held, since the store is a file that another process or thread can keep busy for seconds. The
    // copy writes the settings object it is bound to, whatever happened to the list meanwhile; a copy that was
    // unbound gets bound, and the listed title of the same id takes that binding if it is still unbound. Only
    // the user-interface thread edits the titles, so copies reach the store in the order of the edits.
    bool storeTitle(MetaInfoSettingsObject& copy, Groups groups);

    // Guards titles.
    mutable QReadWriteLock titlesLock;
    // The user titles in list order, the order of the hotkey.
    std::vector<MetaInfoSettingsObject> titles;
    // Guards painter.
    mutable QReadWriteLock painterLock;
    // The painter of the title on air; the null painter once init() ran.
    std::shared_ptr<IPainter> painter;
    // Both released through deleteLater(): they are QObjects whose queued signals may still be on their way.
    std::shared_ptr<ActivationDeactivationManager> activationManager;
    std::shared_ptr<MovementResizingHandler> mouseHandler;
    std::shared_ptr<ITitleFilesManager> filesManager;
    // The factory init() hands to the activation manager, when a test brought its own.
    std::shared_ptr<IPainterFactory> injectedPainterFactory;
    ActivationTimerFactory activationTimerFactory;
    // The title the user switched on last; stored as "last-activated-title-id".
    int lastActivatedTitleId = -1;
    // Handed out last by nextFreeIdentifier(); not stored.
    int lastIssuedId = -1;
    bool liveMode = false;
    QColor const selectionColor{QStringLiteral("#4094F7")};
};

} // namespace core::video::lower_third
