/*
 * Places the models of a dental run on a W x D tray whose centre is the origin, lying flat or
 * standing. The flat path sorts with DentalModleCtypeSort, fills slots from the corner at -W/2,
 * D/2 with one of the two CalcDental functions, then centres the result. The standing path needs
 * calcTotalThick first, since it raises the models and yields the style and total that
 * DentalModleLayoutStand works with. Sizes are read from the current bounding box, so a model has
 * to be turned before it is measured. nestFlat leaves the placing to TrelPlaceStrategy.
 */
#include "arrange/TrelDentalLayout.h"

#include "arrange/TrelDentalOrientation.h"
#include "arrange/TrelPlaceStrategy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGap = 6.0f;

// A model without a valid box counts as 0 wide and then takes up just the gap.
float widthOf(const TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    return box.valid() ? box.xMax() - box.xMin() : 0.0f;
}

float depthOf(const TrelArrangeModel &model)
{
    const TrelBoundingBoxf box = model.boundingBox();
    return box.valid() ? box.yMax() - box.yMin() : 0.0f;
}

void turn(TrelArrangeModel &model, const QVector3D &axis, float degrees)
{
    // Multiplied from the left, so the turn is about the tray's axes, whatever turns the model
    // already has; successive turns cannot be swapped.
    model.attitude = QQuaternion::fromAxisAndAngle(axis, degrees) * model.attitude;
}

void setPosition(TrelArrangeModel &model, QVector2D at)
{
    // Resets the height to 0, so anything that sets the height has to run after it.
    model.position = QVector3D(at.x(), at.y(), 0.0f);
}

// The flat layouts' step for a model that is not similar to the previous one: the next slot,
// the row change at the third, past the previous model when it lay alone.
void placeNextSlot(QList<TrelArrangeModel> &models, const TrelDentalLayout::SortedPairs &sorted,
                   int i, QVector2D &P, float &r, int &k, bool &F, bool R, float W)
{
    // Needs i of at least 1, as it reads the model before. P, r, k and F are the caller's running
    // state and carry over to its next model.
    TrelArrangeModel &m = models[sorted.at(i).first];
    k += 1;
    if (k == 3 && R)
        P = QVector2D(-W / 2.0f, P.y() - r);
    if (F) {
        // A model placed alone leaves P at its own corner, so that a similar one can nest there; P
        // moves past it only now that none does.
        const TrelArrangeModel &previous = models.at(sorted.at(i - 1).first);
        P.setX(P.x() + widthOf(previous) + kGap);
        r = depthOf(previous);
    }
    TrelDentalOrientation::boundingBoxMinArea(m, 0);
    TrelDentalLayout::placeAt(m, P);
    F = true;
}

} // namespace

void TrelDentalLayout::placeAt(TrelArrangeModel &model, QVector2D P)
{
    // The box is measured with the model at P, then its corner of least x and greatest y is
    // shifted onto P. With P = (-50, 60), a box starting at x = -70 and ending at y = 75 moves the
    // model by (20, -15).
    setPosition(model, P);
    const TrelBoundingBoxf box = model.boundingBox();
    if (box.valid())
        model.position += QVector3D(P.x() - box.xMin(), P.y() - box.yMax(), 0.0f);
}

bool TrelDentalLayout::compboundingboxWidth(const std::pair<int, float> &a,
                                            const std::pair<int, float> &b)
{
    // Has to stay a strict comparison: the sort requires that equal keys are not ordered before
    // each other.
    return a.second > b.second;
}

TrelDentalLayout::SortedPairs
TrelDentalLayout::DentalModleCtypeSort(const QList<TrelArrangeModel> &models,
                                       const QList<PrintType> &types,
                                       const TrelDentalClassState &state)
{
    // In a mixed run arches get 200 added so that they sort ahead of the others: an arch 55 deep
    // has the key 255, another model 80 deep keeps 80. CalcDentalMixModleLayPos tells the two
    // apart by this offset and takes it off again.
    const bool mixed = state.archCount > 0 && (state.fewEndsCount > 0 || state.manyEndsCount > 0);
    SortedPairs sorted;
    for (int i = 0; i < models.size(); ++i) {
        float key = depthOf(models.at(i));
        if (mixed && types.value(i, OtherModel) == CtypeModel)
            key += 200.0f;
        sorted.append({i, key});
    }
    // Deepest first; equal keys keep the scene order. The first member of a pair stays an index
    // into the models, which are not reordered themselves.
    std::stable_sort(sorted.begin(), sorted.end(), compboundingboxWidth);
    return sorted;
}

void TrelDentalLayout::DentalModleCLayPosSet(TrelArrangeModel &model, int mode, QVector2D P)
{
    TrelDentalOrientation::boundingBoxMinArea(model, mode);
    placeAt(model, P);
    // Shifts the model into the previous arch at the same P. One 64 wide and 50 deep moves 22
    // along X and 10 towards -Y.
    if (mode == 1)
        model.position += QVector3D(widthOf(model) * 11.0f / 32.0f, -depthOf(model) / 5.0f, 0.0f);
}

void TrelDentalLayout::CalcDentalCModleLayPos(QList<TrelArrangeModel> &models,
                                              const SortedPairs &sorted, float W, float D)
{
    QVector2D P(-W / 2.0f, D / 2.0f);
    float r = 0.0f;
    int k = 0;
    bool F = false;
    bool R = false;
    // F says that the previous model lies alone in its slot, R that another row may be opened, and
    // k counts the slots for the row change at the third.
    for (int i = 0; i < sorted.size(); ++i) {
        TrelArrangeModel &m = models[sorted.at(i).first];
        if (i == 0) {
            k = 1;
            TrelDentalOrientation::boundingBoxMinArea(m, 0);
            placeAt(m, P);
            F = true;
        } else if (double(sorted.at(i).second) * 1.1 > double(sorted.at(i - 1).second)) {
            if (F) {
                DentalModleCLayPosSet(m, 1, P);
                const float w = widthOf(m);
                const float d = depthOf(m);
                // Row depth and advance include the nesting shift, a fifth of the depth and 11/32
                // of the width, so that the next slot clears the shifted arch.
                r = d + d / 5.0f;
                P.setX(P.x() + w + w * 11.0f / 32.0f + kGap);
                F = false;
            } else {
                k += 1;
                if (k == 3 && R)
                    P = QVector2D(-W / 2.0f, P.y() - r);
                TrelDentalOrientation::boundingBoxMinArea(m, 0);
                placeAt(m, P);
                F = true;
            }
            if (D / 2.0f > r)
                R = true;
        } else {
            placeNextSlot(models, sorted, i, P, r, k, F, R, W);
        }
        TrelDentalOrientation::drop(m);
    }
    centerModle(models, CalcAllDentalModleCombinBoundingBox(models, sorted, W, D));
}

void TrelDentalLayout::CalcDentalMixModleLayPos(QList<TrelArrangeModel> &models,
                                                const SortedPairs &sorted, int archCount, float W,
                                                float D)
{
    QVector2D P(-W / 2.0f, D / 2.0f);
    float r = 0.0f;
    int k = 0;
    bool F = false;
    bool R = false;
    bool C = false;
    for (int i = 0; i < sorted.size(); ++i) {
        TrelArrangeModel &m = models[sorted.at(i).first];
        const float key = sorted.at(i).second;
        if (key > 200.0f) {
            if (i == 0) {
                k = 1;
                TrelDentalOrientation::boundingBoxMinArea(m, 0);
                placeAt(m, P);
                F = true;
            } else if ((double(key) - 200.0) * 1.1 > double(sorted.at(i - 1).second) - 200.0) {
                if (F) {
                    DentalModleCLayPosSet(m, 1, P);
                    const float w = widthOf(m);
                    const float d = depthOf(m);
                    r = d + d / 5.0f;
                    P.setX(P.x() + w + w * 11.0f / 32.0f + kGap);
                    F = false;
                    const float previous = depthOf(models.at(sorted.at(i - 1).first));
                    // Unlike in CalcDentalCModleLayPos, R is worked out anew here and can go back
                    // to false.
                    R = D / 2.0f > previous + d / 5.0f && k < 2;
                } else {
                    k += 1;
                    if (k == 3 && R)
                        P = QVector2D(-W / 2.0f, P.y() - r);
                    TrelDentalOrientation::boundingBoxMinArea(m, 0);
                    placeAt(m, P);
                    F = true;
                    R = D / 2.0f > depthOf(m) && k < 2;
                }
            } else {
                placeNextSlot(models, sorted, i, P, r, k, F, R, W);
            }
            C = true;
        } else {
            // Other models keep the heading the run gave them.
            if (F && C) {
                P.setX(P.x() + widthOf(models.at(sorted.at(i - 1).first)) + kGap);
                F = false;
            }
            const float w = widthOf(m);
            if (D / 2.0f - 2.0f > depthOf(m) && archCount < 2)
                R = true;
            // Changes to the row at y = 0 once, since P.y is no longer positive afterwards. With W
            // = 200, P.x = 50 and a width of 60, the model would reach 110, past 100, so it starts
            // at -100 and P.x becomes -34.
            const QVector2D Q
                = (w + P.x() > W / 2.0f && R && P.y() > 0.0f) ? QVector2D(-W / 2.0f, 0.0f) : P;
            placeAt(m, Q);
            P = Q + QVector2D(w + kGap, 0.0f);
        }
        TrelDentalOrientation::drop(m);
    }
    centerModle(models, CalcAllDentalModleCombinBoundingBox(models, sorted, W, D));
}

QVector3D
TrelDentalLayout::CalcAllDentalModleCombinBoundingBox(const QList<TrelArrangeModel> &models,
                                                      const SortedPairs &sorted, float W, float D)
{
    int b = 0;
    int a = 0;
    for (const auto &pair : sorted) {
        const TrelArrangeModel &m = models.at(pair.first);
        // The reach from the tray's left edge, taking the position as the middle of the box; a
        // model reaching W or more is left out.
        const float e = W / 2.0f + m.position.x() + widthOf(m) / 2.0f;
        if (float(b) < e && e < W)
            b = int(e);
        const float f = m.position.y() - depthOf(m) / 2.0f;
        if (f < float(a))
            a = int(f);
    }
    // Half of the free room on each axis, as the layouts start at the left and back edges. With W
    // = 200 and D = 100, a reach of 150.7 and a lowest y of -20.5 give b = 150, a = -20 and the
    // offset (25, -15).
    const float y = D + float(a) < 0.0f ? 0.0f : -(D / 2.0f + float(a)) / 2.0f;
    return QVector3D((W - float(b)) / 2.0f, y, 0.0f);
}

void TrelDentalLayout::centerModle(QList<TrelArrangeModel> &models, const QVector3D &offset)
{
    for (TrelArrangeModel &m : models)
        m.position += offset;
}

TrelDentalLayout::Layoutstyle TrelDentalLayout::calcTotalThick(QList<TrelArrangeModel> &models,
                                                               float W, float D, float &total)
{
    total = 0.0f;
    bool L = false;
    bool S = false;
    float last = 0.0f;
    for (TrelArrangeModel &m : models) {
        // Stands the caller's models up for good, so a second call would turn them again.
        turn(m, QVector3D(1, 0, 0), 90.0f);
        const float x = widthOf(m);
        const float y = depthOf(m);
        total += std::min(x, y) + kGap;
        L = L || std::max(x, y) > D / 2.0f;
        S = S || y > W / 2.0f;
        last = std::min(x, y);
    }
    // With D = 100, W = 150 and models 20 thick, three need 88 and make one column, five need 140
    // and make one row, and six need 166, which is below 2 * 100 - 20, so they make two columns.
    const float t = total + 10.0f;
    if (D > t)
        return OneColumn;
    if (W > t)
        return OneRow;
    if (2.0f * D - last > t)
        return TwoColumns;
    // Two rows share the depth of the tray, so a long side over D / 2 rules them out.
    return (L || S) ? TwoColumnsLong : TwoRows;
}

void TrelDentalLayout::DentalModleLayoutStand(QList<TrelArrangeModel> &models,
                                              const QList<PrintType> &types, Layoutstyle style,
                                              float tilt, float total, float W, float D)
{
    const bool rows = style == OneRow || style == TwoRows;
    const bool columns = style == TwoColumns || style == TwoColumnsLong;
    QVector2D Q(-W / 2.0f, D / 2.0f);
    // B is where the second line starts: the middle of the back edge for columns, the middle of
    // the left edge for two rows. Single lines do not use it.
    QVector2D B = columns ? QVector2D(0.0f, D / 2.0f)
                          : (style == TwoRows ? QVector2D(-W / 2.0f, 0.0f) : QVector2D());
    float px = 0.0f;
    float py = 0.0f;
    for (int i = 0; i < models.size(); ++i) {
        TrelArrangeModel &m = models[i];
        if (types.value(i, OtherModel) == OtherModel)
            turn(m, QVector3D(0, 1, 0), -90.0f);
        if (rows)
            turn(m, QVector3D(0, 0, 1), 90.0f);
        const float x = widthOf(m);
        const float y = depthOf(m);
        const float q = x < y ? px : py;
        if (style == OneRow) {
            // Steps from centre to centre, half of the previous thickness plus half of this one
            // and the gap. With W = 200 and models 20 thick the centres are at -84 and -58.
            Q.setX(Q.x() + (q + std::min(x, y)) / 2.0f + kGap);
            setPosition(m, Q);
        } else if (style == TwoRows) {
            // Q moves on for second row models too, as it measures the length used so far; once
            // past half of the total, later models follow into the second row. Six models 20
            // thick, total 156, split three and three.
            Q.setX(Q.x() + (px + x) / 2.0f + kGap);
            setPosition(m, Q);
            const float half = y > x ? x : y;
            const float before = y > x ? px : py;
            if (W / 2.0f + Q.x() + half / 2.0f - 5.0f > total / 2.0f) {
                // The first model of the second row steps by its own half alone, because the model
                // before it stands in the first row.
                B.setX(B.x() + (B.x() == -W / 2.0f ? half / 2.0f : (before + half) / 2.0f) + kGap);
                setPosition(m, B);
            }
        } else {
            Q.setY(Q.y() - ((q + std::min(x, y)) / 2.0f + kGap));
            setPosition(m, Q);
            if (columns) {
                const float half = y > x ? x : y;
                const float before = y > x ? px : py;
                const float room = D / 2.0f - (Q.y() - half / 2.0f) - kGap;
                // The comparison is not the same on the two sides: >= for upright, > else.
                const bool second = y > x ? room >= total / 2.0f : room > total / 2.0f;
                if (second) {
                    const bool first = std::abs(std::abs(B.y()) - D / 2.0f) < 1e-5f;
                    B.setY(B.y() - ((first ? half / 2.0f : (before + half) / 2.0f) + kGap));
                    setPosition(m, B);
                }
            }
        }
        px = widthOf(m);
        py = depthOf(m);
        TrelDentalOrientation::drop(m);
    }
    // The tilt changes the boxes, so the offset is measured after it, and drop runs once more on
    // the final poses.
    allModelRotate(models, tilt, rows ? 1 : 0);
    centerModle(models, CalcAllDentalModleCombinBoundingStandBox(models, D));
    for (TrelArrangeModel &m : models)
        TrelDentalOrientation::drop(m);
}

void TrelDentalLayout::allModelRotate(QList<TrelArrangeModel> &models, float tilt, int axis)
{
    const QVector3D around = axis == 1 ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0);
    for (TrelArrangeModel &m : models)
        turn(m, around, -tilt);
}

QVector3D
TrelDentalLayout::CalcAllDentalModleCombinBoundingStandBox(const QList<TrelArrangeModel> &models,
                                                           float D)
{
    // Without this flag the zero start values would pull the tray centre into the box. With no
    // valid box at all the offset is zero on a tray of positive depth.
    bool first = true;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    for (const TrelArrangeModel &m : models) {
        const TrelBoundingBoxf box = m.boundingBox();
        if (!box.valid())
            continue;
        if (first) {
            x0 = box.xMin();
            y0 = box.yMin();
            x1 = box.xMax();
            y1 = box.yMax();
            first = false;
        } else {
            x0 = std::min(x0, box.xMin());
            y0 = std::min(y0, box.yMin());
            x1 = std::max(x1, box.xMax());
            y1 = std::max(y1, box.yMax());
        }
    }
    if (y1 - y0 < D)
        return QVector3D(-(x0 + x1) / 2.0f, -(y0 + y1) / 2.0f, 0.0f);
    // Too deep to centre: the back edge goes 5 inside the tray and the excess runs out at the
    // front. With D = 100 and y from -90 to 30 the shift is 15.
    return QVector3D(-(x0 + x1) / 2.0f, D / 2.0f - y1 - 5.0f, 0.0f);
}

int TrelDentalLayout::nestFlat(QList<TrelArrangeModel> &models, float W, float D)
{
    TrelPostureMap postures;
    int leftOver = 0;
    TrelPlaceStrategy::arrange(models, postures, 6.0, false, QSizeF(double(W), double(D)), {}, {},
                               &leftOver);
    for (TrelArrangeModel &model : models) {
        const auto it = postures.constFind(model.instance);
        // A model without an entry in the result keeps the pose it came with.
        if (it == postures.constEnd())
            continue;
        model.position = it->first;
        model.attitude = it->second;
    }
    return leftOver;
}
