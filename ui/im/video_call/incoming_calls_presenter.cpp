#include "ui/im/video_call/incoming_calls_presenter.h"

#include "core/facade/calls.h"
#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/im/incoming_call/incoming_call_popup.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QScreen>

#include <map>

namespace ui::video_call {

namespace {

// Whether the popup's rectangle overlaps at least nine tenths of the rectangle's width and of its height.
bool covers(QRect const& popup, QRect const& rect)
{
    QRect const common = popup.intersected(rect);
    // A rectangle of one pixel would need nine tenths of nothing.
    if (common.isEmpty())
        return false;
    return common.width() >= (9 * (rect.right() - rect.left()) + 9) / 10 &&
           common.height() >= (9 * (rect.bottom() - rect.top()) + 9) / 10;
}

// The first open popup that covers the rectangle, or -1.
int blockerOf(std::vector<QRect> const& open, QRect const& rect)
{
    for (size_t i = 0; i < open.size(); ++i)
        if (covers(open[i], rect))
            return int(i);
    return -1;
}

class PlaceSearch
{
public:
    PlaceSearch(QRect const& available, std::vector<QRect> const& open, QSize const& gap)
        : m_available(available), m_open(open), m_gap(gap), m_visited(open.size(), false)
    {}

    // A free place round the open popup of that index, or further on from the popups that block it; an invalid
    // rectangle when there is none. Each popup is searched from once at most.
    QRect from(int index)
    {
        if (index < 0 || m_visited[size_t(index)])
            return {};
        m_visited[size_t(index)] = true;

        QRect const r = m_open[size_t(index)];
        int const w = r.width();
        int const h = r.height();
        QRect const candidates[4] = {
            r.translated(-(w + m_gap.width()), 0),  // left
            r.translated(w + m_gap.width(), 0),     // right
            r.translated(0, -(h + m_gap.height())), // above
            r.translated(0, h + m_gap.height()),    // below
        };
        int blockers[4];
        for (int i = 0; i < 4; ++i) {
            blockers[i] = blockerOf(m_open, candidates[i]);
            if (blockers[i] < 0 && m_available.contains(candidates[i]))
                return candidates[i];
        }
        for (int const blocker : blockers) {
            QRect const found = from(blocker);
            if (found.isValid())
                return found;
        }
        return {};
    }

private:
    QRect const m_available;
    std::vector<QRect> const& m_open;
    QSize const m_gap;
    std::vector<bool> m_visited;
};

} // namespace

QRect incomingPopupPlace(QRect const& available, std::vector<QRect> const& open, QSize const& size, QSize const& gap)
{
    QRect const centre(available.left() + (available.right() - available.left() + 1) / 2 - size.width() / 2,
                       available.top() + (available.bottom() - available.top() + 1) / 2 - size.height() / 2,
                       size.width(), size.height());
    int const blocker = blockerOf(open, centre);
    if (blocker < 0)
        return centre;
    QRect const found = PlaceSearch(available, open, gap).from(blocker);
    // A crowded screen: the new popup goes over the others at the centre.
    return found.isValid() ? found : centre;
}

class IncomingCallsPresenter::Impl : public QObject
{
public:
    Impl(core::facade::Calls* calls, std::function<void()> bringToFront)
        : m_calls(calls), m_bringToFront(std::move(bringToFront))
    {
        if (!m_calls)
            return;
        connect(m_calls, &core::facade::Calls::incomingCallRequested, this,
                [this](std::shared_ptr<core::im::Contact> const& contact) { show(contact); });
        connect(m_calls, &core::facade::Calls::incomingCallCancelled, this,
                [this](std::shared_ptr<core::im::Contact> const& contact) { hide(contact); });
    }

    ~Impl() override
    {
        // No answer is in progress here: the popups can go at once.
        for (auto& entry : m_popups)
            entry.second->disconnect(this);
        m_popups.clear();
    }

    void show(std::shared_ptr<core::im::Contact> const& contact)
    {
        if (!contact)
            return;
        int const id = contact->id();
        // The caller's earlier popup is replaced: it leaves before the new one is placed, so that the new one may
        // take its place.
        close(id);

        auto popup = std::make_unique<im::IncomingCallPopup>();
        QSize const size = popup->sizeHint();
        std::vector<QRect> open;
        open.reserve(m_popups.size());
        for (auto const& entry : m_popups)
            open.push_back(entry.second->geometry());
        QScreen const* const screen = QGuiApplication::primaryScreen();
        QRect const available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
        QRect const place =
            incomingPopupPlace(available, open, size, QSize(common::types::DPIX(4), common::types::DPIY(4)));

        im::IncomingCallPopup* const raw = popup.get();
        raw->setCallerName(contact->name());
        connect(raw, &im::IncomingCallPopup::callAccepted, this, [this, raw] { onCallAccepted(raw); });
        connect(raw, &im::IncomingCallPopup::callRejected, this, [this, raw] { onCallRejected(raw); });
        m_popups.emplace(id, std::move(popup));
        raw->resize(size);
        raw->showPopup(place.topLeft());
    }

    void hide(std::shared_ptr<core::im::Contact> const& contact)
    {
        if (contact)
            close(contact->id());
    }

private:
    // The contact whose popup it is; -1 for a popup no longer held.
    int contactOf(im::IncomingCallPopup const* popup) const
    {
        for (auto const& entry : m_popups)
            if (entry.second.get() == popup)
                return entry.first;
        return -1;
    }

    void onCallAccepted(im::IncomingCallPopup const* popup)
    {
        int const id = contactOf(popup);
        if (id < 0)
            return;
        // The guard: the calls may report on the way, and the presenter may be gone after the answer.
        QPointer<Impl> const alive(this);
        m_calls->acceptIncomingCall(id);
        if (!alive)
            return;
        close(id);
        if (m_bringToFront)
            m_bringToFront();
    }

    void onCallRejected(im::IncomingCallPopup const* popup)
    {
        int const id = contactOf(popup);
        if (id < 0)
            return;
        QPointer<Impl> const alive(this);
        m_calls->rejectIncomingCall(id);
        if (alive)
            close(id);
    }

    // Hides the contact's popup and lets it go. It is deleted on a later turn of the event loop: the answer that
    // closes it comes from inside its own button's click.
    void close(int id)
    {
        auto const found = m_popups.find(id);
        if (found == m_popups.end())
            return;
        std::unique_ptr<im::IncomingCallPopup> popup = std::move(found->second);
        m_popups.erase(found);
        popup->disconnect(this);
        popup->hidePopup();
        popup.release()->deleteLater();
    }

    core::facade::Calls* const m_calls;
    std::function<void()> const m_bringToFront;
    // By contact id: the order in which placement looks at the open popups.
    std::map<int, std::unique_ptr<im::IncomingCallPopup>> m_popups;
};

IncomingCallsPresenter::IncomingCallsPresenter(core::facade::Calls* calls, std::function<void()> bringToFront)
    : d(std::make_unique<Impl>(calls, std::move(bringToFront)))
{}

IncomingCallsPresenter::~IncomingCallsPresenter() = default;

} // namespace ui::video_call
