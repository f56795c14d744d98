#pragma once

// Print settings looked up by a layer area, and the model record and SVG writer stubs of
// the slicing subsystem. Nothing in the system uses these classes.

#include <QObject>
#include <QString>
#include <QVector3D>

class TrelModelData;

// The area thresholds of the look-ups, compared strictly.
struct TrelAreaBound
{
    float large = 2500.0f;
    float small = 10.0f;
};
extern const TrelAreaBound AREA_BOUND;

class TrelSliceSettingModel : public QObject
{
public:
    // Made without a parent, whatever is passed.
    explicit TrelSliceSettingModel(QObject *parent = nullptr);

    int searchMoterSpeed(float area, const QString &name = QString()) const;
    int searchLiftHeight(float area, const QString &name = QString()) const;
    int searchCooldown(float area, const QString &name = QString()) const;
    int searchThickness(double value, const QString &name = QString()) const;
    int searchSliceScale(const QString &name = QString()) const;
    double searchSliceOffsetScaleX(const QString &name = QString()) const;
    double searchSliceOffsetScaleY(const QString &name = QString()) const;
    static bool isAutoIntParameter(int value) { return value == -1; }

    void setWallThickness(int value) { m_wallThickness = value; }
    int getWallThickness() const { return m_wallThickness; }
    void setFillStyle(int value) { m_fillStyle = value; }
    int getFillStyle() const { return m_fillStyle; }
    void setOffsetXScale(double value) { m_offsetXScale = value; }
    double getOffsetXScale() const { return m_offsetXScale; }
    void setOffsetYScale(double value) { m_offsetYScale = value; }
    double getOffsetYScale() const { return m_offsetYScale; }

private:
    int m_wallThickness = 4;
    int m_fillStyle = 0;
    double m_offsetXScale = 1.0;
    double m_offsetYScale = 1.0;
};

// A placed model; render() sets up the fixed-function matrix and colour and draws nothing.
class TrelSlicedInst
{
public:
    explicit TrelSlicedInst(TrelModelData *mesh = nullptr)
        : m_mesh(mesh)
    {}

    void setPos(const QVector3D &pos) { m_pos = pos; }
    void setRot(const QVector3D &rot) { m_rot = rot; }
    void setScale(const QVector3D &scale) { m_scale = scale; }
    const QVector3D &getPos() const { return m_pos; }
    const QVector3D &getRot() const { return m_rot; }
    const QVector3D &getScale() const { return m_scale; }
    TrelModelData *mesh() const { return m_mesh; }

    // Needs a current compatibility context; without one it does nothing.
    void render() const;

    static const int sColor[3];

private:
    TrelModelData *m_mesh = nullptr;
    QVector3D m_pos;
    QVector3D m_rot;
    QVector3D m_scale;
};

class TrelSvgManger : public QObject
{
public:
    explicit TrelSvgManger(QObject *parent = nullptr)
        : QObject(parent)
    {}
    void svgWrite() {}
};
