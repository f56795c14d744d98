#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TrelModelInstance;
class TrelModelPairLists;

class Ui_InlayGeneration
{
public:
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The inlay mode's panel: two models of the scene, A and B, chosen by file name, for A
// minus B (carried out by the mesh worker) or for a rigid registration of A onto B (which
// nothing carries out).
class InlayGeneration : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit InlayGeneration(QWidget *parent = nullptr);
    ~InlayGeneration() override;

    int getType() override { return 16; }
    // Both lists anew: the file name (the part after the last "/") of every scene model.
    void flushModelList();
    const Ui_InlayGeneration &form() const { return *m_ui; }

    // Named for a combo-box signal Qt does not have; kept out of the slots so that the
    // by-name connection does not look for them.
    void on_comboBox_currentIndexChanged(const QString &) {}
    void on_comboBox_2_currentIndexChanged(const QString &) {}

signals:
    void sigDiffModel(TrelModelInstance *a, TrelModelInstance *b);
    void sigRigidRegistMode(TrelModelInstance *a, TrelModelInstance *b);
    void updatUI(bool);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    std::unique_ptr<Ui_InlayGeneration> m_ui;
    std::unique_ptr<TrelModelPairLists> m_lists;
};
