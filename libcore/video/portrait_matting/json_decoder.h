#pragma once

#include "libcore/video/portrait_matting/i_decoder.h"

#include <QByteArray>

#include <memory>

namespace core::video::portrait_matting {

class SubGroup;

// The weight tree of a matting weights file: AES-256-CBC (PKCS #7) over a UTF-8 JSON document under the build's
// key and initialisation vector. Inside any object a member is a tensor ({"shape": [dimensions], "data": base64
// of little-endian floats}), a number, or a child group (any other object); arrays, strings, booleans and null are
// skipped. A malformed tensor (bad shape, wrong length, bad base64, an element that is not finite) is kept as an
// empty one, which the network refuses.
//
// Made, filled and read by one thread; the tensors it hands out share their bytes and outlive it.
class JSONDecoder : public IDecoder
{
public:
    // Files larger than this are refused before they are read (the real ones are about 1.6 MB).
    static constexpr qint64 MaxFileSize = qint64(64) * 1024 * 1024;

    // An empty tree.
    JSONDecoder();
    ~JSONDecoder() override;

    JSONDecoder(JSONDecoder const&) = delete;
    JSONDecoder& operator=(JSONDecoder const&) = delete;

    // Replaces the tree with the one of the file (a path or a resource); false, and the tree left as it was, when
    // the file cannot be opened, is empty or too large, does not decipher, or is not a JSON object.
    bool parse(QString const& path);
    // The same from the plaintext document.
    bool parseDocument(QByteArray const& json);

    Weights weights(QString const& name) const override;
    double scalar(QString const& name, double defaultValue) const override;
    IDecoder const& subGroup(QString const& name) const override;

private:
    std::unique_ptr<SubGroup> m_root;
};

} // namespace core::video::portrait_matting
