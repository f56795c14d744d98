#include "workflow/TrelWorkFlowWidget.h"

#include "widgets/TrelThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TrelWorkFlowWidget::TrelWorkFlowWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(571, 96);
    setMinimumSize(500, 90);
    setMaximumSize(618, 107);
    // The bar is see-through, but its tool tips must not be: the rule would reach them too.
    setStyleSheet(QStringLiteral("*{background:transparent;}"
                                 "QToolTip{color:#ffffff;background-color:" TREL_HEADER_COLOR ";"
                                 "border:1px solid " TREL_BRAND_COLOR ";padding:4px;}"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("layoutWidget"));
    holder->setGeometry(40, 10, 491, 68);
    auto *layout = new QHBoxLayout(holder);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(1, 0, 0, 0);
    auto makeButton = [holder, layout](const char *name) {
        auto *button = new QPushButton(holder);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(66, 66);
        button->setCheckable(true);
        layout->addWidget(button);
        return button;
    };
    auto makeArrow = [holder, layout](const char *name) {
        auto *arrow = new QLabel(holder);
        arrow->setObjectName(QString::fromLatin1(name));
        arrow->setFixedSize(9, 16);
        arrow->setStyleSheet(QStringLiteral("background-image:url(:/image/nextstate.png)"));
        layout->addWidget(arrow);
        return arrow;
    };
    mPrinterParambtn = makeButton("mPrinterParambtn");
    makeArrow("label");
    mopenFilebtn = makeButton("mopenFilebtn");
    makeArrow("label_2");
    mDesign = makeButton("mDesign");
    mDesignArrow = makeArrow("label_3");
    mModelLayoutbtn = makeButton("mModelLayoutbtn");
    makeArrow("label_4");
    mSupportbtn = makeButton("mSupportbtn");
    makeArrow("label_5");
    mSlicebtn = makeButton("mSlicebtn");

    connect(mPrinterParambtn, &QPushButton::clicked, this,
            &TrelWorkFlowWidget::on_mPrinterParambtn_clicked);
    connect(mopenFilebtn, &QPushButton::clicked, this,
            &TrelWorkFlowWidget::on_mopenFilebtn_clicked);
    connect(mDesign, &QPushButton::clicked, this, &TrelWorkFlowWidget::on_mDesign_clicked);
    connect(mModelLayoutbtn, &QPushButton::clicked, this,
            &TrelWorkFlowWidget::on_mModelLayoutbtn_clicked);
    connect(mSupportbtn, &QPushButton::clicked, this, &TrelWorkFlowWidget::on_mSupportbtn_clicked);
    connect(mSlicebtn, &QPushButton::clicked, this, &TrelWorkFlowWidget::on_mSlicebtn_clicked);
    retranslateUi();
}

QList<QPushButton *> TrelWorkFlowWidget::buttons() const
{
    return {mPrinterParambtn, mopenFilebtn, mDesign, mModelLayoutbtn, mSupportbtn, mSlicebtn};
}

QPushButton *TrelWorkFlowWidget::buttonOfStep(int step) const
{
    switch (step) {
    case 1:
        return mPrinterParambtn;
    case 3:
    case 4:
        return mDesign;
    case 5:
        return mModelLayoutbtn;
    case 6:
        return mSupportbtn;
    case 7:
        return mSlicebtn;
    default:
        return mopenFilebtn;
    }
}

void TrelWorkFlowWidget::checkOnly(int step)
{
    for (QPushButton *button : buttons())
        button->setChecked(false);
    buttonOfStep(step)->setChecked(true);
}

void TrelWorkFlowWidget::setWorkFlowType(int type)
{
    m_workFlowType = type;
    const bool design = type == 0 || type == 1 || type == 100;
    mDesign->setVisible(design);
    mDesignArrow->setVisible(design);
    update();
}

void TrelWorkFlowWidget::setWorkFlowButtonState(int step)
{
    checkOnly(step);
}

void TrelWorkFlowWidget::setWorkFlowState(int step)
{
    if (step < 1 || step > 7)
        step = 2;
    checkOnly(step);
    emit sig_workFlowState(step);
}

void TrelWorkFlowWidget::setWorkFlowTypeEnable(int step)
{
    for (QPushButton *button : buttons())
        button->setEnabled(false);
    buttonOfStep(step)->setEnabled(true);
}

void TrelWorkFlowWidget::setWorkFlowTypeAllEnable(bool enabled)
{
    for (QPushButton *button : buttons())
        button->setEnabled(enabled);
}

void TrelWorkFlowWidget::retranslateUi()
{
    mPrinterParambtn->setToolTip(tr("Settings"));
    mopenFilebtn->setToolTip(tr("File"));
    mDesign->setToolTip(tr("Edit"));
    mModelLayoutbtn->setToolTip(tr("Layout"));
    mSupportbtn->setToolTip(tr("Supports"));
    mSlicebtn->setToolTip(tr("Slice"));
}

void TrelWorkFlowWidget::on_mPrinterParambtn_clicked()
{
    setWorkFlowState(1);
}

void TrelWorkFlowWidget::on_mopenFilebtn_clicked()
{
    setWorkFlowState(2);
}

void TrelWorkFlowWidget::on_mDesign_clicked()
{
    setWorkFlowState(m_workFlowType < 2 ? 3 : 4);
}

void TrelWorkFlowWidget::on_mModelLayoutbtn_clicked()
{
    setWorkFlowState(5);
}

void TrelWorkFlowWidget::on_mSupportbtn_clicked()
{
    setWorkFlowState(6);
}

void TrelWorkFlowWidget::on_mSlicebtn_clicked()
{
    setWorkFlowState(7);
}

#include "moc_TrelWorkFlowWidget.cpp"
