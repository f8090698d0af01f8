#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include <map>

namespace core::facade {

// The IDs a facade hands out for the engine objects it names: integers above 0, never reused within a run, each
// holding its object weakly, so that an ID whose object the engine let go finds nothing. An entry whose object is
// gone is dropped when its address comes back for another object, which then gets a new ID.
//
// Not thread-safe: the facade's thread only.
template <class T> class WeakIds
{
public:
    using Ptr = QSharedPointer<T>;

    // The living object of the ID, else null.
    Ptr find(int id) const
    {
        auto const found = m_byId.find(id);
        return found == m_byId.end() ? Ptr() : found->second.toStrongRef();
    }

    // The object's ID, handed out now if it has none (then `made` is set); 0 for null.
    int idOf(Ptr const& object, bool* made = nullptr)
    {
        if (made)
            *made = false;
        if (!object)
            return 0;
        T const* const key = object.data();
        auto const known = m_byAddress.find(key);
        if (known != m_byAddress.end()) {
            if (find(known->second) == object)
                return known->second;
            m_byId.erase(known->second);
            m_byAddress.erase(known);
        }
        int const id = m_nextId++;
        m_byId.emplace(id, object.toWeakRef());
        m_byAddress.emplace(key, id);
        if (made)
            *made = true;
        return id;
    }

private:
    int m_nextId = 1;
    std::map<int, QWeakPointer<T>> m_byId;
    std::map<T const*, int> m_byAddress;
};

} // namespace core::facade
