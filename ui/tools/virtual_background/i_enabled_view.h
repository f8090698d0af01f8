#pragma once

namespace ui::tools::virtual_background {

// What shows whether a layer's background replacement is on, and whether the matting engine it waits for is still
// being made.
class IEnabledView
{
public:
    virtual void changeEnabled(bool enabled) = 0;
    virtual void changeLoadingVisible(bool visible) = 0;

protected:
    ~IEnabledView() = default;
};

} // namespace ui::tools::virtual_background
