#pragma once

#include <QObject>

#include <memory>

namespace core::settings {

namespace detail {
struct DesktopImpl;
}

// The screen-capture options, kept in the settings store under the root's child "desktop".
class Desktop : public QObject
{
    Q_OBJECT

public:
    Desktop();
    ~Desktop() override;

    // Read by the capture threads while the UI may change it.
    bool isCursorCaptureEnabled() const;
    void enableCursorCapture(bool enabled);

signals:
    void cursorCaptureEnabledChanged(bool enabled);

private:
    std::unique_ptr<detail::DesktopImpl> d;
};

} // namespace core::settings
