#pragma once

// The world an activation manager talks to, made small enough to watch: a title model that keeps a few titles
// and the painter on air, painters that write what they are told into a journal and play their exit out when the
// test says so, a factory of them, and timers that run on a clock the test steps.

#include "libcore/video/titles/activation_deactivation_manager.h"
#include "libcore/video/titles/animation_clock.h"
#include "libcore/video/titles/i_activation_model.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/i_painter_factory.h"
#include "tests/libcore/video/titles/stepped_time.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace activation_fixtures {

using namespace core::video::lower_third;

using Journal = std::vector<std::string>;

// A clock of the test and the single-shot timers that run on it.
using SteppedTime = titles_test::SteppedTime;

// A painter that writes every call into the journal; "finish" plays its exit out, as a real one does when it
// draws the last frame of the exit.
class JournalPainter : public IPainter
{
public:
    JournalPainter(MetaInfo const& metaInfo, Journal* journal, int type)
        : m_journal(journal), m_id(metaInfo.id), m_type(type)
    {
        m_rect = metaInfo.rectPosition;
    }

    int getType() const override { return m_type; }
    void drawLowerThird(QImage*) override {}
    void updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const&) override
    {
        if (metaInfo.id == m_id)
            note("update");
    }
    void playAnimation() override { note("entrance"); }
    void playBackAnimation() override
    {
        note("exit");
        // The null painter has nothing to play out.
        if (m_id == -1)
            emit finishedBackAnimation(-1);
    }
    void playLowerThird() override { note("rest"); }
    int getLowerThirdId() const override { return m_id; }
    RectPosition const& getLowerThirdRectPosition() const override { return m_rect; }
    void setIsRtlEnabled(bool enabled) override { m_rtl = enabled; }
    void deletePainter() override
    {
        note("released");
        deleteLater();
    }

    void finish() { emit finishedBackAnimation(m_id); }
    bool rtl() const { return m_rtl; }

private:
    void note(char const* what) { m_journal->push_back(std::string(what) + " " + std::to_string(m_id)); }

    Journal* m_journal;
    RectPosition m_rect;
    int m_id;
    int m_type;
    bool m_rtl = false;
};

// Makes journal painters, and (like a factory that knows nothing of a stored type outside the known ones) none
// for such a type; refuses every type when told to.
class JournalFactory : public IPainterFactory
{
public:
    explicit JournalFactory(Journal* journal) : m_journal(journal) {}

    std::shared_ptr<IPainter> createPainter(MetaInfo const& metaInfo, AnimationFiles const&, bool rtlEnabled) override
    {
        int const type = static_cast<int>(metaInfo.animationType);
        requestedTypes.push_back(type);
        if (refuseAll || type < 0 || type >= animationTypeCount)
            return {};
        return keep(new JournalPainter(metaInfo, m_journal, type), rtlEnabled);
    }

    std::shared_ptr<IPainter> createNullPainter() override
    {
        MetaInfo none;
        return keep(new JournalPainter(none, m_journal, 16), false);
    }

    // The painter made last, while it lives.
    JournalPainter* last() const { return made.empty() ? nullptr : made.back().data(); }

    bool refuseAll = false;
    std::vector<int> requestedTypes;
    std::vector<QPointer<JournalPainter>> made;

private:
    std::shared_ptr<IPainter> keep(JournalPainter* painter, bool rtlEnabled)
    {
        if (painter->getLowerThirdId() != -1)
            painter->setIsRtlEnabled(rtlEnabled);
        made.emplace_back(painter);
        return std::shared_ptr<IPainter>(painter, [](IPainter* p) { p->deletePainter(); });
    }

    Journal* m_journal;
};

// The part of a title model the manager sees: a few titles with their flags, and the painter the box draws.
class TitleList : public IActivationModel
{
public:
    void add(int id, int autoTurnOffAfterSec = 0, AnimationType type = AnimationType::FadeInLeft)
    {
        UserLowerThirdInfo info;
        info.metaInfo.id = id;
        info.metaInfo.vzlt2Path = QStringLiteral("/titles/%1.vzlt2").arg(id);
        info.metaInfo.autoTurnOffAfterSec = autoTurnOffAfterSec;
        info.metaInfo.animationType = type;
        info.metaInfo.rectPosition = {0.1, 0.9, 0.5, 0.125};
        titles[id] = info;
    }

    void setLowerThirdPainter(std::shared_ptr<IPainter> p) override { painter = std::move(p); }
    void playBackAnimationOfActivatedPainter() override
    {
        if (painter)
            painter->playBackAnimation();
    }
    int getActivatedPainterLowerThirdId() const override { return painter ? painter->getLowerThirdId() : -1; }
    void setActivatedUserLowerThird(int id, bool activated) override
    {
        auto const found = titles.find(id);
        if (found != titles.end())
            found->second.metaInfo.enabled = activated;
    }
    void setVisibleUserLowerThird(int id, bool visible) override
    {
        auto const found = titles.find(id);
        if (found != titles.end())
            found->second.metaInfo.visible = visible;
    }
    UserLowerThirdInfo getPreparedUserLowerThirdInfo(int id) const override
    {
        auto const found = titles.find(id);
        return found == titles.end() ? UserLowerThirdInfo() : found->second;
    }
    void deactivateUserLowerThird() override
    {
        ++deactivations;
        if (manager && manager->getLastActivatedLowerThirdId() >= 0)
            manager->deactivateLowerThird(manager->getLastActivatedLowerThirdId());
    }

    bool activated(int id) const { return titles.at(id).metaInfo.enabled; }
    bool visible(int id) const { return titles.at(id).metaInfo.visible; }
    int onAir() const { return getActivatedPainterLowerThirdId(); }
    int painterType() const { return painter ? painter->getType() : -1; }

    std::map<int, UserLowerThirdInfo> titles;
    std::shared_ptr<IPainter> painter;
    ActivationDeactivationManager* manager = nullptr;
    int deactivations = 0;
};

// Delivers what the painters' reports queued for the manager.
inline void deliver()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace activation_fixtures
