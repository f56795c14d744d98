#include "meshtools/TrelCreateQrStl.h"
#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

#include <qrcodegen.hpp>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

// The QR-code label plate merged into the honeycomb base.

namespace {

int moduleHeight(const QImage &image, int column, int row)
{
    return image.constScanLine(row)[column] == 0 ? 2 : 1;
}

} // namespace

void createqrstl::facet(const QVector3D &normal, const QVector3D &a, const QVector3D &b,
                        const QVector3D &c, std::ostream &out)
{
    const auto asInt = [](float v) { return int(std::lround(v)); };
    out << "\tfacet normal " << asInt(normal.x()) << ' ' << asInt(normal.y()) << ' '
        << asInt(normal.z()) << "\n\t\touter loop\n";
    for (const QVector3D *p : {&a, &b, &c}) {
        out << "\t\t\tvertex " << asInt(p->x()) << ' ' << asInt(p->y()) << ' ' << asInt(p->z())
            << '\n';
        m_indices.append(int(m_vertices.size()));
        m_vertices.append(*p);
    }
    out << "\t\tendloop\n\tendfacet\n";
}

void createqrstl::quad(const QVector3D &normal, const QVector3D &a, const QVector3D &b,
                       const QVector3D &c, const QVector3D &d, std::ostream &out)
{
    facet(normal, a, b, d, out);
    facet(normal, b, c, d, out);
}

void createqrstl::verticalWall(const QVector3D &from, const QVector3D &to, float z0, float z1,
                               const QVector3D &normal, std::ostream &out)
{
    // Counter-clockwise seen from the side normal points to.
    QVector3D a(from.x(), from.y(), z0), b(to.x(), to.y(), z0);
    QVector3D c(to.x(), to.y(), z1), d(from.x(), from.y(), z1);
    const QVector3D n = QVector3D::crossProduct(b - a, d - a);
    if (QVector3D::dotProduct(n, normal) < 0) {
        std::swap(a, b);
        std::swap(c, d);
    }
    quad(normal, a, b, c, d, out);
}

void createqrstl::inat(int w, int h, int i, int j, int t, int above, int right, int size, int unit,
                       std::ostream &out)
{
    const auto half = float(w / 2);
    const auto s = float(size);
    const float x0 = float(j) * s - half * s;
    const float y0 = float(i) * s - half * s;
    const float x1 = x0 + s;
    const float y1 = y0 + s;
    const float top = float(t * unit);
    const float u = float(unit);
    const QVector3D up(0, 0, 1), down(0, 0, -1);
    facet(up, {x0, y0, top}, {x1, y0, top}, {x0, y1, top}, out);
    facet(up, {x1, y0, top}, {x1, y1, top}, {x0, y1, top}, out);

    // An outer wall of a dark module meets its light neighbours' walls along z = 1.
    const auto outerWall = [&](const QVector3D &from, const QVector3D &to, const QVector3D &n) {
        for (int level = 0; level < t; ++level)
            verticalWall(from, to, float(level) * u, float(level + 1) * u, n, out);
    };
    const auto innerWall
        = [&](const QVector3D &from, const QVector3D &to, int other, const QVector3D &away) {
              if (other == t)
                  return;
              // The face looks out of the higher column.
              const QVector3D n = t > other ? away : -away;
              verticalWall(from, to, u, 2 * u, n, out);
          };
    if (i > 0)
        innerWall({x0, y0, 0}, {x1, y0, 0}, above, QVector3D(0, -1, 0));
    else
        outerWall({x0, y0, 0}, {x1, y0, 0}, QVector3D(0, -1, 0));
    if (j + 1 < w)
        innerWall({x1, y0, 0}, {x1, y1, 0}, right, QVector3D(1, 0, 0));
    else
        outerWall({x1, y0, 0}, {x1, y1, 0}, QVector3D(1, 0, 0));
    if (j == 0)
        outerWall({x0, y0, 0}, {x0, y1, 0}, QVector3D(-1, 0, 0));
    if (i + 1 == h)
        outerWall({x0, y1, 0}, {x1, y1, 0}, QVector3D(0, 1, 0));

    facet(down, {x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, out);
    facet(down, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, out);
}

void createqrstl::qrCodeHandle(int h, int height, std::ostream &out)
{
    const auto xa = float(-(h / 4));
    const auto xb = float(h / 4 + 1);
    const auto ya = float(h / 2);
    const auto yb = float(h + 5);
    const auto z = float(height);
    const QVector3D up(0, 0, 1), down(0, 0, -1);
    quad(up, {xa, ya, z}, {xb, ya, z}, {xb, yb, z}, {xa, yb, z}, out);
    quad(down, {xa, ya, 0}, {xa, yb, 0}, {xb, yb, 0}, {xb, ya, 0}, out);
    verticalWall({xa, ya, 0}, {xb, ya, 0}, 0, z, QVector3D(0, -1, 0), out);
    verticalWall({xb, ya, 0}, {xb, yb, 0}, 0, z, QVector3D(1, 0, 0), out);
    verticalWall({xb, yb, 0}, {xa, yb, 0}, 0, z, QVector3D(0, 1, 0), out);
    verticalWall({xa, yb, 0}, {xa, ya, 0}, 0, z, QVector3D(-1, 0, 0), out);
}

void createqrstl::createSTL(QImage image)
{
    m_codeImage = image;
    std::ofstream file("test.stl", std::ios::out | std::ios::trunc);
    // The file is a by-product: without it the plate is built all the same.
    std::ostringstream discard;
    std::ostream &out = file.is_open() ? static_cast<std::ostream &>(file) : discard;
    if (!file.is_open())
        std::cerr << "open error!" << std::endl;
    out << "solid aname\n";
    const int w = image.width();
    const int h = image.height();
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const int t = moduleHeight(image, j, i);
            const int above = i > 0 ? moduleHeight(image, j, i - 1) : 0;
            const int right = j + 1 < w ? moduleHeight(image, j + 1, i) : 0;
            inat(w, h, i, j, t, above, right, 1, 1, out);
        }
    }
    qrCodeHandle(h, 1, out);
    out << "endsolid aname";
}

TrelModelData *TrelModelDataToOffFormat::createStlQrCode(QString text)
{
    try {
        const QByteArray bytes = text.toUtf8();
        const std::vector<qrcodegen::QrSegment> segments
            = qrcodegen::QrSegment::makeSegments(bytes.constData());
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
            segments, qrcodegen::QrCode::Ecc::QUARTILE, 1, 40, -1, true);
        const int side = std::max(1, code.getSize());
        QImage image(side, side, QImage::Format_Grayscale8);
        image.fill(255);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (code.getModule(x, y))
                    image.setPixel(x, y, 0);
        createqrstl builder;
        builder.createSTL(image);
        auto *data = new TrelModelData;
        data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(builder.vertices()));
        auto indices = QSharedPointer<QList<unsigned int>>::create();
        indices->reserve(builder.indices().size());
        for (int index : builder.indices())
            indices->append(unsigned(index));
        data->setIndiceArray(indices);
        data->setPickedFaceArray(
            QSharedPointer<QList<QVector2D>>::create(indices->size(), QVector2D(0, 0)));
        return data;
    } catch (const qrcodegen::data_too_long &e) {
        qWarning() << "createStlQrCode: the text is too long for a QR code:" << e.what();
    } catch (const std::exception &e) {
        qWarning() << "createStlQrCode: no QR code:" << e.what();
    }
    return nullptr;
}
