/*
 * Checks how TrelStateSet keeps modes, attributes, texture attributes and uniforms together with
 * their flag bits. Setting an entry under an existing key replaces it, and the later tests rely on
 * the keys and masked flags that the first ones establish. TrelNode is covered where it merges
 * uniforms into its own set, and inheritedWins() for choosing between two levels of a tree. The
 * remaining tests look at the attribute classes themselves: their default values, what cloneType()
 * keeps, and setters that touch more than one value. No test needs a GL context.
 */
#include "TrelTestMain.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelNode.h"
#include "scenegraph/TrelState.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <memory>

using Attr = TrelStateAttribute;

class tst_StateSet : public QObject
{
    Q_OBJECT
private slots:
    void modes();
    void storedFlags_data();
    void storedFlags();
    void attributeKeys();
    void sameKeyReplacesObject();
    void textureUnitsGrow();
    void nullAndAbsentAreIgnored();
    void changeUniformTakesOthersWithFlagsZero();
    void nodeChangeStateSetUniform();
    void pushRule_data();
    void pushRule();
    void kindsCloneToDefaults_data();
    void kindsCloneToDefaults();
    void polygonModeFaces();
    void blendFuncPairs();
    void textureParametersMarkDirty();
};

void tst_StateSet::modes()
{
    TrelStateSet set;
    // A mode that was never set reads as 8, the inherit bit, so callers can tell it from 0, which
    // means off.
    QCOMPARE(set.getMode(GL_DEPTH_TEST), 8u);
    // Modes keep their value unmasked, including bit 1, unlike the flags in storedFlags().
    set.setMode(GL_DEPTH_TEST, 3);
    QCOMPARE(set.getMode(GL_DEPTH_TEST), 3u);
    set.setMode(GL_DEPTH_TEST, 7);
    QCOMPARE(set.getMode(GL_DEPTH_TEST), 7u);
    set.setMode(GL_BLEND, 1);
    // Keys come back in ascending order: GL_DEPTH_TEST is 0x0B71 and GL_BLEND is 0x0BE2.
    QCOMPARE(set.getModeList().keys(), (QList<unsigned>{GL_DEPTH_TEST, GL_BLEND}));
    set.removeMode(GL_DEPTH_TEST);
    QCOMPARE(set.getMode(GL_DEPTH_TEST), 8u);
    // Removing a mode that is not set changes nothing, so GL_BLEND remains as the single entry.
    set.removeMode(GL_CULL_FACE);
    QCOMPARE(set.getModeList().size(), 1);
}

// Only the override bit (2) and the protected bit (4) are kept, as in value & 6: 7 becomes 6,
// while 1 and 8 become 0. An attribute is in effect by being present, so its on bit carries no
// information.
void tst_StateSet::storedFlags_data()
{
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<unsigned>("stored");
    QTest::newRow("off") << 0u << 0u;
    QTest::newRow("on") << 1u << 0u;
    QTest::newRow("on override") << 3u << 2u;
    QTest::newRow("protected") << 4u << 4u;
    QTest::newRow("all") << 7u << 6u;
    QTest::newRow("inherit bit") << 8u << 0u;
}

void tst_StateSet::storedFlags()
{
    QFETCH(unsigned, value);
    QFETCH(unsigned, stored);
    TrelStateSet set;
    // The same value goes through the three ways of adding an entry, which must mask it alike.
    set.setAttribute(QSharedPointer<LineWidth>::create(2.0f), value);
    set.setTextureAttribute(1, QSharedPointer<Texture2D>::create(), value);
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("select"), 1), value);
    QCOMPARE(set.getAttributeFlags(Attr::LINEWIDTH), stored);
    // An entry's key is the pair of kind and member, and its value pairs the object with the
    // flags. The texture list is indexed by unit, so unit 1 is the second element.
    QCOMPARE(set.getTextureAttributeList().at(1).value({Attr::TEXTURE, 0u}).second, stored);
    QCOMPARE(set.getUniformFlags(QStringLiteral("select")), stored);
}

// An attribute is stored under its kind and its member number. The two clip planes differ in
// member and so exist side by side, while a second plane 1 takes the place of the first.
void tst_StateSet::attributeKeys()
{
    TrelStateSet set;
    auto hint = QSharedPointer<Hint>::create(GL_LINE_SMOOTH_HINT, GL_NICEST);
    auto depth = QSharedPointer<Depth>::create();
    auto plane0 = QSharedPointer<ClipPlane>::create(0, QVector4D(0, 0, 1, 0));
    auto plane1 = QSharedPointer<ClipPlane>::create(1, QVector4D(0, 0, -1, 5));
    set.setAttribute(hint);
    set.setAttribute(plane1);
    set.setAttribute(depth);
    set.setAttribute(plane0);
    QCOMPARE(set.getAttributeList().size(), 4);
    QCOMPARE(set.getAttribute(Attr::CLIPPLANE, 0), plane0.data());
    QCOMPARE(set.getAttribute(Attr::CLIPPLANE, 1), plane1.data());
    // A hint uses its target as the member, so hints for different targets do not replace each
    // other.
    QCOMPARE(set.getAttribute(Attr::HINT, GL_LINE_SMOOTH_HINT), hint.data());

    // Keys run by kind number, then member.
    QList<Attr::TypeMemberPair> keys = set.getAttributeList().keys();
    // The order follows from the kind numbers 27, 32 and 39, not from the order of insertion
    // above.
    QCOMPARE(keys, (QList<Attr::TypeMemberPair>{{Attr::DEPTH, 0u},
                                                {Attr::CLIPPLANE, 0u},
                                                {Attr::CLIPPLANE, 1u},
                                                {Attr::HINT, unsigned(GL_LINE_SMOOTH_HINT)}}));

    auto replacement = QSharedPointer<ClipPlane>::create(1, QVector4D(1, 0, 0, 0));
    // The key (CLIPPLANE, 1) is already taken, so the size stays at 4.
    set.setAttribute(replacement);
    QCOMPARE(set.getAttributeList().size(), 4);
    QCOMPARE(set.getAttribute(Attr::CLIPPLANE, 1), replacement.data());
    set.removeAttribute(plane0.data());
    QVERIFY(!set.getAttribute(Attr::CLIPPLANE, 0));
    set.removeAttribute(Attr::HINT, GL_LINE_SMOOTH_HINT);
    // The depth attribute and the replaced plane 1 are left.
    QCOMPARE(set.getAttributeList().size(), 2);
}

void tst_StateSet::sameKeyReplacesObject()
{
    TrelStateSet set;
    auto width = QSharedPointer<LineWidth>::create(3.0f);
    // The weak pointer watches the object's lifetime without extending it.
    QWeakPointer<LineWidth> weak = width;
    set.setAttribute(width, 3);
    // Setting the same object again keeps it and replaces its flags; the old override bit is not
    // merged in, so the result is 4 and not 6.
    set.setAttribute(width, 4);
    QCOMPARE(set.getAttribute(Attr::LINEWIDTH), width.data());
    QCOMPARE(set.getAttributeFlags(Attr::LINEWIDTH), 4u);

    width.reset();
    // After the local pointer is reset, the set's entry is what keeps the attribute alive.
    QVERIFY(!weak.isNull());
    set.setAttribute(QSharedPointer<LineWidth>::create(1.0f), 1);
    // The old attribute was released with its entry.
    QVERIFY(weak.isNull());
    QCOMPARE(set.getAttributeFlags(Attr::LINEWIDTH), 0u);
}

void tst_StateSet::textureUnitsGrow()
{
    TrelStateSet set;
    auto texture = QSharedPointer<Texture2D>::create();
    // Setting unit 2 extends the list to three units and leaves units 0 and 1 empty.
    set.setTextureAttribute(2, texture, 1);
    QCOMPARE(set.getTextureAttributeList().size(), 3);
    QVERIFY(set.getTextureAttributeList().at(0).isEmpty());
    QVERIFY(set.getTextureAttributeList().at(1).isEmpty());
    QCOMPARE(set.getTextureAttribute(2, Attr::TEXTURE), texture.data());
    // Reading a unit beyond the end returns null instead of indexing out of range.
    QVERIFY(!set.getTextureAttribute(7, Attr::TEXTURE));

    set.removeTextureAttribute(5, Attr::TEXTURE);
    // The cast selects the pointer overload. A null pointer removes nothing, so the texture is
    // still there afterwards.
    set.removeTextureAttribute(2, static_cast<const Attr *>(nullptr));
    QCOMPARE(set.getTextureAttribute(2, Attr::TEXTURE), texture.data());
    set.removeTextureAttribute(2, texture.data());
    QVERIFY(!set.getTextureAttribute(2, Attr::TEXTURE));
    // Removing the last entry empties the unit but does not shorten the list.
    QCOMPARE(set.getTextureAttributeList().size(), 3);
}

void tst_StateSet::nullAndAbsentAreIgnored()
{
    TrelStateSet set;
    set.setAttribute(QSharedPointer<BlendFunc>(), 3);
    // A null texture must be rejected before the list grows, otherwise it would now hold five
    // empty units.
    set.setTextureAttribute(4, QSharedPointer<Texture2D>(), 3);
    set.addUniform(QSharedPointer<Uniform>(), 3);
    QVERIFY(set.getAttributeList().isEmpty());
    QVERIFY(set.getTextureAttributeList().isEmpty());
    QVERIFY(set.getUniformList().isEmpty());

    // Removing from an empty set must do nothing, for absent keys as well as for null pointers.
    set.removeAttribute(Attr::BLENDFUNC);
    set.removeAttribute(static_cast<const Attr *>(nullptr));
    set.removeUniform(QStringLiteral("absent"));
    set.removeUniform(static_cast<const Uniform *>(nullptr));
    set.removeUniform(QSharedPointer<Uniform>());
    QVERIFY(!set.getAttribute(Attr::BLENDFUNC));
    QVERIFY(!set.getUniform(QStringLiteral("absent")));
}

// changeUniform() copies the other set's uniforms in by name. "alpha" is replaced, "color" is
// added, and "own" stays because the other set has no uniform of that name.
void tst_StateSet::changeUniformTakesOthersWithFlagsZero()
{
    TrelStateSet mine;
    auto own = QSharedPointer<Uniform>::create(QStringLiteral("own"), 1.0f);
    auto oldAlpha = QSharedPointer<Uniform>::create(QStringLiteral("alpha"), 1.0f);
    mine.addUniform(own, 3);
    mine.addUniform(oldAlpha, 3);
    mine.setMode(GL_BLEND, 1);

    auto other = QSharedPointer<TrelStateSet>::create();
    auto alpha = QSharedPointer<Uniform>::create(QStringLiteral("alpha"), 0.5f);
    auto color = QSharedPointer<Uniform>::create(QStringLiteral("color"), QVector4D(1, 0, 0, 1));
    // These flags would be stored as 6, yet they arrive in the receiving set as 0.
    other->addUniform(alpha, 7);
    other->addUniform(color, 4);
    other->setMode(GL_CULL_FACE, 1);

    mine.changeUniform(other);
    QCOMPARE(mine.getUniformList().keys(), (QStringList{"alpha", "color", "own"}));
    // The uniform object itself is shared between both sets, so a later change to its value shows
    // in both.
    QCOMPARE(mine.getUniform(QStringLiteral("alpha")), alpha);
    QCOMPARE(mine.getUniformFlags(QStringLiteral("alpha")), 0u);
    QCOMPARE(mine.getUniformFlags(QStringLiteral("color")), 0u);
    // A uniform not named by the other set keeps its flags: 3 was stored as 2.
    QCOMPARE(mine.getUniformFlags(QStringLiteral("own")), 2u);
    // Just uniforms are taken over; the other set's GL_CULL_FACE mode stays behind.
    QCOMPARE(mine.getMode(GL_CULL_FACE), 8u);

    mine.changeUniform(QSharedPointer<TrelStateSet>());
    QCOMPARE(mine.getUniformList().size(), 3);
}

void tst_StateSet::nodeChangeStateSetUniform()
{
    auto incoming = QSharedPointer<TrelStateSet>::create();
    incoming->addUniform(QSharedPointer<Uniform>::create(QStringLiteral("select"), true));

    TrelNode bare;
    // A node without a state set adopts the incoming one itself. Node and caller then share it, so
    // changes by either are seen by both.
    bare.changeStateSetUniform(incoming);
    QCOMPARE(bare.getStateSet(), incoming);

    TrelNode dressed;
    auto own = dressed.getOrCreateStateSet();
    QCOMPARE(dressed.getOrCreateStateSet(), own);
    // A node that already has a set keeps that object and takes in the uniforms, so pointers to
    // its set stay valid.
    dressed.changeStateSetUniform(incoming);
    QCOMPARE(dressed.getStateSet(), own);
    QVERIFY(own->getUniform(QStringLiteral("select")));
    // A null set neither clears nor replaces the existing one.
    dressed.changeStateSetUniform(QSharedPointer<TrelStateSet>());
    QCOMPARE(dressed.getStateSet(), own);
}

// The inherited value wins when it has the override bit (2) and the deeper one lacks the protected
// bit (4). With 3 above and 4 below, the deeper value wins; with 3 above and 3 below, the
// inherited one does.
void tst_StateSet::pushRule_data()
{
    QTest::addColumn<unsigned>("inherited");
    QTest::addColumn<unsigned>("deeper");
    QTest::addColumn<bool>("inheritedWins");
    QTest::newRow("plain over plain") << 1u << 0u << false;
    QTest::newRow("override beats off") << 3u << 0u << true;
    QTest::newRow("override beats override") << 3u << 3u << true;
    QTest::newRow("protected beats override") << 3u << 4u << false;
    QTest::newRow("protected override beats override") << 2u << 6u << false;
    // Protection works against values from above. Without an override bit it gives an inherited
    // value no power over deeper ones.
    QTest::newRow("protected alone does not win above") << 4u << 1u << false;
}

void tst_StateSet::pushRule()
{
    QFETCH(unsigned, inherited);
    QFETCH(unsigned, deeper);
    QFETCH(bool, inheritedWins);
    QCOMPARE(TrelStateSet::inheritedWins(inherited, deeper), inheritedWins);
}

using AttrPtr = std::shared_ptr<const Attr>;
// Lets the table hold attributes of different classes in one column through their common base.
Q_DECLARE_METATYPE(AttrPtr)

void tst_StateSet::kindsCloneToDefaults_data()
{
    QTest::addColumn<AttrPtr>("attribute");
    // The kind is given as a plain number, so renumbering the enum fails here. The numbers also
    // decide the key order checked in attributeKeys().
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("member");

    auto stipple = std::make_shared<LineStipple>(4, 0x0F0F);
    auto stencil = std::make_shared<TrelStencil>();
    // Like the values in the other rows, this one differs from the default, so a clone that copied
    // it would be noticed.
    stencil->setFunction(GL_EQUAL, 1, 0xFF);
    auto offset = std::make_shared<PolygonOffset>(1.0f, 2.0f);
    QTest::newRow("polygon mode") << AttrPtr(
        std::make_shared<PolygonMode>(PolygonMode::FRONT_AND_BACK, PolygonMode::LINE))
                                  << 1 << 0u;
    QTest::newRow("polygon offset") << AttrPtr(offset) << 2 << 0u;
    QTest::newRow("cull face") << AttrPtr(std::make_shared<CullFace>(CullFace::FRONT)) << 7 << 0u;
    QTest::newRow("point size") << AttrPtr(std::make_shared<PointSize>(6.0f)) << 12 << 0u;
    QTest::newRow("line width") << AttrPtr(std::make_shared<LineWidth>(3.0f)) << 13 << 0u;
    QTest::newRow("line stipple") << AttrPtr(stipple) << 14 << 0u;
    QTest::newRow("blend") << AttrPtr(std::make_shared<BlendFunc>(GL_ONE, GL_ZERO)) << 22 << 0u;
    QTest::newRow("stencil") << AttrPtr(stencil) << 25 << 0u;
    QTest::newRow("depth") << AttrPtr(std::make_shared<Depth>(Depth::ALWAYS, 0.2, 0.8, false)) << 27
                           << 0u;
    // For a clip plane the member is its index, here 3.
    QTest::newRow("clip plane 3") << AttrPtr(std::make_shared<ClipPlane>(3, QVector4D(0, 0, 1, -2)))
                                  << 32 << 3u;
    QTest::newRow("hint") << AttrPtr(std::make_shared<Hint>(GL_POLYGON_SMOOTH_HINT, GL_NICEST))
                          << 39 << unsigned(GL_POLYGON_SMOOTH_HINT);
    QTest::newRow("texture") << AttrPtr(
        std::make_shared<Texture2D>(QImage(2, 2, QImage::Format_RGBA8888)))
                             << 0 << 0u;
}

// cloneType() makes a new object of the same kind and member but with default values. Keeping the
// member means that the clone fits the same key in a state set.
void tst_StateSet::kindsCloneToDefaults()
{
    QFETCH(AttrPtr, attribute);
    QFETCH(int, type);
    QFETCH(unsigned, member);
    QCOMPARE(int(attribute->getType()), type);
    QCOMPARE(attribute->getMember(), member);

    // The clone is a raw pointer owned by the caller, so it goes straight into a unique_ptr and is
    // freed even if a comparison returns early.
    std::unique_ptr<Attr> clone(attribute->cloneType());
    QCOMPARE(int(clone->getType()), type);
    QCOMPARE(clone->getMember(), member);
    // The kind decides which class the clone is cast to. static_cast does no check of its own, so
    // each case must name the class that belongs to its kind.
    switch (clone->getType()) {
    case Attr::POLYGONMODE: {
        auto *mode = static_cast<PolygonMode *>(clone.get());
        QCOMPARE(mode->getMode(PolygonMode::FRONT), PolygonMode::FILL);
        QCOMPARE(mode->getMode(PolygonMode::BACK), PolygonMode::FILL);
        break;
    }
    case Attr::POLYGONOFFSET:
        QCOMPARE(static_cast<PolygonOffset *>(clone.get())->getFactor(), 0.0f);
        QCOMPARE(static_cast<PolygonOffset *>(clone.get())->getUnits(), 0.0f);
        break;
    case Attr::CULLFACE:
        QCOMPARE(static_cast<CullFace *>(clone.get())->getMode(), CullFace::BACK);
        break;
    case Attr::POINTSIZE:
        QCOMPARE(static_cast<PointSize *>(clone.get())->getSize(), 1.0f);
        break;
    case Attr::LINEWIDTH:
        QCOMPARE(static_cast<LineWidth *>(clone.get())->getWidth(), 1.0f);
        break;
    case Attr::LINESTIPPLE:
        QCOMPARE(static_cast<LineStipple *>(clone.get())->getFactor(), 1);
        // The default pattern has all 16 bits set, which draws an unbroken line.
        QCOMPARE(static_cast<LineStipple *>(clone.get())->getPattern(), (unsigned short)0xFFFF);
        break;
    case Attr::BLENDFUNC: {
        auto *blend = static_cast<BlendFunc *>(clone.get());
        QCOMPARE(blend->getSource(), GLenum(GL_SRC_ALPHA));
        QCOMPARE(blend->getDestination(), GLenum(GL_ONE_MINUS_SRC_ALPHA));
        // The alpha factor is compared too, since BlendFunc stores it apart from the colour
        // factor.
        QCOMPARE(blend->getDestinationAlpha(), GLenum(GL_ONE_MINUS_SRC_ALPHA));
        break;
    }
    case Attr::STENCIL: {
        auto *stencil = static_cast<TrelStencil *>(clone.get());
        QCOMPARE(stencil->getFunction(), GLenum(GL_ALWAYS));
        QCOMPARE(stencil->getFunctionRef(), 0);
        QCOMPARE(stencil->getFunctionMask(), 0xFFFFFFFFu);
        QCOMPARE(stencil->getPassOperation(), GLenum(GL_KEEP));
        QCOMPARE(stencil->getWriteMask(), 0xFFFFFFFFu);
        break;
    }
    case Attr::DEPTH: {
        auto *depth = static_cast<Depth *>(clone.get());
        QCOMPARE(depth->getFunction(), Depth::LESS);
        QCOMPARE(depth->getZNear(), 0.0);
        QCOMPARE(depth->getZFar(), 1.0);
        QVERIFY(depth->getWriteMask());
        break;
    }
    case Attr::CLIPPLANE:
        // The equation is back to zero although the index 3 was kept.
        QCOMPARE(static_cast<ClipPlane *>(clone.get())->getClipPlane(), QVector4D());
        break;
    case Attr::HINT:
        // The hint's target survives as its member, and just the mode falls back.
        QCOMPARE(static_cast<Hint *>(clone.get())->getMode(), GLenum(GL_DONT_CARE));
        break;
    case Attr::TEXTURE:
        QVERIFY(static_cast<Texture2D *>(clone.get())->getImage().isNull());
        break;
    // A kind added to the table without a case here fails instead of passing unchecked.
    default:
        QFAIL("unexpected kind");
    }
}

void tst_StateSet::polygonModeFaces()
{
    PolygonMode mode;
    mode.setMode(PolygonMode::BACK, PolygonMode::LINE);
    QCOMPARE(mode.getMode(PolygonMode::FRONT), PolygonMode::FILL);
    QCOMPARE(mode.getMode(PolygonMode::BACK), PolygonMode::LINE);
    // Asking for both faces while they differ returns the front mode: FILL here, although the back
    // is LINE.
    QCOMPARE(mode.getMode(PolygonMode::FRONT_AND_BACK), PolygonMode::FILL);
    // Setting both faces overwrites the separate back mode from above.
    mode.setMode(PolygonMode::FRONT_AND_BACK, PolygonMode::POINT);
    QCOMPARE(mode.getMode(PolygonMode::FRONT), PolygonMode::POINT);
    QCOMPARE(mode.getMode(PolygonMode::BACK), PolygonMode::POINT);
}

void tst_StateSet::blendFuncPairs()
{
    BlendFunc blend;
    // The form with two arguments sets the alpha factors along with the colour factors.
    blend.setFunction(GL_ONE, GL_ZERO);
    QCOMPARE(blend.getSourceAlpha(), GLenum(GL_ONE));
    QCOMPARE(blend.getDestinationAlpha(), GLenum(GL_ZERO));
    blend.setSourceAlpha(GL_SRC_COLOR);
    // getSource() reports the colour factor, so changing the alpha factor alone does not show in
    // it.
    QCOMPARE(blend.getSource(), GLenum(GL_ONE));
    // setDestination() writes colour and alpha together and so replaces the alpha factor GL_ZERO
    // from above.
    blend.setDestination(GL_DST_ALPHA);
    QCOMPARE(blend.getDestinationRGB(), GLenum(GL_DST_ALPHA));
    QCOMPARE(blend.getDestinationAlpha(), GLenum(GL_DST_ALPHA));
}

void tst_StateSet::textureParametersMarkDirty()
{
    Texture2D texture;
    // A new texture starts out dirty, so its first use sends the default parameters.
    QVERIFY(texture.isParametersDirty());
    QCOMPARE(texture.getMinificationFilter(), QOpenGLTexture::Linear);
    QCOMPARE(texture.getWrapMode(QOpenGLTexture::DirectionT), QOpenGLTexture::Repeat);

    // A 2D texture has no R direction, so this call must leave S and T alone.
    texture.setWrapMode(QOpenGLTexture::DirectionR, QOpenGLTexture::ClampToEdge);
    QCOMPARE(texture.getWrapMode(QOpenGLTexture::DirectionS), QOpenGLTexture::Repeat);
    QCOMPARE(texture.getWrapMode(QOpenGLTexture::DirectionT), QOpenGLTexture::Repeat);
    texture.setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
    QCOMPARE(texture.getWrapMode(QOpenGLTexture::DirectionT), QOpenGLTexture::ClampToEdge);

    // Without a context an apply makes no texture object.
    TrelState state;
    texture.setImage(QImage(4, 4, QImage::Format_RGBA8888));
    texture.apply(state);
    QVERIFY(!texture.getTexture());
    // Nothing was sent, so the parameters stay marked and are still pending for a later apply.
    QVERIFY(texture.isParametersDirty());
}

TREL_TEST_GUI_MAIN(tst_StateSet)
#include "tst_stateset.moc"
