/*
 * Puts together project XML from fragments and packs it into an in-memory zip. The text of
 * supports() fits the objectXml of project(), whose document archive() then hands to zipOf() as a
 * single entry. Fragments are inserted verbatim, without escaping or checking, so a test can also
 * write malformed content.
 */
#pragma once

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Hand-written project documents for the reader tests.
namespace ProjectXml {

// One model (a tetrahedron) with one object whose body is objectXml, and resource
// elements after the models.
inline QByteArray project(const QByteArray &objectXml, const QByteArray &resourceXml = {},
                          const QByteArray &meshXml = {})
{
    // An empty meshXml selects the default tetrahedron, with corners at the origin and 10 along
    // each axis. Its indices count from zero and its four triangles face outwards: 0, 2, 1 lies in
    // the plane z = 0 and points down.
    const QByteArray mesh = meshXml.isEmpty() ? QByteArray("<mesh><vertexes>"
                                                           "<vertex x=\"0\" y=\"0\" z=\"0\"/>"
                                                           "<vertex x=\"10\" y=\"0\" z=\"0\"/>"
                                                           "<vertex x=\"0\" y=\"10\" z=\"0\"/>"
                                                           "<vertex x=\"0\" y=\"0\" z=\"10\"/>"
                                                           "</vertexes><triangles>"
                                                           "<triangle v1=\"0\" v2=\"2\" v3=\"1\"/>"
                                                           "<triangle v1=\"0\" v2=\"1\" v3=\"3\"/>"
                                                           "<triangle v1=\"1\" v2=\"2\" v3=\"3\"/>"
                                                           "<triangle v1=\"0\" v2=\"3\" v3=\"2\"/>"
                                                           "</triangles></mesh>")
                                              : meshXml;
    // resourceXml lands behind the closing models tag but still inside resource.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project version=\"2.5.1.9\"><metadata/>"
           "<resource><models><model name=\"jaw.stl\"><meshes>"
           + mesh + "</meshes><objects><object>" + objectXml
           + "</object></objects></model></models>" + resourceXml + "</resource></project>\n";
}

// The records follow unit and mirror inside supports; whatever is in after becomes a sibling
// behind it.
inline QByteArray supports(const QByteArray &records, const QByteArray &after = {})
{
    return "<unit>millimeter</unit><mirror>0</mirror><supports>" + records + "</supports>" + after;
}

// A zip archive of these entries, deflated, in this order.
inline QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        zip.setAutoClose(false);
        if (!zip.open(QuaZip::mdCreate))
            qFatal("cannot create a zip archive");
        // One entry must be closed before the next is opened, as the archive writes them one after
        // another.
        for (const auto &[name, data] : entries) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name))
                || file.write(data) != data.size())
                qFatal("cannot write a zip entry");
            file.close();
        }
        // Closing writes the central directory, without which the buffer is no readable archive.
        zip.close();
    }
    return buffer.data();
}

// A different entry name gives an archive whose document is not where the default puts it.
inline QByteArray archive(const QByteArray &document, const QString &entry = "scene.info")
{
    return zipOf({{entry, document}});
}

} // namespace ProjectXml
