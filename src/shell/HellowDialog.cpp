/*
 * Shows a frameless "What's New?" dialog made of five stacked pages, opened on the last one. The
 * form class builds the pages and a footer with two arrows and five dots, while the dialog class
 * handles paging, dragging and painting. An arrow click goes from the current index through
 * previousPage or nextPage to dotOfPage and then showPage; a dot click calls showPage directly.
 * The constructor and init both select the last page and hide the footer's buttons, so the close
 * button is the control left on view.
 */
#include "shell/HellowDialog.h"

#include "widgets/TrelThemeColors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Holds plain pointers into the dialog's widget tree, which owns and deletes the widgets. The
// index into pages and titles equals the page's index in the stack, but a dot's index does not
// always equal its page; dotOfPage translates between them.
class Ui_HellowDialog
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *pages[5] = {};
    QLabel *titles[5] = {};
    QWidget *widget_footer = nullptr;
    QPushButton *pushButton_pre = nullptr;
    QPushButton *pushButton_next = nullptr;
    QPushButton *dots[5] = {};
    QLabel *title_label = nullptr;
    QPushButton *m_pBtnAboutusClose = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

namespace {

const Qt::WindowFlags helloDialogFlags
    = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

// Creates a label at a fixed place in its parent, outside any layout; the parent owns it.
QLabel *label(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *result = new QLabel(parent);
    result->setObjectName(name);
    result->setGeometry(geometry);
    return result;
}

// Wraps a title in rich text whose 16pt size and alignment override the label's own font and
// alignment. Escaping turns "C&B" into "C&amp;B", so the text cannot be read as markup.
QString headline(const QString &text, bool centred, bool blue)
{
    return QStringLiteral("<html><head/><body><p align=\"%1\"><span "
                          "style=\"font-size:16pt;%2\">%3</span></p></body></html>")
        .arg(centred ? QStringLiteral("center") : QStringLiteral("left"),
             blue ? QStringLiteral(" color:#00aaff;") : QString(), text.toHtmlEscaped());
}

} // namespace

void Ui_HellowDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HellowDialog"));
    dialog->resize(651, 419);
    dialog->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\n"));

    verticalLayoutWidget = new QWidget(dialog);
    verticalLayoutWidget->setObjectName(QStringLiteral("verticalLayoutWidget"));
    // The column is 461 high against the dialog's 419, so its lowest 42 pixels, part of the
    // footer, lie below the window's edge at the starting size.
    verticalLayoutWidget->setGeometry(0, 0, 651, 461);
    auto *column = new QVBoxLayout(verticalLayoutWidget);
    column->setContentsMargins(0, 0, 0, 0);

    stackedWidget = new QStackedWidget(verticalLayoutWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    QFont headlineFont(QStringLiteral("Calibri"));
    headlineFont.setPointSize(13);
    headlineFont.setBold(true);
    const QRect titleGeometry[4]
        = {{110, 60, 431, 71}, {80, 60, 491, 71}, {110, 10, 431, 111}, {180, 90, 330, 71}};
    const char *const pictures[4] = {":/image/hellow/p1_i1.jpg", ":/image/hellow/p2_i1.jpg",
                                     ":/image/hellow/p3_i1.jpg", ":/image/hellow/p4_i1.jpg"};
    // Builds the first four pages, which differ in picture, title position and row width. Object
    // names count from 1: index 0 gives page1, label_P1_I1 and label_P1_title.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        pages[i] = new QWidget(stackedWidget);
        pages[i]->setObjectName(QStringLiteral("page") + n);
        auto *row = new QWidget(pages[i]);
        row->setGeometry(0, -10, i == 3 ? 718 : 651, 385);
        auto *rowLayout = new QHBoxLayout(row);
        auto *picture = new QLabel(row);
        picture->setObjectName(QStringLiteral("label_P%1_I1").arg(n));
        picture->setFixedSize(490, 355);
        picture->setScaledContents(true);
        picture->setStyleSheet(QStringLiteral("image: url(%1);").arg(QLatin1String(pictures[i])));
        rowLayout->addWidget(picture);
        auto *content = new QLabel(row);
        content->setObjectName(QStringLiteral("label_P%1_content").arg(n));
        content->setTextFormat(Qt::RichText);
        content->setWordWrap(true);
        content->setMinimumWidth(259);
        // A height limit of 0 keeps the label in the row without letting it show anything.
        content->setMaximumHeight(0);
        rowLayout->addWidget(content);
        titles[i] = label(pages[i], QStringLiteral("label_P%1_title").arg(n), titleGeometry[i]);
        titles[i]->setMinimumSize(108, 28);
        titles[i]->setFont(headlineFont);
        titles[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        titles[i]->setWordWrap(true);
        // The title is placed by hand over the picture row, so it has to stay above it in the
        // stacking order.
        titles[i]->raise();
        stackedWidget->addWidget(pages[i]);
    }

    // The fifth page has its own header and close button. It must be added after the others,
    // because nextPage treats the last index as a special page.
    pages[4] = new QWidget(stackedWidget);
    pages[4]->setObjectName(QStringLiteral("page5"));
    auto *header = new QWidget(pages[4]);
    header->setObjectName(QStringLiteral("widget_header"));
    header->setGeometry(0, 0, 649, 43);
    header->setStyleSheet(
        QStringLiteral("background-color: " TREL_BRAND_COLOR ";\ncolor:rgb(255,255,255);"));
    title_label = label(header, QStringLiteral("title_label"), QRect(10, 0, 161, 41));
    QFont titleFont;
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title_label->setFont(titleFont);
    title_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pBtnAboutusClose = new QPushButton(header);
    m_pBtnAboutusClose->setObjectName(QStringLiteral("m_pBtnAboutusClose"));
    m_pBtnAboutusClose->setGeometry(620, 10, 15, 15);
    m_pBtnAboutusClose->setFixedSize(15, 15);
    m_pBtnAboutusClose->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/msb_close.png);}"
                       "QPushButton:hover{border-image:url(:/image/msb_close_hover.png);}"
                       "QPushButton:pressed{border-image:url(:/image/msb_close.png);}"));
    titles[4] = label(pages[4], QStringLiteral("label_P5_title"), QRect(40, 300, 581, 90));
    // Black applies only to text without a colour of its own; the headline set in retranslateUi
    // carries its own blue.
    titles[4]->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    titles[4]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    titles[4]->setWordWrap(true);
    auto *picture5 = label(pages[4], QStringLiteral("label_P5_I1"), QRect(90, 50, 490, 255));
    picture5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture5->setScaledContents(true);
    picture5->setStyleSheet(QStringLiteral("image: url(:/image/hellow/p5_i1.png);"));
    stackedWidget->addWidget(pages[4]);
    column->addWidget(stackedWidget);

    widget_footer = new QWidget(verticalLayoutWidget);
    widget_footer->setObjectName(QStringLiteral("widget_footer"));
    widget_footer->setFixedHeight(55);
    auto *strip = new QWidget(widget_footer);
    strip->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    strip->setGeometry(-1, 3, 651, 53);
    auto *row = new QHBoxLayout(strip);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    // The bottom margin of 29 leaves 53 - 29 = 24 pixels of the strip, enough for the 18-pixel
    // arrows.
    row->setContentsMargins(39, 0, 39, 29);
    pushButton_pre = new QPushButton(strip);
    pushButton_pre->setObjectName(QStringLiteral("pushButton_pre"));
    pushButton_pre->setMaximumSize(14, 18);
    row->addWidget(pushButton_pre);
    row->addStretch();
    for (int i = 0; i < 5; ++i) {
        dots[i] = new QPushButton(strip);
        dots[i]->setObjectName(QStringLiteral("pushButton_selected%1").arg(i));
        dots[i]->setMaximumSize(9, 9);
        // A checkable button toggles itself when clicked, so a click on the checked dot would
        // clear it; showPage sets every dot again afterwards.
        dots[i]->setCheckable(true);
        if (i < 2)
            dots[i]->setCursor(Qt::PointingHandCursor);
        row->addWidget(dots[i]);
    }
    dots[0]->setChecked(true);
    row->addStretch();
    pushButton_next = new QPushButton(strip);
    pushButton_next->setObjectName(QStringLiteral("pushButton_next"));
    pushButton_next->setMaximumSize(14, 18);
    row->addWidget(pushButton_next);
    column->addWidget(widget_footer);

    retranslateUi(dialog);
    stackedWidget->setCurrentWidget(pages[4]);
    // Connects the on_..._clicked slots by object name, so it has to follow the creation and
    // naming of all buttons.
    QMetaObject::connectSlotsByName(dialog);
}

// The English texts are lookup keys and must match the translation files exactly, spaces included.
// Only the fifth headline is left-aligned and blue; the other four are centred and take the
// dialog's white.
void Ui_HellowDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("HellowDialog", "Dialog"));
    titles[0]->setText(headline(
        QCoreApplication::translate("HellowDialog", "The segment of slices change to be colorful"),
        true, false));
    titles[1]->setText(
        headline(QCoreApplication::translate("HellowDialog",
                                             "Added the function of Edge Flickering in slice"),
                 true, false));
    titles[2]->setText(headline(
        QCoreApplication::translate(
            "HellowDialog",
            "Optimized the liquid level calibration process of the first generation printer"),
        true, false));
    titles[3]->setText(
        headline(QCoreApplication::translate("HellowDialog", "Show and hide the  Manipulators "),
                 true, false));
    titles[4]->setText(headline(
        QCoreApplication::translate(
            "HellowDialog",
            "New resin types as follows and their print paramters were released in this update: "
            "tClear Aligner, tDental Cast, tDental C&B, tDental Denture base and tDental IDB."),
        false, true));
    title_label->setText(QCoreApplication::translate("HellowDialog", "What's New?"));
}

HellowDialog::HellowDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_HellowDialog>())
{
    m_ui->setupUi(this);
    // Set before the dialog is first shown, since changing the flags of a visible window hides it.
    setWindowFlags(helloDialogFlags);
    setWindowModality(Qt::ApplicationModal);
    m_ui->stackedWidget->setCurrentWidget(m_ui->pages[4]);
    hideNavigation();
}

HellowDialog::~HellowDialog() = default;

// Brings a reused dialog back to its opening state: last page, no navigation.
void HellowDialog::init()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->pages[4]);
    hideNavigation();
}

void HellowDialog::hideNavigation()
{
    for (QPushButton *dot : m_ui->dots)
        dot->hide();
    m_ui->pushButton_pre->hide();
    m_ui->pushButton_next->hide();
}

int HellowDialog::currentPage() const
{
    return m_ui->stackedWidget->currentIndex();
}

// Returns the index before current, or -1 when there is none or current is out of range. With five
// pages, 4 gives 3, while 0 and 5 give -1.
int HellowDialog::previousPage(int current, int count)
{
    return current > 0 && current < count ? current - 1 : -1;
}

// With five pages, 0 gives 1 and 2 gives 3, but 3 gives -1 because the next index would be the
// last page. From that last page, 4, it wraps to 0.
int HellowDialog::nextPage(int current, int count)
{
    if (current == count - 1)
        return 0;
    // The arrows never step onto the last page; it is reached only by opening.
    if (current < 0 || current + 1 >= count - 1)
        return -1;
    return current + 1;
}

// Going forward from page 0, nextPage gives 1 and this gives 2, so the third dot lights up, just
// as when that dot is clicked. The result -1 matches no dot, and showPage would then clear them
// all.
int HellowDialog::dotOfPage(int page)
{
    // The second dot is never checked by the arrows: page2 goes with the third.
    switch (page) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 4;
    default:
        return -1;
    }
}

// Leaves at most one dot checked. setChecked does not emit clicked, so the dot slots are not
// triggered again from here.
void HellowDialog::showPage(int page, int dot)
{
    m_ui->stackedWidget->setCurrentIndex(page);
    for (int i = 0; i < 5; ++i)
        m_ui->dots[i]->setChecked(i == dot);
}

void HellowDialog::on_m_pBtnAboutusClose_clicked()
{
    close();
}

void HellowDialog::on_pushButton_selected0_clicked()
{
    showPage(0, 0);
}

// Opens the same page as the third dot but checks the second, so the two clicks differ only in the
// dot that lights up.
void HellowDialog::on_pushButton_selected1_clicked()
{
    showPage(1, 1);
}

void HellowDialog::on_pushButton_selected2_clicked()
{
    showPage(1, 2);
}

void HellowDialog::on_pushButton_selected3_clicked()
{
    showPage(2, 3);
}

void HellowDialog::on_pushButton_selected4_clicked()
{
    showPage(3, 4);
}

void HellowDialog::on_pushButton_pre_clicked()
{
    const int page = previousPage(currentPage(), m_ui->stackedWidget->count());
    if (page >= 0)
        showPage(page, dotOfPage(page));
}

void HellowDialog::on_pushButton_next_clicked()
{
    // A result of -1 means there is nowhere to go, and both the page and the dots stay as they
    // are.
    const int page = nextPage(currentPage(), m_ui->stackedWidget->count());
    if (page >= 0)
        showPage(page, dotOfPage(page));
}

void HellowDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The distance from the window's corner to the cursor; keeping it constant in mouseMoveEvent
    // stops the window from jumping to the cursor.
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void HellowDialog::mouseMoveEvent(QMouseEvent *event)
{
    // The comparison is exact, so the window also stays put while a second button is held along
    // with the left one.
    if (!m_dragging || event->buttons() != Qt::LeftButton)
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void HellowDialog::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void HellowDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    // A white band behind the child widgets, which are painted later; the fifth page's 43-pixel
    // header covers most of it.
    painter.drawRect(0, 0, width(), 50);
    // A widget takes one active painter at a time, so this one ends before the base class gets its
    // turn.
    painter.end();
    QDialog::paintEvent(event);
}

#include "moc_HellowDialog.cpp"
