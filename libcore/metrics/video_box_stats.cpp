/*
 * Counts the indexes that hold a box when the report is made, skipping null ones: three places
 * with a null at index 1 give 2.
 */
#include "libcore/metrics/video_box_stats.h"

#include "libcore/video/box/i_collection.h"

#include <json/value.h>

namespace core::metrics {

VideoBoxStats::VideoBoxStats(video::box::ICollection* collection) : m_collection(collection) {}

void VideoBoxStats::generate(Json::Value& report)
{
    int count = 0;
    if (m_collection) {
        std::size_t const total = m_collection->count();
        for (std::size_t index = 0; index < total; ++index)
            if (m_collection->boxAtIndex(index))
                ++count;
    }
    report["videoBoxCount"] = count;
}

} // namespace core::metrics

#include "moc_video_box_stats.cpp"
