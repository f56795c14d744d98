// Support editing: the arrow keys tilt the selected heads about their touch points.

#include "support/TrelSupportTilt.h"

#include "scenegraph/TrelFinite.h"
#include "support/TrelSupportEditing.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportSizes.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QMatrix4x4>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// One key press turns a head by this angle; presses in a row add up, so three of them make 15
// degrees.
constexpr float tiltStepDegrees = 5.0f;

QVector3D cross(const QVector3D &a, const QVector3D &b)
{
    return QVector3D::crossProduct(a, b);
}

// The joint and body under a head; null when the head goes straight to the tray or the
// chain below is not a joint on a body.
bool jointAndBody(const Tree &head, TreePtr &joint, TreePtr &body)
{
    // Both outputs are assigned before the types are tested, so they can be non-null although the
    // result is false. Go by the return value, not by the pointers.
    joint = head.nextNode.toStrongRef();
    body = joint ? joint->nextNode.toStrongRef() : TreePtr();
    return joint && body && joint->type == Tree::SUPPORT_JOINT && body->type == Tree::SUPPORT_BODY;
}

} // namespace

TrelSupportTilt::TrelSupportTilt(TrelSupportStore &store, TrelSupportListener &listener,
                                 TrelSupportSizes &sizes, TrelSupportEditing &editing)
    : m_store(store)
    , m_listener(listener)
    , m_sizes(sizes)
    , m_editing(editing)
{}

TrelSupportTilt::~TrelSupportTilt() = default;

// What one run of tilts changed: each head before the first press and after the last, and
// the struts its presses took away with the bodies they joined. The pieces keep the nodes,
// and the struts, alive for the undo history.
struct TrelHeadTiltRecord
{
    // Only direction and length are kept, because a tilt turns the head about its start point and
    // never writes that point.
    struct Head
    {
        PiecePtr piece;
        QVector3D directionBefore, directionAfter;
        float lengthBefore = 0.0f, lengthAfter = 0.0f;
    };
    struct Strut
    {
        PiecePtr piece;
        // Not owned, and null when the tilted body no longer had a piece at the time of the press.
        TrelModelInstance *model = nullptr;
        QList<PiecePtr> bodies;
    };
    QList<Head> heads;
    QList<Strut> struts;

    // A set, so two records match whatever order the selection was walked in. Raw pointers are
    // enough for the comparison because both records hold their pieces alive.
    QSet<const TrelSupportInstance *> headSet() const
    {
        QSet<const TrelSupportInstance *> out;
        for (const Head &h : heads)
            out.insert(h.piece.data());
        return out;
    }
};

namespace {

// The push itself runs nothing: the presses have already turned the heads.
class TiltHeadsCommand : public QUndoCommand
{
public:
    // QUndoStack offers a pushed command to the one on top only when both return the same id.
    static constexpr int commandId = 0x5469; // the tilts of one selection merge
    TiltHeadsCommand(TrelSupportTilt *tilt, TrelHeadTiltRecord record)
        : m_tilt(tilt)
        , m_record(std::move(record))
    {
        setText(QStringLiteral("Tilt support heads"));
    }
    int id() const override { return commandId; }
    // Folds a later press into this command: the before values stay those of the first press and
    // the after values become those of the last. Three Up presses on one head thus undo as a
    // single turn of 15 degrees.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = dynamic_cast<const TiltHeadsCommand *>(other);
        // With other heads tilted, the refusal makes the stack keep the new command as a step of
        // its own.
        if (!next || next->m_record.headSet() != m_record.headSet())
            return false;
        for (TrelHeadTiltRecord::Head &head : m_record.heads)
            for (const TrelHeadTiltRecord::Head &later : next->m_record.heads)
                if (later.piece == head.piece) {
                    head.directionAfter = later.directionAfter;
                    head.lengthAfter = later.lengthAfter;
                }
        // Struts are added rather than replaced, since each press records only those it found on
        // the bodies itself; undo has to bring back the struts of the whole run.
        m_record.struts += next->m_record.struts;
        return true;
    }
    void redo() override
    {
        // QUndoStack::push calls redo before it tries to merge, so a command about to be merged
        // skips this first call too. Without the flag, every press would replay its record on
        // heads that are already turned.
        if (m_pushed)
            m_tilt->onInternalTiltHeads(m_record, true);
        m_pushed = true;
    }
    void undo() override { m_tilt->onInternalTiltHeads(m_record, false); }

private:
    // Not owned: the tilt object must outlive the commands on the undo stack.
    TrelSupportTilt *m_tilt;
    TrelHeadTiltRecord m_record;
    bool m_pushed = false;
};

} // namespace

// Relies on the right-hand rule: a positive turn about cross(v, t) moves v towards t, and one
// about cross(t, v) moves it away from t. The axis is not of unit length, which is fine for
// QQuaternion::fromAxisAndAngle, as it normalizes the axis.
void TrelSupportTilt::getRotateAxis(Direction d, QVector3D &axis, QVector3D v)
{
    const float x = v.x(), y = v.y();
    if (std::isnan(x) || std::isnan(y))
        return;
    const QVector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // An upright v has no cross product with Z to turn about, so Up and Down then lean it towards
    // +Y and -Y instead.
    const bool vertical = std::abs(double(x)) < 1e-6 && std::abs(double(y)) < 1e-6;
    switch (d) {
    case Up:
        // For v = (0.6, 0, 0.8) the axis is (0, -0.6, 0), and a step of 5 degrees raises v from
        // about 53 to 58 degrees above the plane.
        axis = vertical ? cross(v, Y) : cross(v, Z);
        break;
    case Down:
        axis = vertical ? cross(Y, v) : cross(Z, v);
        break;
    case Left:
        // Seen from above, the cases walk v clockwise by aiming at the next axis in that sense:
        // (1, 1) goes towards +X, (1, 0) towards -Y, (0, -1) towards -X and (-1, 0) towards +Y. A
        // v lying on an axis takes the branch of the next one, since aiming at its own axis would
        // give a zero product. An upright v leans towards +X.
        if (x > 0)
            axis = y > 0 ? cross(v, X) : cross(Y, v);
        else if (x < 0)
            axis = y < 0 ? cross(X, v) : cross(v, Y);
        else
            axis = y < 0 ? cross(X, v) : cross(v, X);
        break;
    case Right:
        // The same walk counterclockwise: (1, 0) goes towards +Y, (0, 1) towards -X, (-1, 0)
        // towards -Y and (0, -1) towards +X. The comparisons with zero differ from those of Left
        // so that a v on an axis again moves on. An upright v leans towards -X.
        if (x > 0)
            axis = y >= 0 ? cross(v, Y) : cross(v, X);
        else if (x < 0)
            axis = y <= 0 ? cross(Y, v) : cross(X, v);
        else
            axis = y < 0 ? cross(v, X) : cross(X, v);
        break;
    }
}

void TrelSupportTilt::onHeadToUp()
{
    tiltSelectedHeads(Up);
}

void TrelSupportTilt::onHeadToDown()
{
    tiltSelectedHeads(Down);
}

void TrelSupportTilt::onHeadToLeft()
{
    tiltSelectedHeads(Left);
}

void TrelSupportTilt::onHeadToRigth()
{
    tiltSelectedHeads(Right);
}

// Turns each selected head that stands on a joint and a body, takes away the struts of that body,
// and pushes one command for the whole press. The work is done here and not in the command's redo.
void TrelSupportTilt::tiltSelectedHeads(int direction)
{
    TrelHeadTiltRecord record;
    const TrelSupportListMap selection = m_store.liveSelection();
    for (const QSharedPointer<TrelSupportList> &list : selection) {
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr head = piece->treeRelation();
            TreePtr joint, body;
            // A head straight to the tray has nothing below to follow it: it stays as it is,
            // so that its node and its piece keep agreeing.
            if (!head || head->type != Tree::SUPPORT_HEAD || !jointAndBody(*head, joint, body))
                continue;
            const QVector3D v = head->direction;
            // Starts at zero so that a direction with a NaN, for which getRotateAxis writes
            // nothing, is caught by the null test below.
            QVector3D axis(0, 0, 0);
            getRotateAxis(Direction(direction), axis, v);
            if (!trelIsFinite(axis) || axis.isNull() || !trelIsFinite(head->startPoint))
                continue;
            const QQuaternion q = QQuaternion::fromAxisAndAngle(axis, tiltStepDegrees);
            QMatrix4x4 turn;
            // QMatrix4x4 multiplies on the right, so the calls act on a point in reverse: shift
            // the start point to the origin, rotate, shift back. With start (0, 0, 10) and end (0,
            // 0, 5), Up gives an end of about (0, -0.44, 5.02).
            turn.translate(head->startPoint);
            turn.rotate(q);
            turn.translate(-head->startPoint);
            const QVector3D end = turn.map(head->endPoint);
            // Taken from the two points, so it agrees with the new end. Coinciding ends give a
            // zero vector, and that skip, like the ones above, comes before the first write to the
            // node, leaving the head untouched.
            const QVector3D newDirection = (head->startPoint - end).normalized();
            if (!trelIsFinite(newDirection) || newDirection.isNull())
                continue;

            TrelHeadTiltRecord::Head entry;
            entry.piece = piece;
            entry.directionBefore = v;
            entry.lengthBefore = head->length;
            head->endPoint = end;
            head->direction = newDirection;
            m_sizes.updateHeadLength(head->length, piece.data());
            // Read back after updateHeadLength, so the record holds what the node ended up with.
            entry.directionAfter = head->direction;
            entry.lengthAfter = head->length;
            record.heads.append(entry);

            // The body's top moved with the head: its struts would end beside it.
            const PiecePtr bodyPiece = body->supportInstance.toStrongRef();
            // The struts are recorded while the body still lists them; the removal after the loop
            // takes them away.
            for (const TreePtr &strutNode : std::as_const(body->connections)) {
                const PiecePtr strut
                    = strutNode ? strutNode->supportInstance.toStrongRef() : PiecePtr();
                // The history keeps struts through their pieces, so a node without one cannot be
                // recorded.
                if (!strut)
                    continue;
                TrelHeadTiltRecord::Strut removed;
                removed.piece = strut;
                removed.model = bodyPiece ? bodyPiece->instance() : nullptr;
                // Both ends are noted, not just the tilted body, because undo must also link the
                // strut to the body at its other end, which need not be selected.
                for (const Tree *end : std::as_const(strutNode->connectedBodies))
                    if (const PiecePtr endPiece
                        = end ? end->supportInstance.toStrongRef() : PiecePtr())
                        removed.bodies.append(endPiece);
                record.struts.append(removed);
            }
            m_editing.onRemoveBodySupportConntions(body);
        }
    }
    m_store.requestDraw();
    // A press that turned nothing adds no empty step to the undo history.
    if (record.heads.isEmpty())
        return;
    m_listener.supportsChanged();
    // Without an undo stack the tilt stands but cannot be undone.
    if (m_store.undoRedoStack)
        m_store.undoRedoStack->push(new TiltHeadsCommand(this, std::move(record)));
}

void TrelSupportTilt::onInternalTiltHeads(const TrelHeadTiltRecord &record, bool forward)
{
    for (const TrelHeadTiltRecord::Head &entry : record.heads) {
        const TreePtr head = entry.piece ? entry.piece->treeRelation() : TreePtr();
        if (!head)
            continue;
        // Stored values are set instead of turning by the step again, so repeated undo and redo
        // gather no rounding error and a merged run of presses is replayed in one go.
        head->direction = forward ? entry.directionAfter : entry.directionBefore;
        head->length = forward ? entry.lengthAfter : entry.lengthBefore;
        m_sizes.updateHeadLength(head->length, entry.piece.data());
    }
    for (const TrelHeadTiltRecord::Strut &strut : record.struts) {
        const TreePtr strutNode = strut.piece->treeRelation();
        if (!strutNode)
            continue;
        for (const PiecePtr &bodyPiece : strut.bodies) {
            const TreePtr body = bodyPiece->treeRelation();
            if (!body)
                continue;
            // The links are removed in both directions first, so that undo ends with exactly one
            // link each way even if the strut was recorded from both of its bodies.
            body->connections.removeAll(strutNode);
            strutNode->connectedBodies.removeAll(body.data());
            if (!forward) {
                body->connections.append(strutNode);
                strutNode->connectedBodies.append(body.data());
            }
        }
        if (forward)
            m_store.takeOut(strut.model, strut.piece);
        else
            m_store.putBack(strut.model, strut.piece);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}
