/*
 * Encodes a text as a QR code, draws it into a grey image of one byte per module, and raises that
 * image into a plate of triangles with a tab on one side. The builder lays a grid of uneven lines
 * over the plate, gives each cell a height of 0, 1 or 2, then emits tops, bottoms and the walls
 * between cells of different height. Triangles pass through facet, which fills the builder's
 * vertex and index arrays. createSTL must therefore run before those arrays are read, and it
 * empties them first. A failed encoding is logged and gives a null pointer.
 */
#include "meshtools/TrelCreateQrStl.h"
#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

#include <qrcodegen.hpp>

#include <cmath>
#include <iostream>
#include <set>
#include <vector>

// The QR-code label plate merged into the honeycomb base.

namespace {

// Reads a single byte per pixel, so the image needs an 8-bit format. No bounds are checked here:
// the caller keeps column and row inside the image. Only the value 0 counts as dark.
int moduleHeight(const QImage &image, int column, int row)
{
    return image.constScanLine(row)[column] == 0 ? 2 : 1;
}

} // namespace

void createqrstl::facet(const QVector3D &normal, const QVector3D &a, const QVector3D &b,
                        const QVector3D &c, std::ostream &out)
{
    // Rounding touches the text alone; the arrays below keep the exact floats. A corner at 3.05 is
    // written as 3 but stored as 3.05, so the hair-wide cells of createSTL survive only in the
    // arrays.
    const auto asInt = [](float v) { return int(std::lround(v)); };
    out << "\tfacet normal " << asInt(normal.x()) << ' ' << asInt(normal.y()) << ' '
        << asInt(normal.z()) << "\n\t\touter loop\n";
    for (const QVector3D *p : {&a, &b, &c}) {
        out << "\t\t\tvertex " << asInt(p->x()) << ' ' << asInt(p->y()) << ' ' << asInt(p->z())
            << '\n';
        // The index is the vertex count before the append, so these two lines must keep their
        // order. Triangles share no vertices: the indices simply count up and both lists stay
        // equally long.
        m_indices.append(int(m_vertices.size()));
        m_vertices.append(*p);
    }
    out << "\t\tendloop\n\tendfacet\n";
}

void createqrstl::quad(const QVector3D &normal, const QVector3D &a, const QVector3D &b,
                       const QVector3D &c, const QVector3D &d, std::ostream &out)
{
    // The four corners must follow the outline in order, as the cut runs from b to d and both
    // halves inherit the winding.
    facet(normal, a, b, d, out);
    facet(normal, b, c, d, out);
}

void createqrstl::verticalWall(const QVector3D &from, const QVector3D &to, float z0, float z1,
                               const QVector3D &normal, std::ostream &out)
{
    // Counter-clockwise seen from the side normal points to.
    QVector3D a(from.x(), from.y(), z0), b(to.x(), to.y(), z0);
    QVector3D c(to.x(), to.y(), z1), d(from.x(), from.y(), z1);
    // From (0,0) to (1,0) with z rising, this product is (0,-1,0). If the wanted normal is (0,1,0)
    // the dot product is negative, and swapping the ends at both heights reverses the winding.
    // Callers may thus give the ends in either order.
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
    // A shared wall is drawn by one of its two modules only: the one with the higher i, or the one
    // with the lower j. The face spans unit to 2 * unit, the step between heights 1 and 2.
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
    // Emptied before the size check, so an empty image leaves no triangles of an earlier call
    // behind.
    m_vertices.clear();
    m_indices.clear();
    // Nothing reads the text file: the soup is the plate, and no file is written.
    std::ostream out(nullptr);
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return;
    // Module k covers k - half to k - half + 1. A side of 21 gives half = 10, so the label runs
    // from -10 to 11 on both axes.
    const int half = w / 2;
    const auto dark = [&](int column, int row) {
        return column >= 0 && row >= 0 && column < w && row < h
               && moduleHeight(image, column, row) == 2;
    };
    // Two dark modules that meet only at a corner would share one vertical edge among four
    // walls, which no solid has: round such a corner the dark level is grown by a hair into
    // the two light modules, so that the dark modules join.
    constexpr float hair = 0.05f;
    std::set<std::pair<int, int>> bridged; // grid corners, in module columns and rows
    for (int row = 1; row < h; ++row)
        for (int column = 1; column < w; ++column) {
            const bool a = dark(column - 1, row - 1), b = dark(column, row - 1);
            const bool c = dark(column - 1, row), d = dark(column, row);
            // True only for a chequered corner: one diagonal pair dark, the other light. The loops
            // start at 1, so corners on the label's rim are not considered.
            if (a == d && b == c && a != b)
                bridged.insert({column, row});
        }
    // The tab: a flat plate from the middle of the last row on, one unit high.
    const auto tabX0 = float(-(h / 4)), tabX1 = float(h / 4 + 1);
    // For h = 21 the tab spans x from -5 to 6 and y from 10 to 26. It overlaps the last row, which
    // lies between 10 and 11.
    const auto tabY0 = float(h / 2), tabY1 = float(h + 5);
    // Sets keep the lines sorted and drop repeats, such as a tab edge on a module edge. A repeated
    // line would make cells of zero width.
    std::set<float> xs{tabX0, tabX1}, ys{tabY0, tabY1};
    for (int k = 0; k <= w; ++k)
        xs.insert(float(k - half));
    for (int k = 0; k <= h; ++k)
        ys.insert(float(k - half));
    for (const auto &[column, row] : bridged) {
        xs.insert(float(column - half) - hair);
        xs.insert(float(column - half) + hair);
        ys.insert(float(row - half) - hair);
        ys.insert(float(row - half) + hair);
    }
    const std::vector<float> X(xs.begin(), xs.end()), Y(ys.begin(), ys.end());
    const int nx = int(X.size()) - 1, ny = int(Y.size()) - 1;
    // The height of every cell of the grid those lines make; 0 outside the label.
    std::vector<int> height(std::size_t(nx) * std::size_t(ny), 0);
    for (int cy = 0; cy < ny; ++cy)
        for (int cx = 0; cx < nx; ++cx) {
            // The midpoint never lies on a grid line, so floor picks one module without doubt, for
            // negative coordinates too.
            const float mx = (X[cx] + X[cx + 1]) / 2, my = (Y[cy] + Y[cy + 1]) / 2;
            const int column = int(std::floor(mx)) + half, row = int(std::floor(my)) + half;
            int t = 0;
            // The label is tested before the tab, so where they overlap the modules keep their own
            // heights.
            if (column >= 0 && column < w && row >= 0 && row < h) {
                t = moduleHeight(image, column, row);
                const int cornerColumn = int(std::lround(mx)) + half;
                const int cornerRow = int(std::lround(my)) + half;
                // With half = 10, a cell from -5 to -4.95 has its middle at -4.975: module column
                // 5, nearest corner column 5, distance 0.025, which is below the hair. Both axes
                // must pass, and the corner must be a bridged one, since hair lines cross the
                // whole plate.
                if (t == 1 && std::abs(mx - float(cornerColumn - half)) < hair
                    && std::abs(my - float(cornerRow - half)) < hair
                    && bridged.count({cornerColumn, cornerRow}))
                    t = 2;
            } else if (mx > tabX0 && mx < tabX1 && my > tabY0 && my < tabY1) {
                t = 1;
            }
            height[std::size_t(cy) * std::size_t(nx) + std::size_t(cx)] = t;
        }
    // Outside the grid counts as height 0, so the plate's rim gets walls from the same comparison
    // as the inside.
    const auto at = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= nx || cy >= ny)
            return 0;
        return height[std::size_t(cy) * std::size_t(nx) + std::size_t(cx)];
    };
    const QVector3D up(0, 0, 1), down(0, 0, -1);
    for (int cy = 0; cy < ny; ++cy)
        for (int cx = 0; cx < nx; ++cx) {
            const int t = at(cx, cy);
            if (t == 0)
                continue;
            const float x0 = X[cx], x1 = X[cx + 1], y0 = Y[cy], y1 = Y[cy + 1];
            const auto z = float(t);
            // Tops run counter-clockwise seen from above and bottoms clockwise, so both face
            // outwards. Grid lines run right across, so neighbouring cells meet along whole edges.
            facet(up, {x0, y0, z}, {x1, y0, z}, {x0, y1, z}, out);
            facet(up, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, out);
            facet(down, {x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, out);
            facet(down, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, out);
        }
    // Walls between cells of different heights, one face per unit of height, so that every
    // wall meets its neighbours' edges at the same points.
    const auto wall
        = [&](const QVector3D &from, const QVector3D &to, int a, int b, const QVector3D &towardB) {
              // The face looks towards the lower cell. Heights 2 and 1 give one face from z = 1 to
              // 2; heights 0 and 2 give two faces, split at z = 1.
              const QVector3D n = a > b ? towardB : -towardB;
              for (int level = std::min(a, b); level < std::max(a, b); ++level)
                  verticalWall(from, to, float(level), float(level + 1), n, out);
          };
    for (int cy = 0; cy < ny; ++cy)
        for (int cx = -1; cx < nx; ++cx) {
            const int a = at(cx, cy), b = at(cx + 1, cy);
            if (a != b)
                wall({X[cx + 1], Y[cy], 0}, {X[cx + 1], Y[cy + 1], 0}, a, b, QVector3D(1, 0, 0));
        }
    for (int cy = -1; cy < ny; ++cy)
        for (int cx = 0; cx < nx; ++cx) {
            const int a = at(cx, cy), b = at(cx, cy + 1);
            if (a != b)
                wall({X[cx], Y[cy + 1], 0}, {X[cx + 1], Y[cy + 1], 0}, a, b, QVector3D(0, 1, 0));
        }
}

TrelModelData *TrelModelDataToOffFormat::createStlQrCode(QString text)
{
    try {
        const QByteArray bytes = text.toUtf8();
        // The bytes are passed as a C string, so a null character in the text would end it early.
        const std::vector<qrcodegen::QrSegment> segments
            = qrcodegen::QrSegment::makeSegments(bytes.constData());
        // Sizes 1 to 40 are allowed, with quartile error correction as the minimum; -1 leaves the
        // choice of mask to the library.
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
            segments, qrcodegen::QrCode::Ecc::QUARTILE, 1, 40, -1, true);
        const int side = std::max(1, code.getSize());
        // One byte per pixel is what moduleHeight reads; light modules stay 255 and dark ones
        // become 0.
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
        // One entry per index, which is also one per vertex, as facet shares none.
        data->setPickedFaceArray(
            QSharedPointer<QList<QVector2D>>::create(indices->size(), QVector2D(0, 0)));
        // The caller receives a raw pointer and has to take ownership of it.
        return data;
    } catch (const qrcodegen::data_too_long &e) {
        // This handler must stay ahead of the general one, which would also catch this exception
        // and log the vaguer message.
        qWarning() << "createStlQrCode: the text is too long for a QR code:" << e.what();
    } catch (const std::exception &e) {
        qWarning() << "createStlQrCode: no QR code:" << e.what();
    }
    return nullptr;
}
