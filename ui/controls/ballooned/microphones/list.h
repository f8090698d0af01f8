#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Audio;
}

namespace ui::controls::ballooned::microphones {

class Item;

// The microphones of the mix in the balloon beside the audio mixer, one row each in the mix's order, following the
// mix as microphones come and go. At most five rows show; more scroll. A row's remove button asks the mix to remove
// its microphone, and the row goes when the mix reports it gone.
//
// UI thread only. A null facade gives an empty list.
class List : public QWidget
{
public:
    explicit List(core::facade::Audio* audio);
    ~List() override;

    // The rows in the order they show.
    QList<Item*> rows() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::ballooned::microphones
