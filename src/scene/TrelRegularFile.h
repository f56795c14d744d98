#pragma once

#include "scenegraph/TrelResult.h"

#include <QIODevice>
#include <QString>

class QFile;

// The one check of every reader before it reads a named file. Opening a pipe for reading
// waits for a writer for ever, a device may never end and a folder has no bytes, so only
// a regular file is read.

// Whether path names something other than a regular file (a folder, pipe, socket or
// device); false for a path that does not exist, which the caller reports as missing.
bool trelIsUnreadableKind(const QString &path);

// What a reader says of such a path after the file's name.
QString trelNotRegularFileText();

// Opens file (its name set) for reading, but only when it is a regular file: the name is
// opened without waiting and the opened file is looked at, so that a pipe put in place
// after an earlier check cannot hold the caller either. A failure's message is the reason
// (trelNotRegularFileText() for a special file, else the system's text).
TrelOutcome trelOpenRegularFile(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly);
