#pragma once

#include "ui/tools/virtual_background/i_error_router.h"

#include <QString>

namespace core::facade {
class Keying;
}

namespace ui::tools::virtual_background {

// Tells the user that the engine lacks what the blur or the replacement needs: a warning dialog, shown modally over
// the main window, that names what is missing (for the portrait matting, its model files and the folder they go
// into, as the engine words it). Both routes answer 0, so that a caller goes on to its next choice (the replacement
// by chroma key still works without the matting engine); the activator reports once per attempt.
class ErrorRouter : public IErrorRouter
{
public:
    // The keying facade says what is missing; without one the dialog says only that something is. Not owned.
    explicit ErrorRouter(core::facade::Keying const* keying = nullptr);

    int onBlurDependenciesMissing() override;
    int onReplaceDependenciesMissing() override;

    // The dialog's texts for what the keying facade says is missing now.
    QString title() const;
    QString message() const;

protected:
    // Shows the dialog and returns once the user closed it.
    virtual void show(QString const& title, QString const& message);

private:
    core::facade::Keying const* const m_keying;
};

} // namespace ui::tools::virtual_background
