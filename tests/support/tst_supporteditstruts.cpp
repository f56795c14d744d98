/*
 * Checks how the manager joins a new body to a standing one by struts, and how struts leave and
 * return with a drag or leave when a body loses them. generateSupportsConn looks for a partner
 * among the supports of the given model, then climbs in a zigzag, asking a scripted segment probe
 * about each strut, so a test can decide which struts are blocked. The remaining slots follow
 * struts through the places that record them: the scene group, the piece list, the connections of
 * both bodies and the strut's own connectedBodies.
 */
#include "SupportEditFixture.h"
#include "SupportStrategyTestAccess.h"
#include "TrelTestMain.h"

#include <QSignalSpy>

#include <cmath>

namespace {

namespace fx = SupportEditFixture;

// A tray-standing post of the fixture from z 20: its body runs from 19 down to 1.
QList<fx::NodePtr> tallPost(float x, float y)
{
    return fx::post(x, y, 20.0f);
}

// Returns the first body in list order, or null when there is none; the tests use the result
// without a check, so they need chains with a body. The strong pointer keeps the body alive when
// the list was a temporary.
fx::NodePtr bodyOf(const QList<fx::NodePtr> &nodes)
{
    for (const fx::NodePtr &n : nodes)
        if (n->type == fx::Node::SUPPORT_BODY)
            return n;
    return {};
}

// (start z, end z, 1 when it starts at x = 0) of every strut.
QList<QVector3D> strutRows(const QList<fx::NodePtr> &struts)
{
    QList<QVector3D> rows;
    for (const fx::NodePtr &s : struts)
        rows.append(QVector3D(s->startPoint.z(), s->endPoint.z(),
                              std::abs(s->startPoint.x()) < 1e-4f ? 1 : 0));
    return rows;
}

// The sizes are compared first, which also keeps the index inside b. Rows count as equal within
// 1e-4, since the heights are computed floats.
bool sameRows(const QList<QVector3D> &a, const QList<QVector3D> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).length() > 1e-4f)
            return false;
    return true;
}

QByteArray rowsText(const QList<QVector3D> &rows)
{
    QStringList parts;
    for (const QVector3D &v : rows)
        parts << QString("(%1 %2 %3)").arg(v.x()).arg(v.y()).arg(v.z());
    return parts.join(' ').toUtf8();
}

// A manager holding one post at the origin on model a, with a scripted segment test.
struct StrutBench
{
    fx::Bench bench;
    ScriptedSegmentProbe segments;
    QList<fx::NodePtr> old = tallPost(0, 0);
    fx::Supports given;

    StrutBench()
    {
        bench.manager.setSegmentProbe(&segments);
        given = bench.give(bench.a.data(), old);
    }
    // Runs before the members are destroyed. The probe is declared after the bench and so goes
    // first, and the manager must not hold its address by then.
    ~StrutBench() { bench.manager.setSegmentProbe(nullptr); }
};

} // namespace

class tst_SupportEditStruts : public QObject
{
    Q_OBJECT
private slots:
    void zigZagBetweenPosts();
    void blockedStrutSkipped();
    void upwardBodyStops();
    void partner_data();
    void partner();
    void nearerUpperEndWinsOnlyWithNearerLowerEnd_data();
    void nearerUpperEndWinsOnlyWithNearerLowerEnd();
    void dragTakesStrutsOutAndUndoPutsThemBack();
    void detachedStrutsGoThroughTheContainer();
    void removingBodyStrutsUnlistsThem();
};

void tst_SupportEditStruts::zigZagBetweenPosts()
{
    StrutBench t;
    const QList<fx::NodePtr> fresh = tallPost(3, 0);
    const fx::NodePtr body = bodyOf(fresh);
    const QList<fx::NodePtr> struts = t.bench.manager.generateSupportsConn(t.bench.a.data(), body);

    // f = 1: old to new, new to old, old to new, each rising 3 mm, until a top is reached.
    const QList<QVector3D> expected{{1.5f, 4.5f, 1}, {7.5f, 10.5f, 0}, {13.5f, 16.5f, 1}};
    // The first strut starts at 1.5 and rises by the 3 mm between the posts to 4.5. The next
    // starts 3 higher, at 7.5, from the other post. After 16.5 the next start would be 19.5, above
    // the body's top at 19, so it stays at three struts.
    QVERIFY2(sameRows(strutRows(struts), expected), rowsText(strutRows(struts)).constData());
    const fx::NodePtr oldBody = bodyOf(t.old);
    const TrelSupportParam *param = TrelSupportParam::Instance();
    for (qsizetype i = 0; i < struts.size(); ++i) {
        const fx::NodePtr &s = struts.at(i);
        QCOMPARE(s->type, fx::Node::SUPPORT_CONNECTION);
        // The ends are listed from lower to upper, so their order swaps with the direction: old
        // body first at even indices, new body first at odd ones.
        const QList<fx::Node *> ends = i % 2 == 0 ? QList<fx::Node *>{oldBody.data(), body.data()}
                                                  : QList<fx::Node *>{body.data(), oldBody.data()};
        QCOMPARE(s->connectedBodies, ends);
        QCOMPARE(s->startRadius, param->supportBodyRadius());
        QCOMPARE(s->shape, param->supportShape());
        QVERIFY(std::abs(s->length - (s->endPoint - s->startPoint).length()) < 1e-5f);
        QVERIFY(oldBody->connections.contains(s));
        QVERIFY(body->connections.contains(s));
    }
    QCOMPARE(t.segments.calls.size(), 3);
    QCOMPARE(t.segments.calls.first().mode, TrelConflictVisitor::ORTHOGRAPHIC);
    QCOMPARE(t.segments.calls.first().viewWidth, 2.4f * oldBody->startRadius);
    // The pieces are the caller's: nothing entered the model's list.
    QCOMPARE(t.given.pieces->size(), t.old.size());
}

void tst_SupportEditStruts::blockedStrutSkipped()
{
    StrutBench t;
    // std::exchange returns the old value and stores false, so the probe answers blocked for the
    // first call and clear for the later ones.
    t.segments.answer = [first = true](const ScriptedSegmentProbe::Call &) mutable {
        return std::exchange(first, false);
    };
    const QList<fx::NodePtr> struts
        = t.bench.manager.generateSupportsConn(t.bench.a.data(), bodyOf(tallPost(3, 0)));
    // The next starts 0.5 above the blocked strut's upper end, ends 2h + 1 above its lower end.
    const QList<QVector3D> expected{{5.0f, 8.5f, 0}, {11.5f, 14.0f, 1}};
    // The blocked strut ran from 1.5 to 4.5, so the next goes from 4.5 + 0.5 = 5.0 to 1.5 + 2 * 3
    // + 1 = 8.5. It starts on the new post, as if the blocked one had been built. The last starts
    // 3 above that end, at 11.5.
    QVERIFY2(sameRows(strutRows(struts), expected), rowsText(strutRows(struts)).constData());
}

void tst_SupportEditStruts::upwardBodyStops()
{
    StrutBench t;
    const fx::NodePtr body = bodyOf(tallPost(3, 0));
    // Only the direction field is turned; the end points still run downwards, so the result rests
    // on direction alone. No probe call may happen either.
    body->direction = -body->direction;
    QVERIFY(t.bench.manager.generateSupportsConn(t.bench.a.data(), body).isEmpty());
    QVERIFY(t.segments.calls.isEmpty());
}

void tst_SupportEditStruts::partner_data()
{
    // Kind picks the setup: 0 for two tray posts, 1 for a neighbour on the model, 2 for a short
    // new post with a slanted body.
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("struts");
    // kind 0: the neighbour stands on the tray; 1: it lands on the model.
    QTest::newRow("tray post 3 mm away") << 0 << 3.0f << 3;
    QTest::newRow("no tray-standing body") << 1 << 3.0f << 0;
    QTest::newRow("nearer than two radii") << 0 << 0.9f << 0;
    QTest::newRow("farther than five spacings") << 0 << 24.5f << 0;
    // Upper ends within two radii horizontally, the lower ends apart: no struts that would
    // not climb (or would lie in the bodies), and no endless walk.
    QTest::newRow("directly below the top") << 2 << 0.0f << 0;
    QTest::newRow("half a radius aside") << 2 << 0.5f << 0;
}

void tst_SupportEditStruts::partner()
{
    QFETCH(int, kind);
    QFETCH(float, x);
    QFETCH(int, struts);
    fx::Bench bench;
    ScriptedSegmentProbe segments;
    bench.manager.setSegmentProbe(&segments);
    const QList<fx::NodePtr> neighbour = kind == 1 ? fx::onModel(0, 0) : tallPost(0, 0);
    // Only the neighbour is given to the model, so it is the sole candidate; the fresh body is
    // passed in by hand.
    bench.give(bench.a.data(), neighbour);
    QList<fx::NodePtr> fresh = tallPost(x, 0);
    if (kind == 2) {
        // A short post under the other's top whose body slants out to a foot 2 mm aside.
        fresh = fx::post(x, 0, 8.0f);
        const fx::NodePtr slanted = bodyOf(fresh);
        slanted->endPoint = QVector3D(2, 0, 1);
        // End point and direction are separate fields, so moving one means computing the other
        // again.
        slanted->direction = (slanted->endPoint - slanted->startPoint).normalized();
    }
    const QList<fx::NodePtr> made
        = bench.manager.generateSupportsConn(bench.a.data(), bodyOf(fresh));
    QCOMPARE(made.size(), qsizetype(struts));
    QCOMPARE(int(segments.calls.size()), struts);
    bench.manager.setSegmentProbe(nullptr);
    // A model without supports has no partner at all.
    QVERIFY(bench.manager.generateSupportsConn(bench.b.data(), bodyOf(fresh)).isEmpty());
}

void tst_SupportEditStruts::nearerUpperEndWinsOnlyWithNearerLowerEnd_data()
{
    QTest::addColumn<float>("secondLowerX");
    QTest::addColumn<float>("chosenX");
    // The first candidate stands 4 mm away; the second's upper end is 3 mm away.
    QTest::newRow("lower end nearer too") << 3.5f << 3.0f;
    // Here 5 mm is more than the 4 mm of the first candidate, so the nearer upper end alone does
    // not win. In the row above, 3.5 is less than 4 and both ends are nearer.
    QTest::newRow("lower end farther than the best") << 5.0f << 4.0f;
}

void tst_SupportEditStruts::nearerUpperEndWinsOnlyWithNearerLowerEnd()
{
    QFETCH(float, secondLowerX);
    QFETCH(float, chosenX);
    fx::Bench bench;
    ScriptedSegmentProbe segments;
    bench.manager.setSegmentProbe(&segments);
    const QList<fx::NodePtr> first = tallPost(-4, 0);
    const QList<fx::NodePtr> second = tallPost(0, 3);
    const fx::NodePtr slanted = bodyOf(second);
    // The second post stands off along y, so the value goes into y in spite of its name; the new
    // body is at the origin.
    slanted->endPoint = QVector3D(0, secondLowerX, slanted->endPoint.z());
    slanted->direction = (slanted->endPoint - slanted->startPoint).normalized();
    bench.give(bench.a.data(), first + second);

    const fx::NodePtr body = bodyOf(tallPost(0, 0));
    const QList<fx::NodePtr> made = bench.manager.generateSupportsConn(bench.a.data(), body);
    QVERIFY(!made.isEmpty());
    // The first strut climbs from the standing body, so its first end is the partner.
    const fx::Node *partner = made.first()->connectedBodies.first();
    QCOMPARE(partner->startPoint.toVector2D().length(), chosenX);
    bench.manager.setSegmentProbe(nullptr);
}

void tst_SupportEditStruts::dragTakesStrutsOutAndUndoPutsThemBack()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = tallPost(0, 0), p2 = tallPost(4, 0);
    const fx::NodePtr b1 = bodyOf(p1), b2 = bodyOf(p2);
    const fx::NodePtr s1 = fx::strut(b1, b2), s2 = fx::strut(b2, b1);
    const fx::Supports given = t.give(t.a.data(), p1 + p2 + QList<fx::NodePtr>{s1, s2});
    const fx::Piece k1 = fx::pieceOf(s1), k2 = fx::pieceOf(s2);

    auto struts = QSharedPointer<TrelSupportList>::create(TrelSupportList{k1, k2});
    t.manager.dragConnections().insert(fx::pieceOf(b1), struts);
    t.manager.removeConnection();
    t.manager.removeConnection();
    // Nothing leaves the scene while the drag runs; the other side is keyed by b2.
    QCOMPARE(fx::childCount(*given.group, k1), 1);
    QCOMPARE(t.manager.dragOtherConnections().keys(), QList<fx::Piece>{fx::pieceOf(b2)});
    // Two calls with two struts each list 2 * 2 = 4 entries, so the same strut appears twice here
    // and the calls below must cope with that.
    QCOMPARE(t.manager.dragOtherConnections().value(fx::pieceOf(b2))->size(), 4);

    TrelSupportConnectionMap one = t.manager.dragConnections();
    TrelSupportConnectionMap another = t.manager.dragOtherConnections();
    // The second pass stands for a redo after an undo: the lists must come back without losses or
    // doubles.
    for (int redo = 0; redo < 2; ++redo) {
        t.manager.deleteSupportConnectionWhenBeginDrag(one, another);
        for (const fx::Piece &k : {k1, k2}) {
            QCOMPARE(fx::childCount(*given.group, k), 0);
            QCOMPARE(fx::countIn(*given.pieces, k), 0);
        }
        QVERIFY(b1->connections.isEmpty());
        QVERIFY(b2->connections.isEmpty());
        QVERIFY(s1->connectedBodies.isEmpty());

        t.manager.recoverSupportConnectionWhenEndDrag(one, another);
        for (const fx::Piece &k : {k1, k2}) {
            QCOMPARE(fx::childCount(*given.group, k), 1);
            QCOMPARE(fx::countIn(*given.pieces, k), 1);
        }
        QCOMPARE(b1->connections.size(), 2);
        QCOMPARE(b2->connections.size(), 2);
        QCOMPARE(s1->connectedBodies.size(), 2);
    }
}

void tst_SupportEditStruts::detachedStrutsGoThroughTheContainer()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = tallPost(0, 0), p2 = tallPost(4, 0);
    const fx::NodePtr b1 = bodyOf(p1), b2 = bodyOf(p2);
    const fx::NodePtr s1 = fx::strut(b1, b2);
    t.giveDetached(p1 + p2 + QList<fx::NodePtr>{s1});
    const fx::Piece k1 = fx::pieceOf(s1);
    const int groupsBefore = int(t.manager.getAllSupportGroups().size());

    // The strut is named in both maps, once under each of its bodies, yet must leave once and
    // return once.
    TrelSupportConnectionMap one{
        {fx::pieceOf(b1), QSharedPointer<TrelSupportList>::create(TrelSupportList{k1})}};
    TrelSupportConnectionMap another{
        {fx::pieceOf(b2), QSharedPointer<TrelSupportList>::create(TrelSupportList{k1})}};
    t.manager.deleteSupportConnectionWhenBeginDrag(one, another);
    QCOMPARE(fx::countIn(*t.manager.detachedSupports(), k1), 0);
    QCOMPARE(fx::childCount(*t.container, k1), 0);
    t.manager.recoverSupportConnectionWhenEndDrag(one, another);
    QCOMPARE(fx::countIn(*t.manager.detachedSupports(), k1), 1);
    QCOMPARE(fx::childCount(*t.container, k1), 1);
    QCOMPARE(s1->connectedBodies.size(), 2);
    // No group appeared under a null model.
    QCOMPARE(int(t.manager.getAllSupportGroups().size()), groupsBefore);
    QVERIFY(!t.manager.getAllSupportGroups().contains(nullptr));
}

void tst_SupportEditStruts::removingBodyStrutsUnlistsThem()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = tallPost(0, 0), p2 = tallPost(4, 0), p3 = tallPost(8, 0);
    const fx::NodePtr b1 = bodyOf(p1), b2 = bodyOf(p2), b3 = bodyOf(p3);
    const fx::NodePtr s1 = fx::strut(b1, b2), s2 = fx::strut(b3, b1), kept = fx::strut(b2, b3);
    const fx::Supports given = t.give(t.a.data(), p1 + p2 + p3 + QList<fx::NodePtr>{s1, s2, kept});
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);

    t.manager.onRemoveBodySupportConntions(b1);
    for (const fx::NodePtr &s : {s1, s2}) {
        // Out of the scene and out of what is saved and sliced.
        QCOMPARE(fx::childCount(*given.group, fx::pieceOf(s)), 0);
        QCOMPARE(fx::countIn(*given.pieces, fx::pieceOf(s)), 0);
        QVERIFY(s->connectedBodies.isEmpty());
    }
    QVERIFY(b1->connections.isEmpty());
    // Only the struts to b1 leave these lists; the one between b2 and b3 has no end on b1 and
    // stays.
    QCOMPARE(b2->connections, QList<fx::NodePtr>{kept});
    QCOMPARE(b3->connections, QList<fx::NodePtr>{kept});
    QCOMPARE(fx::childCount(*given.group, fx::pieceOf(kept)), 1);
    // Unlike the delete of a selection, this call sends no sig_supportChanged.
    QCOMPARE(changed.size(), 0);
}

TREL_TEST_GUILESS_MAIN(tst_SupportEditStruts)
#include "tst_supporteditstruts.moc"
