#pragma once

#include "dental/TrelGumLineData.h"

#include "scenegraph/TrelPositionAttitudeTransfrom.h"

// One gum line: a transform (left at the identity, so the points are world coordinates)
// whose only child is its data node. Its matrices are those of its base.
class TrelGumLineInstance : public TrelPositionAttitudeTransfrom
{
public:
    TrelGumLineInstance();
    ~TrelGumLineInstance() override;

    QSharedPointer<TrelGumLineData> getData() const { return m_data; }

    int getVertexCount() const;
    bool addVertex(const QVector3D &point, const QVector3D &normal);
    void updateVertex(int index, const QVector3D &point, const QVector3D &normal);
    int getNearestVertex(const QVector3D &position, float tolerance, float &distance) const;
    void clearData();
    QSharedPointer<TrelGumLineData::PointList> getVertexArray() const;
    void setDrawAble(bool drawable);

    void accept(TrelNodeVistor &visitor) override;

private:
    QSharedPointer<TrelGumLineData> m_data;
};
