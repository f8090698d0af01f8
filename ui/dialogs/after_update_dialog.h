#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

class QByteArray;

namespace ui::dialogs {

// What is new in the installed version: one section per known category of a JSON object of change lists
// ("bugs", "performance", "improvements", "features", "effects", each an array of texts), a link to the page of
// all earlier changes and a close button. Input that is not JSON leaves the list empty.
class AfterUpdateDialog : public ui::common::DialogWidget
{
public:
    explicit AfterUpdateDialog(QByteArray const& changesJson);
    ~AfterUpdateDialog() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
