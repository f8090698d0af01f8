#pragma once

#include "libcore/metrics/stats.h"

namespace core::video::box {
class ICollection;
}

namespace core::metrics {

// "videoBoxCount": how many boxes the collection holds at report time. The collection is not owned and outlives
// this collector; null counts none.
class VideoBoxStats : public Stats
{
    Q_OBJECT

public:
    explicit VideoBoxStats(video::box::ICollection* collection);

    bool isEnabled() const override { return true; }
    void generate(Json::Value& report) override;

private:
    video::box::ICollection* m_collection;
};

} // namespace core::metrics
