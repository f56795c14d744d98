#pragma once

// Axis-aligned boxes over integer, float and double vectors. A box that is not defined is
// either all zero (never filled) or degenerate on some axis; merging a list only counts
// when the list's own box has extent on every axis, merging a single point always does.

#include "meshlib/Point.h"

#include <QtGlobal>

#include <cmath>
#include <type_traits>
#include <vector>

namespace Slic3r {

template<class PointType>
class BoundingBoxBase
{
public:
    using Scalar = typename PointType::Scalar;
    static constexpr int Dim = PointType::RowsAtCompileTime;

    BoundingBoxBase()
        : min(PointType::Zero())
        , max(PointType::Zero())
        , defined(false)
    {}
    BoundingBoxBase(const PointType &pmin, const PointType &pmax)
        : min(pmin)
        , max(pmax)
        , defined(strictlyBelow(pmin, pmax))
    {}
    explicit BoundingBoxBase(const std::vector<PointType> &points)
        : BoundingBoxBase()
    {
        if (points.empty())
            return;
        min = max = points.front();
        for (const PointType &p : points) {
            min = min.cwiseMin(p);
            max = max.cwiseMax(p);
        }
        defined = strictlyBelow(min, max);
    }

    void merge(const PointType &point)
    {
        if (defined) {
            min = min.cwiseMin(point);
            max = max.cwiseMax(point);
        } else {
            min = max = point;
            defined = true;
        }
    }
    void merge(const std::vector<PointType> &points) { merge(BoundingBoxBase(points)); }
    void merge(const BoundingBoxBase &other)
    {
        Q_ASSERT(other.defined || !strictlyBelow(other.min, other.max) || other.isZero());
        if (!other.defined)
            return;
        if (defined) {
            min = min.cwiseMin(other.min);
            max = max.cwiseMax(other.max);
        } else {
            min = other.min;
            max = other.max;
            defined = true;
        }
    }
    // Integer boxes truncate the products toward zero.
    void scale(double factor)
    {
        min = (min.template cast<double>() * factor).template cast<Scalar>();
        max = (max.template cast<double>() * factor).template cast<Scalar>();
    }
    // Integer boxes round the delta to the nearest integer, ties to even.
    void offset(coordf_t delta)
    {
        const Scalar d
            = std::is_integral<Scalar>::value ? Scalar(std::nearbyint(delta)) : Scalar(delta);
        min.array() -= d;
        max.array() += d;
    }
    PointType size() const { return max - min; }
    PointType center() const
    {
        if constexpr (std::is_integral<Scalar>::value)
            return PointType((min + max) / 2);
        else
            return PointType((min + max) * Scalar(0.5));
    }
    double radius() const
    {
        Q_ASSERT(Dim == 3 || defined);
        return 0.5 * (max - min).template cast<double>().norm();
    }
    bool contains(const PointType &point) const
    {
        return (point.array() >= min.array()).all() && (point.array() <= max.array()).all();
    }

    PointType min;
    PointType max;
    bool defined;

protected:
    static bool strictlyBelow(const PointType &a, const PointType &b)
    {
        return (a.array() < b.array()).all();
    }
    bool isZero() const { return min.isZero() && max.isZero(); }
};

template<class PointType>
class BoundingBox3Base : public BoundingBoxBase<PointType>
{
public:
    using BoundingBoxBase<PointType>::BoundingBoxBase;
    BoundingBox3Base(const BoundingBoxBase<PointType> &box)
        : BoundingBoxBase<PointType>(box)
    {}

    double max_size() const { return this->size().maxCoeff(); }
};

class BoundingBox : public BoundingBoxBase<Point>
{
public:
    using BoundingBoxBase<Point>::BoundingBoxBase;
    BoundingBox(const BoundingBoxBase<Point> &box)
        : BoundingBoxBase<Point>(box)
    {}
};

using BoundingBoxf = BoundingBoxBase<Vec2d>;
using BoundingBox2f = BoundingBoxBase<Vec2f>;
using BoundingBox3f = BoundingBox3Base<Vec3f>;

class BoundingBoxf3 : public BoundingBox3Base<Vec3d>
{
public:
    using BoundingBox3Base<Vec3d>::BoundingBox3Base;
    BoundingBoxf3(const BoundingBoxBase<Vec3d> &box)
        : BoundingBox3Base<Vec3d>(box)
    {}

    // The box of the eight corners mapped by the transform.
    BoundingBoxf3 transformed(const Transform3d &t) const;
};

} // namespace Slic3r
