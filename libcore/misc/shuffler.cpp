#include "libcore/misc/shuffler.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

namespace core::misc {

namespace {

std::uint32_t systemRandomSeed()
{
    try {
        std::random_device device("/dev/urandom");
        return device();
    } catch (std::exception const&) {
        // A sandbox without /dev/urandom: the library's default source still gives a seed.
        std::random_device device;
        return device();
    }
}

// Where a new item goes is not worth a read of the system's random device on every insertion.
std::mt19937& insertionEngine()
{
    thread_local std::mt19937 engine(systemRandomSeed());
    return engine;
}

int indexOf(std::vector<Shuffler::Item> const& items, Shuffler::Item item)
{
    return static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
}

void removeFirst(std::vector<Shuffler::Item>& items, Shuffler::Item item)
{
    auto const found = std::find(items.begin(), items.end(), item);
    if (found != items.end()) {
        items.erase(found);
    }
}

} // namespace

Shuffler::Shuffler(QObject* parent) : QObject(parent) {}

Shuffler::~Shuffler() = default;

void Shuffler::setOrderedItems(std::vector<Item> const& items)
{
    m_ordered = items;
    m_shuffled = items;
    shuffle();
}

void Shuffler::shuffle()
{
    // A new engine on every call, so no order can be predicted from the ones played before.
    std::mt19937 engine(systemRandomSeed());
    std::size_t const n = m_shuffled.size();
    if (n < 2) {
        return;
    }
    // Forward Fisher-Yates: every order equally likely.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<std::size_t> distance(0, n - 1 - i);
        std::size_t const j = distance(engine);
        if (j != 0) {
            std::swap(m_shuffled[i], m_shuffled[i + j]);
        }
    }
}

void Shuffler::pushItem(Item item)
{
    insertItem(item, count());
}

void Shuffler::insertItem(Item item, int index)
{
    if (index < 0 || index > count()) {
        throw std::invalid_argument("Shuffler: index " + std::to_string(index) + " outside 0 to " +
                                    std::to_string(count()) + ".");
    }
    if (m_shuffled.empty()) {
        m_shuffled.push_back(item);
    } else {
        // Never at the end, so an item added while the shuffled order plays is not always heard last.
        std::uniform_int_distribution<std::size_t> position(0, m_shuffled.size() - 1);
        m_shuffled.insert(m_shuffled.begin() + static_cast<std::ptrdiff_t>(position(insertionEngine())), item);
    }
    m_ordered.insert(m_ordered.begin() + index, item);
}

void Shuffler::removeItem(Item item)
{
    removeFirst(m_shuffled, item);
    removeFirst(m_ordered, item);
}

void Shuffler::moveItem(Item item, int targetPosition)
{
    if (targetPosition < 0) {
        throw std::invalid_argument("Shuffler: target position " + std::to_string(targetPosition) + " is negative.");
    }
    int const oldPosition = itemIndexInOrderedList(item);
    removeFirst(m_shuffled, item);
    removeFirst(m_ordered, item);
    int const n = count();
    int newPosition = targetPosition;
    if (n < targetPosition) {
        newPosition = n;
    } else if (oldPosition < targetPosition) {
        newPosition = targetPosition - 1;
    }
    insertItem(item, newPosition);
}

int Shuffler::count() const
{
    return static_cast<int>(m_ordered.size());
}

bool Shuffler::empty() const
{
    return m_ordered.empty();
}

void Shuffler::clear()
{
    m_shuffled.clear();
    m_ordered.clear();
}

std::vector<Shuffler::Item> Shuffler::shuffledItems() const
{
    return m_shuffled;
}

std::vector<Shuffler::Item> Shuffler::orderedItems() const
{
    return m_ordered;
}

int Shuffler::itemIndexInOrderedList(Item item) const
{
    return indexOf(m_ordered, item);
}

int Shuffler::itemIndexInShuffledList(Item item) const
{
    return indexOf(m_shuffled, item);
}

bool Shuffler::isItemExist(Item item) const
{
    return indexOf(m_ordered, item) < count();
}

} // namespace core::misc

#include "moc_shuffler.cpp"
