/*
 * Drives the dialog through its two lists and two buttons and checks which signals leave it, with
 * which models, and whether it hides. Models are registered in the singleton
 * TrelModelInstanceManager, flushModelList() brings their names into both lists, and signal spies
 * then record what a click or a dismissal sends. Every test gets a new dialog from init(), while
 * the manager is shared, so cleanup() has to empty it.
 */
#include "TrelTestMain.h"

#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace {

// The name is set before the model is registered. A caller may drop the returned pointer, as the
// list test does while still expecting a row for the model; the tests that compare addresses keep
// it.
QSharedPointer<TrelModelInstance> diffDialogModel(const QString &name)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->setName(name);
    TrelModelInstanceManager::getInstance()->addInstanceEntry(instance);
    return instance;
}

} // namespace

class tst_BoolDiffDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formAsLaidOut();
    void listsShowTheLastPartOfTheNames();
    void aMinusBSendsTheChosenPair();
    void aModelGoneSendsNothing();
    void emptyListSendsNothing();
    void closingRestoresThePanel();
    void rigidRegistrationHandsThePairOn();

private:
    // Looked up by object name on each call, because init() replaces the dialog for every test and
    // a stored pointer would go stale. findChild() gives null when no child has that name and
    // type.
    QComboBox *listA() { return m_dialog->findChild<QComboBox *>(QStringLiteral("comboBox")); }
    QComboBox *listB() { return m_dialog->findChild<QComboBox *>(QStringLiteral("comboBox_2")); }
    QPushButton *button(const char *name)
    {
        return m_dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    QUndoStack m_stack;
    TrelBoolDiffDialog *m_dialog = nullptr;
};

void tst_BoolDiffDialog::init()
{
    // The spies keep signal arguments as QVariant, so the pointer type has to be known to the
    // meta-type system before value<TrelModelInstance *>() can read it back.
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance*");
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
    m_dialog = new TrelBoolDiffDialog;
}

void tst_BoolDiffDialog::cleanup()
{
    delete m_dialog;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    // The manager outlives this test object, so it must not keep the address of m_stack.
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

void tst_BoolDiffDialog::formAsLaidOut()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("Dialog"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(m_dialog->size(), QSize(400, 192));
    QCOMPARE(button("pushButton")->text(), QStringLiteral("A-B"));
    QCOMPARE(button("pushButton")->geometry(), QRect(280, 140, 91, 28));
    QCOMPARE(button("pushButton_2")->text(), QStringLiteral("Align A to B"));
    QCOMPARE(listA()->geometry(), QRect(30, 90, 161, 22));
    QCOMPARE(listB()->geometry(), QRect(220, 90, 151, 22));
}

void tst_BoolDiffDialog::listsShowTheLastPartOfTheNames()
{
    diffDialogModel(QStringLiteral("/home/lab/arch/upper.stl"));
    diffDialogModel(QStringLiteral("lower"));
    diffDialogModel(QStringLiteral("ends with/"));
    m_dialog->flushModelList();
    // The second call must rebuild the lists, not add to them: appending would give six rows where
    // three are expected.
    m_dialog->flushModelList();
    // Only what follows the last slash is shown. A name without a slash stays whole, and one that
    // ends in a slash still takes up a row, so rows and models keep the same count.
    const QStringList expected{QStringLiteral("upper.stl"), QStringLiteral("lower"), QString()};
    for (QComboBox *list : {listA(), listB()}) {
        QCOMPARE(list->count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list->itemText(i), expected.at(i));
    }
}

void tst_BoolDiffDialog::aMinusBSendsTheChosenPair()
{
    auto a = diffDialogModel(QStringLiteral("a"));
    auto b = diffDialogModel(QStringLiteral("b"));
    m_dialog->show();
    m_dialog->flushModelList();
    QSignalSpy diff(m_dialog, &TrelBoolDiffDialog::sigDiffModel);
    QSignalSpy restored(m_dialog, &TrelBoolDiffDialog::updatUI);
    // List A picks row 1, which is b, and list B row 0, which is a. The signal must therefore
    // carry (b, a): the order comes from the lists, not from the scene.
    listA()->setCurrentIndex(1);
    listB()->setCurrentIndex(0);
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QCOMPARE(diff.count(), 1);
    QCOMPARE(diff.first().at(0).value<TrelModelInstance *>(), b.data());
    QCOMPARE(diff.first().at(1).value<TrelModelInstance *>(), a.data());
    QVERIFY(m_dialog->isHidden());
    // A difference that was sent hides the dialog without updatUI, unlike a dismissal.
    QCOMPARE(restored.count(), 0);

    // A model minus itself is no request: the dialog closes as after a dismissal.
    m_dialog->show();
    listB()->setCurrentIndex(1);
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QCOMPARE(diff.count(), 1);
    QCOMPARE(restored.count(), 1);
}

void tst_BoolDiffDialog::aModelGoneSendsNothing()
{
    auto a = diffDialogModel(QStringLiteral("a"));
    auto b = diffDialogModel(QStringLiteral("b"));
    auto c = diffDialogModel(QStringLiteral("c"));
    m_dialog->flushModelList();
    listA()->setCurrentIndex(0);
    // The lists are not flushed again after this, so they still offer b when the button is
    // clicked. The local pointer keeps b alive, which makes this a check of scene membership, not
    // of a dead address.
    listB()->setCurrentIndex(1);
    // b leaves the scene: c now stands at its place, and must not be taken for it.
    TrelModelInstanceManager::getInstance()->removeInstanceEntry(b);
    QSignalSpy diff(m_dialog, &TrelBoolDiffDialog::sigDiffModel);
    QSignalSpy restored(m_dialog, &TrelBoolDiffDialog::updatUI);
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QCOMPARE(diff.count(), 0);
    QCOMPARE(restored.count(), 1);
}

void tst_BoolDiffDialog::emptyListSendsNothing()
{
    m_dialog->flushModelList();
    QSignalSpy diff(m_dialog, &TrelBoolDiffDialog::sigDiffModel);
    QSignalSpy rigid(m_dialog, &TrelBoolDiffDialog::sigRigidRegistMode);
    QSignalSpy restored(m_dialog, &TrelBoolDiffDialog::updatUI);
    // With no rows both lists have the current index -1. Each of the two buttons must then send no
    // pair but still emit updatUI once, which makes two.
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QTest::mouseClick(button("pushButton_2"), Qt::LeftButton);
    QCOMPARE(diff.count(), 0);
    QCOMPARE(rigid.count(), 0);
    QCOMPARE(restored.count(), 2);
}

void tst_BoolDiffDialog::closingRestoresThePanel()
{
    diffDialogModel(QStringLiteral("a"));
    m_dialog->flushModelList();
    QSignalSpy diff(m_dialog, &TrelBoolDiffDialog::sigDiffModel);
    QSignalSpy restored(m_dialog, &TrelBoolDiffDialog::updatUI);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    // Escape reaches the dialog as a key press and close() as a close event; both ways must emit
    // updatUI exactly once. The spy adds up, hence 1 and then 2.
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(restored.count(), 1);
    m_dialog->show();
    m_dialog->close();
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(restored.count(), 2);
    QCOMPARE(diff.count(), 0);
}

void tst_BoolDiffDialog::rigidRegistrationHandsThePairOn()
{
    auto a = diffDialogModel(QStringLiteral("a"));
    auto b = diffDialogModel(QStringLiteral("b"));
    m_dialog->flushModelList();
    m_dialog->show();
    // List A is left alone: a combo box filled from empty makes its first row current, so the pair
    // is (a, b).
    listB()->setCurrentIndex(1);
    QStringList order;
    connect(m_dialog, &TrelBoolDiffDialog::sigRigidRegistMode, this,
            [&order](TrelModelInstance *, TrelModelInstance *) { order << "rigid"; });
    connect(m_dialog, &TrelBoolDiffDialog::updatUI, this, [&order, this] {
        // The state is read at the moment of the signal, which proves that the dialog was hidden
        // before updatUI went out. Checking after the click could not tell the order.
        order << (m_dialog->isHidden() ? "restored after hiding" : "restored while shown");
    });
    QSignalSpy rigid(m_dialog, &TrelBoolDiffDialog::sigRigidRegistMode);
    QTest::mouseClick(button("pushButton_2"), Qt::LeftButton);
    QCOMPARE(order, (QStringList{"rigid", "restored after hiding"}));
    QCOMPARE(rigid.first().at(0).value<TrelModelInstance *>(), a.data());
    QCOMPARE(rigid.first().at(1).value<TrelModelInstance *>(), b.data());
}

TREL_TEST_WIDGETS_MAIN(tst_BoolDiffDialog)
#include "tst_booldiffdialog.moc"
