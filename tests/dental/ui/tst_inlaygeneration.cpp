/*
 * Drives an InlayGeneration panel through its real form and checks which model pointers it sends
 * out. Each test function gets a new panel from init(), but the model manager is one object shared
 * by the whole process, so cleanup() has to empty it. A typical test adds models with
 * inlayModel(), calls flushModelList() to fill both lists, picks entries by index and clicks a
 * button, while spies or slots record the signals. That order matters, because a flush refills the
 * lists that the indices refer to.
 */
#include "TrelTestMain.h"

#include "dental/ui/InlayGeneration.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <cmath>

namespace {

// The instance is created without geometry, since these tests compare only its address. The caller
// keeps the returned entry, and with it the instance, so the address stays comparable with what a
// signal carried.
TrelModelInstanceManager::EntryPtr inlayModel(const QString &path)
{
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = QSharedPointer<TrelModelInstance>::create();
    entry->filePath = path;
    TrelModelInstanceManager::getInstance()->addInstanceEntry(entry);
    return entry;
}

// An empty box gives an empty list, while a box with one blank entry gives a list holding one
// empty string. The rows for empty paths depend on this difference.
QStringList inlayItemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class tst_InlayGeneration : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void form();
    void lists_data();
    void lists();
    void sameNamesSendTheirOwnModel();
    void aMinusB();
    void rigidRegistration();
    void refusedPairs_data();
    void refusedPairs();
    void textsStandOutOfThePanel();

private:
    QComboBox *listA() const { return m_panel->form().comboBox; }
    QComboBox *listB() const { return m_panel->form().comboBox_2; }

    // One stack serves all test functions. The manager points to it from init() until cleanup()
    // detaches it.
    QUndoStack m_stack;
    InlayGeneration *m_panel = nullptr;
};

void tst_InlayGeneration::init()
{
    // The spies store signal arguments as QVariant, so the pointer type must be known under the
    // name used in the signal signature before the first spy is made.
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance*");
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&m_stack);
    m_panel = new InlayGeneration;
}

void tst_InlayGeneration::cleanup()
{
    // The panel goes before the scene is emptied, so no list is left showing entries that vanish.
    // The stack is cleared last, after it is detached, which also drops whatever the removal may
    // have left on it.
    delete m_panel;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    m_stack.clear();
}

// Looks at the panel as constructed, before any flush. Sizes, positions and texts are compared
// exactly, so a change to the form's layout has to be repeated here.
void tst_InlayGeneration::form()
{
    const Ui_InlayGeneration &ui = m_panel->form();
    QCOMPARE(m_panel->getType(), 16);
    QCOMPARE(m_panel->objectName(), QStringLiteral("InlayGeneration"));
    QCOMPARE(m_panel->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(m_panel->size(), QSize(324, 270));
    QCOMPARE(m_panel->toolTipDuration(), 0);
    QVERIFY(m_panel->autoFillBackground());
    QCOMPARE(ui.comboBox->geometry(), QRect(80, 50, 211, 22));
    QCOMPARE(ui.comboBox_2->geometry(), QRect(80, 90, 211, 22));
    QCOMPARE(ui.pushButton->text(), QStringLiteral("Align A to B"));
    QCOMPARE(ui.pushButton->geometry(), QRect(30, 140, 261, 28));
    QCOMPARE(ui.pushButton_2->text(), QStringLiteral("A-B"));
    QCOMPARE(ui.pushButton_2->geometry(), QRect(30, 190, 261, 28));
    QCOMPARE(ui.label->text(), QStringLiteral("A"));
    QCOMPARE(ui.label_2->text(), QStringLiteral("B"));
    QVERIFY(m_panel->styleSheet().contains(QLatin1String("#00A3E0")));
}

// Each row gives the paths in the order they are added and the entry texts expected for them. The
// text is what follows the last slash: "/data/" ends in one, so its entry is blank. A blank name
// still takes up an entry, which keeps list positions equal to scene positions.
void tst_InlayGeneration::lists_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("empty scene") << QStringList{} << QStringList{};
    QTest::newRow("the part after the last slash")
        << QStringList{"/data/scans/upper.stl"} << QStringList{"upper.stl"};
    QTest::newRow("no slash: the whole path")
        << QStringList{"lower.stl"} << QStringList{"lower.stl"};
    QTest::newRow("empty path: an empty entry") << QStringList{""} << QStringList{""};
    QTest::newRow("trailing slash: an empty entry") << QStringList{"/data/"} << QStringList{""};
    QTest::newRow("scene order") << QStringList{"/a/one.stl", "/b/two.obj", "three.3mf"}
                                 << QStringList{"one.stl", "two.obj", "three.3mf"};
}

void tst_InlayGeneration::lists()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, names);

    for (const QString &path : paths)
        inlayModel(path);
    m_panel->flushModelList();
    QCOMPARE(inlayItemsOf(listA()), names);
    QCOMPARE(inlayItemsOf(listB()), names);
    // Filling again replaces the lists.
    m_panel->flushModelList();
    // With the "scene order" row the list must still hold three entries here, not six.
    QCOMPARE(inlayItemsOf(listA()), names);
}

// Both entries read "jaw.stl", so only their position can tell them apart. With A at 1 and B at 0
// the panel must send second and then first; a search by text would give the same model twice.
void tst_InlayGeneration::sameNamesSendTheirOwnModel()
{
    const auto first = inlayModel(QStringLiteral("/left/jaw.stl"));
    const auto second = inlayModel(QStringLiteral("/right/jaw.stl"));
    m_panel->flushModelList();
    QCOMPARE(inlayItemsOf(listA()), (QStringList{"jaw.stl", "jaw.stl"}));
    QSignalSpy diff(m_panel, &InlayGeneration::sigDiffModel);
    listA()->setCurrentIndex(1);
    listB()->setCurrentIndex(0);
    m_panel->form().pushButton_2->click();
    QCOMPARE(diff.count(), 1);
    QCOMPARE(diff.first().at(0).value<TrelModelInstance *>(), second->instance.data());
    QCOMPARE(diff.first().at(1).value<TrelModelInstance *>(), first->instance.data());
}

void tst_InlayGeneration::aMinusB()
{
    const auto a = inlayModel(QStringLiteral("/s/a.stl"));
    const auto b = inlayModel(QStringLiteral("/s/b.stl"));
    // The panel has to be visible first, otherwise the "hidden" recorded at the notice would prove
    // nothing.
    m_panel->show();
    m_panel->flushModelList();
    listA()->setCurrentIndex(0);
    listB()->setCurrentIndex(1);

    // In order: the request, the panel hidden, then the notice.
    QStringList order;
    // The slots run inside the emit, so isVisible() is sampled at the moment of each signal, which
    // a spy could not show. A failing QCOMPARE leaves only this lambda; "diff" is then missing
    // from order and the comparison after the click fails as well.
    connect(m_panel, &InlayGeneration::sigDiffModel, this,
            [&](TrelModelInstance *x, TrelModelInstance *y) {
                QCOMPARE(x, a->instance.data());
                QCOMPARE(y, b->instance.data());
                order << QStringLiteral("diff")
                      << QString::fromLatin1(m_panel->isVisible() ? "shown" : "hidden");
            });
    connect(m_panel, &InlayGeneration::updatUI, this, [&](bool value) {
        order << QStringLiteral("updatUI(%1)").arg(value)
              << QString::fromLatin1(m_panel->isVisible() ? "shown" : "hidden");
    });
    m_panel->form().pushButton_2->click();
    // Each signal adds two strings: the request goes out while the panel is still shown, the
    // notice with value true once it is hidden.
    QCOMPARE(order, (QStringList{"diff", "shown", "updatUI(1)", "hidden"}));
}

void tst_InlayGeneration::rigidRegistration()
{
    const auto a = inlayModel(QStringLiteral("/s/a.stl"));
    const auto b = inlayModel(QStringLiteral("/s/b.stl"));
    m_panel->show();
    m_panel->flushModelList();
    // The choice is crossed on purpose: A holds b and B holds a, so the first argument must be b's
    // instance. Sending in scene order instead would be noticed.
    listA()->setCurrentIndex(1);
    listB()->setCurrentIndex(0);
    QSignalSpy rigid(m_panel, &InlayGeneration::sigRigidRegistMode);
    QSignalSpy diff(m_panel, &InlayGeneration::sigDiffModel);
    m_panel->form().pushButton->click();
    QCOMPARE(rigid.count(), 1);
    QCOMPARE(rigid.first().at(0).value<TrelModelInstance *>(), b->instance.data());
    QCOMPARE(rigid.first().at(1).value<TrelModelInstance *>(), a->instance.data());
    QCOMPARE(diff.count(), 0);
    // Unlike A-B, aligning leaves the panel open.
    QVERIFY(m_panel->isVisible());
}

void tst_InlayGeneration::refusedPairs_data()
{
    // The indices refer to the lists as filled before the change: 0 is a, 1 is b, 2 is c. An index
    // of -1 leaves a combo box without a current entry. The column "sent" is the expectation for
    // both buttons.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("indexA");
    QTest::addColumn<int>("indexB");
    QTest::addColumn<bool>("sent");

    QTest::newRow("untouched pair") << "" << 0 << 2 << true;
    QTest::newRow("A equal to B") << "" << 1 << 1 << false;
    QTest::newRow("no current entry") << "" << -1 << 1 << false;
    // b leaves the scene: c stands at its place now and must not be taken for it.
    QTest::newRow("B deleted") << "delete b" << 0 << 1 << false;
    QTest::newRow("others still send") << "delete b" << 0 << 2 << true;
    QTest::newRow("A undone") << "undo c" << 2 << 0 << false;
}

void tst_InlayGeneration::refusedPairs()
{
    QFETCH(QString, change);
    QFETCH(int, indexA);
    QFETCH(int, indexB);
    QFETCH(bool, sent);

    const auto a = inlayModel(QStringLiteral("a.stl"));
    const auto b = inlayModel(QStringLiteral("b.stl"));
    // Drops anything that adding a and b may have put on the stack, so that the undo below can
    // only take c away.
    m_stack.clear();
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // Added as a user would, so that an undo takes it away again.
    auto c = TrelModelInstanceManager::EntryPtr::create();
    c->instance = QSharedPointer<TrelModelInstance>::create();
    c->filePath = QStringLiteral("c.stl");
    manager->addInstanceEntryList({c}, false);
    m_panel->show();
    m_panel->flushModelList();
    // Makes sure the indices of the row mean what the table assumes before they are used.
    QCOMPARE(listA()->count(), 3);
    listA()->setCurrentIndex(indexA);
    listB()->setCurrentIndex(indexB);

    if (change == QLatin1String("delete b"))
        manager->removeInstanceEntry(b);
    else if (change == QLatin1String("undo c"))
        m_stack.undo();
    // Proves that the deletion or undo really took a model out. The lists are not flushed again,
    // so they still offer three entries for two models.
    if (!change.isEmpty())
        QVERIFY(manager->getAllInstances().size() == 2);

    QSignalSpy diff(m_panel, &InlayGeneration::sigDiffModel);
    QSignalSpy rigid(m_panel, &InlayGeneration::sigRigidRegistMode);
    QSignalSpy notice(m_panel, &InlayGeneration::updatUI);
    // Align is clicked first because A-B hides the panel when it succeeds.
    m_panel->form().pushButton->click();
    m_panel->form().pushButton_2->click();
    QCOMPARE(rigid.count(), sent ? 1 : 0);
    QCOMPARE(diff.count(), sent ? 1 : 0);
    // One notice is expected for the two clicks together, and none when the pair is refused.
    QCOMPARE(notice.count(), sent ? 1 : 0);
    QCOMPARE(m_panel->isVisible(), !sent);
}

namespace {

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is turned from its sRGB value into linear light, then
    // weighted by how bright the eye finds it. The weights add up to 1, so white gives 1 and black
    // 0.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
               + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the brighter colour on top makes the order of the arguments irrelevant. White against
    // black gives 1.05 / 0.05 = 21, equal colours give 1, and the 0.05 keeps black from dividing
    // by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Shown as the window shows it, the labels and lists read against what they stand on
// (near-black on the dark panel was 1.5:1).
void tst_InlayGeneration::textsStandOutOfThePanel()
{
    inlayModel(QStringLiteral("/lab/a.stl"));
    m_panel->flushModelList();
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    const QImage shot = m_panel->grab().toImage();
    const Ui_InlayGeneration &ui = m_panel->form();
    // This pixel is taken as the panel's background; x 10 lies well left of the lists, which start
    // at x 80.
    const QColor panel = shot.pixelColor(10, 40);
    for (QWidget *w : std::initializer_list<QWidget *>{ui.label, ui.label_2}) {
        // The text colour comes from the palette, since pixels of smoothed letters are blends with
        // the background. 4.5 is WCAG's minimum for normal text.
        const QColor text = w->palette().color(w->foregroundRole());
        QVERIFY2(contrast(text, panel) >= 4.5,
                 qPrintable(w->objectName() + text.name() + panel.name()));
    }
    // The buttons keep the accent face every panel's buttons have.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.comboBox, ui.comboBox_2}) {
        const QColor text = w->palette().color(w->foregroundRole());
        // Three pixels in from the left edge at half height: for the list at (80, 50) with height
        // 22 this is (83, 61), on the face of the box.
        const QColor face = shot.pixelColor(w->geometry().topLeft() + QPoint(3, w->height() / 2));
        QVERIFY2(contrast(text, face) >= 4.5,
                 qPrintable(w->objectName() + text.name() + face.name()));
    }
}

TREL_TEST_WIDGETS_MAIN(tst_InlayGeneration)
#include "tst_inlaygeneration.moc"
