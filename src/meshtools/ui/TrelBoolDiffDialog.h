#pragma once

#include "scene/TrelInstancePointer.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TrelModelInstance;
class TrelModelPairLists;

// The generated form of the A-B dialog: fixed geometry, no layout.
class Ui_Dialog
{
public:
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *comboBox = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

namespace Ui {
class Dialog : public Ui_Dialog
{
};
} // namespace Ui

// Picks two models of the scene, A and B, and asks for A minus B (or hands the pair to the
// rigid registration, which nothing answers). The lists are filled anew each time the
// developer panel asks for a difference; each entry remembers its model, so that a press
// after the scene changed never takes another model that now stands at its place, and a
// model is never subtracted from itself.
class TrelBoolDiffDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TrelBoolDiffDialog(QWidget *parent = nullptr);
    ~TrelBoolDiffDialog() override;

    // Both lists: the last part after "/" of every scene model's name, in scene order.
    void flushModelList();

    void reject() override;

signals:
    void sigDiffModel(TrelModelInstance *a, TrelModelInstance *b);
    void sigRigidRegistMode(TrelModelInstance *a, TrelModelInstance *b);
    void updatUI();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_comboBox_currentTextChanged(const QString &text);
    void on_comboBox_2_currentTextChanged(const QString &text);

private:
    // The chosen pair, when both are still in the scene.
    bool chosenPair(TrelModelInstance **a, TrelModelInstance **b) const;

    Ui::Dialog *ui;
    std::unique_ptr<TrelModelPairLists> m_lists;
};
