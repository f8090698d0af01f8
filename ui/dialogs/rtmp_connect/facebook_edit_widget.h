#pragma once

#include "ui/dialogs/rtmp_connect/i_description_widget.h"

#include <memory>

namespace ui::dialogs::rtmp_connect {

class FacebookDestinationsWrapper;

// The form that describes the Facebook live video: title, description, where it is posted (the timeline, a group
// or a page the user manages) and, for the timeline, who may watch it. It edits the stored Facebook description of
// the wrapper's streaming facade and nothing else; the lists of groups and pages come from the wrapper.
//
// Interface thread only. The wrapper outlives the editor.
class FacebookEditWidget : public IDescriptionWidget
{
    Q_OBJECT

public:
    FacebookEditWidget(bool deferredApply, FacebookDestinationsWrapper* wrapper);
    ~FacebookEditWidget() override;

    // 1.
    int serviceType() const override;
    bool applyChanges() override;
    void reset() override;

signals:
    // The user pressed Return in the title field: done with the form.
    void editingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
