#pragma once

#include "scenegraph/TrelGroup.h"

#include <QList>
#include <QSharedPointer>
#include <QVector4D>

class LineWidth;
class TrelEffect;
class TrelStateSet;
class Uniform;

// One way of drawing an effect's subtree: a list of passes, each a state set pushed around
// one traversal of the subtree by a render pass.
class TrelTechnique
{
public:
    TrelTechnique();
    virtual ~TrelTechnique();

    virtual bool validate() const = 0;
    virtual void define_passes() = 0;

    void addPass(const QSharedPointer<TrelStateSet> &pass);
    const QList<QSharedPointer<TrelStateSet>> &getPasses() const { return m_passes; }
    // Defines the passes first if there are none; any visitor that is not a render pass
    // visits the subtree once.
    void traverse(TrelNodeVistor &visitor, TrelEffect &effect);

protected:
    QList<QSharedPointer<TrelStateSet>> m_passes;
};

// A group that draws its subtree once per pass of the first technique that validates.
class TrelEffect : public TrelGroup
{
public:
    TrelEffect();
    ~TrelEffect() override;

    void traverse(TrelNodeVistor &visitor) override;
    virtual bool defineTechniques() = 0;

    // The plain group traversal, for the techniques.
    void inheritedTraverse(TrelNodeVistor &visitor) { TrelGroup::traverse(visitor); }

    template<class T>
    void addTechnique(const QSharedPointer<T> &technique)
    {
        if (technique)
            m_techniques.append(technique);
    }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool getEnabled() const { return m_enabled; }
    const QList<QSharedPointer<TrelTechnique>> &getTechniques() const { return m_techniques; }
    int getSelectedTechnique() const { return m_selectedTechnique; }
    bool getTechniquesDefined() const { return m_techniquesDefined; }

protected:
    bool m_enabled = true;
    QList<QSharedPointer<TrelTechnique>> m_techniques;
    bool m_techniquesDefined = false;
    int m_selectedTechnique = -1;
};

// A two-pass stencil outline. Its own traversal is the plain group traversal: the slice
// preview's outline nodes draw their children unchanged, and the technique is built only
// when the effect traversal of TrelEffect is used.
class TrelOutline : public TrelEffect
{
public:
    // Pass 1 marks the covered pixels with 1 in the stencil; pass 2 draws the subtree as
    // wide lines in the outline colour where the stencil is not 1.
    class OutlineTechnique : public TrelTechnique
    {
    public:
        OutlineTechnique();
        ~OutlineTechnique() override;

        bool validate() const override { return true; }
        void define_passes() override;

        // Also reach passes already defined, so a later change shows.
        void setWidth(float width);
        float getWidth() const { return m_width; }
        void setColor(const QVector4D &color);
        QVector4D getColor() const { return m_color; }

    private:
        float m_width = 1.0f;
        QVector4D m_color{1.0f, 1.0f, 1.0f, 1.0f};
        QSharedPointer<LineWidth> m_lineWidth;
        QSharedPointer<Uniform> m_colorUniform;
    };

    TrelOutline();
    ~TrelOutline() override;

    void traverse(TrelNodeVistor &visitor) override;
    bool defineTechniques() override;

    // Also copied into the technique once it exists.
    void setWidth(float width);
    float getWidth() const { return m_width; }
    void setColor(const QVector4D &color);
    QVector4D getColor() const { return m_color; }
    QSharedPointer<OutlineTechnique> getOutlineTechnique() const { return m_outlineTechnique; }

private:
    float m_width = 1.0f;
    QVector4D m_color{1.0f, 1.0f, 1.0f, 1.0f};
    QSharedPointer<OutlineTechnique> m_outlineTechnique;
};
