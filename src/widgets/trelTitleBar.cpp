/*
 * Builds the bar's icon, title and seven buttons, and turns clicks and mouse events into calls on
 * the window that frameWindow finds. Which of the maximise and restore buttons is hidden is shared
 * state: the click slots swap them, painting sets them again from the window, and drags and double
 * clicks read them. The constructor must create the controls before it connects them and sets
 * their tool tips, since both steps use the button pointers unchecked.
 */
#include "widgets/trelTitleBar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The object name is also the key by which button() finds the button.
QPushButton *titleButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(30, 30);
    return button;
}

} // namespace

trelTitleBar::trelTitleBar(QWidget *parent)
    : QWidget(parent)
{
    initControl();
    initConnections();
    retranslateUi();
}

trelTitleBar::~trelTitleBar() = default;

void trelTitleBar::initControl()
{
    m_icon = new QLabel(this);
    m_icon->setFixedSize(30, 30);
    m_icon->setStyleSheet(QStringLiteral("background-image:url(:/trel.ico)"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("TitleContent"));
    m_title->setText(QStringLiteral("TREL Dental"));
    m_title->setStyleSheet(QStringLiteral("color:white;padding-left:10px;font-size:18px;"));
    m_title->setAttribute(Qt::WA_TranslucentBackground);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_min = titleButton(this, "ButtonMin");
    m_restore = titleButton(this, "ButtonRestore");
    m_restore->setCheckable(false);
    m_max = titleButton(this, "ButtonMax");
    m_close = titleButton(this, "ButtonClose");
    m_help = titleButton(this, "ButtonHelp");
    m_set = titleButton(this, "ButtonSet");
    m_hide = titleButton(this, "ButtonHide");
    // These two take part in the layout but start hidden; nothing in this class shows them, so a
    // caller has to, through button().
    m_help->hide();
    m_set->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addItem(new QSpacerItem(100, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QPushButton *button : {m_help, m_set, m_hide, m_min, m_restore, m_max, m_close})
        layout->addWidget(button);

    setFixedHeight(30);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void trelTitleBar::initConnections()
{
    connect(m_min, &QPushButton::clicked, this, &trelTitleBar::onButtonMinClicked);
    connect(m_restore, &QPushButton::clicked, this, &trelTitleBar::onButtonRestoreClicked);
    connect(m_max, &QPushButton::clicked, this, &trelTitleBar::onButtonMaxClicked);
    connect(m_close, &QPushButton::clicked, this, &trelTitleBar::onButtonCloseClicked);
    connect(m_help, &QPushButton::clicked, this, &trelTitleBar::onButtonHelpClicked);
    connect(m_set, &QPushButton::clicked, this, &trelTitleBar::onButtonSetClicked);
    connect(m_hide, &QPushButton::clicked, this, &trelTitleBar::onButtonHideClicked);
}

void trelTitleBar::retranslateUi()
{
    m_min->setToolTip(QStringLiteral("Minimize"));
    m_restore->setToolTip(QStringLiteral("Restore"));
    m_max->setToolTip(QStringLiteral("Maximize"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_help->setToolTip(QStringLiteral("Help"));
    m_set->setToolTip(QStringLiteral("SET"));
    m_hide->setToolTip(QStringLiteral("Help"));
}

// Looks among the bar's own children only and returns null when no button has that name, for
// example anything but "ButtonMin" and its like.
QPushButton *trelTitleBar::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName, Qt::FindDirectChildrenOnly);
}

void trelTitleBar::onButtonMinClicked()
{
    if (QWidget *frame = frameWindow())
        frame->showMinimized();
}

void trelTitleBar::onButtonMaxClicked()
{
    // Emitted before the window grows, while the restore slot emits its 1 after the window has
    // shrunk; receivers see the old size here and must not measure the window for the new one.
    emit signalSetPrintSettingSize(2);
    if (QWidget *frame = frameWindow())
        frame->showMaximized();
    m_max->hide();
    m_restore->show();
}

void trelTitleBar::onButtonRestoreClicked()
{
    if (QWidget *frame = frameWindow())
        frame->showNormal();
    m_restore->hide();
    m_max->show();
    m_restore->setChecked(false);
    emit signalSetPrintSettingSize(1);
}

QWidget *trelTitleBar::frameWindow() const
{
    // The window, not the parent: in a layout the parent is the widget that holds the bar,
    // which closing or moving would only take out of the window.
    QWidget *frame = window();
    return frame != this ? frame : nullptr;
}

void trelTitleBar::onButtonCloseClicked()
{
    if (QWidget *frame = frameWindow())
        frame->close();
}

void trelTitleBar::onButtonHelpClicked()
{
    emit signalButtonHelpClicked();
}

void trelTitleBar::onButtonSetClicked()
{
    emit signalButtonSetClicked();
}

void trelTitleBar::onButtonHideClicked()
{
    emit sig_showHelpMenu();
}

// Shows the title from a moving start, one character further each tick. For "ABC" the label shows
// ABC, BC, C and then nothing; the position is then 4, past the length of 3, and goes back to 0.
// The position is static, so all bars in the process share it.
void trelTitleBar::onRollTitle()
{
    static int position = 0;
    if (position > m_titleText.length())
        position = 0;
    m_title->setText(m_titleText.mid(position));
    ++position;
}

bool trelTitleBar::isMaximisedFromBar() const
{
    // Asks whether the button was hidden explicitly, not whether it is visible, so a bar not yet
    // on screen does not count as maximised. With the other button types the answer is false and
    // the window can be dragged.
    return m_buttonType == MinimiseMaximiseClose && m_max->isHidden();
}

void trelTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (!isMaximisedFromBar()) {
        m_pressed = true;
        // Global coordinates, because the bar moves along with the window and a local position
        // would hardly change during a drag.
        m_dragStart = event->globalPosition().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void trelTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *frame = frameWindow();
    // The flag is set only by a press on a window that is not maximised, so a maximised one stays
    // put.
    if (m_pressed && frame) {
        const QPoint now = event->globalPosition().toPoint();
        const QPoint offset = now - m_dragStart;
        // The start moves along, so each event adds only its own step: from (100, 100) to (110,
        // 105) the window moves by (10, 5), and the next event counts from there.
        m_dragStart = now;
        frame->move(frame->pos() + offset);
    }
    QWidget::mouseMoveEvent(event);
}

void trelTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void trelTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Goes through the button slots, so a double click also swaps the buttons and emits
    // signalSetPrintSettingSize. The other button types ignore it.
    if (m_buttonType == MinimiseMaximiseClose) {
        if (!m_max->isHidden())
            onButtonMaxClicked();
        else
            onButtonRestoreClicked();
    }
    QWidget::mouseDoubleClickEvent(event);
}

void trelTitleBar::paintEvent(QPaintEvent *event)
{
    if (!m_transparent) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(0, 0, width(), height()), 3, 3);
        painter.fillPath(path, QColor(m_red, m_green, m_blue));
    }
    if (QWidget *parent = parentWidget()) {
        // The bar follows its parent's width at each paint: a parent 800 wide with a border width
        // of 10 gives 790. The comparison avoids setting the same width again, which would be
        // needless layout work inside a paint.
        const int wanted = parent->width() - m_borderWidth;
        if (width() != wanted)
            setFixedWidth(wanted);
        // Read from the window itself, so a state changed by other means than the bar's buttons
        // reaches them with the next paint.
        const bool maximised = frameWindow() && frameWindow()->isMaximized();
        m_max->setVisible(!maximised);
        m_restore->setVisible(maximised);
    }
    QWidget::paintEvent(event);
}

void trelTitleBar::setBackgroundColor(int r, int g, int b, bool transparent)
{
    m_red = r;
    m_green = g;
    m_blue = b;
    m_transparent = transparent;
    update();
}

void trelTitleBar::setTitleIcon(const QString &path, QSize size)
{
    // Stretched to exactly the given size; an icon that is not of that shape is distorted.
    m_icon->setPixmap(QPixmap(path).scaled(size, Qt::IgnoreAspectRatio));
}

void trelTitleBar::setTitleContent(const QString &text, int pointSize)
{
    QFont font = m_title->font();
    font.setPointSize(pointSize);
    m_title->setFont(font);
    m_title->setText(text);
    m_titleText = text;
}

void trelTitleBar::setTitleText(const QString &text)
{
    m_title->setText(text);
    // Kept apart from the label, because rolling replaces the label's text with its tail;
    // titleText() and onRollTitle need the whole.
    m_titleText = text;
}

void trelTitleBar::setTitleWidth(int width)
{
    // Holds for a bar without a parent; with one, the next paint puts the parent's width less the
    // border in its place.
    setFixedWidth(width);
}

void trelTitleBar::setButtonType(ButtonType type)
{
    m_buttonType = type;
    switch (type) {
    case MinimiseClose:
        m_restore->hide();
        m_max->hide();
        break;
    case MinimiseMaximiseClose:
        break;
    case CloseOnly:
        m_min->hide();
        m_restore->hide();
        m_max->hide();
        break;
    }
}

void trelTitleBar::setTitleRoll()
{
    // The unique connection lets this be called again without moving the title two characters a
    // tick; a repeated call only restarts the 200 ms interval.
    connect(&m_rollTimer, &QTimer::timeout, this, &trelTitleBar::onRollTitle, Qt::UniqueConnection);
    m_rollTimer.start(200);
}

// The bar only stores these values for its caller and does not apply them. Until the first save
// the size reads (-1, -1), which Qt treats as invalid.
void trelTitleBar::saveRestoreInfo(const QPoint &point, const QSize &size)
{
    m_restorePos = point;
    m_restoreSize = size;
}

void trelTitleBar::getRestoreInfo(QPoint &point, QSize &size) const
{
    point = m_restorePos;
    size = m_restoreSize;
}

void trelTitleBar::loadStyleSheet(const QString &name)
{
    QFile file(QStringLiteral(":/Resources/") + name + QStringLiteral(".css"));
    // Added after the present sheet, so at equal specificity the new rules win; loading the same
    // name twice appends it twice. A file that cannot be opened leaves the sheet as it was.
    if (file.open(QIODevice::ReadOnly))
        setStyleSheet(styleSheet() + QString::fromUtf8(file.readAll()));
}

#include "moc_trelTitleBar.cpp"
