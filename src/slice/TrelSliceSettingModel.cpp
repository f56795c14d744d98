/*
 * Turns a layer area into one of three integer settings by strict thresholds, converts a length to
 * a whole number of units, and applies a placement to the fixed-function matrix. The look-ups
 * share no state beyond the thresholds and ignore the name they are given.
 */
#include "slice/TrelSliceSettingModel.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <cmath>

const TrelAreaBound AREA_BOUND;

TrelSliceSettingModel::TrelSliceSettingModel(QObject *)
    : QObject(nullptr)
{}

namespace {

// A value on a threshold falls to the lower step: 2500 gives medium and 10 gives small. NaN fails
// both comparisons and also gives small.
int byArea(float area, int large, int medium, int small)
{
    if (area > AREA_BOUND.large)
        return large;
    if (area > AREA_BOUND.small)
        return medium;
    return small;
}

} // namespace

int TrelSliceSettingModel::searchMoterSpeed(float area, const QString &) const
{
    return byArea(area, 10, 5, 3);
}

int TrelSliceSettingModel::searchLiftHeight(float area, const QString &) const
{
    return byArea(area, 15, 8, 3);
}

// Runs against the other look-ups: the larger the area, the smaller the result.
int TrelSliceSettingModel::searchCooldown(float area, const QString &) const
{
    return byArea(area, 2, 3, 4);
}

int TrelSliceSettingModel::searchThickness(double value, const QString &) const
{
    // Truncates towards zero, so 0.05 gives 320 and 0.0001 (0.64) gives 0.
    return int(std::trunc(value * 6400));
}

int TrelSliceSettingModel::searchSliceScale(const QString &) const
{
    return 1;
}

double TrelSliceSettingModel::searchSliceOffsetScaleX(const QString &) const
{
    return 1.0;
}

double TrelSliceSettingModel::searchSliceOffsetScaleY(const QString &) const
{
    return 1.0;
}

const int TrelSlicedInst::sColor[3] = {71, 140, 187};

void TrelSlicedInst::render() const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return;
    auto *gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context);
    if (gl == nullptr)
        return;
    gl->glPushMatrix();
    gl->glColor3ub(GLubyte(sColor[0]), GLubyte(sColor[1]), GLubyte(sColor[2]));
    // A vertex meets these calls in reverse: scale, turn about Z, X, then Y, and last the move.
    gl->glTranslatef(m_pos.x(), m_pos.y(), m_pos.z());
    gl->glRotatef(m_rot.y(), 0, 1, 0);
    gl->glRotatef(m_rot.x(), 1, 0, 0);
    gl->glRotatef(m_rot.z(), 0, 0, 1);
    gl->glScalef(m_scale.x(), m_scale.y(), m_scale.z());
    gl->glPopMatrix();
}
