#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::video::virtual_background {
class ICore;
class IVirtualBackground;
} // namespace core::video::virtual_background

namespace core::metrics {

class Action;

// How long one virtual background stays in one setting: while it is enabled, one duration action runs under the
// setting's key ("blur", "transparent", "custom" or the library background's name) in "VirtualBackground", or in
// "ChromakeyBackground" while it replaces by colour keying. A change of the setting ends the running action
// (which records it) and starts the next one; in blur mode a change of the background file or of the keying
// changes nothing that is seen, so it does not split the time.
//
// Threads: the instance's signals are connected directly, so the slots run on the thread that changes the instance
// and read it there; the usage is deleted on the thread that unregisters the instance (its own destruction) or by
// the owner of all usages. These calls must not overlap, which they do not while the instance is changed and
// destroyed by one thread at a time. No lock: the running action is the only state.
class VirtualBackgroundUsage : public QObject
{
    Q_OBJECT

public:
    // Neither is owned. The instance must outlive the usage; the library may be null (then no file is a library
    // background).
    VirtualBackgroundUsage(core::video::virtual_background::IVirtualBackground* instance,
                           core::video::virtual_background::ICore* core);
    // Ends the running action, which records its duration.
    ~VirtualBackgroundUsage() override;

    QString getDurationKey() const;
    QString getDurationCategory() const;
    // Whether the instance replaces by colour keying rather than by portrait matting.
    bool isChromakey() const;

public slots:
    void updateAction();
    void onBackgroundChanged();
    void onUseChomakeyChanged();

private:
    core::video::virtual_background::IVirtualBackground* m_instance;
    core::video::virtual_background::ICore* m_core;
    std::unique_ptr<Action> m_action;
};

} // namespace core::metrics
