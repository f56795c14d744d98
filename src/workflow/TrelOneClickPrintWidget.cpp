/*
 * Runs a one-button panel whose state is driven from two sides. A click passes through
 * startOneClickPrint, which locks the button and then emits OkBtnClicked; the owner of the job
 * must call setOnePrintDone(true) to free it again. The model notices enable or disable the panel
 * as a whole and leave the button's own state alone.
 */
#include "workflow/TrelOneClickPrintWidget.h"

#include "widgets/TrelThemeColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TrelOneClickPrintWidget::TrelOneClickPrintWidget(QWidget *parent)
    : TrelFrameWidget(parent)
{
    // The form comes first, because initWidget connects the button made there.
    setupForm();
    initWidget();
}

void TrelOneClickPrintWidget::setupForm()
{
    setObjectName(QStringLiteral("TrelOnePrintWid"));
    // This size lasts only until initWidget fixes a smaller one.
    setMinimumSize(335, 200);
    setMaximumSize(335, 200);
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setContentsMargins(40, 40, 40, 40);
    auto *titleRow = new QHBoxLayout;
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setSizeConstraint(QLayout::SetMinimumSize);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_title->setFixedHeight(30);
    m_title->setStyleSheet(QStringLiteral("color:white;font: bold 16px \"Calibri\";"));
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    vertical->addLayout(titleRow);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    vertical->addLayout(grid);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("pushButton_OK"));
    m_okButton->setMinimumSize(220, 35);
    m_okButton->setMaximumHeight(30);
    m_okButton->setIconSize(QSize(16, 16));
    m_okButton->setCheckable(true);
    // The rules naming pushButton_OK are more specific and win over the plain one: the corner
    // radius is 2px, not 4px, while the font still comes from the first rule.
    m_okButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:rgb(0, 161, 223);color:white;font: bold 16px \"Calibri\";"
        "border-radius: 4px;}"
        "QPushButton#pushButton_OK{background-color:" TREL_BRAND_COLOR
        ";color:white;border-radius: 2px;}"
        "QPushButton#pushButton_OK:hover{background-color:" TREL_BRAND_HOVER_COLOR ";}"
        "QPushButton#pushButton_OK:pressed{background-color:" TREL_BRAND_PRESSED_COLOR ";}"
        "QPushButton#pushButton_OK:disabled{background-color:#595959;color:" TREL_TEXT_COLOR ";}"));
    buttonRow->addWidget(m_okButton);
    vertical->addLayout(buttonRow);
    retranslateUi();
}

void TrelOneClickPrintWidget::initWidget()
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // The width of 300 less the side margins of 40 + 40 leaves 220, exactly the button's minimum
    // width.
    setFixedSize(300, 160);
    // initWidget may run again; one connection only.
    connect(m_okButton, &QPushButton::clicked, this, &TrelOneClickPrintWidget::startOneClickPrint,
            Qt::UniqueConnection);
    // A repeated initWidget therefore also hides a panel that was open.
    hide();
}

void TrelOneClickPrintWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_title->setText(tr("One Click Print"));
    m_okButton->setText(tr("Quick Print"));
}

void TrelOneClickPrintWidget::onHaveModel()
{
    // A button disabled by setOnePrintDone(false) stays disabled, since Qt keeps a child's own
    // setting when its parent is enabled.
    setEnabled(true);
}

void TrelOneClickPrintWidget::onNotHaveModel()
{
    setEnabled(false);
}

void TrelOneClickPrintWidget::startOneClickPrint()
{
    emit reloadLanguage(QStringLiteral("OneQuickPrint"));
    // Locked before the signal: a directly connected slot may end the job at once, and locking
    // afterwards would undo its setOnePrintDone(true).
    setOnePrintDone(false);
    emit OkBtnClicked();
}

void TrelOneClickPrintWidget::setOnePrintDone(bool done)
{
    // setChecked does not emit clicked, so this cannot start another run. The locked look is no
    // proof of a running chain: updateUI_Back also passes false when the scene is empty.
    m_okButton->setChecked(!done);
    m_okButton->setEnabled(done);
    m_okButton->setText(tr("Quick Print"));
    emit reloadLanguage(QStringLiteral("OneQuickPrint"));
}

#include "moc_TrelOneClickPrintWidget.cpp"
