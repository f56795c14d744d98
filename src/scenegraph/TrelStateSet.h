#pragma once

#include "scenegraph/TrelStateAttribute.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class Uniform;

// The OpenGL state a subtree is drawn with: modes, attributes, per-unit texture attributes
// and named uniforms, each with flags that say how it combines with the same key set
// above it. Modes keep their whole value; the other entries keep only OVERRIDE and
// PROTECTED (value & 6).
class TrelStateSet
{
public:
    using ModeList = QMap<unsigned, unsigned>;
    using RefAttributePair = QPair<QSharedPointer<TrelStateAttribute>, unsigned>;
    using AttributeList = QMap<TrelStateAttribute::TypeMemberPair, RefAttributePair>;
    using TextureAttributeList = QList<AttributeList>;
    using RefUniformPair = QPair<QSharedPointer<Uniform>, unsigned>;
    using UniformList = QMap<QString, RefUniformPair>;

    TrelStateSet();
    ~TrelStateSet();

    // The push rule of the render traversal: an inherited OVERRIDE entry stays in force
    // over a deeper entry unless the deeper one is PROTECTED.
    static bool inheritedWins(unsigned inheritedFlags, unsigned newFlags)
    {
        return (inheritedFlags & TrelStateAttribute::OVERRIDE)
               && !(newFlags & TrelStateAttribute::PROTECTED);
    }

    void setMode(unsigned mode, unsigned value);
    void removeMode(unsigned mode);
    // INHERIT (8) for a mode the set does not mention.
    unsigned getMode(unsigned mode) const;
    const ModeList &getModeList() const { return m_modeList; }

    template<class T>
    void setAttribute(const QSharedPointer<T> &attribute, unsigned value = TrelStateAttribute::ON)
    {
        setAttributeImpl(m_attributeList, attribute, value);
    }
    void removeAttribute(TrelStateAttribute::Type type, unsigned member = 0);
    void removeAttribute(const TrelStateAttribute *attribute);
    TrelStateAttribute *getAttribute(TrelStateAttribute::Type type, unsigned member = 0);
    const TrelStateAttribute *getAttribute(TrelStateAttribute::Type type,
                                           unsigned member = 0) const;
    unsigned getAttributeFlags(TrelStateAttribute::Type type, unsigned member = 0) const;
    const AttributeList &getAttributeList() const { return m_attributeList; }

    template<class T>
    void setTextureAttribute(unsigned unit, const QSharedPointer<T> &attribute,
                             unsigned value = TrelStateAttribute::ON)
    {
        if (!attribute)
            return;
        if (qsizetype(unit) >= m_textureAttributeList.size())
            m_textureAttributeList.resize(qsizetype(unit) + 1);
        setAttributeImpl(m_textureAttributeList[unit], attribute, value);
    }
    void removeTextureAttribute(unsigned unit, TrelStateAttribute::Type type);
    void removeTextureAttribute(unsigned unit, const TrelStateAttribute *attribute);
    TrelStateAttribute *getTextureAttribute(unsigned unit, TrelStateAttribute::Type type) const;
    const TextureAttributeList &getTextureAttributeList() const { return m_textureAttributeList; }

    void addUniform(const QSharedPointer<Uniform> &uniform,
                    unsigned value = TrelStateAttribute::ON);
    void removeUniform(const QString &name);
    void removeUniform(const Uniform *uniform);
    void removeUniform(const QSharedPointer<Uniform> &uniform);
    QSharedPointer<Uniform> getUniform(const QString &name) const;
    unsigned getUniformFlags(const QString &name) const;
    const UniformList &getUniformList() const { return m_uniformList; }

    // Takes over every uniform of other (flags 0); keeps this set's own and every other
    // kind of entry.
    void changeUniform(const QSharedPointer<TrelStateSet> &other);

private:
    static void setAttributeImpl(AttributeList &list,
                                 const QSharedPointer<TrelStateAttribute> &attribute,
                                 unsigned value);

    ModeList m_modeList;
    AttributeList m_attributeList;
    TextureAttributeList m_textureAttributeList;
    UniformList m_uniformList;
};
