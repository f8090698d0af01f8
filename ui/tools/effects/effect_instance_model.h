#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace core::facade {
class Facades;
}

namespace ui::tools::effects {

class EffectInfo;
class EffectItemCollector;
class InstanceItem;

// One occurrence of an effect on the stack: the stack's item ID and the catalogue's record of the effect.
class InstanceInfo : public QObject
{
    Q_OBJECT

public:
    InstanceInfo(int itemID, std::shared_ptr<EffectInfo> const& effectInfo);
    ~InstanceInfo() override;

    int itemID() const;
    std::shared_ptr<EffectInfo> effectInfo() const;
    bool isEnabled() const;
    // Emits enabledChanged when the value changes.
    void setEnabled(bool enabled);

signals:
    void enabledChanged();

private:
    int const m_itemID;
    std::shared_ptr<EffectInfo> const m_effectInfo;
    bool m_enabled = false;
};

// A collapsible group of instances under one header (the selected-effects list makes one per pack).
class InstanceGroup : public QObject
{
    Q_OBJECT

public:
    explicit InstanceGroup(int id);
    ~InstanceGroup() override;

    int ID() const;
    bool isCollapsed() const;
    bool isEnabled() const;
    QString name() const;
    // Each emits its signal when the value changes.
    void setCollapsed(bool collapsed);
    void setEnabled(bool enabled);
    void setName(QString const& name);
    // Always emits itemsChanged, also for the same items.
    void setItems(std::vector<std::shared_ptr<InstanceItem>> items);
    std::vector<std::shared_ptr<InstanceItem>> items() const;
    std::int64_t itemCount() const;

signals:
    void collapsedChanged();
    void nameChanged();
    void enabledChanged();
    void itemsChanged();

private:
    int const m_id;
    bool m_collapsed = false;
    bool m_enabled = false;
    QString m_name;
    std::vector<std::shared_ptr<InstanceItem>> m_items;
};

// One row of the instance lists: an instance or a group.
class InstanceItem : public QObject
{
    Q_OBJECT

public:
    enum Type
    {
        Instance = 0,
        Group = 1,
    };

    explicit InstanceItem(std::shared_ptr<InstanceInfo> const& info);
    explicit InstanceItem(std::shared_ptr<InstanceGroup> const& group);
    ~InstanceItem() override;

    int type() const;
    std::shared_ptr<InstanceInfo> info() const;
    std::shared_ptr<InstanceGroup> group() const;
    // The effect's name for an instance, the group's for a group, else empty.
    QString name() const;

private:
    int const m_type;
    std::shared_ptr<InstanceInfo> const m_info;
    std::shared_ptr<InstanceGroup> const m_group;
};

using InstanceItemPtr = std::shared_ptr<InstanceItem>;

// The effects panel's mirror of one effect stack, named by the Objects facade's object ID: its instances in the
// stack's order, by item ID, each with the catalogue's record of its effect. Instances whose effect the catalogue
// does not hold are left out; the others keep the stack's order among themselves, also after inserts in the middle
// and moves. The stack stays the one truth: changes go to it through the facade, and the mirror follows its
// reports, which arrive queued, asking the stack again when each arrives.
//
// Without facades it mirrors nothing. Interface thread only.
class InstanceInfoCollector : public QObject
{
    Q_OBJECT

public:
    InstanceInfoCollector(core::facade::Facades* facades, EffectItemCollector* collector, QObject* parent = nullptr);
    ~InstanceInfoCollector() override;

    // Binds the mirror to the stack of the object, or to none for 0; a real change of binding sends resetted once.
    // When the stack goes away the mirror is emptied and unbound, with resetted.
    void setEffectStack(int objectId);
    int effectStack() const;

    std::list<InstanceItemPtr> instanceItems() const;
    int count() const;

signals:
    void resetted();
    void reordered();
    void added(ui::tools::effects::InstanceItemPtr const& info);
    void removed(ui::tools::effects::InstanceItemPtr const& info);
    void enbaledChanged(ui::tools::effects::InstanceItemPtr const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects

Q_DECLARE_METATYPE(ui::tools::effects::InstanceItemPtr)
