#pragma once

#include "support/TrelSupportParam.h"
#include "widgets/TrelWidget.h"

#include <QStringList>

#include <memory>

class QPushButton;
class Ui_GeneralSupportUI;
struct SupportsParameter;

// The Supports panel's first page: Strength, Density and Raft presets per indication,
// the lift height and the Generate, Clear, Manual and Apply requests. Presets go into
// TrelSupportParam (without notification) and into "SupportsConfig.xml" by group; a
// refresh marks the presets from the stored values. The page reports to the container
// by signals and generates nothing itself.
class TrelGeneralSupportUI : public TrelFrameWidget,
                             public TrelSupportParam::TrelSupportParamDelegate
{
    Q_OBJECT
public:
    explicit TrelGeneralSupportUI(QWidget *parent = nullptr);
    ~TrelGeneralSupportUI() override;

    int getType() override { return 5; }
    void supportParamValueChanged() override;

    void initUI();
    void setModelHeight(const float &height);
    // The selected models stand at different heights: the field shows "mixed" until a
    // height is typed, which then goes to every one of them.
    void showMixedModelHeight();
    bool showsMixedModelHeight() const;
    void changeEnable(bool enabled);
    void connectSigSlot();
    void disconnectSigSlot();
    // Base style by a base-type list index; no control of this page drives it. Not a slot,
    // so that the form's by-name connection finds nothing to look for.
    void on_m_BaseType_currentIndexChanged(int index);
    void readOrInitParasFromReg();
    void saveParas2Reg();

    // Filled by the container with each printer information; the page reads none of them.
    QStringList printerInfo;

    Ui_GeneralSupportUI *form() const { return m_ui.get(); }

signals:
    void sig_startEditSupport();
    void sig_startSettingsSupport();
    void sig_removeAllSupport();
    void sig_editedParam();
    void sig_startGenerateSupport();
    void sig_modelHeightChanged(float height);
    void sig_advencedChecked(bool checked);
    void sig_updateSupportBase();
    void sig_EditFinished();

public slots:
    void updateUIParam();
    void updateUIFormParam();
    void retranslateUi();
    void setGeneralViewBtnEnabled(bool enabled);
    void Strength_clicked();
    void Density_clicked();
    void Raft_clicked();
    void on_m_pBtnEditSupport_clicked();
    void on_m_ModelHeight_valueChanged(double value);
    void on_m_pBtnGenerateSupport_clicked();
    void on_m_pBtnDeleteAllSupport_clicked();
    void on_m_ModelHeight_editingFinished();
    void on_m_pBtnSettingsSupport_clicked();
    void on_m_pBtnApplyEditSupport_clicked();

protected:
    void mousePressEvent(QMouseEvent *) override {}
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *) override {}

private:
    QList<QPushButton *> strengthButtons() const;
    QList<QPushButton *> densityButtons() const;
    QList<QPushButton *> raftButtons() const;
    // The preset button that ran the handler, when it is one of `group`.
    QPushButton *presetSender(const QList<QPushButton *> &group) const;
    void markPreset(const QList<QPushButton *> &group, QPushButton *chosen);
    void store(const QString &group, const SupportsParameter &values);
    void colourLiftHeight(double value, double threshold);

    std::unique_ptr<Ui_GeneralSupportUI> m_ui;
    bool m_presetsConnected = false;
};
