#pragma once

#include "ui/controls/autofill/autofill_line_edit.h"

#include <memory>

namespace core::facade {
class Streaming;
}

namespace ui::dialogs::rtmp_connect {

// The Twitch editor's game field: while the user types it proposes game names that the web service gives for the
// text, asking at most once per 950 ms (the first edit after a quiet spell at once, the text held at the end of
// each window after that), and fills the gaps between answers from a cache of the last 100 answers that every game
// field of the run shares.
//
// Interface thread only. The streaming facade outlives the field.
class TwitchGameLineEdit : public ui::controls::AutofillLineEdit
{
    Q_OBJECT

public:
    explicit TwitchGameLineEdit(core::facade::Streaming* streaming);
    ~TwitchGameLineEdit() override;

signals:
    void focusOut();

protected:
    void textChangedEvent() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
