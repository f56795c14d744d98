/*
 * Copies one profile of a printer and manufacturer into each indication the user ticks. The opener
 * fills in the print target and the profile name, then shows the window; OK reads the profiles
 * through the shared store, finds the named one and imports it once per ticked box. Two parallel
 * tables drive the boxes: kPlaces gives text and position, indications() gives object and data
 * names, and the same index joins them with m_boxes. Closing hides the window and clears the ticks
 * for the next use.
 */
#include "settings/TrelImportToForm.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "widgets/TrelMessageBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// kPlaces is indexed with positions taken from indications(), without a range check. An indication
// added to one table needs its row at the same position in the other, or boxes get the wrong label
// or the array is read past its end.
struct IndicationPlace
{
    const char *text; // what the box reads, before translation
    int x;
    int y;
};

// In the order of TrelImportToForm::indications().
const IndicationPlace kPlaces[] = {
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Scan to Model"), 30, 120},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Orthodontic Model"), 30, 160},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Restorative Model"), 30, 200},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Diagnostic Model"), 30, 240},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Direct Aligner"), 30, 280},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Indirect Bonding Tray"), 30, 320},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Surgical Guide"), 30, 360},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Splint"), 350, 120},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Dental Casting"), 350, 160},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Gingiva Mask"), 350, 200},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Custom Tray"), 350, 240},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Temporary C&&B"), 350, 280},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Permanent C&&B"), 350, 320},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Denture Base"), 350, 360},
    {QT_TRANSLATE_NOOP("TrelImportToForm", "Other"), 30, 400},
};

} // namespace

// The object names go to the boxes, the plain names to the store. The labels in kPlaces write
// "C&&B" where the data name here is "C&B", because a check box shows a doubled ampersand as one
// and takes a single one as a shortcut mark.
const QList<TrelImportToForm::Indication> &TrelImportToForm::indications()
{
    static const QList<Indication> list{
        {"Scan_to_Model", "Scan to Model"},
        {"Orthodontic_Model", "Orthodontic Model"},
        {"Restorative_Model", "Restorative Model"},
        {"Diagnostic_Model", "Diagnostic Model"},
        {"Direct_Aligner", "Direct Aligner"},
        {"Indirect_Bonding_Tray", "Indirect Bonding Tray"},
        {"Surgical_Guide", "Surgical Guide"},
        {"Splint", "Splint"},
        {"Dental_Casting", "Dental Casting"},
        {"Gingiva_Mask", "Gingiva Mask"},
        {"Custom_Tray", "Custom Tray"},
        {"Temporary_CB", "Temporary C&B"},
        {"Permanent_CB", "Permanent C&B"},
        {"Denture_Base", "Denture Base"},
        {"Other", "Other"},
    };
    return list;
}

TrelImportToForm::TrelImportToForm(QWidget *parent)
    : QWidget(parent)
{
    m_propertyManager = Singleton<TrelPrinterPropertyManager>::getInstance();
    setObjectName(QStringLiteral("TrelImportToForm"));
    // Qt::Window makes this a window of its own even when it is given a parent.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(529, 525);
    // Its looks come from the application style sheet, by the object names below.
    setAttribute(Qt::WA_StyledBackground);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Import_To"));
    m_title->setGeometry(0, 0, 551, 51);

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("btn_close"));
    m_close->setGeometry(500, 20, 16, 16);
    m_close->setMaximumSize(16, 16);
    m_close->setFlat(true);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("label"));
    m_caption->setGeometry(30, 65, 511, 31);

    const QList<Indication> &names = indications();
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(this);
        // Set before connectSlotsByName runs, which uses these names to find the senders of slots
        // such as on_Scan_to_Model_stateChanged.
        box->setObjectName(QLatin1String(names.at(i).objectName));
        box->setGeometry(kPlaces[i].x, kPlaces[i].y, 200, 20);
        m_boxes.append(box);
    }

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setGeometry(220, 420, 141, 20);

    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("btn_save"));
    m_save->setGeometry(370, 470, 111, 32);
    m_save->setMinimumSize(65, 32);
    m_save->setMaximumSize(200, 32);

    retranslateUi();
    // Connects by object name: "btn_save" and "btn_close" reach their clicked slots only through
    // this call, so it must follow the creation of the children. Renaming a button without its
    // slot cuts the connection, and the compiler does not notice.
    QMetaObject::connectSlotsByName(this);
}

TrelImportToForm::~TrelImportToForm() = default;

void TrelImportToForm::retranslateText()
{
    m_infoTitle = tr("Info");
    m_successText = tr("The profile was successfully imported into the selected Indication");
    m_okText = tr("OK");
}

void TrelImportToForm::retranslateUi()
{
    retranslateText();
    setWindowTitle(tr("Form"));
    m_title->setText(tr("Copy To"));
    m_caption->setText(tr("Choose destination indications"));
    m_save->setText(tr("OK"));
    m_close->setText(QString());
    m_result->setText(QString());
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setText(tr(kPlaces[i].text));
}

// value() returns a null pointer for an index outside the list, so callers may pass any number but
// must check the result.
QCheckBox *TrelImportToForm::indicationBox(int index) const
{
    return m_boxes.value(index);
}

void TrelImportToForm::on_btn_save_clicked()
{
    // Loads the profiles of the target into the store's memory; the lookup below reads that memory
    // and not the file.
    m_propertyManager->ReadUserProfiles(m_printerType, m_printerSn, m_modelType, m_manufacturer);
    if (!m_propertyManager->containsPrinterTypeInUserMemory(m_printerType))
        return;
    const QList<Profile> profiles = m_propertyManager
                                        ->getPrinterPropertyFromUserMemoryNew(
                                            m_printerType, m_printerSn, m_modelType, m_manufacturer)
                                        .profiles;
    bool copied = false;
    for (const Profile &profile : profiles) {
        if (profile.name != m_profileName)
            continue;
        // The indications the profile already lists, as one text. With "Splint,Other" listed and
        // the boxes for Splint and Surgical Guide ticked, Splint is skipped by the contains test
        // and only Surgical Guide gets a copy.
        const QString listed = profile.modelType;
        for (int i = 0; i < m_boxes.size(); ++i) {
            const QString indication = QLatin1String(indications().at(i).name);
            if (!m_boxes.at(i)->isChecked() || listed.contains(indication))
                continue;
            // Only real copies count.
            if (m_propertyManager
                    ->importToProfile(m_printerType, m_printerSn, indication, m_manufacturer,
                                      profile)
                    .ok())
                copied = true;
        }
    }
    // One message covers any number of copies. If nothing was ticked, all ticked indications
    // already had the profile or no copy succeeded, OK ends without a message. The window stays
    // open in either case.
    if (copied)
        TrelMessageBox::info(this, QPoint(), m_infoTitle, m_successText, m_okText);
}

void TrelImportToForm::on_btn_close_clicked()
{
    // The same window object is shown again next time, so ticks and result text are cleared here
    // and the next profile starts with no indication chosen.
    m_result->setText(QString());
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(false);
    hide();
}

void TrelImportToForm::on_Scan_to_Model_stateChanged(int) {}

void TrelImportToForm::on_Orthodontic_Model_stateChanged(int) {}

void TrelImportToForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // Remembers where inside the window it was gripped; mouseMoveEvent subtracts this from the
    // pointer position to get the window's new corner.
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void TrelImportToForm::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
}

void TrelImportToForm::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

#include "moc_TrelImportToForm.cpp"
