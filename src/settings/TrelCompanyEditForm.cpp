/*
 * Lists the manufacturers of one user printer and writes additions, renames, deletions and imports
 * through the shared printer store. A change goes to the store first; when it succeeds,
 * updateCurrentCompany reloads m_companys and rebuildList makes new items from it. Items are
 * replaced on each rebuild, so a selection or delete target is carried across by its stored name
 * and not by pointer. The owner sets printer type, serial and current manufacturer before calling
 * updateContents, and hears of changes through editCompanyFinished, which carries a row.
 */
#include "settings/TrelCompanyEditForm.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "printer/TrelXmlText.h"
#include "scene/Singleton.h"
#include "settings/TrelProfileEditFormUi.h"
#include "widgets/TrelMessageBox.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const char *const kNewCompanyName = "New Manufacturer";

// The name as the store holds it, kept with the item: the text may be edited.
constexpr int kStoredCompanyNameRole = Qt::UserRole + 1;

// The store is a process-wide singleton shared with the settings page, so its records and its last
// error can stem from another user of it; the slots here therefore reload the user printers before
// they decide anything by name.
TrelPrinterPropertyManager *companyStore()
{
    return Singleton<TrelPrinterPropertyManager>::getInstance();
}

} // namespace

void Ui_TrelCompanyEditForm::setupUi(QWidget *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("TrelCompanyEditForm"));
    dialog->resize(315, 633);
    // The dialog's and its title's looks come from the application style sheet, by their
    // object names; the buttons keep the editors' own.

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(-1, 49, 911, 685);

    CompanySettings = new QLabel(dialog);
    CompanySettings->setObjectName(QStringLiteral("CompanySettings"));
    CompanySettings->setGeometry(0, 0, 926, 51);
    CompanySettings->setMargin(10);

    btn_close = TrelEditorLook::closeButton(dialog, 290, 20);

    listWidget_companys = new QListWidget(dialog);
    listWidget_companys->setObjectName(QStringLiteral("listWidget_companys"));
    listWidget_companys->setGeometry(10, 60, 321, 521);
    QFont font(QStringLiteral("Calibri"));
    listWidget_companys->setFont(font);
    listWidget_companys->viewport()->setCursor(Qt::PointingHandCursor);
    listWidget_companys->setFrameShape(QFrame::NoFrame);
    listWidget_companys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mirroring the list puts its scroll bar on the left. The items compensate with AlignAbsolute
    // in rebuildList, without which AlignLeft would be flipped and the names would stand on the
    // right.
    listWidget_companys->setLayoutDirection(Qt::RightToLeft);
    listWidget_companys->setMouseTracking(false);
    listWidget_companys->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget_companys->setSortingEnabled(false);

    btn_new = TrelEditorLook::actionButton(dialog, "btn_new", 20, 590, 75);
    btn_remove = TrelEditorLook::actionButton(dialog, "btn_remove", 120, 590, 75);
    btn_import = TrelEditorLook::actionButton(dialog, "btn_import", 220, 590, 75);
    btn_import->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    widget->lower();

    // Texts come last, since retranslateUi writes into widgets that must exist by then. The same
    // method serves a later change of language.
    retranslateUi(dialog);
}

void Ui_TrelCompanyEditForm::retranslateUi(QWidget *dialog)
{
    dialog->setWindowTitle(TrelCompanyEditForm::tr("Profile Settings"));
    CompanySettings->setText(TrelCompanyEditForm::tr("Manufacturer Settings"));
    btn_new->setText(TrelCompanyEditForm::tr("New"));
    btn_remove->setText(TrelCompanyEditForm::tr("Delete"));
    btn_import->setText(TrelCompanyEditForm::tr("Import"));
}

// Translated message texts, looked up once per language by retranslateText. Keeping them here
// means that a message shown after a language change has the old wording until retranslateUi is
// called.
struct TrelCompanyEditForm::Texts
{
    QString warning, ok, lastOne, invalidName, importRefused, open, alreadyPresent, notWritten;
};

TrelCompanyEditForm::TrelCompanyEditForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_TrelCompanyEditForm>())
    , m_texts(std::make_unique<Texts>())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->setupUi(this);
    retranslateText();
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::ClickFocus);

    QListWidget *list = ui->listWidget_companys;
    // The delegate commits the typed text to the item before it sends closeEditor, so
    // editFinishSlot can read item->text(). The signal also comes when the edit is cancelled; the
    // text is then the old one and the slot stores nothing.
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &TrelCompanyEditForm::editFinishSlot);
    connect(list, &QListWidget::itemClicked, this, &TrelCompanyEditForm::onItemClickedSlot);
    connect(list, &QListWidget::itemDoubleClicked, this,
            &TrelCompanyEditForm::on_listWidget_companys_itemDoubleClicked);
    connect(ui->btn_new, &QPushButton::clicked, this, &TrelCompanyEditForm::on_btn_new_clicked);
    connect(ui->btn_import, &QPushButton::clicked, this,
            &TrelCompanyEditForm::on_btn_import_clicked);
    connect(ui->btn_close, &QPushButton::clicked, this, &TrelCompanyEditForm::on_btn_close_clicked);
    // A press, not a release, deletes: the target is the item last clicked.
    connect(ui->btn_remove, &QPushButton::pressed, this, &TrelCompanyEditForm::deleteTarget);
}

// Defined here because the unique_ptr to Texts needs the complete type in order to delete it, and
// the header only declares Texts.
TrelCompanyEditForm::~TrelCompanyEditForm() = default;

void TrelCompanyEditForm::retranslateText()
{
    Texts &t = *m_texts;
    t.warning = tr("Warning");
    t.ok = tr("OK");
    t.lastOne = tr("The Manufacturer cannot be deleted. At least one Manufacturer is required.");
    t.invalidName = tr("The Manufacturer name is not valid.");
    t.importRefused = tr("The imported profile does not contain any manufacturer,please import it "
                         "in Profile Settings.");
    t.open = tr("Open");
    t.alreadyPresent = tr("The Manufacturer %1 already exists; nothing was imported.");
    t.notWritten = tr("The printer file could not be changed.");
}

void TrelCompanyEditForm::retranslateUi()
{
    retranslateText();
    ui->retranslateUi(this);
}

// ---------------------------------------------------------------------------
// The list.

void TrelCompanyEditForm::updateContents()
{
    updateCurrentCompany();
    initCompanyItem();
}

void TrelCompanyEditForm::updateCurrentCompany()
{
    // Emptied before the check below, so a printer type without user records leaves an empty list
    // and not the previous printer's manufacturers.
    m_companys.clear();
    TrelPrinterPropertyManager *store = companyStore();
    store->ReadUserPrinters();
    if (!store->containsPrinterTypeInUserMemory(m_printerType))
        return;
    m_companys = store->getPrinterPropertyFromUserMemory(m_printerType, m_sn).companies;
}

void TrelCompanyEditForm::initCompanyItem()
{
    // Starts with nothing selected and no delete target. If the last loop finds no item reading
    // m_company, both stay that way and Delete does nothing until an item is clicked.
    rebuildList(QString(), QString());
    QListWidgetItem *chosen = nullptr;
    QListWidget *list = ui->listWidget_companys;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == m_company)
            chosen = list->item(i);
    }
    if (chosen) {
        list->setCurrentItem(chosen);
        // setCurrentItem does not send itemClicked, so it is sent by hand: onItemClickedSlot then
        // binds Delete to the item and tells the owner the row, as after a real click.
        emit list->itemClicked(chosen);
    }
}

void TrelCompanyEditForm::rebuildList(const QString &selected, const QString &target)
{
    QListWidget *list = ui->listWidget_companys;
    // Both pointers refer to items that list->clear() deletes below, so they are reset first.
    // Callers that want to keep the delete target must read its name before they call this method.
    m_deleteTarget = nullptr;
    m_renameItem = nullptr;
    list->clear();
    for (const Company &company : std::as_const(m_companys)) {
        auto *item = new QListWidgetItem(company.name, list);
        item->setData(kStoredCompanyNameRole, company.name);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (!target.isEmpty())
        m_deleteTarget = itemNamed(target);
    if (QListWidgetItem *item = selected.isEmpty() ? nullptr : itemNamed(selected))
        list->setCurrentItem(item);
}

// Compares the stored name held in the item's data, not the visible text, which may be in the
// middle of an edit. Returns null when no item matches; with equal names the last one is returned.
QListWidgetItem *TrelCompanyEditForm::itemNamed(const QString &name) const
{
    QListWidget *list = ui->listWidget_companys;
    QListWidgetItem *found = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(kStoredCompanyNameRole).toString() == name)
            found = list->item(i);
    }
    return found;
}

void TrelCompanyEditForm::onItemClickedSlot(QListWidgetItem *item)
{
    emit editCompanyFinished(ui->listWidget_companys->currentRow());
    m_deleteTarget = item;
}

// ---------------------------------------------------------------------------
// Actions.

void TrelCompanyEditForm::warn(const QString &text)
{
    TrelMessageBox::warning(parentWidget(), QPoint(), m_texts->warning, text, m_texts->ok);
}

// The store's last error may be left over from an earlier failure, so callers read it before their
// call and pass it in. If it was "A" before and is "B" now, "B" is shown; if it is still "A" or
// empty, it tells nothing about this call and the general text is used.
QString TrelCompanyEditForm::storeReason(const QString &errorBefore) const
{
    const QString reason = companyStore()->lastError();
    return reason.isEmpty() || reason == errorBefore ? m_texts->notWritten : reason;
}

void TrelCompanyEditForm::deleteTarget()
{
    QListWidget *list = ui->listWidget_companys;
    if (!m_deleteTarget)
        return;
    // A printer must keep at least one manufacturer, so the last item is refused before the store
    // is asked.
    if (list->count() == 1) {
        warn(m_texts->lastOne);
        return;
    }
    list->clearSelection();
    const QString name = m_deleteTarget->data(kStoredCompanyNameRole).toString();
    TrelPrinterPropertyManager *store = companyStore();
    const QString errorBefore = store->lastError();
    if (!store->deleteCompanyFromUserProperty(m_printerType, m_sn, QString(), name)) {
        warn(storeReason(errorBefore));
        return;
    }
    updateCurrentCompany();
    // The row sent here belongs to the list as it was before the rebuild. Once the list is
    // rebuilt, the itemClicked sent for the last item makes onItemClickedSlot send the new row and
    // bind Delete to that item.
    emit editCompanyFinished(list->currentRow());
    rebuildList(QString(), QString());
    if (list->count() > 0) {
        QListWidgetItem *last = list->item(list->count() - 1);
        list->setCurrentItem(last);
        emit list->itemClicked(last);
    }
}

void TrelCompanyEditForm::on_btn_new_clicked()
{
    QListWidget *list = ui->listWidget_companys;
    list->clearSelection();
    TrelPrinterPropertyManager *store = companyStore();
    store->ReadUserPrinters();
    Company company;
    // The store derives a free name from the proposed one, so pressing New repeatedly does not
    // collide with earlier entries. An empty result means that no name was found and is treated
    // like a failed write.
    company.name
        = store->getNewValidCompanyName(m_printerType, m_sn, QLatin1String(kNewCompanyName));
    const QString errorBefore = store->lastError();
    if (company.name.isEmpty()
        || !store->addCompany2UserProperty(m_printerType, m_sn, company, QString())) {
        warn(storeReason(errorBefore));
        return;
    }
    // The name is taken now, because rebuildList deletes the item m_deleteTarget points to. Delete
    // thus stays bound to the manufacturer clicked last, while the new one becomes the selected
    // row.
    const QString target
        = m_deleteTarget ? m_deleteTarget->data(kStoredCompanyNameRole).toString() : QString();
    updateCurrentCompany();
    rebuildList(company.name, target);
    emit editCompanyFinished(list->currentRow());
}

void TrelCompanyEditForm::on_listWidget_companys_itemDoubleClicked(QListWidgetItem *item)
{
    m_renameItem = item;
    m_oldName = item ? item->data(kStoredCompanyNameRole).toString() : QString();
}

bool TrelCompanyEditForm::nameIsValid(const QString &name)
{
    // A character the printer file cannot hold would make the whole file unreadable.
    if (name.isEmpty() || TrelXmlText::firstRefused(name) >= 0)
        return false;
    // Whole code points are needed here: a first character outside the basic plane is a surrogate
    // pair, and one half of it has no useful category. The emptiness test above guarantees that
    // first() exists. "3D Resin" and "²Resin" are refused, "Resin 3" is accepted.
    const QList<uint> codes = name.toUcs4();
    switch (QChar::category(static_cast<char32_t>(codes.first()))) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return false;
    default:
        return true;
    }
}

void TrelCompanyEditForm::editFinishSlot()
{
    QListWidget *list = ui->listWidget_companys;
    // The edit key opens the editor without a double click: the item being
    // edited is then the current one.
    QListWidgetItem *item = m_renameItem ? m_renameItem : list->currentItem();
    // Forgotten at once, so that a later edit opened by key is not credited to the item
    // double-clicked earlier.
    m_renameItem = nullptr;
    if (!item)
        return;
    const QString oldName = item->data(kStoredCompanyNameRole).toString();
    const QString newName = item->text().trimmed();
    // Covers a cancelled edit and one that only added blanks: "Resin " trims to "Resin", the text
    // is put back and the file is not touched.
    if (newName == oldName) {
        item->setText(oldName);
        return;
    }
    TrelPrinterPropertyManager *store = companyStore();
    store->ReadUserPrinters();
    Company existing;
    // Checked against freshly read records, so a name that came into the file by another way also
    // counts as taken. The item gets its old text back before the message appears.
    if (!nameIsValid(newName)
        || store->containsCompanyInUserMemory(m_printerType, m_sn, newName, existing)) {
        item->setText(oldName);
        warn(m_texts->invalidName);
        return;
    }
    Company renamed;
    renamed.name = newName;
    const QString errorBefore = store->lastError();
    if (!store->updateCompanyInUserProperty(m_printerType, m_sn, oldName, renamed)) {
        item->setText(oldName);
        warn(storeReason(errorBefore));
        return;
    }
    // The delete target may be the renamed item or another one. If its name was the old name it
    // follows the rename; otherwise it is looked up again under its own name after the rebuild.
    QString target
        = m_deleteTarget ? m_deleteTarget->data(kStoredCompanyNameRole).toString() : QString();
    if (target == oldName)
        target = newName;
    // Keeps the owner's choice pointing at the same manufacturer, so that a later initCompanyItem
    // still finds it under the new name.
    if (m_company == oldName)
        m_company = newName;
    updateCurrentCompany();
    rebuildList(newName, target);
    emit editCompanyFinished(list->currentRow());
}

void TrelCompanyEditForm::on_btn_import_clicked()
{
    const QString path = TrelExchangeFiles::askImportPath(this, m_texts->open, QString(),
                                                          TrelExchangeFiles::Kind::Manufacturer);
    if (path.isEmpty())
        return;
    ui->listWidget_companys->clearSelection();
    const TrelImportResult result
        = companyStore()->importCompany(path, m_printerType, m_sn, QString(), m_company,
                                        QLatin1String(TrelExchangeFiles::ModeDefault));
    // Only a merge changes the list. A manufacturer that is already there is reported by name and
    // left as it is, and each remaining result kind gets the same refusal text.
    switch (result.kind) {
    case TrelImportResult::Merged:
        updateCurrentCompany();
        initCompanyItem();
        emit editCompanyFinished(0);
        return;
    case TrelImportResult::AlreadyPresent:
        warn(m_texts->alreadyPresent.arg(result.name));
        return;
    default:
        warn(m_texts->importRefused);
        return;
    }
}

void TrelCompanyEditForm::on_btn_close_clicked()
{
    hide();
}

// ---------------------------------------------------------------------------
// Dragging the frameless window.

void TrelCompanyEditForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // The offset from the window's corner to the pointer stays fixed during a drag. With the
        // window at (100, 100) and a press at (130, 110) it is (30, 10); moving the pointer to
        // (150, 120) puts the window at (120, 110).
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        ui->listWidget_companys->clearFocus();
    }
}

void TrelCompanyEditForm::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() must be exactly the left button, so holding a second one pauses the drag until it
    // is let go.
    if (m_pressed && event->buttons() == Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
}

void TrelCompanyEditForm::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}

#include "moc_TrelCompanyEditForm.cpp"
