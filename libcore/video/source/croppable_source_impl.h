#pragma once

#include <QRectF>

#include <mutex>

namespace core::video::source::info {
class CropInfo;
}

namespace core::video::source {

// The crop of a kind that keeps it in its descriptor, so that it is saved with it. The crop editor writes it on the
// UI thread while the video thread draws with it, hence the lock.
class CroppableSourceImpl
{
public:
    // The crop info is the descriptor's and outlives the source, which holds the descriptor. Without one the crop
    // is the whole frame and cannot be changed.
    explicit CroppableSourceImpl(info::CropInfo* cropInfo);
    virtual ~CroppableSourceImpl();

    CroppableSourceImpl(CroppableSourceImpl const&) = delete;
    CroppableSourceImpl& operator=(CroppableSourceImpl const&) = delete;

    QRectF croppedRect() const;
    void setCroppedRect(QRectF const& rect);

private:
    info::CropInfo* const m_cropInfo;
    mutable std::mutex m_lock;
};

} // namespace core::video::source
