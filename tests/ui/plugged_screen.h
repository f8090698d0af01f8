#pragma once

// A screen that a test plugs in beside the offscreen platform's own one and removes again, as a platform plug-in
// tells Qt of monitors coming and going (an X server cannot plug or remove a screen):
// QWindowSystemInterface::handleScreenAdded(new PluggedScreen(area)) and handleScreenRemoved(screen), which deletes it.

#include <QImage>
#include <QRect>
#include <qpa/qplatformscreen.h>

namespace test_support {

class PluggedScreen : public QPlatformScreen
{
public:
    explicit PluggedScreen(QRect const& area) : area(area) {}
    QRect geometry() const override { return area; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_ARGB32_Premultiplied; }

private:
    QRect const area;
};

} // namespace test_support
