/*
 * Stores drawing state in maps keyed by mode number, by attribute type and member, or by uniform
 * name, with one attribute map per texture unit. Attributes of both kinds end up in
 * setAttributeImpl, which, like addUniform, shares ownership of the object and lets a new one
 * replace whatever had its key. Lookups go through value(), so asking for an absent key gives a
 * default and inserts nothing.
 */
#include "scenegraph/TrelStateSet.h"

#include "scenegraph/Uniform.h"

namespace {
// ON has neither bit, so an entry set with the default value stores 0, the same flags the getters
// give for an absent key.
constexpr unsigned kStoredFlags = TrelStateAttribute::OVERRIDE | TrelStateAttribute::PROTECTED;
}

TrelStateSet::TrelStateSet() = default;

TrelStateSet::~TrelStateSet() = default;

void TrelStateSet::setMode(unsigned mode, unsigned value)
{
    m_modeList.insert(mode, value);
}

void TrelStateSet::removeMode(unsigned mode)
{
    m_modeList.remove(mode);
}

unsigned TrelStateSet::getMode(unsigned mode) const
{
    return m_modeList.value(mode, TrelStateAttribute::INHERIT);
}

void TrelStateSet::setAttributeImpl(AttributeList &list,
                                    const QSharedPointer<TrelStateAttribute> &attribute,
                                    unsigned value)
{
    // Has to come first: the code below dereferences the pointer, and operator[] inserts an entry
    // for a key it does not find.
    if (!attribute)
        return;
    RefAttributePair &entry = list[attribute->getTypeMemberPair()];
    if (entry.first != attribute)
        entry.first = attribute;
    entry.second = value & kStoredFlags;
}

void TrelStateSet::removeAttribute(TrelStateAttribute::Type type, unsigned member)
{
    m_attributeList.remove({type, member});
}

void TrelStateSet::removeAttribute(const TrelStateAttribute *attribute)
{
    if (attribute)
        m_attributeList.remove(attribute->getTypeMemberPair());
}

TrelStateAttribute *TrelStateSet::getAttribute(TrelStateAttribute::Type type, unsigned member)
{
    // value() returns a temporary pair, but the map holds its own reference, so the raw pointer
    // outlives this statement. It does not keep the attribute alive once the entry is replaced or
    // removed.
    return m_attributeList.value({type, member}).first.data();
}

const TrelStateAttribute *TrelStateSet::getAttribute(TrelStateAttribute::Type type,
                                                     unsigned member) const
{
    return m_attributeList.value({type, member}).first.data();
}

unsigned TrelStateSet::getAttributeFlags(TrelStateAttribute::Type type, unsigned member) const
{
    return m_attributeList.value({type, member}).second;
}

void TrelStateSet::removeTextureAttribute(unsigned unit, TrelStateAttribute::Type type)
{
    // An emptied unit keeps its place in the list, so the units after it keep their numbers. Only
    // member 0 is removed here.
    if (qsizetype(unit) < m_textureAttributeList.size())
        m_textureAttributeList[unit].remove({type, 0u});
}

void TrelStateSet::removeTextureAttribute(unsigned unit, const TrelStateAttribute *attribute)
{
    // Matches by key, not identity: a different attribute of the same type and member is removed
    // just the same.
    if (attribute && qsizetype(unit) < m_textureAttributeList.size())
        m_textureAttributeList[unit].remove(attribute->getTypeMemberPair());
}

TrelStateAttribute *TrelStateSet::getTextureAttribute(unsigned unit,
                                                      TrelStateAttribute::Type type) const
{
    if (qsizetype(unit) >= m_textureAttributeList.size())
        return nullptr;
    return m_textureAttributeList.at(unit).value({type, 0u}).first.data();
}

void TrelStateSet::addUniform(const QSharedPointer<Uniform> &uniform, unsigned value)
{
    if (!uniform)
        return;
    RefUniformPair &entry = m_uniformList[uniform->getName()];
    if (entry.first != uniform)
        entry.first = uniform;
    entry.second = value & kStoredFlags;
}

void TrelStateSet::removeUniform(const QString &name)
{
    m_uniformList.remove(name);
}

void TrelStateSet::removeUniform(const Uniform *uniform)
{
    if (uniform)
        m_uniformList.remove(uniform->getName());
}

void TrelStateSet::removeUniform(const QSharedPointer<Uniform> &uniform)
{
    removeUniform(uniform.data());
}

QSharedPointer<Uniform> TrelStateSet::getUniform(const QString &name) const
{
    return m_uniformList.value(name).first;
}

unsigned TrelStateSet::getUniformFlags(const QString &name) const
{
    return m_uniformList.value(name).second;
}

void TrelStateSet::changeUniform(const QSharedPointer<TrelStateSet> &other)
{
    if (!other || other.data() == this)
        return;
    // A copy: other may share uniforms with this set, and the loop must not see edits.
    const UniformList uniforms = other->m_uniformList;
    // Replaces same-named uniforms; OVERRIDE or PROTECTED set in other is not carried over.
    for (auto it = uniforms.cbegin(); it != uniforms.cend(); ++it)
        addUniform(it.value().first, TrelStateAttribute::ON);
}
