/*
 * Keeps, for each mode, attribute and uniform, a stack of the values inherited along the current
 * path, and turns the stack tops into GL calls at the drawables. The node overloads push a node's
 * state set, walk its children and pop it again; transforms also push matrices around that walk.
 * Pushing and popping touch no GL state. Support and gum-line overloads leave a mark that the next
 * transform consumes. The instance flags, the tray-free matrix and the current instance outlive
 * their node and feed the uniforms of later drawables.
 */
#include "render/TrelRenderSceneVistor.h"

#include "render/TrelBuildArea.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSupportPieceQuery.h"
#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelTransform.h"
#include "scenegraph/Uniform.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QVector3D>

namespace {

// The push rule: an inherited OVERRIDE entry is pushed again unless the new one is PROTECTED.
template<class Entry, class Flags>
void pushEntry(QList<Entry> &stack, const Entry &entry, Flags flagsOf)
{
    // Either branch appends exactly one entry, so that popping can remove one per key without
    // knowing which won. With ON and OVERRIDE inherited and a plain OFF arriving, ON with OVERRIDE
    // is stacked a second time; the repeated flags keep the override alive for deeper sets too.
    if (!stack.isEmpty() && TrelStateSet::inheritedWins(flagsOf(stack.last()), flagsOf(entry)))
        stack.append(stack.last());
    else
        stack.append(entry);
}

QVector3D rgbOf(const QColor &color)
{
    return QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF()));
}

// Mirrored in exactly one axis, or in all three: an odd number of flips.
bool oddMirror(int mirrorFlag)
{
    // The bits 1, 2 and 4 each stand for one flip. Two flips cancel in orientation, so 3, 5 and 6
    // give false, as does 0.
    return mirrorFlag == 1 || mirrorFlag == 2 || mirrorFlag == 4 || mirrorFlag == 7;
}

} // namespace

TrelRenderSceneVistor::TrelRenderSceneVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_state(this)
{
    m_renderInfo.setRenderVistor(this);
}

TrelRenderSceneVistor::~TrelRenderSceneVistor() = default;

void TrelRenderSceneVistor::reset()
{
    // Dropping the stacks also forgets lastApplied and the defaults, and a new ModeStack assumes
    // its mode is off. ClearAllStateSet must therefore have ended the previous frame: a mode still
    // enabled in GL would count as off, and a later wish for off would send no glDisable.
    m_stateSetStack.clear();
    m_modeStacks.clear();
    m_attributeStacks.clear();
    m_uniformStacks.clear();
    m_textureAttributeStacks.clear();
    m_modelViewMatrices.clear();
    m_modelMatrices.clear();
    m_projectionMatrix.setToIdentity();
    m_currentInstance = nullptr;
    m_shaderProgram = nullptr;
    m_pending = PendingKind::None;
    m_cutPlanes.clear();
}

void TrelRenderSceneVistor::initFunctionsProc()
{
    if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
        initializeOpenGLFunctions();
        m_functionsContext = context;
    }
}

bool TrelRenderSceneVistor::glReady()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    if (context != m_functionsContext) {
        initializeOpenGLFunctions();
        m_functionsContext = context;
    }
    return true;
}

// --- state stacks ------------------------------------------------------------------------

void TrelRenderSceneVistor::pushStateSet(const TrelStateSet *stateSet)
{
    // A null set leaves no trace on the stack, so its caller must skip popStateSet too; the pop
    // would otherwise take the enclosing set off.
    if (!stateSet)
        return;
    m_stateSetStack.append(stateSet);

    const TrelStateSet::ModeList &modes = stateSet->getModeList();
    for (auto it = modes.cbegin(); it != modes.cend(); ++it)
        pushEntry(m_modeStacks[it.key()].values, it.value(), [](unsigned value) { return value; });

    pushAttributeList(m_attributeStacks, stateSet->getAttributeList());

    const TrelStateSet::TextureAttributeList &textures = stateSet->getTextureAttributeList();
    if (m_textureAttributeStacks.size() < textures.size())
        m_textureAttributeStacks.resize(textures.size());
    for (qsizetype unit = 0; unit < textures.size(); ++unit)
        pushAttributeList(m_textureAttributeStacks[unit], textures.at(unit));

    const TrelStateSet::UniformList &uniforms = stateSet->getUniformList();
    for (auto it = uniforms.cbegin(); it != uniforms.cend(); ++it) {
        if (!it.value().first)
            continue;
        pushEntry(m_uniformStacks[it.key()],
                  UniformPair(it.value().first.data(), it.value().second),
                  [](const UniformPair &pair) { return pair.second; });
    }
}

void TrelRenderSceneVistor::pushAttributeList(AttributeMap &stacks,
                                              const TrelStateSet::AttributeList &attributes)
{
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!it.value().first)
            continue;
        pushEntry(stacks[it.key()].attributes,
                  AttributePair(it.value().first.data(), it.value().second),
                  [](const AttributePair &pair) { return pair.second; });
    }
}

void TrelRenderSceneVistor::popAttributeList(AttributeMap &stacks,
                                             const TrelStateSet::AttributeList &attributes)
{
    // Removes one entry per non-null attribute, going by the list as it is now. An attribute added
    // since the push would take an outer node's entry off, one removed would leave its entry
    // behind.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!it.value().first)
            continue;
        auto stack = stacks.find(it.key());
        if (stack != stacks.end() && !stack->attributes.isEmpty())
            stack->attributes.removeLast();
    }
}

void TrelRenderSceneVistor::popStateSet()
{
    if (m_stateSetStack.isEmpty())
        return;
    const TrelStateSet *stateSet = m_stateSetStack.last();

    const TrelStateSet::ModeList &modes = stateSet->getModeList();
    // Emptied stacks stay in the map: applyModeMap needs them to switch a mode back to its default
    // after its last set is gone.
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        auto stack = m_modeStacks.find(it.key());
        if (stack != m_modeStacks.end() && !stack->values.isEmpty())
            stack->values.removeLast();
    }

    popAttributeList(m_attributeStacks, stateSet->getAttributeList());

    const TrelStateSet::TextureAttributeList &textures = stateSet->getTextureAttributeList();
    for (qsizetype unit = 0; unit < textures.size() && unit < m_textureAttributeStacks.size();
         ++unit)
        popAttributeList(m_textureAttributeStacks[unit], textures.at(unit));

    const TrelStateSet::UniformList &uniforms = stateSet->getUniformList();
    for (auto it = uniforms.cbegin(); it != uniforms.cend(); ++it) {
        if (!it.value().first)
            continue;
        auto stack = m_uniformStacks.find(it.key());
        if (stack != m_uniformStacks.end() && !stack->isEmpty())
            stack->removeLast();
    }

    m_stateSetStack.removeLast();
}

void TrelRenderSceneVistor::applyState()
{
    if (!glReady())
        return;
    // Attributes come before uniforms because a program attribute replaces m_shaderProgram, and
    // applyUniformMap sends to whichever program is set then.
    applyModeMap();
    applyAttributeMap();
    for (qsizetype unit = 0; unit < m_textureAttributeStacks.size(); ++unit)
        applyAttributeMapOnTexUnit(unsigned(unit), m_textureAttributeStacks[unit]);
    applyUniformMap();
}

void TrelRenderSceneVistor::ClearAllStateSet()
{
    // With the sets popped, applyState falls back to the defaults, so modes switched on during the
    // frame go off again before anything else draws.
    while (!m_stateSetStack.isEmpty())
        popStateSet();
    applyState();
}

void TrelRenderSceneVistor::applyMode(unsigned capability, bool enabled, ModeStack &stack)
{
    // Skips calls that change nothing. For a mode on in two successive drawables: glEnable at the
    // first, nothing at the second, glDisable at the next drawable that lacks it.
    if (enabled == stack.lastApplied)
        return;
    stack.lastApplied = enabled;
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

void TrelRenderSceneVistor::applyModeMap()
{
    if (!glReady())
        return;
    for (auto it = m_modeStacks.begin(); it != m_modeStacks.end(); ++it) {
        ModeStack &stack = it.value();
        const bool wanted = stack.values.isEmpty()
                                ? stack.globalDefault
                                : (stack.values.last() & TrelStateAttribute::ON) != 0;
        applyMode(it.key(), wanted, stack);
    }
}

void TrelRenderSceneVistor::applyAttributeMap()
{
    if (!glReady())
        return;
    for (auto it = m_attributeStacks.begin(); it != m_attributeStacks.end(); ++it) {
        AttributeStack &stack = it.value();
        if (!stack.attributes.isEmpty()) {
            const TrelStateAttribute *attribute = stack.attributes.last().first;
            // The default is made while an attribute is there to clone from; once the stack is
            // empty it is what gets applied. A stack that never reached this line while filled has
            // no default and is left alone.
            if (!stack.globalDefault)
                stack.globalDefault.reset(attribute->cloneType());
            attribute->apply(m_state);
            stack.lastApplied = attribute;
        } else if (stack.globalDefault) {
            stack.globalDefault->apply(m_state);
            stack.lastApplied = stack.globalDefault.data();
        }
    }
}

void TrelRenderSceneVistor::setActiveTextureUnit(unsigned unit)
{
    // The unit is remembered across frames, so code that switches it elsewhere must restore it, or
    // this skip leaves the wrong one active.
    if (unit == m_activeTextureUnit)
        return;
    glActiveTexture(GL_TEXTURE0 + unit);
    m_activeTextureUnit = unit;
}

void TrelRenderSceneVistor::applyAttributeOnTexUnit(unsigned unit,
                                                    const TrelStateAttribute *attribute,
                                                    AttributeStack &stack)
{
    // Compared by address, so successive drawables sharing one attribute apply it once. The unit
    // is selected first because texture calls act on the active unit.
    if (attribute == stack.lastApplied)
        return;
    setActiveTextureUnit(unit);
    if (!stack.globalDefault)
        stack.globalDefault.reset(attribute->cloneType());
    stack.lastApplied = attribute;
    attribute->apply(m_state);
}

void TrelRenderSceneVistor::applyGlobalDefaultAttributeOnTexUnit(unsigned unit,
                                                                 AttributeStack &stack)
{
    if (!stack.globalDefault || stack.lastApplied == stack.globalDefault.data())
        return;
    setActiveTextureUnit(unit);
    stack.lastApplied = stack.globalDefault.data();
    stack.globalDefault->apply(m_state);
}

void TrelRenderSceneVistor::applyAttributeMapOnTexUnit(unsigned unit, AttributeMap &stacks)
{
    if (!glReady())
        return;
    for (auto it = stacks.begin(); it != stacks.end(); ++it) {
        AttributeStack &stack = it.value();
        if (!stack.attributes.isEmpty())
            applyAttributeOnTexUnit(unit, stack.attributes.last().first, stack);
        else
            applyGlobalDefaultAttributeOnTexUnit(unit, stack);
    }
}

void TrelRenderSceneVistor::applyUniformMap()
{
    if (!m_shaderProgram || !glReady())
        return;
    // Sent at each call, without a lastApplied check: uniform values belong to a program, and the
    // program may differ from the last drawable's.
    for (auto it = m_uniformStacks.cbegin(); it != m_uniformStacks.cend(); ++it) {
        if (!it.value().isEmpty())
            it.value().last().first->accept(*m_shaderProgram);
    }
}

// --- the walk ----------------------------------------------------------------------------

void TrelRenderSceneVistor::apply(TrelNode &node)
{
    m_pending = PendingKind::None;
    // The local shared pointer keeps the set alive until its pop, which reads the set again.
    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    traverseByMode(node);
    if (stateSet)
        popStateSet();
}

void TrelRenderSceneVistor::apply(TrelGroup &node)
{
    apply(static_cast<TrelNode &>(node));
}

void TrelRenderSceneVistor::walkTransform(TrelTransform &node, bool setNoTrayMatrix,
                                          bool touchModelStack)
{
    QMatrix4x4 modelView = getModelViewMatrix();
    node.computeLocalToWorldMatrix(modelView);
    QMatrix4x4 model = getModelMatrix();
    if (touchModelStack)
        node.computeLocalToWorldMatrix(model);
    if (setNoTrayMatrix) {
        // Starting from identity gives the node's transform without its parents. It is not
        // restored after the walk, so it holds until the next instance or support piece.
        QMatrix4x4 local;
        node.computeLocalToWorldMatrix(local);
        m_noTrayModelMatrix = local;
    }
    if (touchModelStack)
        m_modelMatrices.push(model);
    m_modelViewMatrices.push(modelView);
    traverseByMode(node);
    m_modelViewMatrices.pop();
    if (touchModelStack)
        m_modelMatrices.pop();
}

void TrelRenderSceneVistor::apply(TrelTransform &node)
{
    // Read and cleared before anything is walked, so that transforms below a support piece or gum
    // line are treated as plain ones.
    const PendingKind pending = m_pending;
    m_pending = PendingKind::None;
    if (pending == PendingKind::SupportPiece) {
        applySupportPiece(node);
        return;
    }
    if (pending == PendingKind::GumLine) {
        applyGumLine(node);
        return;
    }

    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    walkTransform(node, false, true);
    if (stateSet)
        popStateSet();
}

void TrelRenderSceneVistor::apply(TrelModelInstance &node)
{
    m_pending = PendingKind::None;
    // Kept after the walk, since setFixedUniforms reads the mirror flag from it; the instance must
    // live until another replaces it or reset() clears it.
    m_currentInstance = &node;
    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    // The instance's flags stay in force after it, for whatever is drawn next.
    m_selectFlag = node.getSelectFlag();
    m_clipColorPlane = node.getClipColorPlane();
    walkTransform(node, true, true);
    if (stateSet)
        popStateSet();
}

void TrelRenderSceneVistor::apply(TrelSupportInstance &node)
{
    // The base overload brings the node back through apply(TrelTransform &), which consumes the
    // mark. Clearing it again covers a node that never gets there.
    m_pending = PendingKind::SupportPiece;
    TrelNodeVistor::apply(node);
    m_pending = PendingKind::None;
}

void TrelRenderSceneVistor::apply(TrelGumLineInstance &node)
{
    m_pending = PendingKind::GumLine;
    TrelNodeVistor::apply(node);
    m_pending = PendingKind::None;
}

void TrelRenderSceneVistor::applySupportPiece(TrelTransform &piece)
{
    // Returns before the walk, so the white-line pass draws neither the piece nor what hangs below
    // it.
    if (m_whiteLine)
        return;
    TrelSupportPieceQuery *query = dynamic_cast<TrelSupportPieceQuery *>(&piece);
    if (query)
        query->setColorAlpha(m_supportColorAlpha);

    const QSharedPointer<TrelStateSet> stateSet = piece.getStateSet();
    if (stateSet) {
        // Touch points stay opaque while the rest of a support fades; PROTECTED beats an
        // OVERRIDE from above. The overhang colouring is off on supports.
        const int kind
            = query ? query->getSupportDataType() : TrelSupportPieceQuery::NO_SUPPORT_DATA;
        const bool touchPoint = kind == TrelSupportPieceQuery::TOUCH_POINT
                                || kind == TrelSupportPieceQuery::INTERNAL_TOUCH_POINT;
        // Both uniforms go in before the push, which stacks pointers into the set. With an alpha
        // of 0.25 a touch point gets 1.0 and another piece 0.25.
        stateSet->addUniform(
            QSharedPointer<Uniform>::create(QStringLiteral("material.transparent"),
                                            touchPoint ? 1.0f : m_supportColorAlpha),
            TrelStateAttribute::PROTECTED);
        stateSet->addUniform(
            QSharedPointer<Uniform>::create(QStringLiteral("labelSupportArea"), false),
            TrelStateAttribute::ON);
        pushStateSet(stateSet.data());
    }
    walkTransform(piece, true, true);
    if (stateSet)
        popStateSet();
}

void TrelRenderSceneVistor::applyGumLine(TrelTransform &gumLine)
{
    const QSharedPointer<TrelStateSet> stateSet = gumLine.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    // Only the model-view stack takes the gum line's transform; the model uniform stays that of
    // the enclosing nodes.
    walkTransform(gumLine, false, false);
    if (stateSet)
        popStateSet();
}

// Needs a program set and bound. Qt ignores names a program lacks, so one list serves programs
// that call the projection proj or projection.
void TrelRenderSceneVistor::setFixedUniforms()
{
    QOpenGLShaderProgram &program = *m_shaderProgram;
    program.setUniformValue("proj", m_projectionMatrix);
    program.setUniformValue("view", m_viewMatrix);
    program.setUniformValue("model", getModelMatrix());
    program.setUniformValue("notraymodel", m_noTrayModelMatrix);
    program.setUniformValue("projection", m_projectionMatrix);
    program.setUniformValue("modelView", getModelViewMatrix());
    // z goes as an int, x and y as floats, and the shader must declare them so, as GL rejects a
    // mismatched type. x and y are half extents: a width of 200 gives 100.
    program.setUniformValue("z", GLint(TrelBuildArea::height));
    program.setUniformValue("y", GLfloat(float(TrelBuildArea::depth) * 0.5f));
    program.setUniformValue("x", GLfloat(float(TrelBuildArea::width) * 0.5f));
    program.setUniformValue("beyondcolor", rgbOf(TrelColorSetting::BEYOND_AREA_COLOR));
    program.setUniformValue("beyondWithNoSelectColor",
                            rgbOf(TrelColorSetting::BEYOND_AREA_NOSELECT_COLOR));
    program.setUniformValue("select", GLint(m_selectFlag ? 1 : 0));
    program.setUniformValue("clipcolorplane", m_clipColorPlane);
    const bool mirror = m_currentInstance && oddMirror(m_currentInstance->getMirrorFlag());
    program.setUniformValue("mirror", GLint(mirror ? 1 : 0));
}

void TrelRenderSceneVistor::apply(TrelDrawable &node)
{
    m_pending = PendingKind::None;
    // m_renderInfo outlives the drawable, so the cut is set or cleared each time. Only the
    // innermost plane is passed on; nested planes are not combined.
    if (m_cutPlanes.isEmpty())
        m_renderInfo.clearCut();
    else
        m_renderInfo.setCut(m_cutPlanes.last(), m_noTrayModelMatrix);
    // Wholly cut away (most support pieces above a low layer): neither its state nor its
    // uniforms are set up, which for thousands of pieces cost more than their drawing.
    if (m_renderInfo.cut() && node.isCutAway(m_renderInfo))
        return;
    const QSharedPointer<TrelStateSet> stateSet = node.getStateSet();
    if (stateSet)
        pushStateSet(stateSet.data());
    // The program is only known once the attributes have been applied. The fixed uniforms follow
    // the stacked ones and so win over a stacked uniform of the same name.
    if (glReady()) {
        applyModeMap();
        applyAttributeMap();
        for (qsizetype unit = 0; unit < m_textureAttributeStacks.size(); ++unit)
            applyAttributeMapOnTexUnit(unsigned(unit), m_textureAttributeStacks[unit]);
        applyUniformMap();
        if (m_shaderProgram)
            setFixedUniforms();
        m_renderInfo.setProgram(m_shaderProgram);
        if (m_shaderProgram)
            node.draw(m_renderInfo);
    }
    // Leaves GL as the drawable needed it; the next drawable or ClearAllStateSet brings it in
    // line.
    if (stateSet)
        popStateSet();
}
