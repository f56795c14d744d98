#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A print request of dental CAD software: an XML file naming the model files to print
// ("Files" / "File" / "Path") and their resin ("Material", "MaterialColor"). The reader
// collects what it finds and the messages to show, in the order they are shown; the
// caller opens the paths all the same.
struct TrelPrintRequest
{
    enum MessageKind { Error, Warning };
    enum MessageText {
        FileMissing,        // "File:<path> is not exist."
        NotParsed,          // "There was a problem parsing printRequest file."
        NoFilesElement,     // "Element Files does not exist in printRequest file."
        NoFileElement,      // "Element File does not exist in printRequest file."
        PathMissing,        // "Element path does not exist in printRequest file."
        PathValueEmpty,     // "Element path value is empty in printRequest file."
        MaterialValueEmpty, // "Element Material value is empty in printRequest file."
        MaterialMissing,    // "Element Material does not exist in printRequest file."
    };
    struct Message
    {
        MessageKind kind;
        MessageText text;
    };

    QStringList paths;
    // "Material" + " " + "MaterialColor" of every File with a material, in order.
    QStringList materials;
    QList<Message> messages;

    static TrelPrintRequest read(const QString &path);
    static TrelPrintRequest readBytes(const QByteArray &bytes);
};
