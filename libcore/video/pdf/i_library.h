#pragma once

namespace core::video::pdf {

// The process-wide state of the PDF library, set up once before the first document and torn down at the end.
class ILibrary
{
public:
    virtual ~ILibrary() = default;
    virtual void initialize() = 0;
    virtual void destroy() = 0;
    virtual bool isInitialized() const = 0;
};

} // namespace core::video::pdf
