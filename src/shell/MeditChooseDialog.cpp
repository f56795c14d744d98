/*
 * Lists the given paths as checked rows and keeps the chosen ones for the caller to read.
 * setModelPath() stores the paths, addModelItemList() then builds a row for each, and a toggled
 * box rebuilds the selection from all rows. Once built, the path and row lists run in parallel, so
 * an index means the same model in both. Pressing OK closes the dialog only while something is
 * chosen.
 */
#include "shell/MeditChooseDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>

MeditChooseDialog::MeditChooseDialog(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MeditChooseDialog"));
    resize(432, 309);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("background-color: #404040;"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setGeometry(21, 30, 391, 181);
    m_list->setLayoutDirection(Qt::LeftToRight);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("background-color: #404040;"));
    m_list->setLineWidth(1);
    m_list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_list->setViewMode(QListView::ListMode);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->setSpacing(0);

    m_keep = new QCheckBox(this);
    m_keep->setObjectName(QStringLiteral("checkBox"));
    m_keep->setGeometry(20, 220, 391, 18);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(20, 250, 391, 16);
    m_buttons = new QDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setGeometry(300, 270, 111, 32);
    m_buttons->setOrientation(Qt::Horizontal);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok);

    setWindowTitle(QCoreApplication::translate("MeditChooseDialog", "Model List"));
    m_keep->setText(QCoreApplication::translate("MeditChooseDialog", "Keep original coordinates"));
    m_label->setText(QCoreApplication::translate("MeditChooseDialog",
                                                 "Please select at least one model to load."));
    // Finds the on_buttonBox_ slots through the object name set above, so the two must change
    // together.
    QMetaObject::connectSlotsByName(this);

    m_label->show();
    setFocusPolicy(Qt::StrongFocus);
}

MeditChooseDialog::~MeditChooseDialog() = default;

QString MeditChooseDialog::rowText(const QString &path)
{
    const int backslash = path.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        return path.mid(backslash + 1);
    // A bare name has no slash, so -1 + 1 = 0 keeps it whole; "/scans/jaw.stl" gives 6 + 1 = 7 and
    // shows "jaw.stl".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void MeditChooseDialog::setModelPath(const QList<QString> &paths)
{
    // Appends, so a second call adds to the list. The paths count as chosen at once, matching the
    // boxes that start checked.
    m_paths += paths;
    m_chosen += paths;
}

void MeditChooseDialog::addModelItemList()
{
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget{border:1px solid gray; color:black; }"
        "QListWidget::Item{padding-top:0px; padding-bottom:0px; }"
        "QListWidget::Item:hover{background:skyblue; }"
        "QListWidget::item:selected{background:lightgray; color:red; }"
        "QListWidget::item:selected:!active{border-width:0px; background:#DDDDDD; }"));
    // Starts after the rows already built: with 2 rows and 5 paths it adds indexes 2 to 4, keeping
    // m_rows[i] beside m_paths[i].
    for (int i = m_rows.size(); i < m_paths.size(); ++i) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(item->sizeHint().width(), 40));
        auto *box = new QCheckBox(rowText(m_paths[i]), m_list);
        // Checked before the signal is connected, so filling the list does not rebuild m_chosen
        // while rows are still missing.
        box->setChecked(true);
        m_list->setItemWidget(item, box);
        m_rows.append(box);
        connect(box, &QCheckBox::stateChanged, this, &MeditChooseDialog::checkBoxStateChanged);
    }
}

void MeditChooseDialog::checkBoxStateChanged(int)
{
    // Each row stands for its own path: two scans of one name in different folders
    // would otherwise both give the first.
    m_chosen.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->isChecked())
            m_chosen.append(m_paths[i]);
    }
}

void MeditChooseDialog::on_buttonBox_clicked(QAbstractButton *)
{
    // With nothing chosen OK has no effect and the dialog stays open.
    if (m_chosen.isEmpty())
        return;
    // Read only here, so keepOriginalCoordinates() stays false until a choice is confirmed.
    m_keepCoordinates = m_keep->isChecked();
    done(1);
}

void MeditChooseDialog::on_buttonBox_accepted() {}

void MeditChooseDialog::on_buttonBox_rejected()
{
    if (!m_chosen.isEmpty())
        done(0);
}

#include "moc_MeditChooseDialog.cpp"
