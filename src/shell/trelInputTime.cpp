/*
 * Implements a frameless dialog that asks for a number of seconds, and a widget that prepares the
 * start-up picture. The dialog returns its answer as the result code: confirm() passes the number
 * to done(), and cancle() rejects with 0. As there is no system frame, the mouse handlers move the
 * window themselves, sharing a flag and the grab offset between press, move and release. The boot
 * screen does its work in the constructor and afterwards just hands out the finished pixmap.
 */
#include "shell/trelInputTime.h"

#include "shell/TrelMainWindow.h"
#include "widgets/TrelButton.h"
#include "widgets/TrelLineEdit.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelTextButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The strings are moved into members, so the body must use m_title and m_promptText; the
// parameters are left in an unspecified state.
trelInputTime::trelInputTime(QWidget *parent, QString title, QString prompt, QString warning)
    : QDialog(parent)
    , m_title(std::move(title))
    , m_promptText(std::move(prompt))
    , m_warning(std::move(warning))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);

    auto *titleLabel = new QLabel(m_title, this);
    titleLabel->setObjectName(QStringLiteral("m_pLabelTitle"));
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setFixedHeight(23);
    m_close = new TrelPushButton(this);
    m_close->setObjectName(QStringLiteral("m_pBtnClose"));
    m_close->loadPixmap(QStringLiteral(":/image/logwin_close"), false);

    m_prompt = new QLabel(m_promptText, this);
    m_prompt->setObjectName(QStringLiteral("title_label"));
    m_prompt->setWordWrap(false);

    m_timeLabel = new QLabel(tr("Time:"), this);
    m_timeLabel->setFixedWidth(120);

    m_field = new TrelLineEdit(this);
    m_field->setText(QStringLiteral("10"));
    m_field->setDoubleRange(1, 99);
    m_field->setText(QStringLiteral("10"));
    m_field->setTextMargins(5, 0, 0, 0);
    m_field->setN(1);
    m_field->b_stepEnabled = true;
    m_field->secondlabelshow();
    // One or two digits, the first not 0: replaces the field's own range validator.
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[1-9][0-9]{0,1}")), m_field));

    m_ok = new TrelTextButton(this);
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(90, 23);
    // Enter in the dialog triggers this button.
    m_ok->setDefault(true);
    m_cancel = new TrelTextButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(90, 23);

    auto *column = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel, 0, Qt::AlignLeft);
    titleRow->addStretch();
    titleRow->addWidget(m_close, 0, Qt::AlignRight);
    column->addLayout(titleRow);
    column->addStretch();
    column->addWidget(m_prompt, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addStretch();
    fieldRow->addWidget(m_timeLabel);
    fieldRow->addSpacing(10);
    fieldRow->addWidget(m_field);
    fieldRow->addStretch();
    column->addLayout(fieldRow);
    column->addSpacing(10);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    column->addLayout(buttonRow);
    column->addStretch();

    // The close button and Cancel share a slot, so both end with result 0.
    connect(m_close, &QPushButton::clicked, this, &trelInputTime::cancle);
    connect(m_cancel, &QPushButton::clicked, this, &trelInputTime::cancle);
    connect(m_ok, &QPushButton::clicked, this, &trelInputTime::confirm);

    setFixedSize(440, 180);
}

trelInputTime::~trelInputTime() = default;

void trelInputTime::confirm()
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        // Rejecting first hides this dialog, which stays on top of other windows, before the
        // warning appears. The warning is therefore parented to the main window's central widget,
        // or has no parent and the position (0, 0) while there is no main window.
        reject();
        QWidget *centre = g_main ? g_main->centralWidget() : nullptr;
        const QPoint where = centre ? centre->mapToGlobal(centre->pos()) : QPoint();
        TrelMessageBox::warning(centre, where, tr("Warning"), m_warning, tr("OK"));
        return;
    }
    bool ok = false;
    // The validator restrains typing, but text set in code bypasses it, so a failed conversion is
    // still handled, as a cancel.
    const int value = text.toInt(&ok, 10);
    if (ok) {
        // Written on success alone: after a cancel time() still gives 10 or the last confirmed
        // value, so the result of exec() is what tells the two apart.
        m_time = value;
        // The number doubles as the dialog's result code. QDialog emits accepted() just for code
        // 1, so a time of 10 emits finished(10) and neither accepted() nor rejected(); a listener
        // should use finished().
        done(value);
    } else {
        reject();
    }
    // The dialog is already hidden here, so close() leaves the result alone. On a visible dialog
    // it would reject and turn the result into 0, which is why done() comes first.
    close();
}

void trelInputTime::cancle()
{
    reject();
    close();
}

void trelInputTime::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // Only the title band drags.
    m_dragging = point.y() < 31;
    if (m_dragging)
        m_dragOffset = point;
}

void trelInputTime::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() gives the buttons held down; button() is always NoButton in a move event.
    if (!(event->buttons() & Qt::LeftButton) || !m_dragging)
        return;
    // Keeps the grabbed point under the pointer. Pressed at (100, 10) and now at (130, 15), a
    // window at (200, 200) moves to (230, 205), where the pointer is at (100, 10) of the window
    // again.
    move(pos() + event->position().toPoint() - m_dragOffset);
}

void trelInputTime::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// Order matters: the blue band, 50 high, is painted over the top of the white area. It is taller
// than the 31 pixels that react to dragging.
void trelInputTime::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(12, 12, width() - 24, height() - 24);
    painter.setPen(QColor(0, 0, 0, 50));
    painter.setBrush(QColor(0, 161, 222));
    painter.drawRect(0, 0, width(), 50);
    painter.end();
    QDialog::paintEvent(event);
}

TrelBootScreen::TrelBootScreen(QWidget *parent)
    : QWidget(parent)
{
    const QPixmap source(QStringLiteral(":/image/bootScreen.png"));
    // A missing picture stays null: nothing to paint on.
    if (source.isNull())
        return;
    // Stretched to a fixed size whatever the source measures, because the text below is placed at
    // fixed pixel positions in this picture.
    m_picture = source.scaled(1673, 929, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&m_picture);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Microsoft YaHei"));
    // A size in pixels keeps the text in proportion to the picture on any screen density.
    font.setPixelSize(12);
    painter.setFont(font);
    // mid(8) drops the first eight characters of the application version; a version of eight or
    // fewer leaves nothing after the product name.
    const QString lines[] = {
        tr("TREL Dental %1").arg(QCoreApplication::applicationVersion().mid(8)),
        tr("Copyright \u00a9 2020-2026"),
        tr("Trel Dental"),
        tr("All rights reserved."),
    };
    // drawText() takes the baseline, not the top: the four lines sit at 490, 505, 520 and 535.
    int baseline = 490;
    for (const QString &line : lines) {
        painter.drawText(520, baseline, line);
        baseline += 15;
    }
}

#include "moc_trelInputTime.cpp"
