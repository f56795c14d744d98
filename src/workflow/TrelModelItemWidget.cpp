/*
 * Lays out a fixed-size row and relays its input. The constructor builds the form and then
 * connects the check box, whose changes reach procStateChanged and leave as StateChanged with the
 * item that setItemContent stored. That item is null until setItemContent has run, so it should
 * come before any change that is to be reported. ChangeState cuts the connection for the length of
 * its own change, while setItemChecked leaves it in place.
 */
#include "workflow/TrelModelItemWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// Both looks are written without a selector, so they apply to the row and pass down to its
// children. The name takes its colours from here, while the mark and the eye keep the backgrounds
// of their own sheets.
const char *const kSelectedLook
    = "background-color:rgb(43,52,77);color: rgb(209, 209, 209);border-top:0px solid "
      "rgb(189,189,189);border-right:0px solid rgb(189,189,189);border-bottom:0px solid "
      "rgb(189,189,189);border-left:0px solid rgb(189,189,189);";
const char *const kUnselectedLook = "background-color:rgb(39,41,49);color: rgb(161, 161, 161);";

// On the check box itself, so that the row's own look changes leave the eye alone.
const char *const kEyeIndicator
    = "QCheckBox{background-color:transparent;}\n"
      "QCheckBox::indicator{width:20px;height:20px;}\n"
      "QCheckBox::indicator:checked{image:url(:/image/modelListShow.png);}\n"
      "QCheckBox::indicator:unchecked{image:url(:/image/modelListHide.png);}\n"
      "QCheckBox::indicator:checked:disabled{image:url(:/image/checkbox_disenable);}\n"
      "QCheckBox::indicator:unchecked:disabled{image:url(:/image/uncheckbox_disenable);}\n";

} // namespace

void Ui_TrelCheckBoxItem::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelCheckBoxItem"));
    form->resize(258, 30);
    form->setMinimumSize(250, 30);
    form->setMaximumSize(339, 30);
    form->setStyleSheet(QStringLiteral("background-color: #2E313A;\nborder: none;"));

    m_needRepair = new QLabel(form);
    m_needRepair->setObjectName(QStringLiteral("m_needRepair"));
    m_needRepair->setGeometry(5, 5, 20, 20);
    m_needRepair->setStyleSheet(QStringLiteral("background-color: transparent;"));
    m_needRepair->setAlignment(Qt::AlignCenter);
    m_needRepair->setOpenExternalLinks(false);

    message_text = new QLabel(form);
    message_text->setObjectName(QStringLiteral("message_text"));
    // No layout holds the children, so they stay where they are put when the row is widened up to
    // 339. The name ends at 30 + 191 = 221, which leaves 11 pixels before the eye at 232.
    message_text->setGeometry(30, 0, 191, 30);
    message_text->setMinimumHeight(30);
    message_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    checkBox = new QCheckBox(form);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setGeometry(232, 5, 20, 20);
    checkBox->setMinimumSize(20, 20);
    checkBox->setMaximumSize(30, 30);
    checkBox->setStyleSheet(QString::fromLatin1(kEyeIndicator));

    retranslateUi(form);
}

void Ui_TrelCheckBoxItem::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("TrelCheckBoxItem", "Form"));
    checkBox->setText(QString());
}

TrelModelItemWidget::TrelModelItemWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_TrelCheckBoxItem>())
{
    m_ui->setupUi(this);
    connectCheckBox();
    const QPixmap mark(QStringLiteral(":/image/exclamation_mark_little.png"));
    // The mark is not hidden here, so it shows with the row until setNeedRepair(false) is called.
    if (!mark.isNull())
        m_ui->m_needRepair->setPixmap(
            mark.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// The form holds bare pointers only; the labels and the check box are deleted by Qt as children of
// the row.
TrelModelItemWidget::~TrelModelItemWidget() = default;

void TrelModelItemWidget::connectCheckBox()
{
    m_checkBoxConnection = connect(m_ui->checkBox, &QCheckBox::stateChanged, this,
                                   &TrelModelItemWidget::procStateChanged);
}

void TrelModelItemWidget::setItemContent(const QString &name, QListWidgetItem *item)
{
    // A name longer than the row is cut in the middle, where names of one scan differ
    // least; the whole name is the tooltip.
    QLabel *label = m_ui->message_text;
    // The cut is made once, for the label's font and width at this moment; a later change of
    // either needs another call with the full name.
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideMiddle, label->width());
    label->setText(shown);
    label->setToolTip(shown == name ? QString() : name);
    m_item = item;
}

void TrelModelItemWidget::setItemChecked(bool checked)
{
    // Qt signals a change of state only, so setting the value the box already has reports nothing.
    m_ui->checkBox->setChecked(checked);
    m_ui->checkBox->setToolTip(QString());
}

bool TrelModelItemWidget::getIsChecked() const
{
    return m_ui->checkBox->isChecked();
}

void TrelModelItemWidget::ChangeState(int state)
{
    // Only the row's own connection is cut; anything else connected to the check box still hears
    // the change.
    disconnect(m_checkBoxConnection);
    m_ui->checkBox->setChecked(false);
    // Any state but 0 ends as checked, a partial one included.
    if (state != 0)
        m_ui->checkBox->setChecked(true);
    // Without this the user's later clicks would no longer reach the list.
    connectCheckBox();
}

void TrelModelItemWidget::setNeedRepair(bool needRepair)
{
    if (needRepair) {
        m_ui->m_needRepair->setToolTip(tr("Needs Repair"));
        m_ui->m_needRepair->show();
    } else {
        m_ui->m_needRepair->hide();
    }
}

bool TrelModelItemWidget::getNeedRepair() const
{
    return m_ui->m_needRepair->isVisible();
}

void TrelModelItemWidget::setItemSelected()
{
    setStyleSheet(QString::fromLatin1(kSelectedLook));
}

void TrelModelItemWidget::setItemNotSelected()
{
    setStyleSheet(QString::fromLatin1(kUnselectedLook));
}

void TrelModelItemWidget::procStateChanged(int state)
{
    emit StateChanged(m_item, state);
}

void TrelModelItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightButtonPress();
    // The base handler ignores the press, so it travels on to the parent widget after the signal
    // has gone out.
    QWidget::mousePressEvent(event);
}

#include "moc_TrelModelItemWidget.cpp"
