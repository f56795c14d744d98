#pragma once

#include "labels/TrelFontProperty.h"
#include "modelio/TrelModelInfo.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>

class TrelModelData;
class TrelModelDataToOffFormat;

// The placement of one letter; a label's placement lists one per letter in text order.
struct trelFontMatrixProperty
{
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale{1.0f, 1.0f, 1.0f};
};

// The letters of a text label, one model instance per letter. Two objects exist: the view's
// preview, whose letters follow the mouse along the surface curve of the model under it, and
// the merge object on its own thread, which builds the same letters again, gives them the
// preview's placement and unites them with the clicked model or cuts them into it.
class TrelText3dModelInstance : public QObject
{
    Q_OBJECT

public:
    explicit TrelText3dModelInstance(QObject *parent = nullptr);
    ~TrelText3dModelInstance() override;

    // "QVector<trelFontMatrixProperty>*" (the QList pointer in Qt 6) and the model pointer,
    // so that a placement crosses the queued connections; safe to call more than once.
    static void registerMetaTypes();

    void setFontProperty(const TrelFontProperty &property);
    void showFontInstance();
    bool calcIntersectCurve(QList<QVector3D> &points, QList<QVector3D> &normals);
    bool calcIntersectCurve2(QList<QVector3D> &points, QList<QVector3D> &normals);
    void setTextNormal(const QList<QVector3D> &normals, const QVector3D &direction);
    void setTextPos(const QList<QVector3D> &points);
    QList<TrelModelInstance *> getFontmodledata();
    QList<trelFontMatrixProperty> *getFontPosAttiScale();

    // An opaque pointer to the 3D view: this library sits below the view and only passes
    // it on to the mesh worker's callers.
    void setWorldView(void *view) { worldView = view; }
    void setModelInstanceManager(TrelModelInstanceManager *manager) { instanceManager = manager; }
    // A merge waiting for the scene's thread gives up, so that thread may wait for this one.
    void endSceneCalls();

    // Letter i's mesh, for the tests and the bench.
    const QList<QSharedPointer<TrelModelInstance>> &previewInstances() const
    {
        return previewLetters;
    }
    const QList<QSharedPointer<TrelModelInstance>> &mergeInstances() const { return mergeLetters; }
    int getLetterCount() const { return letterCount; }
    // The letters of the text, one string each, in text order.
    QStringList getLetterNames() const { return letters; }
    bool isShown() const { return shown; }
    bool isRaised() const { return raised; }
    QString getFontPath() const { return fontPath; }
    QString getText() const { return text; }

    // The width a letter takes on the line: its box's x extent, 0 for an empty mesh.
    static float letterWidth(const TrelModelInstance &letter);
    // Local z of the letter's back and front caps, before the instance's scale.
    static QVector2D letterCaps(const TrelModelInstance &letter);
    // A letter instance named name with the glyph solid of one character, completed as
    // every scene mesh; without the font the mesh stays empty and the path is logged.
    static QSharedPointer<TrelModelInstance> makeLetter(const QString &fontPath,
                                                        const QString &letter, float depth,
                                                        float size, const QString &name);

public slots:
    void onChangeFontProperty(const TrelFontProperty &property);
    void isShowFont(bool show);
    void deleteFont();
    void setBoolOperateType(bool raisedText);
    void onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                 TrelModelInstance *model);
    void addText3dToModle();

signals:
    void setUIstate();
    // The merged model and the clicked model it replaces, applied as one undo step.
    void BoolOperateModelReplacing(TrelModelInfo modelInfo, QList<TrelModelInstance *> replaced);
    void addTextFinsh(bool finished);
    void endUIset(bool finished);
    void addlabelfailed();
    // Sent just before addlabelfailed when the worker could say why, in the technician's
    // words (a model to repair first, a place where the label would leave flaws).
    void labelFailedBecause(QString reason);

private:
    bool panInterpolationVertAndNorm(QList<QVector3D> &points, QList<QVector3D> &normals);
    bool interpolationVertAndNorm(QList<QVector3D> &points, QList<QVector3D> &normals);
    float meanWidth(int k) const;
    void resetAttitude(int i);
    void makeFontInstance();
    void onLoaderFinished(const TrelModelInfo &modelInfo, bool keepOriCoord);

    QString fontPath;
    QString text;
    float size = 0.0f;
    float thickness = 0.0f;
    float depth = 0.0f;
    QList<QString> letters;
    int letterCount = 0;
    bool shown = false;
    TrelModelInstance *targetModel = nullptr;
    void *worldView = nullptr;
    QList<trelFontMatrixProperty> placements;
    TrelModelInstanceManager *instanceManager = nullptr;
    TrelModelDataToOffFormat *meshWorker = nullptr;
    bool raised = true;
    QList<QSharedPointer<TrelModelInstance>> previewLetters;
    QList<QSharedPointer<TrelModelInstanceManager::InstanceEntry>> previewEntries;
    QList<QSharedPointer<TrelModelInstance>> mergeLetters;
    TrelModelInfo mergedInfo;
};

Q_DECLARE_METATYPE(trelFontMatrixProperty)
