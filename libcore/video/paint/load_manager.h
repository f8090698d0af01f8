#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

namespace core::video::paint {

// The recently saved or opened pictures of the drawing tool panel: a ring of six slots (0 to 5), the next picture
// going to the slot after the last one added and replacing what that slot held. The list is the root settings
// object "draw_load_manager" (value "recently_added_pic"), read when the manager is built and by loadSettings(),
// and written when it is destroyed; adding and removing do not write. Of the stored pictures only existing ".png"
// files come back, in the order of their stored slots, filling the slots from 0 again.
//
// Threads and locks: none; the manager lives on the user-interface thread and emits its signals there, directly.
class LoadManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int lastSlot = 5;

    explicit LoadManager(QObject* parent = nullptr);
    ~LoadManager() override;

    // No check for duplicates or empty paths: the panel adds what it saved or opened.
    void addPic(QString const& path);
    void removePic(int slot);
    // Empty when the slot holds no picture.
    QString path(int slot) const;
    // The paths in ascending slot order, without their slots.
    QVector<QString> allOverlay() const;
    // Reads the stored list again in place of the one held: picRemoved for every slot it held, then picAdded for
    // every picture that comes back.
    void loadSettings();

signals:
    void picAdded(int slot, QString const& path);
    void picRemoved(int slot);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::paint
