/*
 * Feeds picks into a gum line manager and compares its state after adding, clearing, grabbing,
 * dragging, hiding, selecting and deleting. Most tests build a ManagerScene, send points through
 * pick(), then read back two records that have to agree: the vertex array of the current line and
 * the manager's own m_pickedPoints. A new line hangs in a group under the root, so the child
 * counts of root and group show when a line was made or removed. finishedInstance() is the step
 * that lets the next pick start a second line; without it, picks go on extending the current one.
 */
#include "TrelTestMain.h"

#include "dental/TrelGumLineManager.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QMetaType>
#include <QVector4D>

#include <limits>

namespace {

using ManagerPoints = QList<QVector3D>;

// The normal given with each pick, so a test can tell a kept normal from one that a drag replaced
// with (1, 0, 0).
const QVector3D kGumUp(0, 0, 1);

// Gives the null vector when the line has no state set or no colour uniform. Its fourth component
// is 0 while gumRgba() always gives 1, so a missing colour can never match an expected one.
QVector4D gumColourOf(const TrelGumLineInstance &line)
{
    const QSharedPointer<TrelStateSet> set = line.getStateSet();
    if (!set || !set->getUniform(QStringLiteral("color")))
        return {};
    return set->getUniform(QStringLiteral("color"))->getValue().value<QVector4D>();
}

// Ignores the colour's own alpha and always gives 1. A channel of 255 becomes 1.0 and one of 0
// stays 0.
QVector4D gumRgba(const QColor &c)
{
    return QVector4D(float(c.red()) / 255.0f, float(c.green()) / 255.0f, float(c.blue()) / 255.0f,
                     1.0f);
}

// A manager hanging its groups under a root, as the view sets it up, and two models.
struct ManagerScene
{
    // Members are built before this body runs, so the manager receives a live root.
    ManagerScene() { manager.setContainerNode(root); }

    // Passes false as the last argument, so the first pick may start a line; refusedInput() covers
    // the value true.
    void pick(TrelModelInstance *model, const QVector3D &p, unsigned face = 0)
    {
        manager.onAddPoint2GL(model, p, kGumUp, face, nullptr, false);
    }
    // Returns a copy, so a list taken before a change can be compared with the line after it. With
    // no current line it gives an empty list, which spares the callers a null check.
    ManagerPoints linePoints() const
    {
        return manager.getCurrentGumLine() ? *manager.getCurrentGumLine()->getVertexArray()
                                           : ManagerPoints{};
    }

    // Members are destroyed in reverse order: the manager goes before the two models whose
    // addresses it was given, and this reference to the root goes last.
    QSharedPointer<TrelGroup> root = QSharedPointer<TrelGroup>::create();
    TrelModelInstance a;
    TrelModelInstance b;
    TrelGumLineManager manager;
};

} // namespace

// Each slot builds its own scene or manager, so no state passes from one test to the next and they
// can run in any order.
class tst_GumLineManager : public QObject
{
    Q_OBJECT
private slots:
    void metaTypes();
    void firstPointMakesTheOneLine();
    void repeatedClickIsOnePoint();
    void refusedInput_data();
    void refusedInput();
    void clearPointKeepsTheLine();
    void grab_data();
    void grab();
    void dragMovesGrabbedVertex();
    void dragAfterFailedGrab();
    void setPointInArray_data();
    void setPointInArray();
    void visibility();
    void painting();
    void uncalledOperations();
};

void tst_GumLineManager::metaTypes()
{
    // QMetaType::fromName() finds only names registered by then, so the manager is built before
    // the lookups.
    TrelGumLineManager manager;
    QCOMPARE(QMetaType::fromName("spTrelGroup"), QMetaType::fromType<spTrelGroup>());
    QCOMPARE(QMetaType::fromName("spGumLineInstanceList"),
             QMetaType::fromType<spGumLineInstanceList>());
    // An index of -1 means that nothing is grabbed, which is also the state before the first grab.
    QCOMPARE(manager.getGrabbedVertexIndex(), -1);
    QCOMPARE(manager.getGrabbedLineIndex(), -1);
    QVERIFY(!manager.getCurrentGumLine());
}

void tst_GumLineManager::firstPointMakesTheOneLine()
{
    ManagerScene s;
    // The two picks use different faces, 4 and 5, so the face list below also proves the order of
    // storing.
    s.pick(&s.a, QVector3D(0, 0, 0), 4);
    QCOMPARE(s.root->getNumChildren(), 1u);
    const spTrelGroup group = s.manager.getGroup(&s.a);
    QVERIFY(group);
    QCOMPARE(s.root->getChild(0), qSharedPointerCast<TrelNode>(group));
    QCOMPARE(group->getNumChildren(), 1u);
    QCOMPARE(group->getChild(0), qSharedPointerCast<TrelNode>(s.manager.getCurrentGumLine()));

    // A pick on another model while a line is open extends that line. Model b gets neither a group
    // nor a list, and the line stays under model a.
    s.pick(&s.b, QVector3D(1, 0, 0), 5);
    QVERIFY(!s.manager.getGroup(&s.b));
    QVERIFY(!s.manager.GetGumLinesFromInstance(&s.b));
    QCOMPARE(s.root->getNumChildren(), 1u);
    QCOMPARE(s.linePoints(), (ManagerPoints{QVector3D(0, 0, 0), QVector3D(1, 0, 0)}));
    // Points, normals and faces are parallel lists: entry i of each belongs to the same pick.
    QCOMPARE(s.manager.m_pickedPoints, s.linePoints());
    QCOMPARE(s.manager.m_pickedNormals, (ManagerPoints{kGumUp, kGumUp}));
    QCOMPARE(s.manager.m_pickedFaces, (QList<unsigned>{4, 5}));
    QCOMPARE(s.manager.GetGumLinesFromInstance(&s.a)->size(), 1);
}

void tst_GumLineManager::repeatedClickIsOnePoint()
{
    ManagerScene s;
    const QVector3D spot(2, 2, 2);
    s.pick(&s.a, spot);
    s.pick(&s.a, spot);
    // An offset of 0.005 still counts as the same spot, so nearly equal points are refused as well
    // as equal ones.
    s.pick(&s.a, spot + QVector3D(0.005f, 0, 0));
    QCOMPARE(s.linePoints(), ManagerPoints{spot});
    // The picked points follow what the line stored, so no two of them coincide.
    QCOMPARE(s.manager.m_pickedPoints, ManagerPoints{spot});
    // A refused point must not leave its normal or face behind, or the three lists would no longer
    // line up by index.
    QCOMPARE(s.manager.m_pickedNormals.size(), 1);
    QCOMPARE(s.manager.m_pickedFaces.size(), 1);

    // Nor does a spot picked two clicks before.
    const QVector3D other(5, 0, 0);
    s.pick(&s.a, other);
    // The last vertex is now (5, 0, 0), so a check against the last vertex alone would let the old
    // spot in again.
    s.pick(&s.a, spot);
    QCOMPARE(s.manager.m_pickedPoints, (ManagerPoints{spot, other}));
    QCOMPARE(s.linePoints(), s.manager.m_pickedPoints);
}

// Each row has exactly one reason for refusal and is valid otherwise, so a failing row names the
// rule that broke.
void tst_GumLineManager::refusedInput_data()
{
    QTest::addColumn<bool>("nullModel");
    QTest::addColumn<bool>("onlyIfStarted");
    QTest::addColumn<QVector3D>("point");

    QTest::newRow("null model") << true << false << QVector3D(1, 1, 1);
    QTest::newRow("only if started, no line") << false << true << QVector3D(1, 1, 1);
    // One coordinate that is not a number is enough; the other two are ordinary zeros.
    QTest::newRow("not finite") << false << false
                                << QVector3D(std::numeric_limits<float>::quiet_NaN(), 0, 0);
}

void tst_GumLineManager::refusedInput()
{
    QFETCH(bool, nullModel);
    QFETCH(bool, onlyIfStarted);
    QFETCH(QVector3D, point);

    ManagerScene s;
    s.manager.onAddPoint2GL(nullModel ? nullptr : &s.a, point, kGumUp, 0, nullptr, onlyIfStarted);
    // A refusal leaves no trace: no current line, no picked point and no group under the root.
    QVERIFY(!s.manager.getCurrentGumLine());
    QVERIFY(s.manager.m_pickedPoints.isEmpty());
    QCOMPARE(s.root->getNumChildren(), 0u);

    // With a started line, only-if-started adds; with an emptied one it does not.
    s.pick(&s.a, QVector3D(0, 0, 0));
    // The pick above made the first vertex, so the line counts as started and this call makes the
    // second.
    s.manager.onAddPoint2GL(&s.a, QVector3D(3, 0, 0), kGumUp, 0, nullptr, true);
    QCOMPARE(s.linePoints().size(), 2);
    s.manager.clearPoint();
    s.manager.onAddPoint2GL(&s.a, QVector3D(3, 0, 0), kGumUp, 0, nullptr, true);
    QCOMPARE(s.linePoints().size(), 0);
}

void tst_GumLineManager::clearPointKeepsTheLine()
{
    ManagerScene s;
    s.manager.clearPoint(); // no current line: nothing to do
    for (int i = 0; i < 3; ++i)
        s.pick(&s.a, QVector3D(float(i), 0, 0));
    // Holding the pointer keeps this line alive, so the comparison further down cannot be met by a
    // new line that happens to get the same address.
    const QSharedPointer<TrelGumLineInstance> line = s.manager.getCurrentGumLine();
    // A turn of 30 degrees makes the reset visible: after clearPoint() the attitude has to be the
    // identity again.
    line->setAttitude(QQuaternion::fromAxisAndAngle(kGumUp, 30));
    s.manager.clearPoint();
    QVERIFY(s.manager.m_pickedPoints.isEmpty());
    QCOMPARE(line->getVertexCount(), 0);
    QCOMPARE(line->getAttitude(), QQuaternion());
    // Normals and faces stay for the view to empty itself.
    QCOMPARE(s.manager.m_pickedNormals.size(), 3);

    // This point was the third vertex before the clear, so it is accepted only because the stored
    // points are gone. Though picked on model b, it goes into the kept line under model a.
    s.pick(&s.b, QVector3D(2, 0, 0));
    QCOMPARE(s.manager.getCurrentGumLine(), line);
    QCOMPARE(s.linePoints(), ManagerPoints{QVector3D(2, 0, 0)});
    QCOMPARE(s.manager.getGroup(&s.a)->getNumChildren(), 1u);
}

void tst_GumLineManager::grab_data()
{
    // The vertex index counts within its own line and the line index counts in the list passed in.
    // Both are -1 when no vertex is near enough.
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<bool>("grabbed");
    QTest::addColumn<int>("vertex");
    QTest::addColumn<int>("line");

    // First line: (0,0,0), (10,0,0); second line: (10,1,0), (20,0,0).
    QTest::newRow("exactly 2.0 away") << QVector3D(0, 2, 0) << false << -1 << -1;
    // The limit is strict: 1.99 from (0, 0, 0) grabs, while exactly 2.0 in the row above does not.
    QTest::newRow("1.99 away") << QVector3D(0, 1.99f, 0) << true << 0 << 0;
    QTest::newRow("second line nearer") << QVector3D(10, 0.9f, 0) << true << 0 << 1;
    // Both candidates are 0.5 away; a later vertex has to be strictly nearer to replace the one
    // already found.
    QTest::newRow("tie keeps the earlier line") << QVector3D(10, 0.5f, 0) << true << 1 << 0;
    QTest::newRow("far from all") << QVector3D(50, 50, 50) << false << -1 << -1;
}

void tst_GumLineManager::grab()
{
    QFETCH(QVector3D, position);
    QFETCH(bool, grabbed);
    QFETCH(int, vertex);
    QFETCH(int, line);

    // The lines are handed over by address, so they are declared before the manager and outlive
    // it.
    TrelGumLineInstance first;
    first.addVertex(QVector3D(0, 0, 0), kGumUp);
    first.addVertex(QVector3D(10, 0, 0), kGumUp);
    TrelGumLineInstance second;
    second.addVertex(QVector3D(10, 1, 0), kGumUp);
    second.addVertex(QVector3D(20, 0, 0), kGumUp);

    TrelGumLineManager manager;
    QCOMPARE(manager.GetNearestPointInGumLines({&first, &second}, position), grabbed);
    QCOMPARE(manager.getGrabbedVertexIndex(), vertex);
    QCOMPARE(manager.getGrabbedLineIndex(), line);

    QVERIFY(!manager.GetNearestPointInGumLines({}, position));
    QCOMPARE(manager.getGrabbedVertexIndex(), -1);
    QCOMPARE(manager.getGrabbedLineIndex(), -1);
}

void tst_GumLineManager::dragMovesGrabbedVertex()
{
    ManagerScene s;
    for (int i = 0; i < 3; ++i)
        s.pick(&s.a, QVector3D(float(i) * 10, 0, 0));
    // Without an argument the call selects the current line, which the next check confirms.
    s.manager.setSelectedGumLines();
    QCOMPARE(s.manager.getSelectedGumLines(),
             QList<TrelGumLineInstance *>{s.manager.getCurrentGumLine().data()});
    // The position is 1 away from vertex 1 at (10, 0, 0) and about 10 from the other two, so index
    // 1 is grabbed. The update below takes its vertex from this grab.
    QVERIFY(
        s.manager.GetNearestPointInGumLines(s.manager.getSelectedGumLines(), QVector3D(10, 1, 0)));
    // The model passed is b although the line hangs under a; the grabbed vertex moves all the
    // same, and its normal is replaced along with its position.
    s.manager.UpdatePointPosInCurrentGumLine(&s.b, QVector3D(10, 5, 0), QVector3D(1, 0, 0));
    const ManagerPoints moved{QVector3D(0, 0, 0), QVector3D(10, 5, 0), QVector3D(20, 0, 0)};
    QCOMPARE(s.linePoints(), moved);
    QCOMPARE(s.manager.m_pickedPoints, moved);
    QCOMPARE(s.manager.getCurrentGumLine()->getData()->getNormalArray()->at(1), QVector3D(1, 0, 0));
}

void tst_GumLineManager::dragAfterFailedGrab()
{
    ManagerScene s;
    for (int i = 0; i < 3; ++i)
        s.pick(&s.a, QVector3D(float(i) * 10, 0, 0));
    s.manager.setSelectedGumLines();
    // The position is 5 away from both (0, 0, 0) and (10, 0, 0), beyond the limit of 2.0, so the
    // grabbed index is -1 and the update that follows must change nothing.
    QVERIFY(
        !s.manager.GetNearestPointInGumLines(s.manager.getSelectedGumLines(), QVector3D(5, 0, 0)));
    const ManagerPoints before = s.linePoints();
    s.manager.UpdatePointPosInCurrentGumLine(&s.a, QVector3D(5, 5, 5), kGumUp);
    QCOMPARE(s.linePoints(), before);
    QCOMPARE(s.manager.m_pickedPoints, before);
}

void tst_GumLineManager::setPointInArray_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changes");

    // The scene has three points, so 0 and 2 are the ends of the valid range, and 3 and -1 lie
    // just outside it.
    QTest::newRow("first") << 0 << true;
    QTest::newRow("third") << 2 << true;
    QTest::newRow("index = count") << 3 << false;
    QTest::newRow("negative") << -1 << false;
}

void tst_GumLineManager::setPointInArray()
{
    QFETCH(int, index);
    QFETCH(bool, changes);

    ManagerScene s;
    for (int i = 0; i < 3; ++i)
        s.pick(&s.a, QVector3D(float(i) * 10, 0, 0));
    s.manager.setSelectedGumLines();
    // Taken before the call and patched only in the rows that change something, so the other rows
    // demand that every point stays as it was.
    ManagerPoints expected = s.linePoints();
    const QVector3D target(-4, -4, -4);
    s.manager.setPointInArray(index, target);
    if (changes)
        expected[index] = target;
    QCOMPARE(s.manager.m_pickedPoints, expected);
    QCOMPARE(s.linePoints(), expected);
    if (changes) {
        // A successful call also leaves its index as the grabbed vertex. It moves the point only,
        // so the normal stays the picked one.
        QCOMPARE(s.manager.getGrabbedVertexIndex(), index);
        QCOMPARE(s.manager.getCurrentGumLine()->getData()->getNormalArray()->at(index), kGumUp);
    }
}

void tst_GumLineManager::visibility()
{
    ManagerScene s;
    s.manager.setGumlineVisiable(&s.b, false); // no group: nothing to hide
    s.pick(&s.a, QVector3D(0, 0, 0));
    // Model a has a group by now, yet hiding model b must not touch it; the line is still drawable
    // right after this call.
    s.manager.setGumlineVisiable(&s.b, false);
    const QSharedPointer<TrelGumLineData> data = s.manager.getCurrentGumLine()->getData();
    QVERIFY(data->isDrawAble());
    s.manager.setGumlineVisiable(&s.a, false);
    QVERIFY(!data->isDrawAble());
    s.manager.setGumlineVisiable(&s.a, true);
    QVERIFY(data->isDrawAble());
}

void tst_GumLineManager::painting()
{
    ManagerScene s;
    s.pick(&s.a, QVector3D(0, 0, 0));
    const QSharedPointer<TrelGumLineInstance> first = s.manager.getCurrentGumLine();
    QCOMPARE(gumColourOf(*first), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR));
    // A state set keeps OVERRIDE of the flags it was given.
    QCOMPARE(first->getStateSet()->getUniformFlags(QStringLiteral("color")),
             unsigned(TrelStateAttribute::OVERRIDE));

    // A second line (only after the first is finished) on the same model.
    s.manager.finishedInstance();
    // Starting the second line moves the selected colour to it and repaints the first one as
    // unselected.
    s.pick(&s.a, QVector3D(5, 0, 0));
    const QSharedPointer<TrelGumLineInstance> second = s.manager.getCurrentGumLine();
    QVERIFY(second != first);
    QCOMPARE(s.manager.getGroup(&s.a)->getNumChildren(), 2u);
    QCOMPARE(s.manager.GetGumLinesFromInstance(&s.a)->size(), 2);
    QCOMPARE(gumColourOf(*second), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR));
    QCOMPARE(gumColourOf(*first), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR));

    // The null entry has to be skipped. Selecting the first line also unpaints the second,
    // although the second is still the one being built.
    s.manager.onSelecting({first.data(), nullptr});
    QCOMPARE(gumColourOf(*first), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_SELECTED_COLOR));
    QCOMPARE(gumColourOf(*second), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR));
    s.manager.deselectAllInstances();
    QVERIFY(s.manager.getSelectedGumLines().isEmpty());
    QCOMPARE(gumColourOf(*first), gumRgba(TrelColorSetting::GUMLINE_MODE_EDIT_UNSELECT_COLOR));
}

void tst_GumLineManager::uncalledOperations()
{
    ManagerScene s;
    s.pick(&s.a, QVector3D(0, 0, 0));
    // Held here so that the object outlives its removal from the group; the manager is given only
    // its raw pointer below.
    const QSharedPointer<TrelGumLineInstance> first = s.manager.getCurrentGumLine();
    s.manager.finishedInstance();
    s.pick(&s.a, QVector3D(5, 0, 0));

    s.manager.onDeletedSelectedInstance(); // nothing selected
    QCOMPARE(s.manager.getGroup(&s.a)->getNumChildren(), 2u);
    s.manager.onSelecting({first.data()});
    // The line leaves both the group in the scene and the manager's list for the model, so the two
    // counts fall from 2 to 1 together.
    s.manager.onDeletedSelectedInstance();
    QCOMPARE(s.manager.getGroup(&s.a)->getNumChildren(), 1u);
    QCOMPARE(s.manager.GetGumLinesFromInstance(&s.a)->size(), 1);
    QCOMPARE(s.manager.getSelectedGumLines().size(), 1);

    s.manager.onRemoveGumLineFromInstance(&s.b); // no group
    QCOMPARE(s.root->getNumChildren(), 1u);
    // Removing by model takes the whole group off the root, and the lookups then give null, not an
    // empty list.
    s.manager.onRemoveGumLineFromInstance(&s.a);
    QCOMPARE(s.root->getNumChildren(), 0u);
    QVERIFY(!s.manager.getGroup(&s.a));
    QVERIFY(!s.manager.GetGumLinesFromInstance(&s.a));
}

// The class with Q_OBJECT is defined in this source, so the generated moc code has to be included
// after it.
TREL_TEST_GUILESS_MAIN(tst_GumLineManager)
#include "tst_gumlinemanager.moc"
