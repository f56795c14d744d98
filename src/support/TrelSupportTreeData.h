#pragma once

#include "support/TrelSupportParam.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>
#include <QWeakPointer>

class TrelSupportInstance;

// One typed node of a support chain, always held by shared pointer.
//
// Ownership: previous links are strong and the next link weak, so a chain is owned from its
// lower end upwards by whoever lists its nodes; a piece owns its node and the node knows its
// piece weakly. connectedBodies does not own.
struct TrelSupportTreeData
{
    enum SupportDataType {
        SUPPORT_NONE = 0,
        SUPPORT_TOUCH = 1,
        SUPPORT_HEAD = 2,
        SUPPORT_JOINT = 3,
        SUPPORT_BODY = 4,
        SUPPORT_FOOT = 5,
        SUPPORT_LOWER_JOINT = 6,
        SUPPORT_LOWER_HEAD = 7,
        SUPPORT_INTERNAL_TOUCH = 8,
        SUPPORT_CONNECTION = 9,
        SUPPORT_LITTLE = 10,
        SUPPORT_BASE = 11,
    };

    QVector3D startPoint{0.0f, 0.0f, 0.0f};
    float startRadius = -1.0f;
    QVector3D endPoint{0.0f, 0.0f, 0.0f};
    float endRadius = -1.0f;
    // Unit axis: start towards end for bodies, feet and connections; towards the touch point
    // for touch points and heads; zero when both ends coincide.
    QVector3D direction{0.0f, 0.0f, 0.0f};
    // Start to end; the radius of a touch point; the plate thickness of a base.
    float length = -1.0f;
    bool marked = false;
    SupportDataType type = SUPPORT_NONE;
    TrelSupportParam::SupportShape shape = TrelSupportParam::SHAPE_PLUS;
    TrelSupportParam::BaseStyle baseStyle = TrelSupportParam::BASE_POINT;
    QList<QSharedPointer<TrelSupportTreeData>> preNodes;
    QWeakPointer<TrelSupportTreeData> nextNode;
    // Base only: the lower ends of the feet.
    QList<QVector3D> points;
    QWeakPointer<TrelSupportInstance> supportInstance;
    // Body only.
    QList<QSharedPointer<TrelSupportTreeData>> connections;
    // Connection only: the two bodies it joins.
    QList<TrelSupportTreeData *> connectedBodies;
};
