#pragma once

#include "ui/dialogs/rtmp_connect/i_description_widget.h"

#include <memory>

namespace core::facade {
class StreamingAccount;
class YoutubeDescription;
} // namespace core::facade

namespace ui::dialogs::rtmp_connect {

// The form of the YouTube broadcast's description: title (at most 128 characters), description (at most 10000),
// privacy, category, the made-for-kids declaration, a thumbnail (a JPEG or PNG of at most 2 MiB) and three options
// (low latency, DVR, embedding). It edits the stored YouTube description and nothing else: with deferredApply
// false every edit is stored at once, with true only by applyChanges(). A change stored by anyone shows in the form
// in both modes, so two editors on the same description follow each other.
//
// The categories come from the YouTube account, asked for once while it holds none.
class YoutubeEditWidget : public IDescriptionWidget
{
    Q_OBJECT

public:
    YoutubeEditWidget(bool deferredApply, core::facade::StreamingAccount* youtube,
                      core::facade::YoutubeDescription* description);
    ~YoutubeEditWidget() override;

    // 0.
    int serviceType() const override;
    // Deferred: stores all nine values of the form, in the order title, description, privacy, category, made for
    // kids, thumbnail, low latency, DVR, embedding. Immediate: stores nothing. True in both.
    bool applyChanges() override;
    // Loads all nine values from the stored description.
    void reset() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
