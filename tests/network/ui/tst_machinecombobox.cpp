// The right-hand panel's printer box: a left press reports itself and still opens the
// list; other buttons report nothing.

#include "network/ui/TrelMachineComboBox.h"

#include "TrelTestMain.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

class tst_machinecombobox : public QObject
{
    Q_OBJECT

private slots:
    void presses_data();
    void presses();
};

// The clicks column holds the number of signals expected from one press, and opens tells whether
// the list must be visible afterwards.
void tst_machinecombobox::presses_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << Qt::LeftButton << 1 << true;
    QTest::newRow("right") << Qt::RightButton << 0 << false;
    QTest::newRow("middle") << Qt::MiddleButton << 0 << false;
}

void tst_machinecombobox::presses()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, clicks);
    QFETCH(bool, opens);
    TrelMachineComboBox box;
    box.addItems({QStringLiteral("KOVA_1"), QStringLiteral("CREST_2")});
    box.resize(200, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicked(&box, &TrelMachineComboBox::clicked);
    // The button is pressed and never released, so both the signal and the open list must result
    // from the press alone.
    QTest::mousePress(&box, button, {}, box.rect().center());
    QCOMPARE(clicked.size(), clicks);
    if (opens)
        QVERIFY(box.view()->isVisible());
    // Closes the list before the box is destroyed at the end of the row. For the rows where no
    // list opened, this call changes nothing.
    box.hidePopup();
}

TREL_TEST_WIDGETS_MAIN(tst_machinecombobox)
#include "tst_machinecombobox.moc"
