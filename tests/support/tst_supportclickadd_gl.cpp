/*
 * Clicks on the underside of small box models through the manager's onAddSupport, with a real
 * OpenGL context, and checks which support pieces a click builds. The box heights set the gap
 * under the clicked point, and that gap decides between a foot, a bare head, a little support and
 * a landing on a ledge. Results are read back from the manager's list for the model and from the
 * undo stack of a new bench. One context is created before the tests and shared by them, while the
 * support parameters are global and are set and put back around each test.
 */
#include "SupportEditFixture.h"
#include "SupportGenTestMeshes.h"
#include "TrelGLFixture.h"
#include "TrelTestMain.h"

#include <QOpenGLContext>

namespace {

namespace fx = SupportEditFixture;
using SupportGenTest::box;
using SupportGenTest::concat;
using SupportGenTest::instanceOf;

// The defaults the click is told with: head 1.8, body radius 1.0, touch radius 0.5, foot 1,
// no tilt and no struts; the shared parameters come back afterwards.
struct RenderedClickParams
{
    // Must stay declared above saved: members are initialised in declaration order, and saved
    // reads through this pointer.
    TrelSupportParam *param = TrelSupportParam::Instance();
    // A copy by value, taken before the constructor body below overwrites the shared parameters.
    TrelSupportParam::Values saved = param->values();

    RenderedClickParams()
    {
        param->setSupportHeadLength(1.8f, false);
        param->setSupportBodyRadius(1.0f, false);
        param->setSupportTouchPointRadius(0.5f, false);
        param->setFootHeight(1.0f, false);
        param->setTiltAngle(0.0f, false);
        param->setHasConn(false);
    }
    // Also runs on the early return that a failed QCOMPARE makes, so a failing row does not pass
    // its parameters on to the next one.
    ~RenderedClickParams()
    {
        param->setSupportHeadLength(saved.supportHeadLength, false);
        param->setSupportBodyRadius(saved.supportBodyRadius, false);
        param->setSupportTouchPointRadius(saved.supportTouchPointRadius, false);
        param->setFootHeight(saved.footHeight, false);
        param->setTiltAngle(saved.tiltAngle, false);
        param->setHasConn(saved.hasConn);
    }
};

} // namespace

class tst_SupportClickAddGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clickOnPlates_data();
    void clickOnPlates();
    void strutsRenderedAndUndone_data();
    void strutsRenderedAndUndone();
    void laterClickSeesTheModelAsItIsNow_data();
    void laterClickSeesTheModelAsItIsNow();

private:
    TrelGLFixture m_gl;
};

void tst_SupportClickAddGL::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, so they can use m_gl.context()
    // without checking it.
    QVERIFY2(m_gl.create(), "no OpenGL: run under xvfb-run");
}

void tst_SupportClickAddGL::cleanupTestCase()
{
    m_gl.destroy();
}

void tst_SupportClickAddGL::clickOnPlates_data()
{
    using N = fx::Node;
    QTest::addColumn<float>("plate");
    QTest::addColumn<float>("ledgeTop");
    // The test sorts both sides before comparing, so the order written here is free, but a type
    // listed twice would have to be built twice.
    QTest::addColumn<QList<int>>("types");
    // A plate 1 mm thick whose underside is clicked in its middle; a ledge (when above 0)
    // stands under the point on the tray.
    QTest::newRow("plate 3 mm up: a support on a foot")
        << 3.0f << 0.0f
        << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_HEAD, N::SUPPORT_JOINT, N::SUPPORT_BODY,
                      N::SUPPORT_FOOT};
    // The head takes 1.8 mm and the foot 1 mm, 2.8 mm together. The plate at 3 mm leaves 0.2 mm
    // for a body between them; at 2.5 mm there is no room for that, and the head goes straight
    // down to the tray.
    QTest::newRow("plate 2.5 mm up: a head to the tray")
        << 2.5f << 0.0f << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_HEAD};
    QTest::newRow("model 2 mm below along the normal: a little support")
        << 8.0f << 6.0f
        << QList<int>{N::SUPPORT_TOUCH, N::SUPPORT_LITTLE, N::SUPPORT_INTERNAL_TOUCH};
    // The gap is 8 - 2 = 6 mm here against 8 - 6 = 2 mm in the row above, so a full support fits,
    // with a joint and a head at both ends and no foot.
    QTest::newRow("ledge 6 mm below: landing on it")
        << 8.0f << 2.0f
        << QList<int>{N::SUPPORT_TOUCH,         N::SUPPORT_HEAD,        N::SUPPORT_JOINT,
                      N::SUPPORT_BODY,          N::SUPPORT_LOWER_JOINT, N::SUPPORT_LOWER_HEAD,
                      N::SUPPORT_INTERNAL_TOUCH};
}

void tst_SupportClickAddGL::clickOnPlates()
{
    QFETCH(float, plate);
    QFETCH(float, ledgeTop);
    QFETCH(QList<int>, types);
    RenderedClickParams params;
    QList<QSharedPointer<TrelModelData>> parts{
        box(QVector3D(-5, -5, plate), QVector3D(5, 5, plate + 1))};
    // A ledge top of 0 stands for no ledge; a box from 0 to 0 would be a flat one.
    if (ledgeTop > 0.0f)
        parts.append(box(QVector3D(-3, -3, 0), QVector3D(3, 3, ledgeTop)));
    // Plate and ledge are joined into one mesh, so the lower end lands on the same model that was
    // clicked.
    const QSharedPointer<TrelModelInstance> model = instanceOf(concat(parts));

    fx::Bench bench;
    QVector3D point(0, 0, plate), normal(0, 0, -1);
    bench.manager.onAddSupport(model.data(), point, normal, m_gl.context());
    // The view's context is current again.
    QCOMPARE(QOpenGLContext::currentContext(), m_gl.context());

    // The list pointer may be null when the click built nothing. The types then stay empty and the
    // comparison below fails instead of the loop reading through null.
    QList<int> got;
    if (const QSharedPointer<TrelSupportList> pieces
        = bench.manager.getAllSupports().value(model.data()))
        for (const fx::Piece &p : std::as_const(*pieces))
            got.append(int(p->treeRelation()->type));
    std::sort(got.begin(), got.end());
    std::sort(types.begin(), types.end());
    QCOMPARE(got, types);
    // However many pieces it made, one click is one step to undo.
    QCOMPARE(bench.stack.count(), 1);
}

void tst_SupportClickAddGL::strutsRenderedAndUndone_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<int>("struts");
    QTest::newRow("free between the posts") << false << 2;
    // A wall between the posts up to z 8 takes the first strut; the next climbs above it.
    QTest::newRow("wall between the posts") << true << 1;
}

void tst_SupportClickAddGL::strutsRenderedAndUndone()
{
    QFETCH(bool, blocked);
    QFETCH(int, struts);
    RenderedClickParams params;
    // Must follow the construction of params, which turns struts off. Its destructor still puts
    // back the value from before the test.
    TrelSupportParam::Instance()->setHasConn(true);
    QList<QSharedPointer<TrelModelData>> parts{box(QVector3D(-5, -5, 20), QVector3D(5, 5, 21))};
    // The wall spans x 5.2 to 5.8, between the clicked post at x 3 and the neighbour at x 8.
    if (blocked)
        parts.append(box(QVector3D(5.2f, -3, 0), QVector3D(5.8f, 3, 8)));
    const QSharedPointer<TrelModelInstance> model = instanceOf(concat(parts));

    fx::Bench bench;
    // A neighbour standing on the tray 5 mm away, its body from 19 down to 1.
    const QList<fx::NodePtr> neighbour = fx::post(8, 0, 20);
    // Index 3 is the body in the order touch, head, joint, body, foot. Struts join bodies, so its
    // connections count them.
    const fx::NodePtr neighbourBody = neighbour.at(3);
    // The neighbour has to be in the manager before the click, which looks for bodies to join.
    bench.give(model.data(), neighbour);

    QVector3D point(3, 0, 20), normal(0, 0, -1);
    bench.manager.onAddSupport(model.data(), point, normal, m_gl.context());
    QCOMPARE(bench.stack.count(), 1);
    QCOMPARE(int(neighbourBody->connections.size()), struts);
    // Copied before the undo, which empties the body's own list; the copy still names the struts
    // to look for afterwards.
    const QList<fx::NodePtr> made = neighbourBody->connections;
    bench.stack.undo();
    QVERIFY(neighbourBody->connections.isEmpty());
    const QSharedPointer<TrelSupportList> listed
        = bench.manager.getAllSupports().value(model.data());
    for (const fx::NodePtr &s : made)
        QCOMPARE(fx::countIn(*listed, fx::pieceOf(s)), 0);
}

void tst_SupportClickAddGL::laterClickSeesTheModelAsItIsNow_data()
{
    QTest::addColumn<bool>("moveModel");
    // The clicks keep a copy of the model's triangles between clicks; a copy left from the
    // first click would miss the ledge the second one must land on.
    QTest::newRow("ledge moved under the point in the same mesh") << false;
    QTest::newRow("whole model moved") << true;
}

void tst_SupportClickAddGL::laterClickSeesTheModelAsItIsNow()
{
    using N = fx::Node;
    QFETCH(bool, moveModel);
    RenderedClickParams params;
    const QSharedPointer<TrelModelData> plate = box(QVector3D(-5, -5, 8), QVector3D(5, 5, 9));
    // In place: the ledge starts 20 mm aside. Moved: it starts under the point.
    const float ledgeX = moveModel ? 0.0f : 20.0f;
    // The plate goes in first. The in-place change further down relies on its vertices coming
    // before those of the ledge.
    const QSharedPointer<TrelModelData> mesh
        = concat({plate, box(QVector3D(ledgeX - 3, -3, 0), QVector3D(ledgeX + 3, 3, 2))});
    const QSharedPointer<TrelModelInstance> model = instanceOf(mesh);
    const QList<int> onFoot{N::SUPPORT_TOUCH, N::SUPPORT_HEAD, N::SUPPORT_JOINT, N::SUPPORT_BODY,
                            N::SUPPORT_FOOT};
    const QList<int> onLedge{
        N::SUPPORT_TOUCH,       N::SUPPORT_HEAD,       N::SUPPORT_JOINT,         N::SUPPORT_BODY,
        N::SUPPORT_LOWER_JOINT, N::SUPPORT_LOWER_HEAD, N::SUPPORT_INTERNAL_TOUCH};

    fx::Bench bench;
    // Returns the sorted types of the pieces this click alone added. New pieces are appended, so
    // those from index before onwards are its own: if the first click made five, the second is
    // read from index 5.
    auto click = [&](const QVector3D &at) {
        const qsizetype before = bench.manager.getAllSupports().value(model.data())
                                     ? bench.manager.getAllSupports().value(model.data())->size()
                                     : 0;
        QVector3D point = at, normal(0, 0, -1);
        bench.manager.onAddSupport(model.data(), point, normal, m_gl.context());
        QList<int> got;
        const QSharedPointer<TrelSupportList> pieces
            = bench.manager.getAllSupports().value(model.data());
        for (qsizetype k = before; pieces && k < pieces->size(); ++k)
            got.append(int(pieces->at(k)->treeRelation()->type));
        std::sort(got.begin(), got.end());
        return got;
    };
    // Takes the list by value, so the expected lists stay as written.
    auto sorted = [](QList<int> list) {
        std::sort(list.begin(), list.end());
        return list;
    };

    // Moved case: the ledge spans x -3 to 3 under the point. In-place case: it spans 17 to 23, so
    // the support goes down to the tray.
    QCOMPARE(click(QVector3D(0, 0, 8)), sorted(moveModel ? onLedge : onFoot));
    QVector3D second(1, 0, 8);
    if (moveModel) {
        // Only the model as it now stands has the ledge under this point.
        model->setPosition(QVector3D(20, 0, 0));
        // After the move the plate spans x 15 to 25 and the ledge 17 to 23. In the old position
        // nothing of the model lies at x 20.
        second = QVector3D(20, 0, 8);
    } else {
        // Writes into the array of the mesh in use. The array and its size stay the same and only
        // coordinates differ, so a check on those alone would not notice the change.
        QList<QVector3D> &vertices = *mesh->getVertexArray();
        // Starts behind the plate's vertices and shifts the ledge from x 17..23 to -3..3, which
        // puts it under the second point at x 1.
        for (qsizetype k = plate->getVertexArray()->size(); k < vertices.size(); ++k)
            vertices[k].setX(vertices[k].x() - 20.0f);
    }
    QCOMPARE(click(second), sorted(onLedge));
}

TREL_TEST_GUI_MAIN(tst_SupportClickAddGL)
#include "tst_supportclickadd_gl.moc"
