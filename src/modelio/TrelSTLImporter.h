#pragma once

#include "modelio/BaseImporter.h"

// Reader of STL files, ASCII and binary. Every facet becomes three vertices of its own
// and three indices (a triangle soup); facet normals and attribute bytes are not used.
//
// The form is decided as follows: a file with the word "facet" (any case) among its
// first 50 words is ASCII; otherwise it is binary when its size is exactly 84 bytes
// plus 50 per facet announced at byte 80. When an ASCII read fails and the size also
// fits the binary form (a binary header that happens to contain "facet"), the file is
// read as binary instead.
class TrelSTLImporter : public BaseImporter
{
public:
    TrelSTLImporter();
    ~TrelSTLImporter() override;

    bool canRead(const QString &path) const override;

    // The form tests on a seekable device; both leave it at position 0.
    bool isASCII(QIODevice &device);
    bool isBinary(QIODevice &device);

protected:
    void internalReadFile(QIODevice &device, TrelImportedMesh &mesh) override;

private:
    void loadASCIIFile(QIODevice &device, TrelImportedMesh &mesh);
    void loadBinaryFile(QIODevice &device, TrelImportedMesh &mesh);
    QString notStlDetail(QIODevice &device);
    void giveSoup(const QSharedPointer<QList<QVector3D>> &vertices, TrelImportedMesh &mesh) const;

    qint64 m_fileSize = 0;
};
