#pragma once

// The axis of a trackball ring and of the cylinder projector: 0 x, 1 y, 2 z, 3 none.
// The view names it TrelWorldView::CylinderAxis.
struct TrelCylinderAxes
{
    enum CylinderAxis { X_AXIS = 0, Y_AXIS = 1, Z_AXIS = 2, NONE_AXIS = 3 };
};
using TrelCylinderAxis = TrelCylinderAxes::CylinderAxis;
