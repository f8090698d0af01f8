#pragma once

#include <QMetaType>
#include <QString>

namespace core::video::presentation {

// How a conversion of a presentation into slide images ended.
enum Error : int
{
    NoError = 0,
    // The office program could not be started.
    ConverterNotStarted = 1,
    // The office program could not open the presentation.
    PresentationNotOpened = 2,
    // Anything else: a crash, a conversion that ran past its time-out, a presentation without slides.
    UnknownError = 3,
    // Not allowed to run the office program; kept for the interface's texts, never produced here.
    NotPermitted = 4,
};

// One conversion job: the presentation, the folder that receives its slide images, and, once it has ended, how.
struct ConvertingInfo
{
    QString presentationPath;
    QString destinationPath;
    Error error = NoError;
};

} // namespace core::video::presentation

Q_DECLARE_METATYPE(core::video::presentation::ConvertingInfo)
Q_DECLARE_METATYPE(core::video::presentation::Error)
