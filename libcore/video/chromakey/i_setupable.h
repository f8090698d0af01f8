#pragma once

class QColor;
class QImage;

namespace core::video::chromakey {

// The two ways of setting up a keying algorithm: from picked colours and automatically from a picture.
class ISetupable
{
public:
    virtual ~ISetupable() = default;

    // The settings describe a usable key.
    virtual bool isValid() const = 0;
    virtual void onColorPicked(QColor const& color) = 0;
    virtual void adjustByPickedColors() = 0;
    virtual void resetPickedColors() = 0;
    virtual void autosetup(QImage const& image) = 0;
    // True when a stored autosetup result existed and was applied.
    virtual bool adjustByLastAutosetup() = 0;
    virtual void resetAutosetup() = 0;
};

} // namespace core::video::chromakey
