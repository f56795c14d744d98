/*
 * Checks both directions of the support format: chains of nodes written as XML records, and
 * records read back into nodes. Writer tests build chains with the support helpers, pass them
 * through written() and look at the elements and attributes. Reader tests pass record text to
 * readNodes, which wraps it in a whole project archive, runs the scene importer and returns what
 * the fake bridge was given. A node refers to other nodes by position in the list, while a record
 * refers to other records by piece index; many of the cases are about turning one into the other.
 */
#include "ProjectTestSupport.h"
#include "ProjectXmlFixture.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneImporter.h"
#include "modelio/TrelSupportChainFormat.h"

#include <QBuffer>
#include <QXmlStreamWriter>

using namespace ProjectTest;

namespace {

// The "supports" (and "foundation") XML the writer makes of chains.
QByteArray written(const TrelSupportChains &chains)
{
    QByteArray bytes;
    {
        // The inner scope destroys the XML writer, which holds a pointer to bytes, before bytes is
        // returned.
        QXmlStreamWriter xml(&bytes);
        // "supports" and "foundation" are written side by side, and an XML document may have only
        // one root. This element supplies it, and lets the tests ask for the children of "object".
        xml.writeStartElement("object");
        TrelSupportChainWriter(xml).writeSupports(chains);
        xml.writeEndElement();
    }
    return bytes;
}

// The text of the n-th element named name.
QString textOf(const QByteArray &xml, const QString &name, int n = 0)
{
    // Returns an empty string when there is no such element, so an absent element and an empty one
    // look alike; tests that care compare with a definite text such as "0". n counts from 0 over
    // the whole document, not within one record.
    QXmlStreamReader reader(xml);
    int seen = 0;
    while (!reader.atEnd()) {
        // The order of the conditions matters: seen goes up only for a start element with the
        // right name, because && stops at the first condition that is false.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name
            && seen++ == n)
            return reader.readElementText();
    }
    return QString();
}

QStringList types(const QList<Node> &nodes)
{
    // Indexed by the node's type number, so the order must follow the Node type constants. A type
    // outside 0 to 11 gives "?" and makes the comparison fail instead of reading past the table.
    static const char *names[]
        = {"none",       "touch",     "head",       "joint",      "body",   "foot",
           "lowerJoint", "lowerHead", "innerTouch", "connection", "little", "base"};
    QStringList list;
    for (const Node &n : nodes)
        list.append(QString::fromLatin1(n.type >= 0 && n.type <= 11 ? names[n.type] : "?"));
    return list;
}

} // namespace

class tst_SupportChains : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this class and emptied by readNodes before each read, so that a
    // failed read cannot return the nodes of the one before.
    FakeSupportBridge m_bridge;

    // Reads an object with these support records and returns the nodes it handed over.
    QList<Node> readNodes(const QByteArray &records, const QByteArray &after = {})
    {
        // Only the nodes of the first object are returned. If nothing was built the list is empty,
        // and a read error is merely logged, so it shows up in the caller as a wrong list of
        // types.
        m_bridge.built.clear();
        QByteArray bytes
            = ProjectXml::archive(ProjectXml::project(ProjectXml::supports(records, after)));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TrelSceneImporter importer;
        importer.setSupportBridge(&m_bridge);
        const TrelSceneImporter::ReadResult result = importer.readScene(buffer, "chains.tprj");
        if (!result.isRead())
            qWarning() << result.message;
        return m_bridge.built.value(0);
    }

    static QByteArray headRecord(int index, const QByteArray &extra = {})
    {
        // The chain is 10 high: the head takes the top 2 (z 10 to 8), the foot the bottom 1 (z 1
        // to 0), and the body is left with z 8 to 1.
        QByteArray r = "<support><topPoint x=\"0\" y=\"0\" z=\"10\"/>"
                       "<topNormal x=\"0\" y=\"0\" z=\"1\"/>"
                       "<bottomPoint x=\"0\" y=\"0\" z=\"0\"/>"
                       "<bottomNormal x=\"0\" y=\"0\" z=\"-1\"/>"
                       "<length top=\"2\" bottom=\"1\"/><penetration top=\"0.5\" bottom=\"0.001\"/>"
                       "<radius top=\"0.4\" mid=\"0.5\" bottom=\"0.5\"/>"
                       "<attachShape top=\"\" mid=\"Body\" bottom=\"Foot\"/>";
        // -2 stands for a record without any index element; -1 would be written out as a number.
        if (index != -2)
            r += "<index>" + QByteArray::number(index) + "</index>";
        // The extra elements come last, so one that repeats an element from above follows it. The
        // rows that end on the model rely on the later attachShape being the one that counts.
        return r + extra + "</support>";
    }

    static QByteArray bodyRecord(int index, float z, const QByteArray &extra = {})
    {
        // Both lengths are 0 and there is no attachShape, so nothing but the body itself comes of
        // this record. It stands at x = 5 and reaches from z down to the tray at 0.
        return "<support><topPoint x=\"5\" y=\"0\" z=\"" + QByteArray::number(z)
               + "\"/><bottomPoint x=\"5\" y=\"0\" z=\"0\"/>"
                 "<length top=\"0\" bottom=\"0\"/><radius top=\"0.4\" mid=\"0.5\" bottom=\"0.5\"/>"
                 "<index>"
               + QByteArray::number(index) + "</index>" + extra + "</support>";
    }

    static QByteArray connectionRecord(const QByteArray &index, int index1, int index2)
    {
        // The index is passed as a ready element and not as a number, so that a test can leave it
        // out by passing nothing. index1 and index2 are the piece indices of the two bodies it
        // joins.
        return "<support><topPoint x=\"0\" y=\"0\" z=\"5\"/><bottomPoint x=\"5\" y=\"0\" z=\"4\"/>"
               "<radius top=\"0.3\" mid=\"0.3\" bottom=\"0.3\"/>"
               + index + "<connections index1=\"" + QByteArray::number(index1) + "\" index2=\""
               + QByteArray::number(index2) + "\"/></support>";
    }

private slots:
    void headRecordCarriesTheWholeChain()
    {
        TrelSupportChains chains;
        appendFootSupport(chains, {2, 3, 12}, 0);
        const QByteArray xml = written(chains);
        QCOMPARE(countOf(xml, "support"), 1);
        // The names are compared in order, so moving an element in the writer fails here even if
        // the values stay the same.
        QCOMPARE(childNames(xml, "support"),
                 QStringList({"bottomPoint", "bottomNormal", "grounded", "index", "topPoint",
                              "topNormal", "headType", "angleFactor", "length", "penetration",
                              "radius", "type", "attachShape"}));
        QCOMPARE(attributeOf(xml, "bottomPoint", "z"), QString("0"));
        QCOMPARE(textOf(xml, "grounded"), QString("1"));
        // The pieces of a foot support are numbered from the given start in the order touch, head,
        // joint, body, foot. Starting at 0, the body is piece 3, and the one record for all five
        // takes its index.
        QCOMPARE(textOf(xml, "index"), QString("3")); // the body's piece
        QCOMPARE(textOf(xml, "headType"), QString("6"));
        QCOMPARE(attributeOf(xml, "length", "top"), QString("1.5"));
        QCOMPARE(attributeOf(xml, "length", "bottom"), QString("1"));
        QCOMPARE(attributeOf(xml, "penetration", "top"), QString("0.5"));
        QCOMPARE(attributeOf(xml, "penetration", "bottom"), QString("0.001"));
        QCOMPARE(attributeNames(xml, "radius").first(), QStringList({"top", "mid", "bottom"}));
        QCOMPARE(attributeOf(xml, "radius", "top"), QString("0.4"));
        QCOMPARE(attributeOf(xml, "radius", "mid"), QString("0.5"));
        QCOMPARE(attributeOf(xml, "attachShape", "mid"), QString("Body_Octagon"));
        QCOMPARE(attributeOf(xml, "attachShape", "bottom"), QString("Foot_Octagon"));
        QCOMPARE(countOf(xml, "foundation"), 0);
    }

    // A body may continue into another support's body; piece 0 is as good as any.
    void nextLinkToPieceZeroSurvives()
    {
        TrelSupportChains chains;
        appendFootSupport(chains, {0, 0, 12}, 0); // its body is piece 3
        TrelSupportChains upper;
        appendFootSupport(upper, {4, 0, 14}, 5);
        // Make the first support's body piece 0 and let the second continue into it.
        chains.nodes[3].pieceIndex = 0;
        // The two pieces swap numbers, so that piece indices stay unique within the chains.
        chains.nodes[0].pieceIndex = 3;
        const int offset = int(chains.nodes.size());
        // The loop works on copies, as their links must be shifted by the 5 nodes already in the
        // list. The piece indices stay as they are, because the second support was numbered from 5
        // on.
        for (Node n : upper.nodes) {
            for (int &u : n.upper)
                u += offset;
            // -1 means that no node follows and must not be shifted, or it would become a link to
            // node 4.
            if (n.next >= 0)
                n.next += offset;
            chains.nodes.append(n);
        }
        for (int p : upper.pieceNodes)
            chains.pieceNodes.append(p + offset);
        // Second support: joint -> body -> (first body) instead of its foot.
        const int body = offset + 3;
        // The link is set on both sides, next on the upper body and upper on the lower one. The
        // second foot stays in the list at position 9, but no next leads to it any more, so it
        // must not appear in what is read back.
        chains.nodes[body].next = 3;
        chains.nodes[3].upper.append(body);

        const QByteArray xml = written(chains);
        QCOMPARE(countOf(xml, "support"), 2);
        // The first support stands on its foot and writes no "next", so the first one found
        // belongs to the second record. Its value 0 is a real piece, which a test such as next > 0
        // would drop.
        QCOMPARE(textOf(xml, "next", 0), QString("0"));
        QCOMPARE(textOf(xml, "grounded", 1), QString("0"));

        // readNodes puts a "supports" element around the records itself, so only the content is
        // cut out; 10 is the length of the opening tag.
        const QList<Node> nodes
            = readNodes(xml.mid(xml.indexOf("<supports>") + 10,
                                xml.indexOf("</supports>") - xml.indexOf("<supports>") - 10));
        // The second head record's body hangs below the first one's body.
        QCOMPARE(types(nodes), QStringList({"touch", "head", "joint", "body", "foot", "touch",
                                            "head", "joint", "body"}));
        QCOMPARE(nodes.at(8).next, 3);
        QCOMPARE(nodes.at(3).upper, QList<int>({2, 8}));
    }

    void otherRecordKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QStringList>("children");
        // The order of the children differs from that of a head record, and a connection has one
        // more at the end.
        const QStringList link{"topPoint",    "bottomPoint", "topNormal",   "bottomNormal",
                               "angleFactor", "length",      "penetration", "radius",
                               "type",        "grounded",    "attachShape", "index"};
        QTest::newRow("connection")
            << int(Node::CONNECTION) << "0" << (QStringList(link) << "connections");
        QTest::newRow("little") << int(Node::LITTLE) << "1" << link;
    }

    void otherRecordKinds()
    {
        QFETCH(int, type);
        QFETCH(QString, typeText);
        QFETCH(QStringList, children);
        TrelSupportChains chains;
        appendFootSupport(chains, {0, 0, 12}, 0);
        appendFootSupport(chains, {6, 0, 12}, 5);
        Node piece = node(type, {0, 0, 6}, 0.3f, {6, 0, 6}, 0.3f, {1, 0, 0}, 6.0f, 10);
        // The ends are positions in the node list. Here they equal the piece indices, as the two
        // supports fill nodes 0 to 9 with pieces 0 to 9, so the bodies are 3 and 8 in both
        // countings.
        if (type == Node::CONNECTION)
            piece.connectionEnds = {3, 8};
        chains.nodes.append(piece);
        chains.pieceNodes.append(int(chains.nodes.size()) - 1);

        const QByteArray xml = written(chains);
        // Number 2 is the third record, since each of the two foot supports writes one before it.
        QCOMPARE(childNames(xml, "support", 2), children);
        QCOMPARE(textOf(xml, "type", 2), typeText);
        // The piece runs along (1, 0, 0), and the normal at its bottom end points the opposite
        // way.
        QCOMPARE(attributeOf(xml, "bottomNormal", "x", 2), QString("-1"));
        if (type == Node::CONNECTION) {
            QCOMPARE(attributeOf(xml, "connections", "index1"), QString("3"));
            QCOMPARE(attributeOf(xml, "connections", "index2"), QString("8"));
        }
    }

    // A support drawn from another support's body has no head of its own.
    void bodyRecordEndingOnTheModel()
    {
        TrelSupportChains chains;
        QList<Node> &n = chains.nodes;
        // The arguments are type, start point and radius, end point and radius, direction, length
        // and piece index: from z = 9 down to 4 is a length of 5. A node with no end of its own
        // has an empty end point and -1 for the values that go with it.
        n.append(node(Node::BODY, {0, 0, 9}, 0.5f, {0, 0, 4}, 0.5f, {0, 0, -1}, 5.0f, 7));
        n.append(node(Node::LOWER_JOINT, {0, 0, 4}, 0.5f, {}, -1.0f, {}, -1.0f, 8));
        // The lower head starts at its tip on the model, z = 2, and ends at the joint, z = 4, so
        // its start is the lower of the two points.
        n.append(node(Node::LOWER_HEAD, {0, 0, 2}, 0.15f, {0, 0, 4}, 0.5f, {0, 0, -1}, 2.0f, 9));
        n.append(node(Node::INTERNAL_TOUCH, {0, 0, 2}, 0.25f, {}, -1.0f, {}, -1.0f, 10));
        link(n, 0, 1);
        link(n, 1, 2);
        link(n, 2, 3);
        chains.pieceNodes = {0, 1, 2, 3};

        const QByteArray xml = written(chains);
        QCOMPARE(countOf(xml, "support"), 1);
        QCOMPARE(childNames(xml, "support"),
                 QStringList({"topPoint", "bottomPoint", "topNormal", "bottomNormal", "angleFactor",
                              "length", "penetration", "radius", "type", "grounded", "headType",
                              "attachShape", "index"}));
        // The record as a whole ends at the tip of the lower head, not at z = 4 where the body
        // ends. Its index, by contrast, is that of the body, 7.
        QCOMPARE(attributeOf(xml, "bottomPoint", "z"), QString("2"));
        QCOMPARE(attributeOf(xml, "penetration", "top"), QString("0.5"));
        QCOMPARE(attributeOf(xml, "penetration", "bottom"), QString("0.0001"));
        QCOMPARE(textOf(xml, "headType"), QString("6"));
        QCOMPARE(attributeOf(xml, "attachShape", "bottom"), QString("Head"));
        QCOMPARE(textOf(xml, "index"), QString("7"));
    }

    void baseBecomesTheFoundation()
    {
        TrelSupportChains chains;
        appendFootSupport(chains, {0, 0, 12}, 0);
        // A base uses the common fields in its own way: the start radius holds the diameter and
        // the length holds the thickness. Both are written with two decimals, so 0.5 becomes
        // "0.50".
        Node base = node(Node::BASE, {}, 1.0f, {}, -1.0f, {}, 0.5f, 5);
        base.baseKind = 2;
        base.points = {{0, 0, 0}, {0.25f, -1.5f, 0}};
        chains.nodes.append(base);
        chains.pieceNodes.append(int(chains.nodes.size()) - 1);

        QByteArray xml = written(chains);
        // The base is a node among the chains but must not turn into a support record.
        QCOMPARE(countOf(xml, "support"), 1);
        QCOMPARE(childNames(xml, "object"), QStringList({"supports", "foundation"}));
        QCOMPARE(attributeNames(xml, "info").first(),
                 QStringList({"baseType", "baseThickness", "baseDiameter"}));
        QCOMPARE(attributeOf(xml, "info", "baseThickness"), QString("0.50"));
        QCOMPARE(attributeOf(xml, "info", "baseDiameter"), QString("1.00"));
        QCOMPARE(countOf(xml, "data"), 2);
        QCOMPARE(attributeOf(xml, "data", "y", 1), QString("-1.5"));

        // A base without outline points makes no foundation.
        chains.nodes.last().points.clear();
        xml = written(chains);
        QCOMPARE(countOf(xml, "foundation"), 0);
    }

    void emptyChainsWriteAnEmptySupportsElement()
    {
        const QByteArray xml = written(TrelSupportChains());
        // The element is there even with nothing in it, while the foundation is left out
        // altogether.
        QCOMPARE(childNames(xml, "object"), QStringList({"supports"}));
        QCOMPARE(childNames(xml, "supports"), QStringList());
    }

    // What the writer makes of chains, the reader makes back into the same nodes.
    void chainsRoundTrip()
    {
        TrelSupportChains chains;
        appendFootSupport(chains, {0, 0, 12}, 0);
        appendFootSupport(chains, {6, 1.5f, 9.25f}, 5, Node::SHAPE_PLAIN);
        // From (0, 0, 6) to (3, 0, 2) is 3 across and 4 down, which gives the length 5 and the
        // direction (0.6, 0, -0.8). The numbers have to agree, because they are compared with what
        // the reader builds from the record.
        Node connection
            = node(Node::CONNECTION, {0, 0, 6}, 0.3f, {3, 0, 2}, 0.3f, {0.6f, 0, -0.8f}, 5.0f, 10);
        connection.shape = Node::SHAPE_OCTAGON;
        // Named with the higher position first, so a reader or writer that sorted the ends would
        // be found out.
        connection.connectionEnds = {8, 3};
        chains.nodes.append(connection);
        // The link between body and connection is held on both sides: each of the two bodies lists
        // node 10, and node 10 lists both bodies.
        chains.nodes[3].connections = {10};
        chains.nodes[8].connections = {10};
        chains.pieceNodes.append(10);
        Node base = node(Node::BASE, {}, 1.0f, {}, -1.0f, {}, 0.5f, -1);
        base.baseKind = 3;
        base.points = {{0, 0, 0}, {6, 1.5f, 0}};
        chains.nodes.append(base);
        chains.pieceNodes.append(11);

        const QByteArray xml = written(chains);
        const qsizetype from = xml.indexOf("<supports>") + 10;
        // The text after "</supports>", 11 characters long, and before "</object>" is the
        // foundation. It is passed on its own because it stands beside the supports, not among
        // them.
        const QList<Node> nodes
            = readNodes(xml.mid(from, xml.indexOf("</supports>") - from),
                        xml.mid(xml.indexOf("</supports>") + 11,
                                xml.indexOf("</object>") - xml.indexOf("</supports>") - 11));
        // The types are compared first since a difference there prints the two lists, whereas the
        // check below only says yes or no.
        QCOMPARE(types(nodes), types(chains.nodes));
        QVERIFY(sameChains(nodes, chains.nodes));
        // Written again, the rebuilt chains give the same records.
        QCOMPARE(written(FakeSupportBridge::asBuilt(nodes)), xml);
    }

    void recordsBuildTheirNodes_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("head record with body and foot")
            << headRecord(4) << QStringList({"touch", "head", "joint", "body", "foot"});
        // Without an index the record describes the contact alone, and the lengths and shapes
        // given for the lower parts build nothing.
        QTest::newRow("head record without index: touch and head only")
            << headRecord(-2) << QStringList({"touch", "head"});
        QTest::newRow("head record without index ending on the model: no dangling end")
            << headRecord(-2, "<attachShape top=\"\" mid=\"Body\" bottom=\"Head\"/><next>3</next>")
            << QStringList({"touch", "head"});
        // The shape at the bottom decides how the chain ends: "Foot" gives a foot on the tray,
        // "Head" gives a lower joint, a lower head and an inner touch in its place.
        QTest::newRow("head record ending on the model")
            << headRecord(4, "<attachShape top=\"\" mid=\"Body\" bottom=\"Head\"/>")
            << QStringList(
                   {"touch", "head", "joint", "body", "lowerJoint", "lowerHead", "innerTouch"});
        QTest::newRow("body record without bottom length: no foot")
            << bodyRecord(2, 6) << QStringList({"body"});
        QTest::newRow("little record")
            << QByteArray("<support><type>1</type><next>3</next><index>1</index></support>")
            << QStringList({"little"});
        // A connection needs both of its ends. With one of them -1 the record falls back to a
        // body, although the other names a piece.
        QTest::newRow("connection with -1 is a body")
            << connectionRecord("<index>3</index>", -1, 2) << QStringList({"body"});
        QTest::newRow("unknown children and kinds read as a body")
            << QByteArray("<support><colour r=\"1\"/><type>7</type><titleAngle>9</titleAngle>"
                          "</support>")
            << QStringList({"body"});
    }

    void recordsBuildTheirNodes()
    {
        QFETCH(QByteArray, records);
        QFETCH(QStringList, expected);
        const QList<Node> nodes = readNodes(records);
        QCOMPARE(types(nodes), expected);
        for (const Node &n : nodes) {
            // A chain's last node has -1 here, which passes as well. The test is for links that
            // point past the end of the list.
            QVERIFY(n.next < nodes.size());
            // Links must agree in both directions. The position of n is worked out from its
            // address, which is right only because nodes is const: the loop then takes no copy of
            // the list, and n refers to an element inside it.
            for (int u : n.upper)
                QCOMPARE(nodes.at(u).next, int(&n - nodes.constData()));
        }
    }

    void headValues()
    {
        // Without headType the head is half the contact radius; a penetration above 10
        // gives no contact radius.
        QList<Node> nodes = readNodes(headRecord(4));
        // The touch radius is half the penetration of 0.5, and the head takes half of that again,
        // 0.125. The heights follow from the lengths: 10 - 2 = 8 for the end of the head and 0 + 1
        // = 1 for the end of the body.
        QCOMPARE(nodes.at(0).startRadius, 0.25f);
        QCOMPARE(nodes.at(1).startRadius, 0.125f);
        QCOMPARE(nodes.at(1).endPoint, QVector3D(0, 0, 8));
        QCOMPARE(nodes.at(3).endPoint, QVector3D(0, 0, 1));
        // The record says "Foot", not "Foot_Octagon" as the writer puts it for the octagonal
        // shape.
        QCOMPARE(nodes.at(4).shape, int(Node::SHAPE_PLAIN));

        // With a contact radius of 0 the head gets 0 too, whatever share headType asks for.
        QByteArray deep = headRecord(4, "<headType>8</headType>");
        deep.replace("<penetration top=\"0.5\"", "<penetration top=\"12\"");
        nodes = readNodes(deep);
        QCOMPARE(nodes.at(0).startRadius, 0.0f);
        QCOMPARE(nodes.at(1).startRadius, 0.0f);
    }

    void connectionsGetSyntheticIndicesAndLinks()
    {
        // Neither connection has an index, so the reader has to make them up, counting down in the
        // order of reading. The bodies sort their connections by these numbers, which puts the
        // later record, node 3, ahead of node 2.
        const QList<Node> nodes
            = readNodes(bodyRecord(1, 6) + bodyRecord(2, 7) + connectionRecord({}, 1, 2)
                        + connectionRecord({}, 2, 1));
        // The records name pieces 1 and 2, but the nodes hold the positions 0 and 1.
        QCOMPARE(types(nodes), QStringList({"body", "body", "connection", "connection"}));
        // The ends in the record's order.
        QCOMPARE(nodes.at(2).connectionEnds, QList<int>({0, 1}));
        QCOMPARE(nodes.at(3).connectionEnds, QList<int>({1, 0}));
        // 9999997 (second) sorts before 9999998 (first).
        QCOMPARE(nodes.at(0).connections, QList<int>({3, 2}));
        QCOMPARE(nodes.at(1).connections, QList<int>({3, 2}));
    }

    void nextLinks_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("nextOfFirst");
        // The result is a position: piece 0 is the second record and thus node 1. It comes after
        // the record that names it, so links can only be settled once the records have been read.
        QTest::newRow("next 0 links to body 0")
            << bodyRecord(5, 8, "<next>0</next>") + bodyRecord(0, 6) << 1;
        QTest::newRow("a little record's next links nothing")
            << QByteArray("<support><type>1</type><index>0</index><next>1</next></support>")
                   + bodyRecord(1, 6)
            << -1;
        QTest::newRow("a body naming itself is not linked")
            << bodyRecord(3, 8, "<next>3</next>") << -1;
        // The first link is kept, and the second is dropped because it would close the circle.
        QTest::newRow("two bodies naming each other: one link, no circle")
            << bodyRecord(1, 8, "<next>2</next>") + bodyRecord(2, 6, "<next>1</next>") << 1;
        QTest::newRow("a body does not continue into a connection")
            << bodyRecord(1, 8, "<next>9</next>") + connectionRecord("<index>9</index>", 1, 1)
            << -1;
    }

    void nextLinks()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, nextOfFirst);
        const QList<Node> nodes = readNodes(records);
        QVERIFY(!nodes.isEmpty());
        QCOMPARE(nodes.first().next, nextOfFirst);
        // Every chain ends.
        for (int start = 0; start < nodes.size(); ++start) {
            // A chain can visit each node at most once, so more steps than there are nodes means a
            // circle. The check inside the loop is also what ends it in that case.
            int at = start;
            for (int steps = 0; at >= 0; ++steps, at = nodes.at(at).next)
                QVERIFY(steps <= nodes.size());
        }
    }

    void foundation_data()
    {
        QTest::addColumn<QByteArray>("foundation");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("diameter");
        QTest::newRow("info and data")
            << QByteArray("<foundation><info baseType=\"2\" baseThickness=\"0.75\" "
                          "baseDiameter=\"1.25\"/><data x=\"1\" y=\"2\" z=\"0\"/></foundation>")
            << 1 << 2 << 1.25f;
        // The kind is limited to 4, the same value that is taken when there is no info at all.
        QTest::newRow("base type 7 reads as 4") << QByteArray(
            "<foundation><info baseType=\"7\" baseThickness=\"1\" baseDiameter=\"1\"/>"
            "<data x=\"1\" y=\"2\" z=\"0\"/></foundation>")
                                                << 1 << 4 << 1.0f;
        // Touch point and joint have no end of their own: theirs is the origin.
        QTest::newRow("without info: every end on the tray")
            << QByteArray("<foundation/>") << 3 << 4 << 1.0f;
    }

    void foundation()
    {
        QFETCH(QByteArray, foundation);
        QFETCH(int, points);
        QFETCH(int, kind);
        QFETCH(float, diameter);
        const QList<Node> nodes = readNodes(headRecord(4), foundation);
        QCOMPARE(types(nodes).last(), QString("base"));
        QCOMPARE(nodes.last().points.size(), qsizetype(points));
        QCOMPARE(nodes.last().baseKind, kind);
        QCOMPARE(nodes.last().startRadius, diameter);
    }

    void foundationWithoutInfoOrTrayEndsMakesNoBase()
    {
        // Replacing z="0" lifts the bottom point to 1 and leaves the top at 6, as well as the y
        // values. No end is then left at z = 0, so there is nothing to build a base from.
        const QList<Node> nodes
            = readNodes(bodyRecord(1, 6).replace("z=\"0\"", "z=\"1\""), "<foundation/>");
        QCOMPARE(types(nodes), QStringList({"body"}));
    }
};

TREL_TEST_GUILESS_MAIN(tst_SupportChains)
#include "tst_supportchains.moc"
