#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class Ui_deletemodeltrangleWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *kindLayout = nullptr;
    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QHBoxLayout *brushLayout = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *doubleSpinBox = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The trimming panel: tells the 3D view how triangles are marked (under a drawn polyline,
// or under a round brush of a whole number of millimetres) and asks it to delete the
// marked ones. It holds no mesh logic.
class deletemodeltrangleWidget : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit deletemodeltrangleWidget(QWidget *parent = nullptr);
    ~deletemodeltrangleWidget() override;

    int getType() override { return 19; }
    void retranslateUi();

    // 0 until the user chooses, 1 polyline, 2 brush.
    int selectionKind() const { return m_selectType; }
    int brushDiameter() const { return m_brushDiameter; }
    const Ui_deletemodeltrangleWidget &form() const { return *m_ui; }

signals:
    void selectFaceType(int kind);
    void sig_setBrushDimas(float diameter);
    void deleteSelectTrangleFace();

private slots:
    void on_radioButton_2_clicked();
    void on_radioButton_clicked();
    void on_pushButton_clicked();
    void on_doubleSpinBox_valueChanged(double value);

private:
    std::unique_ptr<Ui_deletemodeltrangleWidget> m_ui;
    int m_selectType = 0;
    int m_brushDiameter = 5;
};
