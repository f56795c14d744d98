#pragma once

#include <utility>

class TrelState;

// One piece of fixed-function state, keyed by kind and member. Attributes are shared
// between state sets and are not changed by applying them.
class TrelStateAttribute
{
public:
    // The kind numbers order the keys of state sets and traversal stacks.
    enum Type {
        TEXTURE = 0,
        POLYGONMODE = 1,
        POLYGONOFFSET = 2,
        CULLFACE = 7,
        POINTSIZE = 12,
        LINEWIDTH = 13,
        LINESTIPPLE = 14,
        BLENDFUNC = 22,
        STENCIL = 25,
        DEPTH = 27,
        CLIPPLANE = 32,
        PROGRAM = 37,
        HINT = 39,
    };

    // Flags of state-set entries; they combine.
    enum Values : unsigned {
        OFF = 0,
        ON = 1,
        OVERRIDE = 2,
        PROTECTED = 4,
        INHERIT = 8,
    };

    using TypeMemberPair = std::pair<Type, unsigned>;

    TrelStateAttribute() = default;
    TrelStateAttribute(const TrelStateAttribute &) = default;
    TrelStateAttribute &operator=(const TrelStateAttribute &) = default;
    virtual ~TrelStateAttribute();

    // A new attribute of the same kind with default values, owned by the caller.
    virtual TrelStateAttribute *cloneType() const = 0;
    virtual Type getType() const = 0;
    virtual unsigned getMember() const { return 0; }
    virtual void apply(TrelState &state) const = 0;

    TypeMemberPair getTypeMemberPair() const { return {getType(), getMember()}; }
};
