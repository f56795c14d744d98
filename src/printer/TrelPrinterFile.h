#pragma once

#include "scenegraph/TrelResult.h"

#include <QString>

#include <functional>

class QDomDocument;

// Reading and writing of whole printer configuration files. Every writer of the
// user printer file goes through saveDocument(), so that an interrupted or failed
// save never leaves a truncated file behind.
namespace TrelPrinterFile {

// Outcome of a file operation; the message names the file and, for parse
// errors, the line and column.
using Result = TrelOutcome;

inline constexpr char UserFileName[] = "PrinterConfig_v2.xml";
inline constexpr char SetAsideFileBaseName[] = "PrinterConfig_v2-Copy";
inline constexpr char BuiltInPrintersResource[] = ":/configure/PrinterConfig.xml";
inline constexpr char ModelTypeResource[] = ":/configure/PrinterModelTypeConfig.xml";

// The settings folder ("SETTING_DIR"), worked out afresh on every call.
QString settingsDirectory();
// Settings folder + "/PrinterConfig_v2.xml".
QString userPrinterFilePath();

// The whole file as a tree of doc's own, which the caller may change.
Result readDocument(const QString &path, QDomDocument &doc);
// Calls read with the file's tree, parsed once and kept while the file stays as
// it was (size, modification time; within a clock tick of its time, its bytes).
// read runs under the cache's lock: it must not change the tree, keep nodes of
// it past its return, or read printer files itself.
Result readShared(const QString &path, const std::function<void(const QDomDocument &)> &read);
// Drops the kept tree of path; saveDocument() calls it.
void forgetCached(const QString &path);
// Same for bytes already read; path only names the source in messages.
Result parseDocument(const QByteArray &bytes, const QString &path, QDomDocument &doc);

// Whether a tree can serve as the downloaded printer file, as the merge and the
// server profiles read it: root "Devices" with at least one "Device" child that
// has a type. The message names path.
Result checkDownloadedTree(const QDomDocument &doc, const QString &path);
// Same for a body not yet stored: parsed as readDocument() parses a file (the
// XML limits included), then checked as above. What the download must pass
// before it may replace the copy the store reads.
Result checkDownloadedFile(const QByteArray &bytes, const QString &path);

// Writes doc through a temporary file and an atomic rename, indented by 4, in
// the encoding of its XML declaration. On failure the old file stays as it was.
Result saveDocument(const QDomDocument &doc, const QString &path);
// How many saves of saveDocument() this process has committed (any file); the
// benches count the writes of an operation with it.
int committedSaves();

// A new document with the XML declaration (1.0, UTF-8) and an empty root "Devices".
QDomDocument newDocument();

// First free name for a set-aside copy in dir: "PrinterConfig_v2-Copy.xml",
// then "PrinterConfig_v2-Copy-1.xml", "-2", ...
QString freeSetAsidePath(const QString &dir);

} // namespace TrelPrinterFile
