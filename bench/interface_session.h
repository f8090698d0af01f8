#pragma once

// The program's interface over a real engine root, as a benchmark of its widgets needs it: the icon renderer, the
// application object on the root's facades, and the root. The end takes them down in the reverse order, after the
// deletions the widgets left pending, so that no widget outlives the facades it reads.

#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace bench {

class InterfaceSession
{
public:
    InterfaceSession()
    {
        ui::common::initSvgIconRendererChacher();
        m_application = std::make_unique<ui::Application>();
        m_root = std::make_unique<test_support::FacadedRoot>();
        m_application->setCore(&m_root->facades);
    }

    ~InterfaceSession()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_application->setCore(nullptr);
        m_root.reset();
        m_application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    InterfaceSession(InterfaceSession const&) = delete;
    InterfaceSession& operator=(InterfaceSession const&) = delete;

    test_support::FacadedRoot* root() const { return m_root.get(); }

private:
    std::unique_ptr<ui::Application> m_application;
    std::unique_ptr<test_support::FacadedRoot> m_root;
};

} // namespace bench
