/*
 * Lets the user pick models A and B in two combo boxes and turns a button press into a signal that
 * carries the pair. TrelModelPairLists fills both boxes and resolves their rows, so a press goes
 * through chosenPair() before anything is sent. The dialog is hidden, not destroyed, on each way
 * out. updatUI announces that it has gone, except after a successful A-B press, where sigDiffModel
 * takes over.
 */
#include "meshtools/ui/TrelBoolDiffDialog.h"

#include "meshtools/ui/TrelModelPairLists.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

void Ui_Dialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Dialog"));
    dialog->resize(400, 192);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(30, 40, 101, 21));
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(220, 40, 101, 16));
    comboBox = new QComboBox(dialog);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setGeometry(QRect(30, 90, 161, 22));
    comboBox_2 = new QComboBox(dialog);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    comboBox_2->setGeometry(QRect(220, 90, 151, 22));
    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(QRect(280, 140, 91, 28));
    pushButton_2 = new QPushButton(dialog);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(QRect(30, 140, 161, 28));
    retranslateUi(dialog);
    // Matches slots to children by object name, so pushButton's clicked() reaches
    // on_pushButton_clicked(). The names must be set before this call, and renaming a widget or
    // its slot silently breaks the link.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_Dialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("Dialog", "Dialog"));
    label->setText(QCoreApplication::translate("Dialog", "Model list A"));
    label_2->setText(QCoreApplication::translate("Dialog", "Model list B"));
    pushButton->setText(QCoreApplication::translate("Dialog", "A-B"));
    pushButton_2->setText(QCoreApplication::translate("Dialog", "Align A to B"));
}

TrelBoolDiffDialog::TrelBoolDiffDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::Dialog)
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the two combo boxes.
    m_lists = std::make_unique<TrelModelPairLists>(ui->comboBox, ui->comboBox_2);
}

TrelBoolDiffDialog::~TrelBoolDiffDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void TrelBoolDiffDialog::flushModelList()
{
    m_lists->fill([](const TrelModelInstanceManager::InstanceEntry &entry) {
        // A model's own name wins over its file path. A path "parts/gear.stl" is listed as
        // "gear.stl", and text without a slash is listed whole.
        const QString full
            = entry.instance->getName().isEmpty() ? entry.filePath : entry.instance->getName();
        return full.split(QLatin1Char('/')).last();
    });
}

bool TrelBoolDiffDialog::chosenPair(TrelModelInstance **a, TrelModelInstance **b) const
{
    return m_lists->chosenPair(a, b);
}

void TrelBoolDiffDialog::on_pushButton_clicked()
{
    TrelModelInstance *a = nullptr;
    TrelModelInstance *b = nullptr;
    if (!chosenPair(&a, &b)) {
        // Nothing to subtract: the developer panel comes back as after a close.
        reject();
        return;
    }
    emit sigDiffModel(a, b);
    // updatUI is not sent on this path, unlike the others.
    hide();
}

void TrelBoolDiffDialog::on_pushButton_2_clicked()
{
    TrelModelInstance *a = nullptr;
    TrelModelInstance *b = nullptr;
    // Without a valid pair the press still closes the dialog and sends updatUI.
    if (chosenPair(&a, &b))
        emit sigRigidRegistMode(a, b);
    hide();
    emit updatUI();
}

// Both text slots are empty because the choice is read only when a button is pressed.
void TrelBoolDiffDialog::on_comboBox_currentTextChanged(const QString &) {}

void TrelBoolDiffDialog::on_comboBox_2_currentTextChanged(const QString &) {}

void TrelBoolDiffDialog::reject()
{
    // QDialog::reject() is not called, so listeners rely on updatUI and not on rejected() or
    // finished(). Escape and the window's close button also end up here.
    emit updatUI();
    hide();
}

#include "moc_TrelBoolDiffDialog.cpp"
