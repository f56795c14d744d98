/*
 * Turns support chains, nodes in one list linked by position, into XML support records and
 * rebuilds the chains from parsed records. On writing, writeSupports goes through the piece nodes;
 * a head writes the chain down to its body's end as one record, and a body not covered by a head
 * writes its own. On reading, beginObject clears the tables, addRecord appends nodes and notes the
 * piece indices they refer to, and finishObject resolves those references at the end, so a record
 * may name a piece that comes later.
 */
#include "modelio/TrelSupportChainFormat.h"

#include "modelio/TrelProjectFormat.h"
#include "scene/TrelConstants.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Node = TrelSupportChainNode;

// Matched exactly when read: an unknown body word falls back to the plain shape, an unknown foot
// word to the in-base shape.
const QString BodyWord = QStringLiteral("Body");
const QString BodyOctagonWord = QStringLiteral("Body_Octagon");
const QString FootWord = QStringLiteral("Foot");
const QString FootOctagonWord = QStringLiteral("Foot_Octagon");
const QString HeadWord = QStringLiteral("Head");

// Lengths up to this count as absent: such a top length gives no touch point and head, such a
// bottom length no foot.
constexpr double NoLength = 0.0001;

// Accepts null, so the result of next() can be tested directly.
bool isType(const Node *node, int type)
{
    return node && node->type == type;
}

// ⌊10 × head radius ÷ contact radius⌋, the head factor in tenths. The float quotient of
// radii picked as tenths may land just below the whole number; that rounding is not a
// smaller head.
int headTypeOf(double headRadius, double contactRadius)
{
    // A zero, negative or NaN contact radius gives no usable ratio. The 5 returned instead is read
    // back as a head factor of 0.5.
    if (!(contactRadius > 0.0) || !std::isfinite(headRadius))
        return 5;
    const double tenths = 10.0 * headRadius / contactRadius;
    // Converting a double outside the range of int is undefined, so huge quotients take the
    // fallback too; 1e9 still fits.
    if (!std::isfinite(tenths) || std::fabs(tenths) > 1e9)
        return 5;
    // Float radii 0.7 and 0.2 give about 34.999999, which floor alone would turn into 34; the
    // small addition makes it 35. A true 34.99 stays 34.
    return int(std::floor(tenths + 1e-4));
}

QString bodyWordOf(int shape)
{
    if (shape == Node::SHAPE_OCTAGON)
        return BodyOctagonWord;
    if (shape == Node::SHAPE_PLAIN)
        return BodyWord;
    // bodyShapeOf maps this empty word back to SHAPE_IN_BASE.
    return QString();
}

// Looks at the shape only, not the type, so a following body yields a foot word too. That does no
// harm on reading: the foot is made from the bottom length, which is 0 in such a record.
QString footWordOf(const Node *last)
{
    if (!last)
        return QString();
    if (last->shape == Node::SHAPE_OCTAGON)
        return FootOctagonWord;
    if (last->shape == Node::SHAPE_PLAIN)
        return FootWord;
    return QString();
}

QVector3D unitOrZeroPrecise(const QVector3D &v)
{
    // Summed in double because squares of small floats vanish in float: for (0, 0, -1e-25) the
    // square would be 0, while here the result is (0, 0, -1). A zero or NaN length gives the zero
    // vector instead of a division by it.
    const double length
        = std::sqrt(double(v.x()) * v.x() + double(v.y()) * v.y() + double(v.z()) * v.z());
    if (!(length > 0.0))
        return QVector3D(0.0f, 0.0f, 0.0f);
    return QVector3D(float(v.x() / length), float(v.y() / length), float(v.z() / length));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writing

TrelSupportChainWriter::TrelSupportChainWriter(QXmlStreamWriter &xml)
    : m_xml(xml)
{}

// Null for a position outside the list, which is how a walk down a chain ends. The pointer refers
// into the caller's list and holds only while that list is unchanged.
const TrelSupportChainNode *TrelSupportChainWriter::node(int position) const
{
    if (!m_chains || position < 0 || position >= m_chains->nodes.size())
        return nullptr;
    return &m_chains->nodes.at(position);
}

// Passes null through, so calls can be strung together and the callers check only the final
// result.
const TrelSupportChainNode *TrelSupportChainWriter::next(const TrelSupportChainNode *of) const
{
    return of ? node(of->next) : nullptr;
}

int TrelSupportChainWriter::pieceIndexOf(const TrelSupportChainNode *of)
{
    return of ? of->pieceIndex : -1;
}

void TrelSupportChainWriter::writeSupports(const TrelSupportChains &chains)
{
    // Lookups through node() depend on this pointer. It refers to the caller's object and is
    // therefore cleared again before returning.
    m_chains = &chains;
    const TrelSupportChainNode *base = nullptr;
    m_xml.writeStartElement(QLatin1String(SceneTag::SUPPORTS));
    // Records follow the order of pieceNodes. A base is only remembered here, since its element
    // stands after the closed support list; of several bases the last is written.
    for (int position : chains.pieceNodes) {
        const TrelSupportChainNode *piece = node(position);
        if (!piece)
            continue;
        const auto record = [this](auto write) {
            m_xml.writeStartElement(QLatin1String(SceneTag::SUPPORT));
            write();
            m_xml.writeEndElement();
        };
        switch (piece->type) {
        case Node::HEAD:
            record([&] { writeHeadRecord(*piece); });
            break;
        case Node::BODY: {
            // A body below a head is written with its head record.
            const TrelSupportChainNode *above
                = piece->upper.isEmpty() ? nullptr : node(piece->upper.first());
            // In head, joint, body A, body B, the first upper node of A is the joint, so the
            // head's record covers A. That of B is A, so B gets its own record, and A's record
            // names it as next index.
            if (piece->upper.isEmpty() || isType(above, Node::BODY))
                record([&] { writeBodyRecord(*piece); });
            break;
        }
        case Node::CONNECTION:
            record([&] { writeLinkRecord(*piece, false); });
            break;
        case Node::LITTLE:
            record([&] { writeLinkRecord(*piece, true); });
            break;
        case Node::BASE:
            base = piece;
            break;
        default:
            break;
        }
    }
    m_xml.writeEndElement();
    if (base && !base->points.isEmpty())
        writeBase(*base);
    m_chains = nullptr;
}

// The whole chain from the touch point down to its end.
void TrelSupportChainWriter::writeHeadRecord(const TrelSupportChainNode &head)
{
    const TrelSupportChainNode *touch = head.upper.isEmpty() ? nullptr : node(head.upper.first());
    // The walk expects joint, body, then a foot, another body, or a lower joint with lower head
    // and inner touch point. Where the chain ends early, the later pointers are all null.
    const TrelSupportChainNode *joint = next(&head);
    const TrelSupportChainNode *body = next(joint);
    const TrelSupportChainNode *last = next(body);
    const bool onFoot = isType(last, Node::FOOT);
    const bool onModel = isType(last, Node::LOWER_JOINT);
    const TrelSupportChainNode *lowerHead = onModel ? next(last) : nullptr;
    const TrelSupportChainNode *innerTouch = next(lowerHead);

    if (joint) {
        // The bottom point is the far end of the whole support, foot or inner touch point
        // included, not the end of the body. The reader works back to the body's end from the
        // bottom normal and length.
        QVector3D bottom = body ? body->endPoint : joint->endPoint;
        if (onFoot)
            bottom = last->endPoint;
        else if (onModel)
            bottom = innerTouch ? innerTouch->startPoint
                                : (lowerHead ? lowerHead->startPoint : last->startPoint);
        writeAttr3D(SceneTag::BOTTOM_POINT, bottom);
        // Straight down when nothing hangs below the body. For a body continuing into another, the
        // normal is the direction of the lower one; the bottom length is then 0, so it doesn't
        // shift the body's end on reading.
        QVector3D bottomNormal(0.0f, 0.0f, -1.0f);
        if (onModel)
            bottomNormal = lowerHead ? lowerHead->direction : bottomNormal;
        else if (last)
            bottomNormal = last->direction;
        writeAttr3D(SceneTag::BOTTOM_NORMAL, bottomNormal);
        writeNumberText(SceneTag::GROUNDED, onFoot ? 1 : 0);
        // Without a body no index is written, and addRecord then stops after touch point and head.
        if (body)
            writeNumberText(SceneTag::INDEX, body->pieceIndex);
        // Index 0 is a piece like any other.
        if (isType(last, Node::BODY) && last->pieceIndex >= 0)
            writeNumberText(SceneTag::NEXT_INDEX, last->pieceIndex);
    }

    // Without a touch point the head's own radius stands in; a positive one then gives head type
    // 10, a factor of 1.
    const double contactRadius = touch ? touch->startRadius : head.startRadius;
    writeAttr3D(SceneTag::TOP_POINT, head.startPoint);
    writeAttr3D(SceneTag::TOP_NORMAL, head.direction);
    writeNumberText(SceneTag::HEADTYPE, headTypeOf(head.startRadius, contactRadius));
    writeAttr2d(SceneTag::ANGLE_FACTOR, 1.0, 1.0);
    double bottomLength = 0.0;
    if (onFoot)
        bottomLength = last->length;
    else if (onModel && lowerHead)
        bottomLength = lowerHead->length;
    writeAttr2d(SceneTag::LENGTH, head.length, bottomLength);
    // Holds the contact diameter, which addRecord halves again: a radius of 0.2 is written as 0.4.
    writeAttr2d(SceneTag::PENETRATION, 2.0 * contactRadius, 0.001);
    const double bodyRadius = body ? body->startRadius : head.endRadius;
    // The top value is the radius at the head's lower end, the middle one that of the body.
    // addRecord takes the radii of joint, body and foot from the middle value.
    writeRadius(head.endRadius, bodyRadius, bodyRadius);
    writeNumberText(SceneTag::TYPE, 0);
    const QString mid = (body && body->shape == Node::SHAPE_OCTAGON) ? BodyOctagonWord : BodyWord;
    const QString bottomWord = onModel ? HeadWord : footWordOf(last);
    writeAttachShape(QString(), mid, bottomWord);
}

// A support without touch point and head, from its body down.
void TrelSupportChainWriter::writeBodyRecord(const TrelSupportChainNode &body)
{
    const TrelSupportChainNode *below = next(&body);
    const bool onFoot = isType(below, Node::FOOT);
    const bool onModel = isType(below, Node::LOWER_JOINT);
    const TrelSupportChainNode *lowerHead = onModel ? next(below) : nullptr;
    const TrelSupportChainNode *innerTouch = next(lowerHead);

    // The order of fields differs from a head record, but the meaning of bottom point, normal and
    // length is the same.
    writeAttr3D(SceneTag::TOP_POINT, body.startPoint);
    QVector3D bottom = body.endPoint;
    if (onFoot)
        bottom = below->endPoint;
    else if (onModel)
        bottom = innerTouch ? innerTouch->startPoint
                            : (lowerHead ? lowerHead->startPoint : below->startPoint);
    writeAttr3D(SceneTag::BOTTOM_POINT, bottom);
    writeAttr3D(SceneTag::TOP_NORMAL, body.direction);
    QVector3D bottomNormal(0.0f, 0.0f, -1.0f);
    if (onModel)
        bottomNormal = lowerHead ? lowerHead->direction : bottomNormal;
    else if (below)
        bottomNormal = below->direction;
    writeAttr3D(SceneTag::BOTTOM_NORMAL, bottomNormal);

    writeAttr2d(SceneTag::ANGLE_FACTOR, 1.0, 1.0);
    double bottomLength = 0.0;
    if (onFoot)
        bottomLength = below->length;
    else if (onModel && lowerHead)
        bottomLength = lowerHead->length;
    // The top length of 0 is what tells addRecord that the chain starts with its body.
    writeAttr2d(SceneTag::LENGTH, 0.0, bottomLength);
    // There is no contact at the top here, so the radius of the lower contact goes into the top
    // penetration. addRecord takes the contact radius of both ends from that one value.
    const double contactRadius = onModel && innerTouch ? innerTouch->startRadius : 0.0;
    writeAttr2d(SceneTag::PENETRATION, 2.0 * contactRadius, 0.0001);
    writeRadius(body.endRadius, body.startRadius, body.startRadius);
    writeNumberText(SceneTag::TYPE, 0);
    writeNumberText(SceneTag::GROUNDED, onFoot ? 1 : 0);
    if (onModel)
        writeNumberText(
            SceneTag::HEADTYPE,
            headTypeOf(lowerHead ? lowerHead->startRadius : contactRadius, contactRadius));
    const QString bottomWord = onModel ? HeadWord : footWordOf(below);
    writeAttachShape(QString(), bodyWordOf(body.shape), bottomWord);
    writeNumberText(SceneTag::INDEX, body.pieceIndex);
    // The body below has a record of its own and is only named here; linkNextTable joins the two
    // on reading.
    if (isType(below, Node::BODY) && below->pieceIndex >= 0)
        writeNumberText(SceneTag::NEXT_INDEX, below->pieceIndex);
}

// Connections and little supports: one straight piece.
void TrelSupportChainWriter::writeLinkRecord(const TrelSupportChainNode &link, bool little)
{
    writeAttr3D(SceneTag::TOP_POINT, link.startPoint);
    writeAttr3D(SceneTag::BOTTOM_POINT, link.endPoint);
    writeAttr3D(SceneTag::TOP_NORMAL, link.direction);
    // The normals are the two senses of one direction. The reader doesn't use them for links; span
    // derives the direction from the two points.
    writeAttr3D(SceneTag::BOTTOM_NORMAL, -link.direction);
    writeAttr2d(SceneTag::ANGLE_FACTOR, 1.0, 1.0);
    writeAttr2d(SceneTag::LENGTH, 0.0, 0.0);
    writeAttr2d(SceneTag::PENETRATION, 0.0, 0.0);
    writeRadius(link.endRadius, link.startRadius, link.startRadius);
    // Connections carry type 0 just as ordinary supports do; only little supports are marked by
    // type.
    writeNumberText(SceneTag::TYPE, little ? 1 : 0);
    writeNumberText(SceneTag::GROUNDED, 0);
    writeAttachShape(QString(), bodyWordOf(link.shape), QString());
    writeNumberText(SceneTag::INDEX, link.pieceIndex);
    // The two end indices, both 0 or more, are what addRecord recognises a connection by. Their
    // order is kept, as the reader links the first end first.
    if (!little && link.connectionEnds.size() == 2)
        writeConnections(pieceIndexOf(node(link.connectionEnds.at(0))),
                         pieceIndexOf(node(link.connectionEnds.at(1))));
}

void TrelSupportChainWriter::writeBase(const TrelSupportChainNode &base)
{
    m_xml.writeStartElement(QLatin1String(SceneTag::FOUNDATION));
    m_xml.writeStartElement(QLatin1String(SceneTag::FOUNDATION_INFO));
    m_xml.writeAttribute(QLatin1String(SceneTag::BASETYPE),
                         TrelProjectFormat::integer(base.baseKind));
    m_xml.writeAttribute(QLatin1String(SceneTag::BASETHICKNESS),
                         TrelProjectFormat::fixed(base.length, 2));
    // The value goes out unscaled and addFoundation puts it back into startRadius unscaled. A
    // factor of two on one side only would change the base with every save and load.
    m_xml.writeAttribute(QLatin1String(SceneTag::BASEDIAMETER),
                         TrelProjectFormat::fixed(base.startRadius, 2));
    m_xml.writeEndElement();
    for (const QVector3D &point : base.points) {
        m_xml.writeStartElement(QLatin1String(SceneTag::FOUNDATION_DATA));
        m_xml.writeAttribute(QLatin1String(SceneTag::FOUNDATION_DATA_X),
                             TrelProjectFormat::general(point.x()));
        m_xml.writeAttribute(QLatin1String(SceneTag::FOUNDATION_DATA_Y),
                             TrelProjectFormat::general(point.y()));
        m_xml.writeAttribute(QLatin1String(SceneTag::FOUNDATION_DATA_Z),
                             TrelProjectFormat::general(point.z()));
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
}

void TrelSupportChainWriter::writeAttr3D(const char *tag, const QVector3D &value)
{
    m_xml.writeStartElement(QLatin1String(tag));
    m_xml.writeAttribute(QLatin1String(SceneTag::X), TrelProjectFormat::general(value.x()));
    m_xml.writeAttribute(QLatin1String(SceneTag::Y), TrelProjectFormat::general(value.y()));
    m_xml.writeAttribute(QLatin1String(SceneTag::Z), TrelProjectFormat::general(value.z()));
    m_xml.writeEndElement();
}

void TrelSupportChainWriter::writeAttr2d(const char *tag, double top, double bottom)
{
    m_xml.writeStartElement(QLatin1String(tag));
    m_xml.writeAttribute(QLatin1String(SceneTag::TOP), TrelProjectFormat::general(top));
    m_xml.writeAttribute(QLatin1String(SceneTag::BOTTOM), TrelProjectFormat::general(bottom));
    m_xml.writeEndElement();
}

void TrelSupportChainWriter::writeRadius(double top, double mid, double bottom)
{
    m_xml.writeStartElement(QLatin1String(SceneTag::RADIUS));
    m_xml.writeAttribute(QLatin1String(SceneTag::TOP), TrelProjectFormat::general(top));
    m_xml.writeAttribute(QLatin1String(SceneTag::MID), TrelProjectFormat::general(mid));
    m_xml.writeAttribute(QLatin1String(SceneTag::BOTTOM), TrelProjectFormat::general(bottom));
    m_xml.writeEndElement();
}

void TrelSupportChainWriter::writeAttachShape(const QString &top, const QString &mid,
                                              const QString &bottom)
{
    m_xml.writeStartElement(QLatin1String(SceneTag::ATTACH_SHAPE));
    // Empty words are still written as attributes. For the middle word the difference counts:
    // present but empty means a body in a base plate, absent means a plain one.
    m_xml.writeAttribute(QLatin1String(SceneTag::TOP), top);
    m_xml.writeAttribute(QLatin1String(SceneTag::MID), mid);
    m_xml.writeAttribute(QLatin1String(SceneTag::BOTTOM), bottom);
    m_xml.writeEndElement();
}

void TrelSupportChainWriter::writeNumberText(const char *tag, int value)
{
    m_xml.writeTextElement(QLatin1String(tag), TrelProjectFormat::integer(value));
}

void TrelSupportChainWriter::writeConnections(int index1, int index2)
{
    m_xml.writeStartElement(QLatin1String(SceneTag::CONNECTS));
    m_xml.writeAttribute(QLatin1String(SceneTag::CONNECT_INDEX_1),
                         TrelProjectFormat::integer(index1));
    m_xml.writeAttribute(QLatin1String(SceneTag::CONNECT_INDEX_2),
                         TrelProjectFormat::integer(index2));
    m_xml.writeEndElement();
}

// ---------------------------------------------------------------------------------------
// Reading

int TrelSupportChainReader::bodyShapeOf(const QString &mid, bool present)
{
    if (mid == BodyOctagonWord)
        return Node::SHAPE_OCTAGON;
    if (mid == BodyWord)
        return Node::SHAPE_PLAIN;
    // The writer leaves the word empty for a body standing in a base plate.
    if (present && mid.isEmpty())
        return Node::SHAPE_IN_BASE;
    // Reached for an absent attribute and for an unknown word.
    return Node::SHAPE_PLAIN;
}

int TrelSupportChainReader::footShapeOf(const QString &bottom)
{
    if (bottom == FootOctagonWord)
        return Node::SHAPE_OCTAGON;
    if (bottom == FootWord)
        return Node::SHAPE_PLAIN;
    return Node::SHAPE_IN_BASE;
}

// Piece indices and node positions hold within one object only, so nothing may carry over into the
// next.
void TrelSupportChainReader::beginObject()
{
    m_nodes.clear();
    m_indexTable.clear();
    m_nextTable.clear();
    m_connectionTable.clear();
    m_syntheticIndex = 9999999;
}

void TrelSupportChainReader::beginSupports()
{
    m_syntheticIndex = 9999999;
}

// Returns the position, which stays valid as the list grows. References into the list may not
// survive an append, so addRecord fills local nodes and links them by position afterwards.
int TrelSupportChainReader::append(const TrelSupportChainNode &node)
{
    m_nodes.append(node);
    return int(m_nodes.size()) - 1;
}

// Both positions must exist. An upper node has a single next, which a second link would replace,
// while a lower node collects its upper nodes in order.
void TrelSupportChainReader::link(int upper, int lower)
{
    m_nodes[upper].next = lower;
    m_nodes[lower].upper.append(upper);
}

// The direction runs from a to b: (0, 0, 5) to (0, 0, 1) gives (0, 0, -1) and length 4. Equal
// points give a zero direction and length 0. Radii and shape are left to the caller.
TrelSupportChainNode TrelSupportChainReader::span(int type, const QVector3D &a, const QVector3D &b)
{
    TrelSupportChainNode node;
    node.type = type;
    node.startPoint = a;
    node.endPoint = b;
    node.direction = unitOrZeroPrecise(b - a);
    node.length = float(std::sqrt(double(b.x() - a.x()) * (b.x() - a.x())
                                  + double(b.y() - a.y()) * (b.y() - a.y())
                                  + double(b.z() - a.z()) * (b.z() - a.z())));
    return node;
}

void TrelSupportChainReader::addRecord(const TrelSupportRecord &record)
{
    const QVector3D &tp = record.topPoint;
    const QVector3D &bp = record.bottomPoint;
    const float rm = float(record.radiusMid);
    // A penetration of 0.4 gives a contact radius of 0.2; a magnitude above 10, or NaN, counts as
    // no contact and gives 0.
    const float contact
        = std::fabs(record.penetrationTop) <= 10.0 ? float(record.penetrationTop / 2.0) : 0.0f;
    const float headFactor = float(record.headType * 0.1);

    // Tested before the type, since a connection shares type 0 with ordinary supports. Its ends
    // are piece indices whose bodies may not have been read yet, so they are only noted here.
    if (record.index1 >= 0 && record.index2 >= 0) {
        TrelSupportChainNode connection = span(Node::CONNECTION, tp, bp);
        connection.startRadius = rm;
        connection.endRadius = rm;
        connection.shape = record.bodyShape;
        // A connection without an index still needs a key shared by both tables. The counter is
        // lowered first, so these keys run 9999998, 9999997 and so on.
        const int index = record.index >= 0 ? record.index : --m_syntheticIndex;
        m_connectionTable[index] = {record.index1, record.index2};
        m_indexTable.insert(index, append(connection));
        return;
    }
    // Not entered in the index table, so no other piece can refer to it; the body shape in the
    // record is not used.
    if (record.type == 1) {
        TrelSupportChainNode little = span(Node::LITTLE, tp, bp);
        little.startRadius = rm;
        little.endRadius = rm;
        little.shape = Node::SHAPE_PLAIN;
        append(little);
        return;
    }

    // Steps back from the far end along the bottom normal: a bottom point at z 0 with normal (0,
    // 0, -1) and length 1 puts the body's end at z 1. With length 0 the body ends at the bottom
    // point itself.
    const QVector3D bodyEnd = bp - float(record.lengthBottom) * record.bottomNormal;
    int body = -1;
    if (record.lengthTop <= NoLength) {
        TrelSupportChainNode node = span(Node::BODY, tp, bodyEnd);
        node.startRadius = rm;
        node.shape = record.bodyShape;
        body = append(node);
        m_indexTable.insert(record.index, body);
    } else {
        TrelSupportChainNode touch;
        touch.type = Node::TOUCH;
        touch.startPoint = tp;
        touch.startRadius = contact;
        touch.shape = Node::SHAPE_PLAIN;
        TrelSupportChainNode head;
        head.type = Node::HEAD;
        head.startPoint = tp;
        // Undoes headTypeOf: contact 0.2 and head type 15 give 0.3. Only whole tenths are stored,
        // so a head of 0.35 is written as 17 and comes back as 0.34.
        head.startRadius = contact * headFactor;
        // The normal points from the head's end to the touch point, so the head runs against it: a
        // touch point at z 10, length 2 and normal (0, 0, 1) end the head at z 8. A head's
        // direction therefore runs from end to start, unlike that of a span.
        head.endPoint = tp - float(record.lengthTop) * record.topNormal;
        head.endRadius = float(record.radiusTop);
        head.direction = record.topNormal;
        head.length = float(record.lengthTop);
        head.shape = Node::SHAPE_PLAIN;
        const int touchAt = append(touch);
        const int headAt = append(head);
        link(touchAt, headAt);
        // Without an index the record names no body: touch point and head stand alone, and
        // nothing can hang below them.
        if (record.index < 0)
            return;
        TrelSupportChainNode joint;
        joint.type = Node::JOINT;
        joint.startPoint = head.endPoint;
        joint.startRadius = rm;
        joint.shape = Node::SHAPE_PLAIN;
        TrelSupportChainNode node = span(Node::BODY, head.endPoint, bodyEnd);
        node.startRadius = rm;
        node.shape = record.bodyShape;
        const int jointAt = append(joint);
        body = append(node);
        link(headAt, jointAt);
        link(jointAt, body);
        // The index stands for the body, not the head, because next indices and connections attach
        // to bodies.
        m_indexTable.insert(record.index, body);
    }

    // The word decides before the length does, so a lower head is built even for length 0. Without
    // the word a foot needs a real length; failing both, the body's next stays free for
    // linkNextTable.
    if (record.bottomWord == HeadWord) {
        TrelSupportChainNode innerTouch;
        innerTouch.type = Node::INTERNAL_TOUCH;
        innerTouch.startPoint = bp;
        innerTouch.startRadius = contact;
        innerTouch.shape = Node::SHAPE_PLAIN;
        TrelSupportChainNode lowerHead;
        lowerHead.type = Node::LOWER_HEAD;
        lowerHead.startPoint = bp;
        lowerHead.endPoint = bodyEnd;
        lowerHead.startRadius = contact * headFactor;
        lowerHead.endRadius = rm;
        // Runs from the lower head's end to its start, as with the upper head. The foot below uses
        // the same normal but starts at the body's end, so there it runs from start to end.
        lowerHead.direction = record.bottomNormal;
        lowerHead.length = float(record.lengthBottom);
        lowerHead.shape = Node::SHAPE_PLAIN;
        TrelSupportChainNode lowerJoint;
        lowerJoint.type = Node::LOWER_JOINT;
        lowerJoint.startPoint = bodyEnd;
        lowerJoint.startRadius = rm;
        lowerJoint.shape = Node::SHAPE_PLAIN;
        const int jointAt = append(lowerJoint);
        const int headAt = append(lowerHead);
        const int touchAt = append(innerTouch);
        // Linked in the order the writer walks with next(): body, lower joint, lower head, inner
        // touch point.
        link(body, jointAt);
        link(jointAt, headAt);
        link(headAt, touchAt);
    } else if (record.lengthBottom > NoLength) {
        TrelSupportChainNode foot;
        foot.type = Node::FOOT;
        foot.startPoint = bodyEnd;
        foot.endPoint = bp;
        foot.startRadius = rm;
        foot.endRadius = rm;
        foot.direction = record.bottomNormal;
        foot.length = float(record.lengthBottom);
        foot.shape = record.footShape;
        link(body, append(foot));
    }
    // Only the index is kept, since the record of the lower body may still follow.
    if (record.next >= 0)
        m_nextTable.insert(record.index, record.next);
}

void TrelSupportChainReader::addFoundation(const TrelSupportFoundation &foundation)
{
    QList<QVector3D> points = foundation.points;
    // Without stored base data, the end points lying exactly at z 0 serve as base points. Only
    // nodes added so far are seen, so the supports' records must come first.
    if (!foundation.hasInfo) {
        for (const TrelSupportChainNode &node : std::as_const(m_nodes)) {
            if (node.endPoint.z() == 0.0f)
                points.append(node.endPoint);
        }
    }
    // A base without points is not created, just as the writer leaves one out.
    if (points.isEmpty())
        return;
    TrelSupportChainNode base;
    base.type = Node::BASE;
    // Kinds above 4 become 4; lower values pass unchanged.
    base.baseKind = std::min(foundation.baseKind, 4);
    base.startRadius = float(foundation.diameter);
    base.length = float(foundation.thickness);
    base.points = points;
    append(base);
}

bool TrelSupportChainReader::reaches(int from, int target) const
{
    // Bounded by the node count: every step moves one link down.
    for (qsizetype steps = 0; from >= 0 && steps <= m_nodes.size(); ++steps) {
        // Tested before the first step, so a body that names itself as next is found at once.
        if (from == target)
            return true;
        from = m_nodes.at(from).next;
    }
    // Still being on a node after that many steps means the walk goes round in a circle. That
    // counts as reached, so the caller drops the link.
    return from >= 0;
}

// A body that continues into another support's body. A file could link a body to itself,
// below a node that already ends somewhere, or round in a circle; such links are dropped,
// since the chains must end for the support library to walk them.
void TrelSupportChainReader::linkNextTable()
{
    for (auto it = m_nextTable.cbegin(); it != m_nextTable.cend(); ++it) {
        const auto upper = m_indexTable.constFind(it.key());
        const auto lower = m_indexTable.constFind(it.value());
        // An index that no record defined is passed over and the body simply ends there.
        if (upper == m_indexTable.cend() || lower == m_indexTable.cend())
            continue;
        const int k = upper.value();
        const int v = lower.value();
        // A body with a foot or lower joint keeps it and gets no further link. If body 1 names 2
        // and body 2 names 1, the link handled first is made; for the other, reaches finds the way
        // back and it is dropped. Two bodies may share one lower body.
        if (m_nodes.at(k).type != Node::BODY || m_nodes.at(v).type != Node::BODY
            || m_nodes.at(k).next >= 0 || reaches(v, k))
            continue;
        link(k, v);
    }
}

// The ends are linked in the order of the record, first end first, so that saving and
// opening again gives a connection its ends as they were. Only a connection can join, and
// only bodies can be joined.
void TrelSupportChainReader::linkConnectionTable()
{
    for (auto it = m_connectionTable.cbegin(); it != m_connectionTable.cend(); ++it) {
        const auto connection = m_indexTable.constFind(it.key());
        if (connection == m_indexTable.cend())
            continue;
        const int k = connection.value();
        // When two records share an index, it may name a node of another kind.
        if (m_nodes.at(k).type != Node::CONNECTION)
            continue;
        for (int end : it.value()) {
            const auto body = m_indexTable.constFind(end);
            // An end that is unknown or no body is left out, so a connection may finish with fewer
            // than two ends.
            if (body == m_indexTable.cend() || m_nodes.at(body.value()).type != Node::BODY)
                continue;
            // Kept on both sides, and from here on as node positions instead of piece indices.
            m_nodes[k].connectionEnds.append(body.value());
            m_nodes[body.value()].connections.append(k);
        }
    }
}

QList<TrelSupportChainNode> TrelSupportChainReader::finishObject()
{
    // Both steps need the complete node list and tables, so they run before the nodes are moved
    // out and the tables cleared.
    linkNextTable();
    linkConnectionTable();
    QList<TrelSupportChainNode> nodes = std::move(m_nodes);
    beginObject();
    return nodes;
}

// Links are compared as positions, so nodes are equal only if their neighbours stand at the same
// places in their lists; the neighbours themselves are not compared. Radii and lengths must match
// without tolerance.
bool TrelSupportChainNode::operator==(const TrelSupportChainNode &o) const
{
    return type == o.type && startPoint == o.startPoint && startRadius == o.startRadius
           && endPoint == o.endPoint && endRadius == o.endRadius && direction == o.direction
           && length == o.length && shape == o.shape && baseKind == o.baseKind && upper == o.upper
           && next == o.next && points == o.points && pieceIndex == o.pieceIndex
           && connectionEnds == o.connectionEnds && connections == o.connections;
}
