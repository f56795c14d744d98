#pragma once

#include "scene/TrelUIDelegate.h"
#include "widgets/TrelWidget.h"

class QLabel;
class QPushButton;

// The quick print panel: one button that starts the chain of arranging, supporting and
// slicing every model. It stays checked and disabled until the chain reports its end.
class TrelOneClickPrintWidget : public TrelFrameWidget, public TrelUIDelegate
{
    Q_OBJECT
public:
    explicit TrelOneClickPrintWidget(QWidget *parent = nullptr);

    int getType() override { return 1; }
    void initWidget();
    void retranslateUi();
    QPushButton *okButton() const { return m_okButton; }

    void onHaveModel() override;
    void onNotHaveModel() override;

public slots:
    void startOneClickPrint();
    void setOnePrintDone(bool done);

signals:
    void OkBtnClicked();
    void reloadLanguage(QString scope);
    // Kept for the arranger's cancel; the panel itself has no cancel.
    void CancelLayout();

private:
    void setupForm();

    QLabel *m_title = nullptr;
    QPushButton *m_okButton = nullptr;
};
