/*
 * Wraps one data node as its child in the scene graph and forwards the vertex calls to it, so that
 * callers can handle a line as a single transform node.
 */
#include "dental/TrelGumLineInstance.h"

#include "scenegraph/TrelNodeVistor.h"

TrelGumLineInstance::TrelGumLineInstance()
    : m_data(QSharedPointer<TrelGumLineData>::create())
{
    // The data node refuses every point while it has no point list, so both lists are set before
    // the line is handed out.
    m_data->setVertexArray(QSharedPointer<TrelGumLineData::PointList>::create());
    m_data->setNormalArray(QSharedPointer<TrelGumLineData::PointList>::create());
    addChild(m_data);
}

TrelGumLineInstance::~TrelGumLineInstance() = default;

int TrelGumLineInstance::getVertexCount() const
{
    return m_data ? m_data->getVertexCount() : 0;
}

bool TrelGumLineInstance::addVertex(const QVector3D &point, const QVector3D &normal)
{
    return m_data && m_data->addVertex(point, normal);
}

void TrelGumLineInstance::updateVertex(int index, const QVector3D &point, const QVector3D &normal)
{
    if (m_data)
        m_data->updateVertex(index, point, normal);
}

int TrelGumLineInstance::getNearestVertex(const QVector3D &position, float tolerance,
                                          float &distance) const
{
    // The same answer the data node gives when no vertex is in reach, so callers need only test
    // for a negative index.
    if (!m_data) {
        distance = 99999.0f;
        return -1;
    }
    return m_data->getNearestVertex(position, tolerance, distance);
}

void TrelGumLineInstance::clearData()
{
    // Only the points go; the node stays in the scene and can be refilled.
    if (m_data)
        m_data->clearVertexArray();
}

QSharedPointer<TrelGumLineData::PointList> TrelGumLineInstance::getVertexArray() const
{
    return m_data ? m_data->getVertexArray() : QSharedPointer<TrelGumLineData::PointList>();
}

void TrelGumLineInstance::setDrawAble(bool drawable)
{
    // The flag sits on the data node, so this transform is still traversed while its line is
    // hidden.
    if (m_data)
        m_data->setDrawAble(drawable);
}

void TrelGumLineInstance::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelGumLineInstance, TrelTransform>(*this);
}
