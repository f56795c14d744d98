/*
 * Checks the buttons that draw one frame of a horizontal image strip according to their state, and
 * with them the button group, the printer button, the image view and the panel. The strip tests
 * write an image of solid colours, load it, send events and then read the middle pixel, so the
 * colour tells which frame was drawn. Enter and leave are sent as events by hand, which makes the
 * hover state independent of the real pointer. All strips go to one temporary directory shared by
 * the tests.
 */
#include "TrelTestMain.h"

#include "widgets/TrelButton.h"
#include "widgets/TrelButtonGroup.h"
#include "widgets/TrelTextButton.h"
#include "widgets/TrelWidget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The index is the frame number in the strip, so shown() can be compared with the frame expected
// for a state.
const QColor kFrames[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A strip of `frames` solid frames of the given size.
QString writeStrip(const QTemporaryDir &dir, int frameWidth, int height, int frames)
{
    QImage image(frameWidth * frames, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (int k = 0; k < frames; ++k)
        painter.fillRect(k * frameWidth, 0, frameWidth, height, kFrames[k]);
    painter.end();
    // The name depends on the frame count only, so a second strip with the same count replaces the
    // first.
    const QString path = dir.filePath(QStringLiteral("strip%1.png").arg(frames));
    image.save(path);
    return path;
}

// One pixel is enough because every frame of a written strip has a single colour.
QColor shown(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_StripButtons : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests, which need the directory for their
    // strips.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void stripGivesFrameSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        // Four frames lie side by side, so the button is a quarter as wide as the strip: 48 / 4 =
        // 12, and 60 / 4 = 15 in the next row.
        QTest::newRow("arrow, 48 x 10") << QStringLiteral(":/image/lineedit_up") << QSize(12, 10);
        QTest::newRow("lock, 60 x 15")
            << QStringLiteral(":/image/size_btn_locked.png") << QSize(15, 15);
    }
    void stripGivesFrameSize()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        TrelButton button;
        button.loadPixmap(path);
        QCOMPARE(button.size(), size);
        TrelPushButton push;
        push.loadPixmap(path, false);
        QCOMPARE(push.size(), size);
        TrelSelectPushButton select;
        select.loadPixmap(path);
        QCOMPARE(select.size(), size);
    }

    void pushButtonFrames()
    {
        QWidget window;
        auto *button = new TrelPushButton(&window);
        button->loadPixmap(writeStrip(m_dir, 10, 10, 4), false);
        // Away from the pointer's start at the window's corner.
        window.resize(100, 100);
        button->move(50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(shown(button), kFrames[0]);
        enter(button);
        QCOMPARE(shown(button), kFrames[1]);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // Frame 3 stays up after a click and also while the button is disabled. The enter event
        // sent to the disabled button must not bring back hover frame 1.
        QCOMPARE(shown(button), kFrames[3]);
        button->setEnabled(false);
        QCOMPARE(shown(button), kFrames[3]);
        enter(button);
        QCOMPARE(shown(button), kFrames[3]);
        // Enabling shows the normal frame even with the pointer over the button.
        button->setEnabled(true);
        QCOMPARE(button->status(), 0);
        QCOMPARE(shown(button), kFrames[0]);
        // The base's setEnabled changes the enabled state only.
        button->QPushButton::setEnabled(false);
        QCOMPARE(shown(button), kFrames[0]);
        // Qt gives a disabled widget no clicks, so the count stays at 1.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void plainButtonPressAndRelease()
    {
        TrelButton button;
        button.loadPixmap(writeStrip(m_dir, 10, 10, 4));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(button.status(), 2);
        QTest::mouseRelease(&button, Qt::LeftButton);
        // Release goes to the hover state 1, not to 0. The right button that follows must leave
        // that state alone.
        QCOMPARE(button.status(), 1);
        QCOMPARE(clicked.count(), 1);
        QTest::mousePress(&button, Qt::RightButton);
        QCOMPARE(button.status(), 1);
    }

    void selectButtonCycles()
    {
        TrelSelectPushButton button;
        button.loadPixmap(writeStrip(m_dir, 10, 10, 4));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Clicks alternate between two states: the first gives 2, which survives enter and leave,
        // and the second gives 3, from which an enter goes to hover state 1.
        QCOMPARE(button.status(), 2);
        enter(&button);
        leave(&button);
        QCOMPARE(button.status(), 2);
        QCOMPARE(shown(&button), kFrames[2]);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.status(), 3);
        QCOMPARE(clicked.count(), 2);
        enter(&button);
        QCOMPARE(button.status(), 1);
    }

    void toolButton()
    {
        TrelToolButton button;
        button.loadPixmap(writeStrip(m_dir, 10, 10, 2));
        QCOMPARE(button.size(), QSize(10, 10));
        QSignalSpy clicked(&button, &QToolButton::clicked);
        QTest::mousePress(&button, Qt::RightButton);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(shown(&button), kFrames[0]);
        enter(&button);
        QCOMPARE(button.drawnState(), 1);
        leave(&button);
        QCOMPARE(button.drawnState(), 0);
        QTest::mousePress(&button, Qt::LeftButton);
        // The signal comes on the press, with no release needed, and its checked argument is
        // false. The right button gives neither a signal nor a new frame.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toBool(), false);
        QCOMPARE(shown(&button), kFrames[1]);
        // The pressed look stays until it is taken back by this call.
        button.setMousePress(false);
        QCOMPARE(button.drawnState(), 0);
    }

    void stateOutsideStripDrawsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("two-frame strip") << QStringLiteral("two");
        QTest::newRow("missing image") << QStringLiteral("missing");
    }
    void stateOutsideStripDrawsNothing()
    {
        QFETCH(QString, path);
        TrelButton button;
        button.loadPixmap(path == QLatin1String("two")
                              ? writeStrip(m_dir, 10, 10, 2)
                              : m_dir.filePath(QStringLiteral("none.png")));
        button.resize(10, 10);
        // A strip of two frames has only frames 0 and 1, and the missing file has none, so state 3
        // names no frame in either row.
        button.setStatus(3);
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background and the children, so a transparent
        // pixel means the button itself painted nothing.
        button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(image.pixelColor(5, 5).alpha(), 0);
    }

    void buttonGroupExclusive()
    {
        TrelButtonGroup group;
        QPushButton a, b, c;
        for (QPushButton *button : {&a, &b, &c})
            button->setCheckable(true);
        group.addButton(&a, 1);
        group.addButton(&b, 2);
        group.addButton(&c, 3);
        b.setChecked(true);
        QSignalSpy toggled(&group, &TrelButtonGroup::buttonToggled);
        a.click();
        // Checking the first button reports every member: 2 and 3 as off, although 3 was off
        // before, and 1 as on at the end. The order of the first two is left open, so they are
        // compared as a set.
        QCOMPARE(toggled.count(), 3);
        QCOMPARE(toggled.at(2), (QVariantList{1, true}));
        QSet<int> others{toggled.at(0).at(0).toInt(), toggled.at(1).at(0).toInt()};
        QCOMPARE(others, (QSet<int>{2, 3}));
        QCOMPARE(toggled.at(0).at(1).toBool(), false);
        QCOMPARE(toggled.at(1).at(1).toBool(), false);
        QVERIFY(!b.isChecked());
        toggled.clear();
        // A click on the checked button switches it off and leaves none checked, which an
        // exclusive QButtonGroup would not allow.
        a.click();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.first(), (QVariantList{1, false}));
        QVERIFY(!a.isChecked() && !b.isChecked() && !c.isChecked());
    }

    void buttonGroupIds()
    {
        TrelButtonGroup group;
        QPushButton a;
        a.setCheckable(true);
        group.addButton(&a, 4);
        // Adding a button again neither changes its id, which stays 4, nor connects it twice, as
        // the single signal shows. Only setId changes the id.
        group.addButton(&a, 9);
        QSignalSpy toggled(&group, &TrelButtonGroup::buttonToggled);
        a.click();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.takeFirst().first().toInt(), 4);
        group.setId(&a, 9);
        a.click();
        QCOMPARE(toggled.takeFirst().first().toInt(), 9);
        group.removeButton(&a);
        a.click();
        QCOMPARE(toggled.count(), 0);
        {
            // Destroyed at the end of this block while still a member, so the group has to cope
            // with a button that goes away first.
            QPushButton gone;
            group.addButton(&gone, 5);
        }
        QCOMPARE(group.id(nullptr), -1);
    }

    void printerButton()
    {
        TrelPrinterBtn button;
        button.setBtnName(QStringLiteral("KOVA-Pro 8K"));
        // Only the first five characters are shown.
        QCOMPARE(button.shownText(), QStringLiteral("KOVA-"));
        QCOMPARE(button.textColor(), QColor(0xCC, 0xCC, 0xCC));
        enter(&button);
        QCOMPARE(button.textColor(), QColor(0x33, 0xB5, 0xE5));
        leave(&button);
        QCOMPARE(button.textColor(), QColor(0xCC, 0xCC, 0xCC));
        button.setCheckable(true);
        button.setChecked(true);
        // Hover changes the colour of an unchecked button only; a checked one takes the highlight
        // from setBtnColor.
        enter(&button);
        QCOMPARE(button.textColor(), QColor(0xCC, 0xCC, 0xCC));
        button.setBtnColor(true);
        QCOMPARE(button.textColor(), QColor(0x33, 0xB5, 0xE5));
    }

    void imageViewShowsMiddle()
    {
        TrelImageView view;
        view.resize(40, 40);
        QImage empty(40, 40, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        view.render(&empty, QPoint(), QRegion(), QWidget::RenderFlags());
        QCOMPARE(empty.pixelColor(20, 20).alpha(), 0);

        // 2:1, in four vertical quarters: red, green, blue, yellow.
        QImage image(80, 40, QImage::Format_ARGB32);
        QPainter painter(&image);
        for (int k = 0; k < 4; ++k)
            painter.fillRect(k * 20, 0, 20, 40, kFrames[k]);
        painter.end();
        view.setImage(image);
        const QImage drawn = view.grab().toImage();
        // The image fills the height at its own scale and loses its sides, so columns 20 to 59 are
        // seen. View x = 5 is image x = 25, green, and x = 34 is 54, blue. Squeezing the whole
        // image in would put red at x = 5.
        QCOMPARE(drawn.pixelColor(5, 20), kFrames[1]);
        QCOMPARE(drawn.pixelColor(34, 20), kFrames[2]);
    }

    void panelKeepsClicks()
    {
        // Qt passes a mouse press that a widget ignores on to its parent, so this counter shows
        // whether the panel let one through.
        struct Parent : QWidget
        {
            int presses = 0;
            void mousePressEvent(QMouseEvent *) override { ++presses; }
        } parent;
        parent.resize(200, 200);
        auto *panel = new TrelWidget(&parent);
        panel->setGeometry(10, 10, 100, 100);
        QCOMPARE(panel->minimumSize(), QSize(50, 50));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(parent.presses, 0);
        const QImage drawn = panel->grab().toImage();
        QCOMPARE(drawn.pixelColor(50, 50), QColor(39, 41, 49));
    }

private:
    QTemporaryDir m_dir;
};

TREL_TEST_WIDGETS_MAIN(tst_StripButtons)
#include "tst_stripbuttons.moc"
