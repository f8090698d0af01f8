#pragma once

#include <QObject>

#include <memory>

namespace core::video {

// Which box the floating overlay window shows: the live box, following every cut, or one chosen box. While the
// live box is selected no box id is held. UI thread only; the signals are emitted synchronously.
class BoxSelection : public QObject
{
    Q_OBJECT

public:
    explicit BoxSelection(QObject* parent = nullptr);
    ~BoxSelection() override;

    int selectedBoxId() const;
    // A box id other than -1 leaves the live box; selectedBoxIdChanged comes every time, also for the same id.
    void setSelectedBoxId(int boxId);
    bool isLiveSelected() const;
    // Selecting the live box drops the chosen one.
    void setLiveSelected(bool selected);

signals:
    void selectedBoxIdChanged(int boxId);
    void liveSelectionChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video
