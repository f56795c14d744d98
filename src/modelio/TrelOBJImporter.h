#pragma once

#include "modelio/BaseImporter.h"
#include "modelio/TrelReadBudget.h"

#include <QList>
#include <QString>
#include <QVector3D>

#include <vector>

// Reader of Wavefront OBJ text. Only vertex positions ("v") and faces ("f") are read;
// texture coordinates, normals, groups, objects, materials and every other statement are
// passed over, so the faces of all groups make one mesh. A face of four corners is cut
// along the diagonal at its reflex corner, larger faces in the plane of their Newell normal
// by a sweep (ear clipping for small faces that touch themselves); a face whose corners
// lie on one line becomes a fan. A mesh whose triangles face inward, by a vote at its extreme
// vertices, is turned outward.
//
// Words are separated by blanks and tabs; "#" starts a comment; a line ending in a lone
// "\" goes on in the next line. Corner indices count from 1, negative ones back from the
// last vertex read; an index that names no vertex fails the file with its line.
class TrelOBJImporter : public BaseImporter
{
public:
    TrelOBJImporter();
    ~TrelOBJImporter() override;

    bool canRead(const QString &path) const override;

    // The text given when a file holds no faces.
    QString dataErrorText() const { return m_dataErrorText; }
    void retranslateText();

    // The triangles of one face, as index triples into positions, by the rules above;
    // corners are indices into positions. Appends to triangles; a face of fewer than
    // three corners gives none. Returns false, appending nothing, when the face crosses
    // itself so that it cannot be cut whole.
    static bool triangulateFace(const QList<QVector3D> &positions, const unsigned int *corners,
                                int cornerCount, QList<unsigned int> &triangles);

protected:
    void internalReadFile(QIODevice &device, TrelImportedMesh &mesh) override;

private:
    void loadOBJ(QIODevice &device);
    void readStatement(QByteArrayView statement, qint64 line);
    void readVertex(const std::vector<QByteArrayView> &words, qint64 line);
    void readFace(const std::vector<QByteArrayView> &words, qint64 line);
    void checkBudget();
    void trianglateMesh(QList<unsigned int> &triangles);
    bool flipNormalsOutside(const QList<unsigned int> &triangles) const;

    QString m_dataErrorText;
    qint64 m_fileSize = 0;
    // Per read:
    QSharedPointer<QList<QVector3D>> m_vertices;
    std::vector<unsigned int> m_corners; // of all faces, in file order
    std::vector<qsizetype> m_faceStarts; // first corner of each face
    std::vector<qint64> m_faceLines;     // and its line
    std::vector<QByteArrayView> m_words;
    quint64 m_largestIndex = 0; // largest 1-based positive index, and its line
    qint64 m_largestIndexLine = 0;
    TrelReadBudget::MeshSize m_size; // what the faces read so far will make
};
