#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <QList>
#include <QVector3D>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QMovie;
class QPushButton;
class QRadioButton;
class QWidget;

class Ui_TrelScanDentalModelReapairForm
{
public:
    QLabel *label_5 = nullptr;
    QLabel *label_view = nullptr;
    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QRadioButton *radioButton_3 = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QWidget *gridLayoutWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *doubleSpinBox_3 = nullptr;
    QCheckBox *checkBox_2 = nullptr;
    QLabel *label_4 = nullptr;
    QDoubleSpinBox *doubleSpinBox_4 = nullptr;
    QCheckBox *checkBox_3 = nullptr;
    QCheckBox *checkBox_5 = nullptr;
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *doubleSpinBox_2 = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *doubleSpinBox = nullptr;
    QCheckBox *checkBox_4 = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QPushButton *confirmPlaneBtn = nullptr;
    QPushButton *editPlaneBtn = nullptr;
    QPushButton *pushButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The panel of scan to model (mode 13): how the reference plane is chosen, the cut height,
// the base height and the options of the one-click chain. It hands every value to the view,
// confirms or reopens the view's three-point plane, and asks for the base with Repair.
class TrelScanDentalModelReapairForm : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT

public:
    explicit TrelScanDentalModelReapairForm(QWidget *parent = nullptr);
    ~TrelScanDentalModelReapairForm() override;

    int getType() override { return 13; }
    void retranslateUi();
    const Ui_TrelScanDentalModelReapairForm &form() const { return *m_ui; }

    // Sends the plane choice, and every value with it, so the view never reads an option it
    // was not sent; the argument is not read.
    void onSetReferencePlane(bool);
    void confirmAndEditBtnDisable();
    float getBaseHight() const { return float(m_baseHeight); }
    QList<bool> options() const { return m_options; }
    int referencePlaneChoice() const { return m_choice; }
    bool planeExists() const { return m_planeExists; }
    QVector3D planeNormal() const { return m_planeNormal; }
    QVector3D planePoint() const { return m_planePoint; }
    // For the view's scanBtnEnable; kept out of the slots so that the by-name connection
    // does not look for a signal "enable" of the Repair button.
    void on_pushButton_enable(bool enable);
    bool teethAnimationRunning() const;
    bool edgeAnimationRunning() const;

    void onHaveModel() override;
    void onNotHaveModel() override;
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;

signals:
    void reapairScanModel(float z, float baseHeight, QVector3D normal, QVector3D point);
    void unionReapairScanModel(float z, float baseHeight, QVector3D normal, QVector3D point);
    void setPlanePosition(float z);
    void setBaseHight(float baseHeight);
    void referencePlaneSet(int choice);
    void deleteEdgeTrangleFace(bool on);
    void adjustReferencePlane(bool adjusting);
    void AffirmAdjustReferencePlane();
    void setAllValue(float z, float baseHeight, float wallThickness, float holeDiameter,
                     QList<bool> options);

public slots:
    void onScanDentalBtnDisable(bool enable);
    void onSetPlanePos(double z);
    void onSetPlaneNormalAndPoint(QVector3D normal, QVector3D point);
    void onHaveReferencePlane(bool have);
    void onActivatePlaneAdjustbtn(bool activate);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_doubleSpinBox_2_valueChanged(double value);
    void on_doubleSpinBox_valueChanged(double value);
    void on_doubleSpinBox_3_valueChanged(double value);
    void on_doubleSpinBox_4_valueChanged(double value);
    void on_checkBox_stateChanged(int state);
    void on_checkBox_2_stateChanged(int state);
    void on_checkBox_3_stateChanged(int state);
    void on_checkBox_5_stateChanged(int state);
    void on_checkBox_4_clicked(bool checked);
    void on_pushButton_2_clicked();
    void on_confirmPlaneBtn_clicked();
    void on_editPlaneBtn_clicked();
    void on_pushButton_clicked();
    void on_radioButton_clicked();
    void on_radioButton_2_clicked();
    void on_radioButton_3_clicked();

private:
    void sendAllValues();
    void setOption(int index, int state);
    bool haveSelection() const;

    std::unique_ptr<Ui_TrelScanDentalModelReapairForm> m_ui;
    QMovie *m_edgeMovie = nullptr;
    QMovie *m_teethMovie = nullptr;
    double m_z = 0.1;
    double m_baseHeight = 6;
    double m_wallThickness = 2;
    double m_holeDiameter = 4;
    QList<bool> m_options{false, false, false, false};
    int m_choice = 2;
    QVector3D m_planeNormal{0, 0, 1};
    QVector3D m_planePoint;
    bool m_planeExists = false;
};
