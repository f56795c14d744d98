/*
 * Lets the user pick two scene models in a pair of combo boxes and sends the pair on as a signal.
 * TrelModelPairLists fills both boxes and turns the current choice back into model pointers, so
 * this class stores no models itself. flushModelList refreshes the names, and both button slots
 * ask chosenPair first and emit nothing when it returns false.
 */
#include "dental/ui/InlayGeneration.h"

#include "dental/ui/TrelDentalUiLog.h"
#include "meshfix/ui/TrelMeshfixPanelStyle.h"
#include "meshtools/ui/TrelModelPairLists.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QPushButton>

void Ui_InlayGeneration::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("InlayGeneration"));
    form->resize(324, 270);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(28, 40, 61, 41));
    comboBox = new QComboBox(form);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setGeometry(QRect(80, 50, 211, 22));
    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(28, 90, 41, 16));
    comboBox_2 = new QComboBox(form);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    comboBox_2->setGeometry(QRect(80, 90, 211, 22));
    pushButton = new QPushButton(form);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(30, 140, 261, 28));
    pushButton_2 = new QPushButton(form);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(QRect(30, 190, 261, 28));

    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void Ui_InlayGeneration::retranslateUi(QWidget *form)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("InlayGeneration", text); };
    form->setWindowTitle(tr("Form"));
    label->setText(tr("A"));
    label_2->setText(tr("B"));
    pushButton->setText(tr("Align A to B"));
    pushButton_2->setText(tr("A-B"));
}

InlayGeneration::InlayGeneration(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_InlayGeneration>())
{
    m_ui->setupUi(this);
    // Needs the combo boxes, so it follows setupUi. As the later member it is also destroyed
    // before m_ui, while the boxes, children of the panel, still exist.
    m_lists = std::make_unique<TrelModelPairLists>(m_ui->comboBox, m_ui->comboBox_2);
    setAutoFillBackground(true);
    setToolTipDuration(0);
    // The panel stands on the dark frame colour: its labels and lists take light text, as
    // the right-hand panel's do (the default near-black on it read at 1.5:1). Set on each
    // child, as the other panels do: a sheet on the panel itself did not reach them.
    const QString buttonStyle = TrelMeshfixPanelStyle::actionButtonStyle();
    const QString labelStyle = QStringLiteral("QLabel { color: #FFFFFF; font: bold 14px; }");
    // The second rule colours the drop-down list, which is a separate view from the closed box.
    const QString listStyle = QStringLiteral(
        "QComboBox { background-color: rgb(64, 64, 64); color: #E6E6E6; border-radius: 3px; "
        "padding-left: 4px; }"
        "QComboBox QAbstractItemView { background-color: rgb(64, 64, 64); color: #E6E6E6; "
        "selection-background-color: #00A3E0; }");
    setStyleSheet(buttonStyle);
    m_ui->pushButton->setStyleSheet(buttonStyle);
    m_ui->pushButton_2->setStyleSheet(buttonStyle);
    m_ui->label->setStyleSheet(labelStyle);
    m_ui->label_2->setStyleSheet(labelStyle);
    m_ui->comboBox->setStyleSheet(listStyle);
    m_ui->comboBox_2->setStyleSheet(listStyle);
}

// Defined here because the header only forward-declares TrelModelPairLists, and unique_ptr needs
// the complete type to delete it.
InlayGeneration::~InlayGeneration() = default;

// The lambda gives each entry its display name: "scans/upper.stl" becomes "upper.stl". An empty
// path still splits into one empty part, so last() has an element to return. Models with the same
// file name in different folders show the same text.
void InlayGeneration::flushModelList()
{
    m_lists->fill([](const TrelModelInstanceManager::InstanceEntry &entry) {
        const QStringList parts = entry.filePath.split(QLatin1Char('/'));
        qCDebug(lcTrelDentalUi) << parts;
        return parts.last();
    });
}

void InlayGeneration::on_pushButton_clicked()
{
    TrelModelInstance *a = nullptr;
    TrelModelInstance *b = nullptr;
    if (m_lists->chosenPair(&a, &b))
        emit sigRigidRegistMode(a, b);
}

// With direct connections the receivers of sigDiffModel finish before the panel hides, and updatUI
// follows last. Without a valid pair the panel stays open.
void InlayGeneration::on_pushButton_2_clicked()
{
    TrelModelInstance *a = nullptr;
    TrelModelInstance *b = nullptr;
    if (!m_lists->chosenPair(&a, &b))
        return;
    emit sigDiffModel(a, b);
    hide();
    emit updatUI(true);
}

#include "moc_InlayGeneration.cpp"
