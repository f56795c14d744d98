#pragma once

#include "labels/TrelFontProperty.h"

#include <QList>
#include <QObject>

class TrelFrame;
class TrelModelInstance;
class TrelWiringRecord;
struct trelFontMatrixProperty;

// The text label tool: its panel, the merge worker on the first tool thread, and the
// requests and results between the view, the panel and the worker. The central widget owns
// it and reaches it through textTools().
class TrelTextTools : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("labels/TrelText3dModelInstance.h")
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")

public:
    // The frame's parts the text tool uses are asked of the frame as they are needed.
    explicit TrelTextTools(TrelFrame &frame);

    // The merge worker on its thread (the first tool thread) and group C's rows.
    void makeTextTool();

public slots:
    void onaddlabelfailed();
    // The font on to the merge worker; a placed label and its model to it.
    void onChangeFontProperty(TrelFontProperty property);
    void onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                 TrelModelInstance *model);

signals:
    void modelForAddFont(QList<trelFontMatrixProperty> *placement, TrelModelInstance *model);
    void changeModleProperty(TrelFontProperty property);

private:
    TrelFrame &m_frame;
    TrelWiringRecord &m_wiring;
    // The last merge's reason for failing, shown with its warning.
    QString m_failureReason;
};
