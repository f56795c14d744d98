/*
 * Splits the side panel into a plain form class, whose raw pointers refer to widgets owned by Qt's
 * parent chain, and a container that owns the form object and drives the pages. Managers call the
 * delegate overrides, pages reach the slots, and the container answers through its signals and two
 * observer pointers.
 */
#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

#include <memory>

class ISupportModifyObserver;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QWidget;
class TrelEditSupportUI;
class TrelGeneralSupportUI;
class settingssupportui;

// Holds pointers only; they are null until setupUi() runs, and destroying this object deletes no
// widget.
class Ui_TrelSupportUIContainer
{
public:
    QLabel *title_label = nullptr;
    QPushButton *settingInfo = nullptr;
    QScrollArea *scrollArea_support = nullptr;
    // Placeholder from setupUi(). Its scroll area deletes it when initUI() sets the real page, so
    // use the page pointers of the container instead; the same holds for the other two contents
    // widgets.
    QWidget *scrollAreaWidgetContents = nullptr;
    QScrollArea *scrollArea_edit = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QLabel *title_label_2 = nullptr;
    QScrollArea *scrollArea_settings = nullptr;
    QWidget *scrollAreaWidgetContents_settings = nullptr;

    void setupUi(QWidget *form);
    // Sets texts only, so it can be repeated after setupUi() whenever the language changes.
    void retranslateUi(QWidget *form);
};

// The Supports side panel (operation modes 5 and 6): the general, edit and settings
// pages in scroll areas. It relays the pages' requests to the support manager and the
// instance manager through their ISupportModifyObservers (not owned) and follows both
// managers as a UI delegate.
class TrelSupportUIContainer : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit TrelSupportUIContainer(QWidget *parent = nullptr);
    ~TrelSupportUIContainer() override;

    int getType() override { return 5; }
    void onHaveModel() override;
    void onNotHaveModel() override;
    void onSelectedModel(const NotifySelectModelArgs &args) override;
    void onDeselectedModel() override;
    void onMovedModel(const QVector3D &position) override;
    void onMovedModelLifts(bool liftsDiffer) override;
    void onRotatedModel() override {}
    void onScaledModel(const NotifyScaleArgs &) override {}
    void onSelectedLotOfSupports() override {}
    void onSelectedOneWholeSupports(const NotifySelectedSupportArgs &args) override;

    // Null is allowed and makes the relayed requests do nothing. A set observer must outlive the
    // panel or be reset to null first.
    void setModelInstanceObserver(ISupportModifyObserver *observer) { m_modelObserver = observer; }
    void setSupportInstanceObserver(ISupportModifyObserver *observer)
    {
        m_supportObserver = observer;
    }

    void initUI();
    void retranslateUi();

    // The scroll areas own the pages, so callers must not delete them or keep the pointers beyond
    // the panel's life.
    TrelGeneralSupportUI *generalPage() const { return m_general; }
    TrelEditSupportUI *editPage() const { return m_edit; }
    settingssupportui *settingsPage() const { return m_settings; }
    Ui_TrelSupportUIContainer *form() const { return m_ui.get(); }
    bool isGeneralPageCurrent() const { return m_generalCurrent; }

signals:
    void sig_startGenerateSupport();
    void changeOperationMode(int mode);
    // This signal and mainWidgetSizeChanged() lead inwards: the container connects them to the
    // general page and to its own resize slot.
    void generalViewBtnEnable(bool enabled);
    void mainWidgetSizeChanged(int height);
    void updateWidgetSize();
    void reloadLanguage(QString language);

public slots:
    void onStartEditSupportTouchPoint();
    void onEditTouchPointSize(float size);
    void onEndEidtSupportTouchPoint();
    void onStartEditSupportHeadLength();
    void onEditHeadLength(float length);
    void onEndEidtSupportHeadLength();
    void onStartEditSupportBodyRadius();
    void onEditSupportBodyRadius(float radius);
    void onEndEditSupportBodyRadius();
    void onEditSupportTouchHeadRate(float touchRadius, float rate);
    void onEditCustomerGenerateChanged();
    void onEditModeChanged(QString mode);
    void onUpdateSupportFoot();
    void onRemoveAllSupports();
    void onRemoveAllSupportsOnSelectedModel();
    void onModelHeightChanged(float height);
    void onStartSettingsSupport();
    void onStartEditSupport();
    void onEndEidtSupport();
    void onEndSupport();
    void onMainWidgetSizeChanged(int height);
    void updatePrinterInfo(QString first, QString second, QString third, QString fourth);
    void on_settingInfo_clicked();

private:
    void connectPages();

    std::unique_ptr<Ui_TrelSupportUIContainer> m_ui;
    // The pages are created in initUI() and owned by their scroll areas.
    TrelEditSupportUI *m_edit = nullptr;
    settingssupportui *m_settings = nullptr;
    TrelGeneralSupportUI *m_general = nullptr;
    // The panel is the parent of both animations and deletes them.
    QPropertyAnimation *m_editAnimation = nullptr;
    QPropertyAnimation *m_generalAnimation = nullptr;
    ISupportModifyObserver *m_modelObserver = nullptr;
    ISupportModifyObserver *m_supportObserver = nullptr;
    // False from onStartEditSupport() until onEndEidtSupport(). It stays true while the settings
    // are open, so it does not prove that the general page is visible.
    bool m_generalCurrent = true;
};
