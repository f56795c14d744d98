/*
 * Builds a small form in code, with a caption, a labelled spin box and a button, and turns a click
 * on the button into one signal carrying the chosen number. The widget pointers live in a plain
 * struct that setupUi fills, so it has to run before anything else touches them. Nothing is copied
 * here: whoever is connected to sendCopyModelNumber acts on the number.
 */
#include "workflow/TrelCopyUI.h"

#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

void Ui_TrelCopyUI::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelCopyUI"));
    form->resize(330, 153);
    form->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->setMinimumSize(0, 0);
    form->setMaximumSize(16777215, 16777215);
    form->setAutoFillBackground(true);

    layoutWidget = new QWidget(form);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // The form itself has no layout, so this rectangle stays put whatever size the form gets: 30 +
    // 268 = 298 of 330 across, 25 + 104 = 129 of 153 down.
    layoutWidget->setGeometry(30, 25, 268, 104);
    formLayout = new QFormLayout(layoutWidget);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(layoutWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(30);
    label->setStyleSheet(QStringLiteral("font: bold 17px ;\n  color:" TREL_BRAND_COLOR
                                        ";\n  font-style:normal;\n"
                                        "background-color:" TREL_PANEL_COLOR ""));
    formLayout->setWidget(0, QFormLayout::SpanningRole, label);

    lb_CopyNum = new QLabel(layoutWidget);
    lb_CopyNum->setObjectName(QStringLiteral("lb_CopyNum"));
    lb_CopyNum->setMinimumSize(160, 30);
    // The style sheet styles no generic label; black text would not read on the panel.
    lb_CopyNum->setStyleSheet(QStringLiteral("color:#FFFFFF"));
    formLayout->setWidget(1, QFormLayout::LabelRole, lb_CopyNum);

    spinBox = new QSpinBox(layoutWidget);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    // The range bounds typed numbers as well as the arrows, so the value emitted on a click lies
    // between 1 and 10.
    spinBox->setRange(1, 10);
    spinBox->setValue(1);
    spinBox->setMinimumSize(100, 20);
    spinBox->setMaximumSize(100, 30);
    spinBox->setStyleSheet(QStringLiteral("color: " TREL_TEXT_COLOR
                                          ";\n\t\tbackground-color:#1a1a1a;\n\t\tborder:0px;\n\t"));
    formLayout->setWidget(1, QFormLayout::FieldRole, spinBox);

    btn_Copy = new QPushButton(layoutWidget);
    btn_Copy->setObjectName(QStringLiteral("btn_Copy"));
    btn_Copy->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    btn_Copy->setMinimumHeight(30);
    btn_Copy->setLayoutDirection(Qt::RightToLeft);
    // Within one rule the last declaration of a property wins, so the text is drawn in bold 16px
    // Calibri.
    btn_Copy->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:" TREL_BRAND_COLOR
        ";\n\tfont: 16pt \"Arial\";\n\tfont: 16pt \"Agency "
        "FB\";\n"
        "\tfont: 16pt \"Agency FB\";\n    color:#FFFFFF;\n    font: bold 16px \"Calibri\";\n"
        "    border-radius: 2px;\n    border:0px solid #BFBFBF;\n    border-style: outset;\n"
        "    text-align:center;\n}\n"
        "QPushButton:hover{border-radius:2px;border:0px solid #BFBFBF;color: #FFFFFF;"
        "background-color:" TREL_BRAND_HOVER_COLOR ";}\n"
        "QPushButton:pressed{border-radius:2px;border:0px solid #BFBFBF;color: #FFFFFF;"
        "background-color:" TREL_BRAND_PRESSED_COLOR ";}\n"
        "QPushButton:disabled{border-radius:2px;border:0px solid #BFBFBF;color: " TREL_TEXT_COLOR
        ";"
        "background-color:#595959;}"));
    formLayout->setWidget(2, QFormLayout::SpanningRole, btn_Copy);

    retranslateUi(form);
}

void Ui_TrelCopyUI::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("TrelCopyUI", text); };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("Copy"));
    lb_CopyNum->setText(tr("Number Of Copies"));
    btn_Copy->setText(tr("Copy"));
}

TrelCopyUI::TrelCopyUI(QWidget *parent)
    : TrelSelectionPanel(parent)
    , m_ui(std::make_unique<Ui_TrelCopyUI>())
{
    m_ui->setupUi(this);
    // setupUi must have run by now: until then both pointers are null.
    setSelectionControls({m_ui->btn_Copy, m_ui->spinBox});
    // The slot's name fits Qt's on_object_signal pattern, but setupUi does not call
    // connectSlotsByName; adding that call would connect it a second time and emit twice per
    // click.
    connect(m_ui->btn_Copy, &QPushButton::clicked, this, &TrelCopyUI::on_btn_Copy_clicked);
}

// m_ui frees just the struct of pointers; the widgets are descendants of this panel and go with
// its QWidget base.
TrelCopyUI::~TrelCopyUI() = default;

void TrelCopyUI::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void TrelCopyUI::on_btn_Copy_clicked()
{
    emit sendCopyModelNumber(m_ui->spinBox->value());
}

#include "moc_TrelCopyUI.cpp"
