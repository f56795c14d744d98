// Support editing: the touch, head and body sizes of the selected supports.

#include "support/TrelSupportSizes.h"

#include "support/TrelSupportChainShape.h"

#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QSet>
#include <QUndoStack>

#include <cmath>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Refuses NaN, infinity, zero and negative sizes. The update and edit methods below test with it
// before they write anything.
bool usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// Both kinds keep their touch radius in startRadius, which is what the touch size and rate edits
// read.
bool isTouchNode(const Tree &node)
{
    return node.type == Tree::SUPPORT_TOUCH || node.type == Tree::SUPPORT_INTERNAL_TOUCH;
}

// The head of a touch point: below a touch, above an internal touch. Only a real head
// counts; the middle of a little support is a body.
TreePtr headOfTouch(const Tree &touch)
{
    TreePtr head;
    if (touch.type == Tree::SUPPORT_TOUCH)
        head = touch.nextNode.toStrongRef();
    else if (touch.type == Tree::SUPPORT_INTERNAL_TOUCH && !touch.preNodes.isEmpty())
        head = touch.preNodes.first();
    // A null result makes the callers skip the touch point, so touch points of little supports are
    // neither resized nor recorded.
    if (head && (head->type == Tree::SUPPORT_HEAD || head->type == Tree::SUPPORT_LOWER_HEAD))
        return head;
    return {};
}

// Follows a single branch: where several nodes lie above, only the first is taken, so an upward
// walk with it sees one path through a tree.
TreePtr firstAbove(const Tree &node)
{
    return node.preNodes.isEmpty() ? TreePtr() : node.preNodes.first();
}

// Worked out in double, so that squaring large float differences cannot overflow and small ones
// keep their digits.
float distance(const QVector3D &a, const QVector3D &b)
{
    const double dx = double(a.x()) - double(b.x());
    const double dy = double(a.y()) - double(b.y());
    const double dz = double(a.z()) - double(b.z());
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// A node whose piece is gone is passed over here; the callers still change its stored values.
template<typename Visitor>
void visitPiece(const Tree &node, Visitor &&visitor)
{
    if (const PiecePtr piece = node.supportInstance.toStrongRef())
        piece->accept(visitor);
}

// Tells pushValues which command to make. TouchHeadRate has no case of its own there and takes the
// default branch.
enum SizeKind { TouchSize, HeadLength, BodyRadius, TouchHeadRate };

} // namespace

// Only references are kept, so the three objects must outlive this one. The undo commands also
// receive the address of the operations, which therefore has to stay valid as long as they are on
// the stack.
TrelSupportSizes::TrelSupportSizes(TrelSupportStore &store, TrelSupportListener &listener,
                                   TrelSupportInternalOperations &operations)
    : m_store(store)
    , m_listener(listener)
    , m_operations(operations)
{}

TrelSupportSizes::~TrelSupportSizes() = default;

// --- one piece --------------------------------------------------------------------------

void TrelChainShape::rebuildHead(TrelSupportTreeData &head)
{
    // The shape is made from the node's values, so callers set the node's points and radii before
    // calling. A node without a head piece is left alone.
    const QSharedPointer<TrelSupportHead> piece
        = head.supportInstance.toStrongRef().dynamicCast<TrelSupportHead>();
    if (!piece)
        return;
    TrelHeadChangedVistor visitor(head.startPoint, head.endPoint, head.startRadius, head.endRadius);
    piece->accept(visitor);
    piece->setStartCenter(head.startPoint);
    piece->setStartRadius(head.startRadius);
    piece->setEndCenter(head.endPoint);
    piece->setEndRadius(head.endRadius);
    // Without new data from the visitor, the piece keeps the data it has.
    if (visitor.newSupportData())
        piece->setData(visitor.newSupportData());
}

// Sets the touch radius and makes the adjoining end of the head follow it, leaving the head's body
// end as it is. With a radius of 0.4 and a current rate of 0.5, the head starts at 0.2. A touch
// point without a real head is not changed at all.
void TrelSupportSizes::updateTouchPointSize(float radius, TrelSupportInstance *piece)
{
    const TreePtr node = piece ? piece->treeRelation() : TreePtr();
    if (!node || !usable(radius) || !isTouchNode(*node))
        return;
    const TreePtr head = headOfTouch(*node);
    if (!head)
        return;
    TrelTouchPointRadiusChangedVistor visitor(radius);
    piece->accept(visitor);
    node->startRadius = radius;
    // The current rate, not the support's own: the panel shows and sets that one.
    head->startRadius = TrelSupportParam::Instance()->currentTouchHeadRate() * radius;
    TrelChainShape::rebuildHead(*head);
}

// Keeps the touch end of the head in place and moves its other end, then the joint and the near
// end of the body with it; the far end of the body stays. For a head starting at z 20 with
// direction (0, 0, 1), a length of 3 puts its end at z 17, and a body that ends at z 5 becomes 12
// long.
void TrelSupportSizes::updateHeadLength(float length, TrelSupportInstance *piece)
{
    const TreePtr head = piece ? piece->treeRelation() : TreePtr();
    if (!head || !usable(length))
        return;
    // Both neighbours are found and checked before the first write, so a refused chain is left
    // unchanged.
    TreePtr joint, body;
    const bool upper = head->type == Tree::SUPPORT_HEAD;
    if (upper) {
        joint = head->nextNode.toStrongRef();
        body = joint ? joint->nextNode.toStrongRef() : TreePtr();
    } else if (head->type == Tree::SUPPORT_LOWER_HEAD) {
        // A lower head is the mirrored case: its joint and body lie above it, and the end of the
        // body that has to move is endPoint instead of startPoint.
        joint = firstAbove(*head);
        body = joint ? firstAbove(*joint) : TreePtr();
    }
    // A head straight to the tray has no joint to push.
    if (!joint || !body || body->type != Tree::SUPPORT_BODY
        || (joint->type != Tree::SUPPORT_JOINT && joint->type != Tree::SUPPORT_LOWER_JOINT))
        return;
    head->endPoint = head->startPoint - length * head->direction;
    // Measured from the points instead of copied from the argument, so the stored length matches
    // the geometry even if the direction is not of unit length.
    head->length = distance(head->startPoint, head->endPoint);
    TrelChainShape::rebuildHead(*head);

    joint->startPoint = head->endPoint;
    TrelJointPositionChangedVistor jointVisitor(joint->startPoint);
    visitPiece(*joint, jointVisitor);

    (upper ? body->startPoint : body->endPoint) = head->endPoint;
    // Moving one end can tilt the body as well as stretch it, so length and direction are both
    // derived again. Ends that coincide give a zero direction.
    body->length = distance(body->startPoint, body->endPoint);
    body->direction = (body->endPoint - body->startPoint).normalized();
    TrelBodyPositionChangedVistor bodyVisitor(body->startRadius, body->startPoint, body->endPoint);
    visitPiece(*body, bodyVisitor);
}

void TrelSupportSizes::updateBodyRadius(float radius, TrelSupportInstance *piece)
{
    const TreePtr node = piece ? piece->treeRelation() : TreePtr();
    if (node)
        updateBodyRadius(radius, node.data());
}

// The walk only goes upward, so the start must be the lowest node of the support; starting higher
// leaves the parts below at their old radius. Connections held by a body are not followed.
void TrelSupportSizes::updateBodyRadius(float radius, TrelSupportTreeData *start)
{
    if (!start || !usable(radius))
        return;
    // Everything above the node, every branch of a tree; a loop ends.
    QSet<const Tree *> seen;
    QList<Tree *> stack{start};
    while (!stack.isEmpty()) {
        Tree *node = stack.takeLast();
        if (!node || seen.contains(node))
            continue;
        seen.insert(node);
        // Pushed in reverse so that the first node above is popped first: with A and B above, A
        // and its whole branch are handled before B.
        for (qsizetype k = node->preNodes.size() - 1; k >= 0; --k)
            stack.append(node->preNodes.at(k).data());
        switch (node->type) {
        case Tree::SUPPORT_HEAD:
        case Tree::SUPPORT_LOWER_HEAD:
            // Only the end towards the body changes; the start radius belongs to the touch side
            // and follows the touch head rate.
            node->endRadius = radius;
            TrelChainShape::rebuildHead(*node);
            break;
        case Tree::SUPPORT_JOINT:
        case Tree::SUPPORT_LOWER_JOINT: {
            node->startRadius = node->endRadius = radius;
            TrelJointRadiusChangedVistor visitor(radius);
            visitPiece(*node, visitor);
            break;
        }
        case Tree::SUPPORT_BODY:
        case Tree::SUPPORT_FOOT:
        case Tree::SUPPORT_CONNECTION: {
            node->startRadius = node->endRadius = radius;
            TrelBodyRadiusChangedVistor visitor(radius, node->startPoint, node->endPoint);
            visitPiece(*node, visitor);
            break;
        }
        default:
            break; // touch points, little supports and bases keep their sizes
        }
    }
}

// The touch radius stays and the head start follows: a rate of 1.5 on a touch radius of 0.4 gives
// 0.6. A later updateTouchPointSize overwrites this with the current parameter's rate.
void TrelSupportSizes::updateTouchHeadRate(float rate, TrelSupportInstance *piece)
{
    const TreePtr node = piece ? piece->treeRelation() : TreePtr();
    if (!node || !usable(rate) || !isTouchNode(*node))
        return;
    const TreePtr head = headOfTouch(*node);
    if (!head)
        return;
    head->startRadius = rate * node->startRadius;
    TrelChainShape::rebuildHead(*head);
}

// --- begin, changing, end ---------------------------------------------------------------

void TrelSupportSizes::fillTouchSnapshot(TrelSupportValueMap &snapshot) const
{
    // Must run before the first change of an edit, because inserting a piece again replaces its
    // recorded radius, and undo would then return to an intermediate size.
    const TrelSupportListMap selection = m_store.liveSelection();
    for (const QSharedPointer<TrelSupportList> &list : selection)
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr node = piece->treeRelation();
            // Takes the same touch points that updateTouchPointSize accepts, so the undo step does
            // not list pieces it cannot change.
            if (isTouchNode(*node) && headOfTouch(*node))
                snapshot.insert(piece, node->startRadius);
        }
}

void TrelSupportSizes::fillHeadSnapshot(TrelSupportValueMap &snapshot) const
{
    const TrelSupportListMap selection = m_store.liveSelection();
    for (const QSharedPointer<TrelSupportList> &list : selection)
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr node = piece->treeRelation();
            if (node->type == Tree::SUPPORT_HEAD || node->type == Tree::SUPPORT_LOWER_HEAD)
                snapshot.insert(piece, node->length);
        }
}

// For writing: creates the edit on demand. Code that only wants to look uses sizeEdits, which
// creates nothing.
TrelSupportSizeEdit &TrelSupportSizes::sizeEdit()
{
    if (!m_sizeEdit)
        m_sizeEdit = std::make_unique<TrelSupportSizeEdit>();
    return *m_sizeEdit;
}

// With no edit open this returns a shared empty one, so callers can test and iterate without a
// null check. The reference must not be kept past pushValues, which may drop the edit.
const TrelSupportSizeEdit &TrelSupportSizes::sizeEdits() const
{
    static const TrelSupportSizeEdit none;
    return m_sizeEdit ? *m_sizeEdit : none;
}

// Closes one size edit and records it with the old value of each piece and one new value for all.
// Pieces at 0.3 and 0.5 set to 0.4 go back to 0.3 and 0.5 on undo. The snapshot is used up even if
// nothing gets recorded, so the next edit starts empty.
void TrelSupportSizes::pushValues(TrelSupportValueMap &snapshot, float value, int kind)
{
    // An edit that found nothing to change is no undo step.
    const TrelSupportValueMap old = snapshot;
    // Cleared only after the copy, since the reference points into the edit object that may be
    // deleted next.
    snapshot.clear();
    // The snapshot goes with the edits once none is open; it is not read below.
    if (m_sizeEdit && m_sizeEdit->isEmpty())
        m_sizeEdit.reset();
    if (old.isEmpty() || !usable(value))
        return;
    // Without a stack the pieces keep whatever size the changing calls gave them.
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; the size change is not recorded.");
        return;
    }
    TrelSupportValueMap values;
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        values.insert(it.key(), value);
    QUndoCommand *command = nullptr;
    switch (kind) {
    case TouchSize:
        command = new ChangedSupportTouchPointCommand(&m_operations, old, values);
        break;
    case HeadLength:
        command = new ChangedHeadLengthCommand(&m_operations, old, values);
        break;
    case BodyRadius:
        command = new ChangedSupportBodyRadiusCommand(&m_operations, old, values);
        break;
    default:
        command = new ChangedTouchHeadRateCommand(&m_operations, old, values);
        break;
    }
    // The stack takes ownership and runs the command's redo at once, so pushing also applies the
    // new value to the pieces.
    m_store.undoRedoStack->push(command);
}

void TrelSupportSizes::beginEditTouchPointSize()
{
    fillTouchSnapshot(sizeEdit().touchSize);
}

// Inside a begun edit this only previews the radius on the recorded pieces. Otherwise it is a
// complete edit in itself, and the argument is merely checked: the size applied is the one in the
// process-wide parameters, which must be set before the call.
void TrelSupportSizes::editTouchPointSizeChanging(float radius)
{
    if (!usable(radius))
        return;
    if (sizeEdits().touchSize.isEmpty()) {
        // A step of its own: the command's redo applies the stored value, which ends where
        // applying this one first would, at half the cost per frame.
        beginEditTouchPointSize();
        endEditTouchPointSize();
    } else {
        // Begin and end both come from the const accessor, so they belong to the same map and
        // iterating does not detach it.
        for (auto it = sizeEdits().touchSize.cbegin(), end = sizeEdits().touchSize.cend();
             it != end; ++it)
            updateTouchPointSize(radius, it.key().data());
    }
    m_store.requestDraw();
}

// Records the radius held by the parameters, not the last one previewed, so the two have to agree
// for the size to stay put on release.
void TrelSupportSizes::endEditTouchPointSize()
{
    pushValues(sizeEdit().touchSize, TrelSupportParam::Instance()->supportTouchPointRadius(),
               TouchSize);
}

void TrelSupportSizes::beginEditSupportHeadLength()
{
    fillHeadSnapshot(sizeEdit().headLength);
}

// Works as the touch size does: a preview while an edit is open, otherwise one recorded step that
// takes its length from the parameters.
void TrelSupportSizes::editSupportHeadLengthChanging(float length)
{
    if (!usable(length))
        return;
    if (sizeEdits().headLength.isEmpty()) {
        beginEditSupportHeadLength();
        endEditSupportHeadLength();
    } else {
        for (auto it = sizeEdits().headLength.cbegin(), end = sizeEdits().headLength.cend();
             it != end; ++it)
            updateHeadLength(length, it.key().data());
    }
    m_store.requestDraw();
}

void TrelSupportSizes::endEditSupportHeadLength()
{
    pushValues(sizeEdit().headLength, TrelSupportParam::Instance()->supportHeadLength(),
               HeadLength);
}

// Records one radius per support, keyed by its lowest piece, because updateBodyRadius changes
// everything above the piece it is given. With a head and the body below it selected, the walk
// from the head marks both and ends at the foot; the body is then skipped, leaving one entry.
void TrelSupportSizes::beginEditSupportBodyRadius()
{
    const TrelSupportListMap selection = m_store.liveSelection();
    for (const QSharedPointer<TrelSupportList> &list : selection) {
        QSet<const Tree *> passed;
        for (const PiecePtr &piece : std::as_const(*list)) {
            TreePtr node = piece->treeRelation();
            if (passed.contains(node.data()))
                continue;
            // Down to the last node of the chain: the foot, or the internal touch of a
            // support that ends on the model.
            QSet<const Tree *> walked;
            // The set of walked nodes ends the descent if the links below form a ring.
            while (!walked.contains(node.data())) {
                walked.insert(node.data());
                const TreePtr below = node->nextNode.toStrongRef();
                if (!below)
                    break;
                passed.insert(node.data());
                node = below;
            }
            const PiecePtr last = node->supportInstance.toStrongRef();
            // The snapshot is keyed by pieces, so a chain whose last node has none cannot be
            // recorded.
            if (!last)
                continue;
            float radius = node->startRadius;
            // An internal touch holds its touch radius in startRadius, not the body's, so the
            // radius is taken from the first body above it; -1 marks that none was found.
            if (node->type == Tree::SUPPORT_INTERNAL_TOUCH) {
                radius = -1.0f;
                QSet<const Tree *> up;
                for (TreePtr n = firstAbove(*node); n && !up.contains(n.data());
                     n = firstAbove(*n)) {
                    up.insert(n.data());
                    if (n->type == Tree::SUPPORT_BODY) {
                        radius = n->startRadius;
                        break;
                    }
                }
                if (radius < 0.0f)
                    continue; // a little support: no body radius to change
            }
            sizeEdit().bodyRadius.insert(last, radius);
        }
    }
}

// With no edit open this begins one and leaves it open, unlike the touch and head edits: the
// radius shows at once, but there is no undo step until endEditSupportBodyRadius is called.
void TrelSupportSizes::editSupportBodyRadiusChanging(float radius)
{
    if (!usable(radius))
        return;
    if (sizeEdits().bodyRadius.isEmpty())
        beginEditSupportBodyRadius();
    for (auto it = sizeEdits().bodyRadius.cbegin(), end = sizeEdits().bodyRadius.cend(); it != end;
         ++it)
        updateBodyRadius(radius, it.key().data());
    m_store.requestDraw();
}

// The push applies the parameters' body radius to all recorded supports again, also when the
// preview already showed it.
void TrelSupportSizes::endEditSupportBodyRadius()
{
    pushValues(sizeEdit().bodyRadius, TrelSupportParam::Instance()->supportBodyRadius(),
               BodyRadius);
}

// Has no separate begin and end: one call takes the snapshot and records the step, and the
// command's redo does the change. The first argument is not used.
void TrelSupportSizes::editSupportTouchAndHeadRate(float, float rate)
{
    if (!usable(rate))
        return;
    const TrelSupportListMap selection = m_store.liveSelection();
    for (const QSharedPointer<TrelSupportList> &list : selection)
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr node = piece->treeRelation();
            const TreePtr head = isTouchNode(*node) ? headOfTouch(*node) : TreePtr();
            // The old rate is worked out per support, so undo restores different rates: a head
            // start of 0.2 on a touch radius of 0.4 is recorded as 0.5. A zero touch radius is
            // left out, as it would divide by zero.
            if (head && node->startRadius > 0.0f)
                sizeEdit().touchHeadRate.insert(piece, head->startRadius / node->startRadius);
        }
    pushValues(sizeEdit().touchHeadRate, rate, TouchHeadRate);
}

// --- apply (undo and redo) ----------------------------------------------------------------

void TrelSupportSizes::onInternalChangedSupportTouchPoint(TrelSupportValueMap values)
{
    // Undo passes the old values and redo the new ones; both take this same path.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        updateTouchPointSize(it.value(), it.key().data());
    // The listener gets the sizes of one support only, that of the map's first key, with -1 for a
    // size that could not be found.
    const TreePtr n = values.isEmpty() ? TreePtr() : values.firstKey()->treeRelation();
    if (n) {
        float head = -1.0f, body = -1.0f, rate = -1.0f;
        const float touch = n->startRadius;
        TreePtr h = n->nextNode.toStrongRef();
        // An ordinary touch point has its chain below it. An internal touch ends its chain and has
        // nothing below, so the search for the body goes upward instead.
        const bool down = bool(h);
        if (!h && n->preNodes.size() == 1)
            h = n->preNodes.first();
        if (h) {
            head = h->length;
            if (touch > 0.0f)
                rate = h->startRadius / touch;
            // Away from the touch point, to the first body.
            QSet<const Tree *> seen;
            for (TreePtr b = h; b && !seen.contains(b.data());
                 b = down ? b->nextNode.toStrongRef() : firstAbove(*b)) {
                seen.insert(b.data());
                if (b->type == Tree::SUPPORT_BODY) {
                    body = b->endRadius;
                    break;
                }
            }
        }
        m_listener.selectedSizes(touch, head, body, rate);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportSizes::onInternalChangedHeadLength(TrelSupportValueMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        updateHeadLength(it.value(), it.key().data());
    const TreePtr n = values.isEmpty() ? TreePtr() : values.firstKey()->treeRelation();
    if (n) {
        // The touch point lies above a head and below a lower head; the joint the other way.
        const bool upper = n->type != Tree::SUPPORT_LOWER_HEAD;
        const TreePtr touchSide = upper ? firstAbove(*n) : n->nextNode.toStrongRef();
        const TreePtr jointSide = upper ? n->nextNode.toStrongRef() : firstAbove(*n);
        const float touch = touchSide ? touchSide->startRadius : -1.0f;
        // The joint stands in for the body here, since updateBodyRadius gives both the same
        // radius.
        const float body = jointSide ? jointSide->startRadius : n->startRadius;
        const float rate = touch > 0.0f ? n->startRadius / touch : -1.0f;
        m_listener.selectedSizes(touch, n->length, body, rate);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// The keys are the lowest pieces of their supports, as the body snapshot recorded them, so the
// other sizes have to be looked up from the bottom.
void TrelSupportSizes::onInternalChangedSupportBodyRadius(TrelSupportValueMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        updateBodyRadius(it.value(), it.key().data());
    const TreePtr n = values.isEmpty() ? TreePtr() : values.firstKey()->treeRelation();
    if (n) {
        float body = -1.0f;
        TreePtr top = n;
        QSet<const Tree *> seen;
        // Climbs to the topmost node, taken as the touch point below. The body radius is
        // overwritten at each body passed, so the highest one is reported.
        for (TreePtr t = n; t && !seen.contains(t.data()); t = firstAbove(*t)) {
            seen.insert(t.data());
            if (t->type == Tree::SUPPORT_BODY)
                body = t->startRadius;
            top = t;
        }
        const TreePtr head = top->nextNode.toStrongRef();
        const float touch = top->startRadius;
        const float length = head ? head->length : -1.0f;
        const float rate = head && touch > 0.0f ? head->startRadius / touch : -1.0f;
        m_listener.selectedSizes(touch, length, body, rate);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportSizes::onInternalChangedSupportTouchHeadRate(TrelSupportValueMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        updateTouchHeadRate(it.value(), it.key().data());
    const TreePtr n = values.isEmpty() ? TreePtr() : values.firstKey()->treeRelation();
    if (n) {
        const TreePtr head = headOfTouch(*n);
        const float touch = n->startRadius;
        // The head's end radius is reported as the body radius, because updateBodyRadius sets that
        // end to it.
        m_listener.selectedSizes(touch, head ? head->length : -1.0f, head ? head->endRadius : -1.0f,
                                 head && touch > 0.0f ? head->startRadius / touch : -1.0f);
    }
    // Sent even for an empty map, as in the other three apply methods.
    m_listener.supportsChanged();
    m_store.requestDraw();
}
