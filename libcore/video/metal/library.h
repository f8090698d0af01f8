#pragma once

#include "platform/metal/pipeline.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

namespace platform::metal {
class Device;
}

namespace core::video::metal {

class RenderEngine;

// The shader functions built into the program: SPIR-V modules compiled from the GLSL sources at build time, one
// resource ":/shaders/vulkan/<function>.spv" each, listed with their SHA-256 in ":/shaders/vulkan/manifest.txt".
// A function that is not listed, whose module is missing, or whose bytes do not match the manifest is not there:
// function() gives an empty one and the failure is logged once per name.
//
// Threads: any; the modules are made once each.
class Library
{
public:
    // folder: where the modules and their manifest lie; empty for the built-in ones.
    Library(std::shared_ptr<platform::metal::Device> device, QString folder = {});
    ~Library();

    // Whether the manifest was read.
    bool isValid() const;
    platform::metal::ShaderFunction function(QString const& name) const;

private:
    std::shared_ptr<platform::metal::Device> const m_device;
    QString const m_folder;
    mutable std::mutex m_mutex;
    QHash<QString, QByteArray> m_digests;
    bool m_valid = false;
    mutable QHash<QString, platform::metal::ShaderFunction> m_functions;
};

} // namespace core::video::metal
