#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <list>
#include <memory>

#include "core/facade/effect_catalog.h"

namespace core::facade {
class Facades;
}

namespace ui::tools::effects::pack {

// One effect pack as the effects panel shows it. The pack of every effect ("All Effects") has the ID -1.
class Info : public QObject
{
    Q_OBJECT

public:
    Info(int packID, QString const& name);
    ~Info() override;

    int packID() const;
    QString name() const;
    bool isPinned() const;
    // Whether the user may delete the pack, and move effects into it.
    bool isRemovable() const;
    bool isMoveToAvailable() const;
    // The pack's new-item mark.
    bool isNotify() const;
    bool isDownloadable() const;
    QString webPageUrl() const;

    // Each emits its signal when the value changes, and nothing otherwise.
    void setName(QString const& name);
    void setPinned(bool pinned);
    void setNotify(bool notify);
    void setDownloadable(bool downloadable);
    // These emit nothing.
    void setRemovable(bool removable);
    void setMoveToAvailable(bool available);
    void setWebPageUrl(QString const& url);

signals:
    void nameChanged();
    void pinnedChanged();
    void notifyChanged();
    void downloadableChanged();

private:
    int const m_packID;
    QString m_name;
    bool m_pinned = false;
    bool m_removable = false;
    bool m_moveToAvailable = false;
    bool m_notify = false;
    bool m_downloadable = false;
    QString m_webPageUrl;
};

using InfoPtr = std::shared_ptr<Info>;

// The catalogue's packs in its order, found by ID, following the catalogue's pack reports and the pinned packs,
// beside the pack of every effect, which the catalogue does not hold. A record leaves the lists when its pack is
// removed but stays valid for whoever holds it.
//
// Without facades the lists are empty and "All Effects" is the only pack. Interface thread only.
class InfoCollector : public QObject
{
    Q_OBJECT

public:
    explicit InfoCollector(core::facade::Facades* facades, QObject* parent = nullptr);
    ~InfoCollector() override;

    // The catalogue's packs in its order, without "All Effects".
    std::list<InfoPtr> orderedInfoList() const;
    // The order the pack list shows: "All Effects" in front of the catalogue's packs, then the pinned ones moved to
    // the head, each group keeping that order.
    std::list<InfoPtr> listedInfos() const;
    // Null for an ID that names no held pack; -1 ("All Effects") is never found here.
    InfoPtr infoFromPackID(int packID) const;
    // "All Effects" for AllEffects; null for any other value.
    InfoPtr embeddedPackInfo(core::facade::EmbeddedEffectPack pack) const;
    // Nothing for null.
    void setPackNotify(InfoPtr const& info, bool notify);

signals:
    void added(ui::tools::effects::pack::InfoPtr const& info);
    void removed(ui::tools::effects::pack::InfoPtr const& info);
    void pinnedChanged(ui::tools::effects::pack::InfoPtr const& info);
    void nameChanged(ui::tools::effects::pack::InfoPtr const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects::pack

Q_DECLARE_METATYPE(ui::tools::effects::pack::InfoPtr)
