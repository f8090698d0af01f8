#pragma once

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
struct VirtualBackgroundState;
} // namespace core::facade

namespace ui::tools::virtual_background {

class IEnabledView;
class IErrorRouter;

// Follows the layer selected in the editor and shows in an on/off view whether its background replacement is on
// (in a mode the panels know) and whether the matting engine is still being made while it is; turns it on or off
// on request. Switching on keeps what the layer had first, then falls back to the blur, to the replacement by
// chroma key and to the replacement by portrait matting, in that order. The view changes only when the engine's
// change comes back; with no layer selected it keeps what it showed.
class ReplaceBackgroundEnabledPresenter : public QObject
{
public:
    // None is owned; the facades and the view outlive the presenter, the router may be null.
    ReplaceBackgroundEnabledPresenter(IErrorRouter* router, core::facade::Facades* facades, IEnabledView* view);
    ~ReplaceBackgroundEnabledPresenter() override;

    void setEnabled(bool enabled);

    // Of the followed layer; false with none.
    bool isEnabled() const;
    bool isAcceptableMode() const;
    // The matting engine is being made.
    bool isLoading() const;
    // The Layers facade's ID of the followed layer; 0 for none.
    int layer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
