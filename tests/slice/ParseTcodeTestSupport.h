#pragma once

#include "slice/TrelParseTcode.h"

#include <QSignalSpy>

// What the package reader's tests watch: its end signals, spied from before a read.
struct ParseSpies
{
    explicit ParseSpies(TrelParseTcode &reader)
        : finished(&reader, &TrelParseTcode::taskFinished)
        , failed(&reader, &TrelParseTcode::taskFailed)
        , canceled(&reader, &TrelParseTcode::taskCanceled)
    {}

    QSignalSpy finished;
    QSignalSpy failed;
    QSignalSpy canceled;
};

// Cancels the read from inside it, as soon as the printer type is read.
inline void cancelAtPrinterType(TrelParseTcode &reader)
{
    QObject::connect(
        &reader, &TrelParseTcode::printerTypeFound, &reader, [&reader] { reader.cancel(); },
        Qt::DirectConnection);
}
