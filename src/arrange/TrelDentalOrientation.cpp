/*
 * Turns a placement copy by multiplying rotations into its attitude, and changes its position only
 * to bring the lowest point to z = 0. parseBottom3 and orientFlat both take the thin direction
 * from shortestBoxEdge, which can read the box through a BoxCache shared between calls.
 * parseBottom3 discards the attitude it finds and does not drop the model, so it has to come
 * before the heading methods, which turn about Z alone. orientFlat builds on the present attitude
 * and drops the model itself.
 */
#include "arrange/TrelDentalOrientation.h"

#include "meshlib/TrelOrientedBox.h"
#include "scene/TrelModelData.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535;
const QVector3D kDown(0.0f, 0.0f, -1.0f);
const QVector3D kUp(0.0f, 0.0f, 1.0f);
const QVector3D kAlongX(1.0f, 0.0f, 0.0f);

void turn(TrelArrangeModel &model, const QQuaternion &rotation)
{
    model.attitude = rotation * model.attitude;
}

// The half turn about Z of rotationTo((1,0,0), (-1,0,0)).
void halfTurnAboutZ(TrelArrangeModel &model)
{
    TrelDentalOrientation::turnAboutZ(model, QVector3D(-1.0f, 0.0f, 0.0f));
}

// A component as the key the face groups are counted under: the value in thousandths,
// rounded as a three-decimal text would be, with a negative value that rounds to zero kept
// apart (its text is "-0.000").
qint64 thousandths(float value)
{
    const double scaled = std::round(double(value) * 1000.0);
    // Doubling leaves the odd numbers free, so 1 can mark a negative value that rounds to zero:
    // 0.0004 gives 0, -0.0004 gives 1 and -0.7071 gives -1414.
    const qint64 key = qint64(scaled) * 2;
    return (key == 0 && std::signbit(value)) ? 1 : key;
}

using FaceKey = std::array<qint64, 3>;

float height(const TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    return box.valid() ? box.zMax() - box.zMin() : 0.0f;
}

} // namespace

QList<QVector3D>
TrelDentalOrientation::BoxCache::corners(const QSharedPointer<const TrelModelData> &mesh, int seed)
{
    const QList<QVector3D> *vertices = mesh ? mesh->getVertexArray() : nullptr;
    if (!vertices)
        return {};
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry &e) { return e.mesh.isNull(); }),
                    m_entries.end());
    for (const Entry &entry : m_entries) {
        if (entry.seed == seed && entry.vertices == vertices && entry.mesh.toStrongRef() == mesh)
            return entry.corners;
    }
    ++m_computed;
    Entry entry;
    entry.mesh = mesh;
    entry.vertices = vertices;
    entry.seed = seed;
    entry.corners = trelOptimalBoundingBox(*vertices, seed);
    // A result without eight corners is stored too, so a mesh that yields no box is not computed
    // again.
    m_entries.push_back(entry);
    return entry.corners;
}

bool TrelDentalOrientation::shortestBoxEdge(const TrelArrangeModel &model, QVector3D &out, int seed,
                                            BoxCache *cache)
{
    if (!model.mesh || !model.mesh->getVertexArray())
        return false;
    const QList<QVector3D> corners
        = cache ? cache->corners(model.mesh, seed)
                : trelOptimalBoundingBox(*model.mesh->getVertexArray(), seed);
    if (corners.size() != 8)
        return false;
    const QMatrix4x4 matrix = model.localToWorld();
    QList<QVector3D> c;
    for (const QVector3D &corner : corners)
        c.append(matrix.map(corner));
    // Relies on the corner order of trelOptimalBoundingBox: 0-1, 1-2 and 0-5 must run along the
    // three box axes. The corners are already mapped, so the model's scale counts in the lengths.
    // The sign of the result is arbitrary.
    const QVector3D e1 = c[0] - c[1];
    const QVector3D e2 = c[1] - c[2];
    const QVector3D e3 = c[0] - c[5];
    if (e1.length() <= std::min(e2.length(), e3.length()))
        out = e1;
    else if (e2.length() < e3.length())
        out = e2;
    else
        out = e3;
    return true;
}

void TrelDentalOrientation::drop(TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    if (box.valid())
        model.position.setZ(model.position.z() - box.zMin());
}

float TrelDentalOrientation::yExtent(const TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    return box.valid() ? box.yMax() - box.yMin() : 0.0f;
}

void TrelDentalOrientation::turnAboutZ(TrelArrangeModel &model, const QVector3D &towards)
{
    turn(model, QQuaternion::rotationTo(kAlongX, towards));
}

void TrelDentalOrientation::parseBottom3(TrelArrangeModel &model, int seed, BoxCache *cache)
{
    if (!model.mesh || !model.mesh->getVertexArray() || model.mesh->getVertexArray()->size() < 4)
        return;
    const QQuaternion before = model.attitude;
    // Starting from no rotation makes the result independent of the attitude the model came with.
    model.attitude = QQuaternion();
    QVector3D v;
    if (!shortestBoxEdge(model, v, seed, cache)) {
        model.attitude = before;
        return;
    }
    // Integer keys, sorted and counted in runs: an arch has about as many face directions as
    // faces, which a hash map would allocate one node each for. The order among groups of
    // one count is left open anyway, and a triangle's three equal corner normals count at
    // once.
    struct Keyed
    {
        FaceKey key;
        QVector3D n;
        int count;
    };
    std::vector<Keyed> keyed;
    const auto add = [&keyed](const QVector3D &n, int count) {
        keyed.push_back({{thousandths(n.x()), thousandths(n.y()), thousandths(n.z())}, n, count});
    };
    if (const QList<QVector3D> *normals = model.mesh->getNormalArray()) {
        keyed.reserve(size_t(normals->size() / 3 + 3));
        qsizetype i = 0;
        for (; i + 2 < normals->size(); i += 3) {
            const QVector3D &n = normals->at(i);
            if (normals->at(i + 1) == n && normals->at(i + 2) == n) {
                add(n, 3);
            } else {
                add(n, 1);
                add(normals->at(i + 1), 1);
                add(normals->at(i + 2), 1);
            }
        }
        for (; i < normals->size(); ++i)
            add(normals->at(i), 1);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    std::vector<std::pair<QVector3D, int>> sorted;
    // A run of equal keys becomes one group, its direction the sum of the normals weighted by
    // corner count. Zero normals give a zero direction, which fails the axis test below.
    for (size_t i = 0; i < keyed.size();) {
        QVector3D sum;
        int count = 0;
        size_t j = i;
        for (; j < keyed.size() && keyed[j].key == keyed[i].key; ++j) {
            sum += keyed[j].n * float(keyed[j].count);
            count += keyed[j].count;
        }
        sorted.emplace_back(sum.normalized(), count);
        i = j;
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });

    const QVector3D vn = v.normalized();
    QVector3D bottom = vn;
    for (const auto &group : sorted) {
        // Passes when |cos| exceeds 0.9, within about 25.8 degrees of the box axis in either
        // sense. Groups come largest first, so the first hit is the most frequent; without one the
        // box axis itself is used.
        if (1.0f - std::abs(QVector3D::dotProduct(group.first, vn)) < 0.1f) {
            bottom = group.first;
            break;
        }
    }
    turn(model, QQuaternion::rotationTo(bottom, kDown));
    // A leaning face can raise the model: 10 mm thick and 60 mm long, leaning 20 degrees, it
    // stands about 30 mm high, above the limit of 11. The product below, read from the right,
    // first undoes the turn just made and then points the box axis down.
    if (height(model) > 1.1f * v.length()) {
        // The face group did not lay the model on its thin side: the box axis does.
        model.attitude = QQuaternion::rotationTo(-vn, kDown)
                         * QQuaternion::rotationTo(kDown, bottom) * model.attitude;
    }
}

void TrelDentalOrientation::boundingBoxMinWidth(TrelArrangeModel &model, const TopView &topView)
{
    float smallest = 0.0f;
    int best = 0;
    // The extent is read before the turn, so step i stands for 3 * i degrees. Sixty steps suffice
    // because the Y extent repeats after 180 degrees.
    for (int i = 0; i < 60; ++i) {
        const float extent = yExtent(model);
        if (i == 0 || extent < smallest) {
            smallest = extent;
            best = i;
        }
        turnAboutZ(model, QVector3D(0.9986295f, 0.05233596f, 0.0f));
    }
    // The steps have added 180 degrees; this completes the circle, so theta counts from the
    // starting heading: best = 20 means 60 degrees.
    halfTurnAboutZ(model);
    const double theta = 3.0 * best * kPi / 180.0;
    turnAboutZ(model, QVector3D(float(std::cos(theta)), float(std::sin(theta)), 0.0f));

    const QImage view = topView ? topView(model) : QImage();
    int column = -1;
    int row = -1;
    for (int y = 1; y < view.height() - 1; ++y) {
        const uchar *line = view.constScanLine(y);
        for (int x = 1; x < view.width() - 1; ++x) {
            // Finds the rightmost white pixel, the smallest row among equal columns. One byte is
            // read per pixel, so the view must be an 8-bit image.
            if (line[x] == 255 && x > column) {
                column = x;
                row = y;
            }
        }
    }
    // In a 100-pixel view row 49 causes the half turn and row 50 does not. A null view leaves row
    // at -1 and so turns the model too.
    if (row < 0 || row < view.width() / 2)
        halfTurnAboutZ(model);
}

float TrelDentalOrientation::dentalModleWidthMinSize(TrelArrangeModel &model)
{
    float smallest = 0.0f;
    for (int i = 0; i < 18; ++i) {
        const float extent = yExtent(model);
        if (i == 0 || extent < smallest)
            smallest = extent;
        turnAboutZ(model, QVector3D(0.9961947f, 0.08715574f, 0.0f));
    }
    // The steps add up to +90 degrees and this turn adds about -116.62, so the final heading does
    // not depend on which step was narrowest.
    turnAboutZ(model, QVector3D(-0.44807363f, -0.89399666f, 0.0f));
    return smallest;
}

void TrelDentalOrientation::boundingBoxMinArea(TrelArrangeModel &model, int a)
{
    // Called for its net turn, the extent being ignored: -26.62 + 45 below makes 18.38.
    dentalModleWidthMinSize(model);
    if (a == 1)
        halfTurnAboutZ(model);
    turnAboutZ(model, QVector3D(0.70710677f, 0.70710677f, 0.0f));
}

bool TrelDentalOrientation::orientFlat(TrelArrangeModel &model, float angle,
                                       const ArchDirection &direction, int seed, BoxCache *cache)
{
    QVector3D a;
    if (!shortestBoxEdge(model, a, seed, cache))
        return false;
    a.normalize();
    // The edge may point either way; taking the upward sense keeps the next turn within 90
    // degrees.
    if (a.z() < 0.0f)
        a = -a;
    turn(model, QQuaternion::rotationTo(a, kUp));
    drop(model);
    const QMatrix4x4 m1 = model.localToWorld();
    // A half turn about a level axis, so applying it twice restores the first pose. Both poses are
    // dropped before their matrices are taken, or the heights compared below would not share a
    // base.
    const QQuaternion r2 = QQuaternion::rotationTo(kUp, kDown);
    turn(model, r2);
    drop(model);
    const QMatrix4x4 m2 = model.localToWorld();

    QVector3D upSum;
    QVector3D downSum;
    int upCount = 0;
    int downCount = 0;
    const QList<QVector3D> *normals = model.mesh->getNormalArray();
    const QList<unsigned int> *indices = model.mesh->getIndexArray();
    const QList<QVector3D> *vertices = model.mesh->getVertexArray();
    if (normals && indices) {
        const QVector3D origin = m1.map(QVector3D());
        for (qsizetype t = 0; 3 * t < normals->size() && 3 * t < indices->size(); ++t) {
            const QVector3D n = (m1.map(normals->at(3 * t)) - origin).normalized();
            const float length = n.length();
            if (length <= 0.0f)
                continue;
            const double degrees = std::acos(double(n.z() / length)) * 180.0 / kPi;
            const unsigned int corner = indices->at(3 * t);
            if (corner >= unsigned(vertices->size()))
                continue;
            // A triangle counts once whatever its area, through its first corner. The sums stay in
            // mesh coordinates so that both matrices can map the means.
            if (degrees < 20.0) {
                upSum += vertices->at(corner);
                ++upCount;
            } else if (degrees > 160.0) {
                downSum += vertices->at(corner);
                ++downCount;
            }
        }
    }
    // An empty set stands at the mesh origin.
    const QVector3D cu = upSum / float(std::max(upCount, 1));
    const QVector3D cd = downSum / float(std::max(downCount, 1));
    const float zB = m1.map(cu).z() + m1.map(cd).z();
    const float zC = m2.map(cu).z() + m2.map(cd).z();
    // The pose with the lower sum is kept. In a model 10 mm high with upward faces at 8 and
    // downward ones at 0, zB is 8 and zC is 2 + 10 = 12, so the half turn is undone. Equal sums
    // keep the turned pose.
    if (zC > zB) {
        turn(model, r2);
        drop(model);
    }
    if (std::abs(angle) > 0.001f && direction) {
        QVector3D d = direction(model).normalized();
        d.setZ(0.0f);
        // A skeleton without two ends gives no axis, and no tilt.
        if (!d.isNull())
            turn(model, QQuaternion::fromAxisAndAngle(d, angle));
    }
    // The tilt moves the lowest point, so the model is dropped again.
    drop(model);
    return true;
}
