#pragma once

#include <QString>

#include <memory>
#include <mutex>

namespace core::video {
class ICore;
}

namespace core::video::pdf {

class Client;
class IDocument;

namespace pdfium {
class Library;
}

// The video engine's one maker of PDF documents. Every document it makes is handed one shared lock, kept for calls
// into the PDF library's process-wide state; poppler guards the state it shares between documents itself, so the
// opening, measuring, page rendering and closing of one document never wait for another's. UI thread.
class Factory
{
public:
    explicit Factory(ICore* core);
    ~Factory();
    Factory(Factory const&) = delete;
    Factory& operator=(Factory const&) = delete;

    // A document for the file with its client; a file that cannot be opened still gives a client, whose state
    // and error say why.
    std::shared_ptr<Client> createDocumentClient(QString const& path);
    // A document alone, without touching the library's set-up.
    std::shared_ptr<IDocument> createDocument(QString const& path) const;

    // The lock shared by this factory's documents.
    std::shared_ptr<std::mutex> const& pdfiumLock() const;

private:
    ICore* const m_core;
    std::unique_ptr<pdfium::Library> m_library;
    std::shared_ptr<std::mutex> m_pdfiumLock;
};

} // namespace core::video::pdf
