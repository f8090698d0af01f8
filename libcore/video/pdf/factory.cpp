/*
 * Sets up the PDF library when the first client is asked for and builds documents that share one
 * mutex. createDocument leaves the set-up alone, so the library's state is whatever earlier calls
 * made it.
 */
#include "libcore/video/pdf/factory.h"

#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/pdfium/document.h"
#include "libcore/video/pdf/pdfium/library.h"

namespace core::video::pdf {

Factory::Factory(ICore* core)
    : m_core(core), m_library(std::make_unique<pdfium::Library>()), m_pdfiumLock(std::make_shared<std::mutex>())
{}

Factory::~Factory()
{
    if (m_library->isInitialized())
        m_library->destroy();
    // Drops only the factory's share of the mutex; documents hold their own, so theirs outlives
    // it.
    m_pdfiumLock.reset();
    m_library.reset();
}

std::shared_ptr<Client> Factory::createDocumentClient(QString const& path)
{
    if (!m_library->isInitialized())
        m_library->initialize();
    auto document = std::make_shared<pdfium::Document>(m_core, path, m_pdfiumLock);
    return std::make_shared<Client>(m_core, document);
}

std::shared_ptr<IDocument> Factory::createDocument(QString const& path) const
{
    return std::make_shared<pdfium::Document>(m_core, path, m_pdfiumLock);
}

std::shared_ptr<std::mutex> const& Factory::pdfiumLock() const
{
    return m_pdfiumLock;
}

} // namespace core::video::pdf
