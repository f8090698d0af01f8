#pragma once

class QString;

namespace core::video::chromakey {

class IAlgorithmSettings;

// What a GPU layer painter accepts from a chroma key: the current algorithm's settings and the blur of the key
// source. Called where the layer renders.
class IGPUEngine
{
public:
    virtual ~IGPUEngine() = default;

    virtual void setAlgorithmSettings(IAlgorithmSettings const& settings) = 0;
    virtual void setBlurRadius(unsigned int radius) = 0;
    // The path of a background picture file; painters that draw no background ignore it.
    virtual void setBackground(QString const& path) { (void)path; }
};

} // namespace core::video::chromakey
