/*
 * Shows a fixed table of shortcuts as labels in a frameless, application-modal window. setupUi()
 * creates and names the widgets, then has retranslateUi() find them by object name to set their
 * texts, and connects the button slots by name. On macOS the constructor finally overwrites the
 * key labels that read differently there. The object names therefore tie table, texts and slots
 * together. With no system frame, the mouse handlers move the window and paintEvent() draws its
 * title band and body.
 */
#include "shell/KeyboardDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const Qt::WindowFlags keyboardDialogFlags
    = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

// Chooses font, margin and alignment in setupUi(); Empty also tells retranslateUi() to leave the
// label alone.
enum class Cell { Header, Key, Description, Empty };

struct KeyCell
{
    int row;
    int column;
    // Object name of the label and the key for finding it again; it must be unique, since
    // findChild() returns a single match.
    const char *name;
    const char *text;
    Cell kind;
};

// The card, row by row; (6, 2), (6, 3) and (7, 0) to (7, 3) hold no cell.
const KeyCell cells[] = {
    {0, 0, "label_key_t1", "Project File", Cell::Header},
    {0, 1, "label_hollow1", "", Cell::Empty},
    {0, 2, "label_key_t2", "Models", Cell::Header},
    {0, 3, "label_hollow2", "", Cell::Empty},
    {0, 4, "label_key_t3", "Tools", Cell::Header},
    {0, 5, "label_hollow3", "", Cell::Empty},
    {1, 0, "label_key_c18", "Ctrl+N", Cell::Key},
    {1, 1, "label_key_c2", "New Project", Cell::Description},
    {1, 2, "label_key_c22", "Ctrl+O", Cell::Key},
    {1, 3, "label_key_c19", "Add Model", Cell::Description},
    {1, 4, "label_key_c7", "M", Cell::Key},
    {1, 5, "label_key_c26", "Position", Cell::Description},
    {2, 0, "label_key_c1", "Ctrl+S", Cell::Key},
    {2, 1, "label_key_c3", "Save Project", Cell::Description},
    {2, 2, "label_key_c4", "Ctrl+A", Cell::Key},
    {2, 3, "label_key_c5", "Select All", Cell::Description},
    {2, 4, "label_key_c27", "R", Cell::Key},
    {2, 5, "label_key_c32", "Rotation", Cell::Description},
    {3, 0, "label_key_t4", "Operation", Cell::Header},
    {3, 1, "label_hollow4", "", Cell::Empty},
    {3, 2, "label_key_c21", "Ctrl+Shift+A", Cell::Key},
    {3, 3, "label_key_c10", "Deselect All", Cell::Description},
    {3, 4, "label_key_c9", "S", Cell::Key},
    {3, 5, "label_key_c11", "Size", Cell::Description},
    {4, 0, "label_key_c8", "Ctrl+Q", Cell::Key},
    {4, 1, "label_key_c13", "Cancel", Cell::Description},
    {4, 2, "label_key_c20", "Ctrl+D", Cell::Key},
    {4, 3, "label_key_c24", "Duplicate Selected", Cell::Description},
    {4, 4, "label_key_c29", "G", Cell::Key},
    {4, 5, "label_key_c34", "Supports", Cell::Description},
    {5, 0, "label_key_c17", "Ctrl+Z", Cell::Key},
    {5, 1, "label_key_c12", "Undo", Cell::Description},
    {5, 2, "label_key_c6", "Delete", Cell::Key},
    {5, 3, "label_key_c25", "Delete Selected", Cell::Description},
    {5, 4, "label_key_c30", "L", Cell::Key},
    {5, 5, "label_key_c23", "Slice", Cell::Description},
    {6, 0, "label_key_c14", "Ctrl+Y", Cell::Key},
    {6, 1, "label_key_c15", "Redo", Cell::Description},
    {6, 4, "label_key_c31", "U", Cell::Key},
    {6, 5, "label_key_c16", "Upload", Cell::Description},
    {7, 4, "label_key_c31_2", "P", Cell::Key},
    {7, 5, "label_key_c16_2", "Printer", Cell::Description},
};

// A pointSize of 0 keeps the default size, because setPointSize() accepts only values above zero.
QFont keyboardCalibri(int pointSize, bool bold)
{
    QFont font(QStringLiteral("Calibri"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

KeyboardDialog::KeyboardDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
#ifdef Q_OS_MACOS
    // Runs after setupUi() has set the Ctrl texts; another retranslateUi() would bring those back.
    // A name without a label is skipped.
    for (const auto &name : macKeyNames()) {
        if (auto *label = findChild<QLabel *>(name.first))
            label->setText(name.second);
    }
#endif
    // This replaces the flags QDialog chose for itself. Changing flags hides a window that is
    // already showing, so it is done here, before the first show.
    setWindowFlags(keyboardDialogFlags);
    setWindowModality(Qt::ApplicationModal);
}

KeyboardDialog::~KeyboardDialog() = default;

QList<QPair<QString, QString>> KeyboardDialog::macKeyNames()
{
    // The names must match those in cells. Single-letter keys such as M or R are not listed and
    // keep their table text.
    return {
        {QStringLiteral("label_key_c18"), QStringLiteral("command+N")},
        {QStringLiteral("label_key_c22"), QStringLiteral("command+O")},
        {QStringLiteral("label_key_c1"), QStringLiteral("command+S")},
        {QStringLiteral("label_key_c4"), QStringLiteral("command+A")},
        {QStringLiteral("label_key_c21"), QStringLiteral("command+shift+A")},
        {QStringLiteral("label_key_c8"), QStringLiteral("command+Q")},
        {QStringLiteral("label_key_c20"), QStringLiteral("command+D")},
        {QStringLiteral("label_key_c17"), QStringLiteral("command+Z")},
        {QStringLiteral("label_key_c6"), QStringLiteral("fn+delete")},
        {QStringLiteral("label_key_c14"), QStringLiteral("command+Y")},
    };
}

void KeyboardDialog::setupUi()
{
    setObjectName(QStringLiteral("KeyboardDialog"));
    resize(576, 461);
    setWindowOpacity(1.0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 4);

    auto *titleRow = new QWidget(this);
    titleRow->setObjectName(QStringLiteral("m_pWidgetupAboutus"));
    // Starting at the top margin of 2, the row ends at 2 + 42 = 44, inside the 50-pixel band
    // paintEvent() draws behind it.
    titleRow->setFixedHeight(42);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(8, 0, 6, 2);
    auto *title = new QLabel(titleRow);
    title->setObjectName(QStringLiteral("m_pLabelTitle"));
    title->setFont(keyboardCalibri(0, true));
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    auto *close = new QPushButton(titleRow);
    close->setObjectName(QStringLiteral("m_pBtnAboutusClose"));
    close->setFixedSize(15, 15);
    close->setIconSize(QSize(22, 22));
    titleLayout->addWidget(close);
    column->addWidget(titleRow);

    auto *keys = new QWidget(this);
    keys->setObjectName(QStringLiteral("m_keyMain"));
    m_grid = new QGridLayout(keys);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    // Position comes from row and column, not from the order in the table: (6, 4) may directly
    // follow (6, 1), and the columns between stay blank.
    for (const KeyCell &cell : cells) {
        auto *label = new QLabel(keys);
        label->setObjectName(QLatin1String(cell.name));
        switch (cell.kind) {
        case Cell::Header:
            label->setFont(keyboardCalibri(12, true));
            label->setMargin(0);
            break;
        case Cell::Key:
            label->setFont(keyboardCalibri(0, true));
            label->setMargin(10);
            break;
        case Cell::Description:
            label->setFont(keyboardCalibri(0, false));
            label->setMargin(10);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case Cell::Empty:
            break;
        }
        m_grid->addWidget(label, cell.row, cell.column);
    }
    column->addWidget(keys);

    auto *under = new QWidget(this);
    under->setObjectName(QStringLiteral("m_pwidgetKeyUnder"));
    under->setMaximumHeight(50);
    auto *buttons = new QHBoxLayout(under);
    buttons->addStretch();
    auto *ok = new QPushButton(under);
    ok->setObjectName(QStringLiteral("Key_OK"));
    ok->setFixedSize(80, 23);
    ok->setFont(keyboardCalibri(13, false));
    ok->setStyleSheet(QStringLiteral("border-color: rgb(108, 108, 108);"));
    buttons->addWidget(ok);
    column->addWidget(under);

    // Both calls need the finished widgets: the first looks them up by object name, the second
    // pairs a child such as Key_OK and its clicked signal with on_Key_OK_clicked().
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void KeyboardDialog::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("KeyboardDialog", "Dialog"));
    // The lookups are used without a null check, so a widget renamed in setupUi() must be renamed
    // here too.
    findChild<QLabel *>(QStringLiteral("m_pLabelTitle"))
        ->setText(QCoreApplication::translate("KeyboardDialog", "Keyboard Shortcuts"));
    findChild<QPushButton *>(QStringLiteral("Key_OK"))
        ->setText(QCoreApplication::translate("KeyboardDialog", "OK"));
    for (const KeyCell &cell : cells) {
        if (cell.kind != Cell::Empty)
            findChild<QLabel *>(QLatin1String(cell.name))
                ->setText(QCoreApplication::translate("KeyboardDialog", cell.text));
    }
}

void KeyboardDialog::on_m_pBtnAboutusClose_clicked()
{
    close();
}

void KeyboardDialog::on_Key_OK_clicked()
{
    // Closing a visible QDialog rejects it, so OK gives the same result as the close button:
    // Rejected.
    close();
}

void KeyboardDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Where the pointer sits inside the window. Window at (100, 80), press at (130, 95): offset
    // (30, 15); moving the pointer to (230, 195) then puts the window at (200, 180).
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void KeyboardDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Exact comparison: with a second button held as well, the window stays put.
    if (!m_dragging || event->buttons() != Qt::LeftButton)
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void KeyboardDialog::mouseReleaseEvent(QMouseEvent *)
{
    // The release of any button ends the drag, not just the left one.
    m_dragging = false;
}

void KeyboardDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // At the initial 576 by 461 the body is 552 by 437, starting at (12, 12). The band comes
    // second so that it covers the top of the body.
    painter.drawRect(12, 12, width() - 24, height() - 24);
    painter.setPen(QColor(0, 0, 0, 50));
    painter.setBrush(QColor(0, 161, 222));
    painter.drawRect(0, 0, width(), 50);
    // Ended before the base handler runs, as a widget takes one active painter at a time.
    painter.end();
    QDialog::paintEvent(event);
}

#include "moc_KeyboardDialog.cpp"
