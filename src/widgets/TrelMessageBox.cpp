/*
 * Shows message boxes and remembers which keyed ones the user no longer wants. The static helpers
 * pack their arguments into a request and hand it to TrelDialogs::message(); run() turns a request
 * into a box, executes it and returns the answer. A keyed message shares its settings key through
 * the static m_str_RegsItem: info() sets it for isShowMessagebox(), run() sets it for the open
 * box, and updateRegedit() stores the choice under it and clears it.
 */
#include "widgets/TrelMessageBox.h"

#include "widgets/TrelDialogPlacement.h"

#include "scene/TrelDialogs.h"
#include "widgets/TrelMessageBoxForm.h"
#include "widgets/TrelThemeColors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

QString TrelMessageBox::m_str_RegsItem;

namespace {

const char kKeyPrefix[] = "TREL/Gui/messageBox/";
const char kAnswerStyle[] = "background-color:" TREL_BRAND_COLOR ";border:0px;color:#ffffff;";

// QSettings groups nest, so the choices lie under USERLAYOUT/MESSAGEBOX/TREL/Gui/messageBox/. The
// version is kept at the top level and must be read or written before this call.
void openChoiceGroups(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("USERLAYOUT"));
    settings.beginGroup(QStringLiteral("MESSAGEBOX"));
}

TrelMessageRequest oneButton(TrelMessageRequest::Kind kind, QWidget *parent, const QString &title,
                             const QString &text, const QString &buttonText, QWidget *watched)
{
    TrelMessageRequest request;
    request.kind = kind;
    request.parent = parent;
    request.title = title;
    request.text = text;
    request.yesText = buttonText;
    request.watched = watched;
    return request;
}

int ask(const TrelMessageRequest &request)
{
    // A keyed info() that was suppressed leaves its key behind; without this an unkeyed message
    // would go out with that key still set.
    if (request.dontShowAgainKey.isEmpty())
        TrelMessageBox::m_str_RegsItem.clear();
    return TrelDialogs::message(request);
}

// Both warning kinds share an icon; they differ in run(), where only Warning accepts when the
// watched widget goes.
TrelMessageBox::MsgType typeOf(TrelMessageRequest::Kind kind)
{
    switch (kind) {
    case TrelMessageRequest::Choise:
        return TrelMessageBox::Question;
    case TrelMessageRequest::Error:
        return TrelMessageBox::Error;
    case TrelMessageRequest::Submit:
        return TrelMessageBox::Success;
    case TrelMessageRequest::Warning:
    case TrelMessageRequest::PlainWarning:
        return TrelMessageBox::Warning;
    case TrelMessageRequest::Info:
        break;
    }
    return TrelMessageBox::Information;
}

} // namespace

TrelMessageBox::TrelMessageBox(const QString &title, const QString &text, QWidget *parent,
                               const QString &yesText, const QString &cancelText,
                               const QString &noText)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_TrelMessageBox>())
{
    m_ui->setupUi(this);
    m_returnButton = m_ui->m_pMessageboxBtnYes;
    setFocusPolicy(Qt::StrongFocus);
    // An answer button appears only if its text is given, so all three start hidden.
    m_ui->m_pMessageboxBtnCancel->hide();
    m_ui->m_pMessageboxBtnNo->hide();
    m_ui->m_pMessageboxBtnYes->hide();
    m_ui->m_pMessageboxLabelTitle->setText(title);
    m_ui->m_pMessageboxLabelText->setText(text);
    if (!yesText.isEmpty()) {
        m_ui->m_pMessageboxBtnYes->setDefault(true);
        m_ui->m_pMessageboxBtnYes->setText(yesText);
        m_ui->m_pMessageboxBtnYes->show();
    }
    if (!cancelText.isEmpty()) {
        m_ui->m_pMessageboxBtnCancel->setText(cancelText);
        m_ui->m_pMessageboxBtnCancel->show();
    }
    if (!noText.isEmpty()) {
        m_ui->m_pMessageboxBtnNo->setText(noText);
        m_ui->m_pMessageboxBtnNo->show();
    }
    initWidget();
    m_ui->m_pMessageboxBtnYes->setFocus();
    m_dragging = false;
    // The dialog's style sheet cascades to its children, so the answer buttons need their own to
    // get the brand colour.
    setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    for (QPushButton *button :
         {m_ui->m_pMessageboxBtnYes, m_ui->m_pMessageboxBtnNo, m_ui->m_pMessageboxBtnCancel})
        button->setStyleSheet(QLatin1String(kAnswerStyle));
}

TrelMessageBox::~TrelMessageBox() = default;

// run() relies on the word wrap set here to measure the height, and shows the check box row again
// for a keyed request.
void TrelMessageBox::initWidget()
{
    adjustSize();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_ui->m_pMessageboxLabelText->setWordWrap(true);
    m_ui->m_pMessageboxLabelText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_ui->m_pCBWidget->hide();
}

void TrelMessageBox::setBoxType(MsgType type)
{
    const char *icon = nullptr;
    switch (type) {
    case Question:
        icon = ":/image/msg_choise.png";
        break;
    case Error:
        icon = ":/image/msg_error.png";
        break;
    case Information:
        icon = ":/image/msg_info.png";
        break;
    case Success:
        icon = ":/image/msg_right.png";
        break;
    case Warning:
        icon = ":/image/msg_warn.png";
        break;
    }
    if (icon)
        m_ui->m_pMessageboxLabelImg->setPixmap(QPixmap(QLatin1String(icon)));
}

int TrelMessageBox::run(const TrelMessageRequest &request)
{
    QString yes = request.yesText, cancel = request.cancelText, no = request.noText;
    // One explicit button text is enough to turn off the button flags and the default button named
    // with them.
    const bool byFlags = yes.isEmpty() && cancel.isEmpty() && no.isEmpty();
    if (byFlags) {
        // Ok and Yes share one button, and Yes wins if both flags are set. Yes with No gives the
        // texts "Yes" and "No" and an empty Cancel, whose button stays hidden.
        if (request.buttons & TrelMessageRequest::Ok)
            yes = tr("OK");
        if (request.buttons & TrelMessageRequest::Yes)
            yes = tr("Yes");
        if (request.buttons & TrelMessageRequest::Cancel)
            cancel = tr("Cancel");
        if (request.buttons & TrelMessageRequest::No)
            no = tr("No");
    }
    QString text = request.text;
    if (!request.informativeText.isEmpty())
        text += QStringLiteral("\n\n") + request.informativeText;

    if (request.dontShowAgainKey.isEmpty())
        m_str_RegsItem.clear();
    else
        m_str_RegsItem = QLatin1String(kKeyPrefix) + request.dontShowAgainKey;

    // On the heap: a parent destroyed while the box runs deletes the box with it.
    // A box without a parent belongs to the window in front (a modal dialog such as Copy
    // To): as its child it stays above it instead of opening behind it.
    QWidget *owner = TrelDialogPlacement::ownerFor(request.parent);
    // The QPointer turns null when a parent takes the box with it, which is how the code after
    // exec() knows not to delete it again.
    QPointer<TrelMessageBox> box = new TrelMessageBox(
        request.title, text, request.parent ? request.parent : owner, yes, cancel, no);
    // Over a window that stays on top (the Copy To dialog), a child alone still opens
    // behind it: the box stays on top as well.
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setBoxType(typeOf(request.kind));
    // A caller that made No or Cancel the default (an overwrite question) must not get a Yes
    // from a reflexive Return.
    if (byFlags && request.defaultButton == TrelMessageRequest::No && !no.isEmpty())
        box->m_returnButton = box->m_ui->m_pMessageboxBtnNo;
    else if (byFlags && request.defaultButton == TrelMessageRequest::Cancel && !cancel.isEmpty())
        box->m_returnButton = box->m_ui->m_pMessageboxBtnCancel;
    // Focus has to move too: a focused push button in a dialog answers Return itself, so Yes would
    // still be clicked.
    if (box->m_returnButton != box->m_ui->m_pMessageboxBtnYes) {
        box->m_ui->m_pMessageboxBtnYes->setDefault(false);
        box->m_returnButton->setDefault(true);
        box->m_returnButton->setFocus();
    }
    box->m_ui->m_pCBWidget->setVisible(!request.dontShowAgainKey.isEmpty());
    box->m_ui->m_pCheckbox->setVisible(request.showCheckBox);
    box->setFixedWidth(440);
    // The wrapped text grows the height, never the width.
    const int height = box->heightForWidth(440);
    // heightForWidth() gives -1 when the layout has no height that depends on the width; the size
    // hint serves then.
    box->resize(440, height > 0 ? height : box->sizeHint().height());
    const bool acceptOnLoss = request.kind == TrelMessageRequest::Warning;
    bool watchedGone = false;
    if (request.watched) {
        // The box is the context object, so the connection ends with it. run() returns only after
        // the box is gone, which keeps the reference to the local watchedGone valid.
        connect(request.watched, &QObject::destroyed, box, [&watchedGone, box, acceptOnLoss] {
            watchedGone = true;
            if (acceptOnLoss)
                box->accept();
            else
                box->reject();
        });
    }
    TrelDialogPlacement::centreOver(box, owner);
    // exec() reports a rejection when the box was deleted under it, so the answer is then worked
    // out from the flag: a Warning whose watched widget went answers Yes, other cases count as
    // closed.
    int result = box->exec();
    if (box)
        delete box;
    else
        result = (watchedGone && acceptOnLoss) ? TrelMessageYes : TrelMessageClosed;
    return result;
}

// The position is ignored; run() centres the box over its owner instead.
int TrelMessageBox::info(QWidget *parent, const QPoint &, const QString &title, const QString &text,
                         const QString &buttonText, QWidget *watched)
{
    return ask(oneButton(TrelMessageRequest::Info, parent, title, text, buttonText, watched));
}

int TrelMessageBox::info(const QString &key, QWidget *parent, const QPoint &, const QString &title,
                         const QString &text, const QString &buttonText, QWidget *watched)
{
    // isShowMessagebox() reads the key from the static, so it has to be set before the check.
    m_str_RegsItem = QLatin1String(kKeyPrefix) + key;
    if (!isShowMessagebox())
        return TrelMessageClosed;
    TrelMessageRequest request
        = oneButton(TrelMessageRequest::Info, parent, title, text, buttonText, watched);
    request.dontShowAgainKey = key;
    return ask(request);
}

int TrelMessageBox::error(QWidget *parent, const QPoint &, const QString &title,
                          const QString &text, const QString &buttonText, QWidget *watched)
{
    return ask(oneButton(TrelMessageRequest::Error, parent, title, text, buttonText, watched));
}

int TrelMessageBox::warning(QWidget *parent, const QPoint &, const QString &title,
                            const QString &text, const QString &buttonText, QWidget *watched)
{
    return ask(oneButton(TrelMessageRequest::Warning, parent, title, text, buttonText, watched));
}

int TrelMessageBox::submit(QWidget *parent, const QPoint &, const QString &title,
                           const QString &text, const QString &buttonText, QWidget *watched)
{
    return ask(oneButton(TrelMessageRequest::Submit, parent, title, text, buttonText, watched));
}

int TrelMessageBox::choise(QWidget *parent, const QPoint &pos, const QString &title,
                           const QString &text, const QString &yesText, const QString &cancelText,
                           QWidget *watched, const QString &noText)
{
    return choise(parent, pos, title, text, yesText, cancelText, false, watched, noText);
}

int TrelMessageBox::choise(QWidget *parent, const QPoint &, const QString &title,
                           const QString &text, const QString &yesText, const QString &cancelText,
                           bool showCheckBox, QWidget *watched, const QString &noText)
{
    TrelMessageRequest request
        = oneButton(TrelMessageRequest::Choise, parent, title, text, yesText, watched);
    request.cancelText = cancelText;
    request.noText = noText;
    request.showCheckBox = showCheckBox;
    return ask(request);
}

// With the same version, a choice that was never stored counts as show. With another version, the
// stored choices are deleted and the answer is true without a lookup. A first start with a
// non-empty version takes this path too.
bool TrelMessageBox::isShowMessagebox()
{
    QSettings settings;
    const QString version = QCoreApplication::applicationVersion();
    if (settings.value(QStringLiteral("Version")).toString() == version) {
        openChoiceGroups(settings);
        const QVariant stored = settings.value(m_str_RegsItem);
        return !stored.isValid() || stored.toBool();
    }
    settings.setValue(QStringLiteral("Version"), version);
    openChoiceGroups(settings);
    QString prefix = QLatin1String(kKeyPrefix);
    // Without its trailing slash the prefix names a group whose direct keys can be listed. A key
    // with a slash in it would lie in a subgroup and be kept.
    prefix.chop(1);
    settings.beginGroup(prefix);
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys)
        settings.remove(key);
    return true;
}

void TrelMessageBox::updateRegedit()
{
    // Stores true for show and false for a ticked box. Clearing the key afterwards keeps a later
    // box from writing to it.
    if (!m_str_RegsItem.isEmpty()) {
        QSettings settings;
        openChoiceGroups(settings);
        settings.setValue(m_str_RegsItem, !m_ui->m_pCBDontShow->isChecked());
    }
    m_str_RegsItem.clear();
}

// connectSlotsByName() in setupUi() ties this slot and the button slots below to their buttons by
// name, so a renamed slot or object loses its click. accept() gives 1, the code for Yes.
void TrelMessageBox::on_m_pMessageboxBtnYes_clicked()
{
    updateRegedit();
    accept();
}

void TrelMessageBox::on_m_pMessageboxBtnCancel_clicked()
{
    updateRegedit();
    done(TrelMessageCancel);
}

void TrelMessageBox::on_m_pMessageboxBtnNo_clicked()
{
    updateRegedit();
    done(TrelMessageNo);
}

void TrelMessageBox::on_m_pMessageboxBtnClose_clicked()
{
    updateRegedit();
    reject();
}

// Passes nothing on to QDialog, so Escape does not close the box. A Return that arrives here does
// nothing while the chosen button is hidden, as when no Yes text was given.
void TrelMessageBox::keyPressEvent(QKeyEvent *event)
{
    const bool confirm = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (confirm && m_returnButton->isVisible())
        m_returnButton->click();
    event->accept();
}

void TrelMessageBox::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    // The window has no frame, so it is dragged by its surface. A box at (100, 100) pressed at
    // (130, 110) keeps the offset (30, 10); moving the mouse to (200, 150) puts it at (170, 140).
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void TrelMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TrelMessageBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

#include "moc_TrelMessageBox.cpp"
