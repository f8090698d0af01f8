#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

namespace core::misc {

// The play order of a playlist: the items in the user's order and, beside it, the same items in a random order for
// shuffled play. Items are opaque numbers of the owner's choosing and expected to be unique; with repeats, every
// search acts on the first occurrence. No lock: the owner uses it from one thread at a time.
class Shuffler : public QObject
{
    Q_OBJECT

public:
    using Item = std::int32_t;

    explicit Shuffler(QObject* parent = nullptr);
    ~Shuffler() override;

    // Replaces both lists with the items and shuffles the random one.
    void setOrderedItems(std::vector<Item> const& items);
    // A fresh random order of the same items; the user's order is untouched.
    void shuffle();

    void pushItem(Item item);
    // Before the item at index in the user's order (at the end when index is count()), and at a random place in the
    // shuffled order other than its end. Throws std::invalid_argument, changing nothing, when index is outside 0 to
    // count().
    void insertItem(Item item, int index);
    // An absent item is ignored.
    void removeItem(Item item);
    // The target counts positions in the user's order as it was before the move; the item lands before the item
    // that stood there, or at the end when the target lies beyond it. The item also gets a new random place in the
    // shuffled order. An item not held is inserted, as if it had stood at the end. Throws std::invalid_argument,
    // changing nothing, for a negative target.
    void moveItem(Item item, int targetPosition);

    int count() const;
    bool empty() const;
    void clear();

    std::vector<Item> shuffledItems() const;
    std::vector<Item> orderedItems() const;

    // count() when absent.
    int itemIndexInOrderedList(Item item) const;
    // The shuffled list's size when absent.
    int itemIndexInShuffledList(Item item) const;
    bool isItemExist(Item item) const;

private:
    std::vector<Item> m_shuffled;
    std::vector<Item> m_ordered;
};

} // namespace core::misc
