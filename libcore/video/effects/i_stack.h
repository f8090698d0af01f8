#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace core::video::effects {

class AbstractEffect;

// The ordered effects of one box as the effects panel, the remote control and the importers edit them: by effect
// hash and by the id of each occurrence. Indexes are positions in the list (0 is drawn first); ids are unique within
// a stack and never reused.
class IStack : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IStack() override;

public slots:
    virtual int count() const = 0;
    // The new item's id, or -1 when refused (unknown effect, missing dependencies, a background effect).
    virtual int insert(core::video::effects::EffectHash const& hash, int index) = 0;
    virtual int pushBack(core::video::effects::EffectHash const& hash) = 0;
    // Zero for an index or id that no item has.
    virtual core::video::effects::EffectHash effectAt(int index) const = 0;
    virtual core::video::effects::EffectHash effectById(int id) const = 0;
    virtual void replaceEffects(QVector<QSharedPointer<core::video::effects::AbstractEffect>> const& effects) = 0;
    // In list order, without the items whose effect has not arrived yet.
    virtual QVector<QSharedPointer<core::video::effects::AbstractEffect>> effects() const = 0;
    virtual void remove(int index) = 0;
    virtual void removeById(int id) = 0;
    virtual void removeAllInstancesOf(core::video::effects::EffectHash const& hash) = 0;
    virtual void clear() = 0;
    // -1 for an index outside the list.
    virtual int itemId(int index) const = 0;
    virtual bool isExists(int index) const = 0;
    virtual bool isExists(core::video::effects::EffectHash const& hash) const = 0;
    virtual bool isExistsWithId(int id) const = 0;
    virtual int indexById(int id) const = 0;
    virtual bool isEnabled(int index) const = 0;
    virtual bool isEnabledById(int id) const = 0;
    // true when every item named was found and changed state.
    virtual bool setEnabled(int index, bool enabled) = 0;
    virtual bool setEnabledById(int id, bool enabled) = 0;
    virtual bool setEnabledByIds(QVector<int> const& ids, bool enabled) = 0;
    virtual void setEnabledAll(bool enabled) = 0;
    virtual void setPosition(int id, int newIndex) = 0;
    // Writes the enabled effects with their settings as a group effect in the user's group folder and adds it to
    // the catalogue.
    virtual bool generateEffectGroup(QString const& name) = 0;
    virtual bool canGenerateGroup() const = 0;

signals:
    void itemAdded(int id, int index, core::video::effects::EffectHash hash);
    void itemRemoved(int id, core::video::effects::EffectHash hash);
    void itemEnabled(int id, bool enabled);
    void itemPositionChanged(int id, int newIndex);
    void effectWasNotInsert(core::video::effects::EffectHash effect);
};

} // namespace core::video::effects
