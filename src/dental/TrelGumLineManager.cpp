/*
 * Turns picks on models into lines and keeps the picks, the scene nodes and the selection in step.
 * The first pick creates a line and makes it current, further picks extend it, and
 * finishedInstance lets go of it so that the next pick starts another. Two maps with the model as
 * key hold its scene group and its list of lines; they are filled and removed together. Moving a
 * vertex takes two steps: GetNearestPointInGumLines stores which line and vertex are grabbed, and
 * UpdatePointPosInCurrentGumLine then moves that vertex.
 */
#include "dental/TrelGumLineManager.h"

#include "scene/TrelColorSetting.h"
#include "scenegraph/TrelStateAttribute.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QMetaType>
#include <QVector4D>

#include <cmath>

namespace {

QVector4D lineColor(bool selected)
{
    const QColor &color = selected ? TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR
                                   : TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR;
    return QVector4D(float(color.red()) / 255.0f, float(color.green()) / 255.0f,
                     float(color.blue()) / 255.0f, 1.0f);
}

} // namespace

TrelGumLineManager::TrelGumLineManager(QObject *parent)
    : QObject(parent)
{
    // Registered by name so that queued signals and slots can carry these types.
    qRegisterMetaType<spTrelGroup>("spTrelGroup");
    qRegisterMetaType<spGumLineInstanceList>("spGumLineInstanceList");
}

TrelGumLineManager::~TrelGumLineManager() = default;

void TrelGumLineManager::onAddPoint2GL(TrelModelInstance *instance, const QVector3D &point,
                                       const QVector3D &normal, unsigned faceIndex,
                                       QOpenGLContext *, bool onlyIfStarted)
{
    if (!instance)
        return;
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(point.z()))
        return;
    // With onlyIfStarted a pick can extend a line that already has a point, but it neither starts
    // a line nor refills one emptied by clearPoint.
    if (onlyIfStarted && (!m_currentLine || m_currentLine->getVertexCount() == 0))
        return;

    if (m_currentLine) {
        // Only a point the line stored is a picked point, and a spot picked before is not
        // picked again: two equal points would give the three-point tools a plane
        // without normal.
        if (!isPicked(point) && m_currentLine->addVertex(point, normal)) {
            m_pickedPoints.append(point);
            m_pickedNormals.append(normal);
            m_pickedFaces.append(faceIndex);
        }
    } else {
        // addVertex cannot refuse here: the point was found finite above and a new line has no
        // last point to repeat. That is why its result is not tested before the pick is recorded.
        auto line = QSharedPointer<TrelGumLineInstance>::create();
        line->addVertex(point, normal);
        m_pickedPoints.append(point);
        m_pickedNormals.append(normal);
        m_pickedFaces.append(faceIndex);
        m_currentLine = line;

        auto group = m_groups.find(instance);
        if (group == m_groups.end()) {
            auto newGroup = QSharedPointer<TrelGroup>::create();
            newGroup->addChild(line);
            m_groups.insert(instance, newGroup);
            if (!m_lines.contains(instance))
                m_lines.insert(instance, spGumLineInstanceList::create(GumLineInstanceList{line}));
            // This is the only place where a group is hung under the root, so the root must be set
            // before a model's first pick for its lines to appear in the scene.
            if (m_rootGroup && !m_rootGroup->getChildren().contains(newGroup))
                m_rootGroup->addChild(newGroup);
        } else {
            group.value()->addChild(line);
            // operator[] adds a null entry for a missing model, hence the test that follows.
            spGumLineInstanceList &list = m_lines[instance];
            if (!list)
                list = spGumLineInstanceList::create();
            list->append(line);
        }
    }
    onSelectCurrent();
}

// Looks at every pick, where addVertex looks only at the last vertex. After picks A and B, a
// second pick at A would pass addVertex but is stopped here.
bool TrelGumLineManager::isPicked(const QVector3D &point) const
{
    for (const QVector3D &picked : m_pickedPoints) {
        if (point.distanceToPoint(picked) < TrelGumLineData::kDuplicateDistance)
            return true;
    }
    return false;
}

// The stored line number is an index into the list passed in, but the later move uses it on
// m_selectedLines, so both must hold the same lines in the same order. With nearest vertices at
// 1.5 and 0.7 the second line wins; on a tie the earlier one stays. Without a hit both indices are
// left at -1.
bool TrelGumLineManager::GetNearestPointInGumLines(const QList<TrelGumLineInstance *> &lines,
                                                   const QVector3D &position)
{
    m_grabbedVertex = -1;
    m_grabbedLine = -1;
    float best = 9999.0f;
    for (int k = 0; k < lines.size(); ++k) {
        TrelGumLineInstance *line = lines.at(k);
        if (!line)
            continue;
        float distance = 0.0f;
        const int v = line->getNearestVertex(position, kGrabTolerance, distance);
        if (v >= 0 && distance < best) {
            m_grabbedVertex = v;
            m_grabbedLine = k;
            best = distance;
        }
    }
    return m_grabbedVertex >= 0 && m_grabbedLine >= 0;
}

void TrelGumLineManager::UpdatePointPosInCurrentGumLine(TrelModelInstance *, const QVector3D &point,
                                                        const QVector3D &normal)
{
    if (m_grabbedVertex < 0 || m_grabbedLine < 0 || m_grabbedLine >= m_selectedLines.size())
        return;
    TrelGumLineInstance *line = m_selectedLines.at(m_grabbedLine);
    if (!line)
        return;
    line->updateVertex(m_grabbedVertex, point, normal);
    const QSharedPointer<TrelGumLineData::PointList> points = line->getVertexArray();
    if (!points)
        return;
    // Picks are copied back from the line rather than from the argument, so a point that
    // updateVertex refused does not reach them. The shorter list sets the limit: 3 picks and 5
    // vertices copy 3.
    for (qsizetype i = 0; i < m_pickedPoints.size() && i < points->size(); ++i)
        m_pickedPoints[i] = points->at(i);
}

void TrelGumLineManager::setSelectedGumLines()
{
    m_selectedLines.clear();
    // Raw pointers do not keep a line alive. Without a current line the entry is null, which the
    // functions that use the selection allow for.
    m_selectedLines.append(m_currentLine.data());
}

void TrelGumLineManager::setPointInArray(int i, const QVector3D &point)
{
    if (i < 0 || i >= m_pickedPoints.size())
        return;
    m_pickedPoints[i] = point;
    // No surface normal is known here, so the vertex gets +Z.
    updatePointPos(point, QVector3D(0, 0, 1), i);
}

void TrelGumLineManager::updatePointPos(const QVector3D &point, const QVector3D &normal, int i)
{
    m_grabbedVertex = i;
    if (m_grabbedLine == -1)
        m_grabbedLine = 0;
    // Only the first three vertices can be moved this way. An index of 3 is still stored as the
    // grabbed vertex, but no line changes.
    if (i < 0 || i > 2 || m_grabbedLine < 0 || m_grabbedLine >= m_selectedLines.size())
        return;
    if (TrelGumLineInstance *line = m_selectedLines.at(m_grabbedLine))
        line->updateVertex(i, point, normal);
}

void TrelGumLineManager::clearPoint()
{
    if (!m_currentLine)
        return;
    // Forgetting the picks lets the same spots be picked again. The line stays current and in the
    // scene, so the next pick refills it, and its rotation goes back to the identity.
    m_pickedPoints.clear();
    m_currentLine->clearData();
    m_currentLine->setAttitude(QQuaternion());
}

void TrelGumLineManager::setGumlineVisiable(TrelModelInstance *instance, bool visible)
{
    if (!m_groups.contains(instance))
        return;
    const spGumLineInstanceList list = m_lines.value(instance);
    if (!list)
        return;
    // This sets a flag on the lines that exist now; a line started later is drawable from the
    // start.
    for (const QSharedPointer<TrelGumLineInstance> &line : *list)
        line->setDrawAble(visible);
}

void TrelGumLineManager::paint(TrelGumLineInstance *line, bool selected) const
{
    if (!line)
        return;
    line->getOrCreateStateSet()->addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("color"), lineColor(selected)),
        TrelStateAttribute::ON | TrelStateAttribute::OVERRIDE);
}

void TrelGumLineManager::paintAll(bool selected) const
{
    for (const spGumLineInstanceList &list : m_lines) {
        if (!list)
            continue;
        for (const QSharedPointer<TrelGumLineInstance> &line : *list)
            paint(line.data(), selected);
    }
}

void TrelGumLineManager::onSelectCurrent()
{
    if (!m_currentLine)
        return;
    for (const spGumLineInstanceList &list : m_lines) {
        if (!list)
            continue;
        // Exactly one line gets the selected colour, across all models, since the current line is
        // compared with each of them.
        for (const QSharedPointer<TrelGumLineInstance> &line : *list)
            paint(line.data(), line == m_currentLine);
    }
}

void TrelGumLineManager::deselectAllInstances()
{
    m_selectedLines.clear();
    paintAll(false);
}

void TrelGumLineManager::onSelecting(const QList<TrelGumLineInstance *> &lines)
{
    m_selectedLines = lines;
    // All lines are reset first, then the chosen ones are painted; in the other order the reset
    // would wipe out the selection colour.
    paintAll(false);
    for (TrelGumLineInstance *line : lines)
        paint(line, true);
}

void TrelGumLineManager::onDeletedSelectedInstance()
{
    for (TrelGumLineInstance *selected : std::as_const(m_selectedLines)) {
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            if (!it.value())
                continue;
            GumLineInstanceList &list = *it.value();
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).data() != selected)
                    continue;
                // The group has to drop the line before removeAt, because list.at(i) refers to it
                // only until then.
                if (const spTrelGroup group = m_groups.value(it.key()))
                    group->removeChild(list.at(i));
                list.removeAt(i);
                break;
            }
        }
    }
}

void TrelGumLineManager::onRemoveGumLineFromInstance(TrelModelInstance *instance)
{
    const spTrelGroup group = m_groups.value(instance);
    if (!group)
        return;
    // The group is taken out of the scene while the local pointer still holds it, then both maps
    // forget the model together.
    if (m_rootGroup)
        m_rootGroup->removeChild(group);
    m_groups.remove(instance);
    m_lines.remove(instance);
}

spGumLineInstanceList TrelGumLineManager::GetGumLinesFromInstance(TrelModelInstance *instance) const
{
    if (!m_groups.contains(instance))
        return {};
    // Hands out the manager's own list, not a copy, so a caller's changes to it are seen here.
    return m_lines.value(instance);
}

void TrelGumLineManager::finishedInstance()
{
    // The finished line stays in the scene and in its model's list, which hold their own
    // references.
    m_currentLine.reset();
}

#include "moc_TrelGumLineManager.cpp"
