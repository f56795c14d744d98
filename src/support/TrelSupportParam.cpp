/*
 * Holds the support settings and the maps that turn enumeration values into display names and
 * back. The setters end in store() or storeByName(), which write one field under m_lock, release
 * it and only then, if asked, go through notifyIf() to notifyUI() and the registered delegates.
 * That order lets a delegate call the getters, which take the same non-recursive lock. The
 * constructor fills the rate map once and leaves the other names to retranslateText(), which can
 * be called again to rebuild them.
 */
#include "support/TrelSupportParam.h"

#include "support/TrelSupportLog.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

namespace {

// NaN compares false with everything, so "not below zero" alone would let it through.
bool isNegativeOrNaN(float value)
{
    return std::isnan(value) || value < 0.0f;
}

} // namespace

TrelSupportParam *TrelSupportParam::Instance()
{
    // A static local is initialised exactly once, even when two threads make the first call
    // together. Holding a pointer rather than the object means no destructor runs at exit, so a
    // late caller still finds a live object.
    static TrelSupportParam *const instance = new TrelSupportParam;
    return instance;
}

TrelSupportParam::TrelSupportParam(QObject *parent)
    : QObject(parent)
{
    // QT_TR_NOOP only marks the literals for the translation tools. The lookup happens at tr() in
    // the loop, which is why plain pointers can be kept in a static table.
    static const char *const rates[][2]
        = {{QT_TR_NOOP("0.5"), QT_TR_NOOP("50%")}, {QT_TR_NOOP("0.6"), QT_TR_NOOP("60%")},
           {QT_TR_NOOP("0.7"), QT_TR_NOOP("70%")}, {QT_TR_NOOP("0.8"), QT_TR_NOOP("80%")},
           {QT_TR_NOOP("0.9"), QT_TR_NOOP("90%")}, {QT_TR_NOOP("1.0"), QT_TR_NOOP("100%")}};
    for (const auto &rate : rates)
        m_touchHeadRates.insert(tr(rate[0]), tr(rate[1]));
    // Takes the lock itself, so it must not be called with m_lock held. The inserts above need no
    // lock because no other thread can know the object yet.
    retranslateText();
}

TrelSupportParam::~TrelSupportParam() = default;

void TrelSupportParam::retranslateText()
{
    QMutexLocker locker(&m_lock);
    // Only values listed in these maps can be chosen by name. Others, such as SUPPORT_TREE or
    // BASE_TRIANGULAR, are still accepted by the setters that take the enumeration, but have no
    // text to show. The stored settings are enumeration values, so rebuilding the names does not
    // change them.
    m_supportStyleNames = {{SUPPORT_SINGLE, tr("Single")}};
    _supportShapeNameMap = {{SHAPE_OCTAGON, tr("Octagon")}};
    // These names do not pass through tr(), so setBaseStyle() matches the same text in every
    // language.
    m_baseStyleNames = {{BASE_POINT, QStringLiteral("Point")},
                        {BASE_LINEAR, QStringLiteral("Linear")},
                        {BASE_FULL, QStringLiteral("Full")}};
    m_editModeNames = {{EDIT_NORMAL, tr("Normal")}, {EDIT_ADVANCED, tr("Advanced")}};
}

TrelSupportParam::Values TrelSupportParam::values() const
{
    QMutexLocker locker(&m_lock);
    // The copy is made before the locker is destroyed, so no write can fall between two fields of
    // it.
    return m_values;
}

// The name is used both for the method and for the field of Values, so the two must be spelled
// alike. Each getter locks for itself: two calls in a row may see a write in between, and code
// that needs matching values should use values().
#define TREL_PARAM_GETTER(Type, name)                                                              \
    Type TrelSupportParam::name() const                                                            \
    {                                                                                              \
        QMutexLocker locker(&m_lock);                                                              \
        return m_values.name;                                                                      \
    }

TREL_PARAM_GETTER(TrelSupportParam::SupportTouchPointStyle, touchPointStyle)
TREL_PARAM_GETTER(TrelSupportParam::SupportStructure, supportStyle)
TREL_PARAM_GETTER(TrelSupportParam::SupportShape, supportShape)
TREL_PARAM_GETTER(TrelSupportParam::BaseStyle, baseStyle)
TREL_PARAM_GETTER(TrelSupportParam::EditMode, editModeStyle)
TREL_PARAM_GETTER(float, modelLiftHeight)
TREL_PARAM_GETTER(float, needAddSupportAngle)
TREL_PARAM_GETTER(float, currentTouchHeadRate)
TREL_PARAM_GETTER(float, supportPointSpace)
TREL_PARAM_GETTER(float, supportTouchPointRadius)
TREL_PARAM_GETTER(float, supportHeadLength)
TREL_PARAM_GETTER(float, supportBodyRadius)
TREL_PARAM_GETTER(float, tiltAngle)
TREL_PARAM_GETTER(float, footHeight)
TREL_PARAM_GETTER(bool, hasConn)
TREL_PARAM_GETTER(bool, generateLittleSupport)
TREL_PARAM_GETTER(bool, internalSupport)

#undef TREL_PARAM_GETTER

template<class Enum>
bool TrelSupportParam::findByName(const QMap<Enum, QString> &names, const QString &name,
                                  Enum *value)
{
    // The maps are keyed by value, so a name needs a linear search. The comparison is exact and
    // case-sensitive, the lowest value wins if two share a name, and *value is left untouched when
    // nothing matches. The caller holds m_lock, as names refers to a member map.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name) {
            *value = it.key();
            return true;
        }
    }
    return false;
}

void TrelSupportParam::notifyIf(bool notify)
{
    if (notify)
        notifyUI();
}

template<class T>
void TrelSupportParam::store(T Values::*field, T value, bool notify)
{
    {
        // The inner block ends the lock before the delegates are told. With the lock still held, a
        // delegate that reads any getter would deadlock on its own thread.
        QMutexLocker locker(&m_lock);
        // The member pointer lets one body serve the float, bool and enumeration fields. T is
        // deduced from both arguments, so their types must agree exactly. The old value is not
        // compared: storing the same value again still notifies.
        m_values.*field = value;
    }
    notifyIf(notify);
}

template<class Enum>
void TrelSupportParam::storeByName(Enum Values::*field, const QMap<Enum, QString> &names,
                                   const QString &name, bool notify)
{
    {
        // One lock spans the lookup and the write, since retranslateText() replaces the maps under
        // the same lock.
        QMutexLocker locker(&m_lock);
        // Left uninitialised on purpose of order: it is read only after findByName() has returned
        // true and set it.
        Enum value;
        if (!findByName(names, name, &value))
            return;
        m_values.*field = value;
    }
    notifyIf(notify);
}

void TrelSupportParam::setSupportShape(SupportShape shape)
{
    store(&Values::supportShape, shape);
}

void TrelSupportParam::setSupportShape(const QString &name)
{
    // The name is matched in the language of the last retranslateText(), so it should come from
    // supportShapeNames() and not from a fixed text.
    storeByName(&Values::supportShape, _supportShapeNameMap, name);
}

void TrelSupportParam::setInternalSupport(bool internal)
{
    store(&Values::internalSupport, internal);
}

void TrelSupportParam::setGenerateLittleSupport(bool little)
{
    store(&Values::generateLittleSupport, little);
}

void TrelSupportParam::setModelLiftHeight(float height)
{
    store(&Values::modelLiftHeight, height);
}

void TrelSupportParam::setHasConn(bool hasConn)
{
    store(&Values::hasConn, hasConn);
}

void TrelSupportParam::setBaseStyle(BaseStyle style)
{
    store(&Values::baseStyle, style);
}

void TrelSupportParam::setEditModeStyle(EditMode mode)
{
    store(&Values::editModeStyle, mode);
}

void TrelSupportParam::setEditModeStyle(const QString &name)
{
    storeByName(&Values::editModeStyle, m_editModeNames, name);
}

void TrelSupportParam::setFootHeight(float height, bool notify)
{
    store(&Values::footHeight, height, notify);
}

void TrelSupportParam::setCurrentTouchHeadRate(float rate, bool notify)
{
    store(&Values::currentTouchHeadRate, rate, notify);
}

void TrelSupportParam::setCurrentTouchHeadRate(const QString &rate, bool notify)
{
    // An indication without stored values hands over an empty head type; a rate of 0
    // would build heads that end in a point.
    bool ok = false;
    // toFloat() reads the C locale: " 0.8 " is trimmed and gives 0.8, while "0,8" and "80%" fail
    // and store 1.0. A text such as "nan" does parse, which is why the result is also tested with
    // isfinite().
    const float value = rate.trimmed().toFloat(&ok);
    setCurrentTouchHeadRate(
        ok && std::isfinite(value) && value > 0.0f ? value : defaultTouchHeadRate, notify);
}

void TrelSupportParam::setSupportTouchHeadTouchRate(float rate, bool notify)
{
    // Another entry to the same field, so whichever of the two setters is called last wins.
    setCurrentTouchHeadRate(rate, notify);
}

void TrelSupportParam::setBaseStyle(const QString &name, bool notify)
{
    storeByName(&Values::baseStyle, m_baseStyleNames, name, notify);
}

void TrelSupportParam::setTouchPointStyle(SupportTouchPointStyle style, bool notify)
{
    store(&Values::touchPointStyle, style, notify);
}

void TrelSupportParam::setTouchPointStyle(const QString &name, bool notify)
{
    storeByName(&Values::touchPointStyle, m_touchPointStyleNames, name, notify);
}

void TrelSupportParam::setSupportStyle(SupportStructure style, bool notify)
{
    store(&Values::supportStyle, style, notify);
}

void TrelSupportParam::setSupportStyle(const QString &name, bool notify)
{
    storeByName(&Values::supportStyle, m_supportStyleNames, name, notify);
}

// Unlike the radii and the head length, a bad spacing replaces the stored one: 0, -1, NaN and
// infinity all store 4.8, while 3.0 is kept as it is.
void TrelSupportParam::setSupportPointSpace(float space, bool notify)
{
    // Sampling and point filtering step by the spacing: zero (an indication without
    // stored values) would never finish.
    store(&Values::supportPointSpace,
          std::isfinite(space) && space > 0.0f ? space : defaultSupportPointSpace, notify);
}

void TrelSupportParam::setSupportTouchPointRadius(float radius, bool notify)
{
    // Returning here skips the notification as well. With 0.5 stored, -1 leaves 0.5 in place,
    // while 0 goes on to store().
    if (isNegativeOrNaN(radius))
        return;
    store(&Values::supportTouchPointRadius, radius, notify);
}

void TrelSupportParam::setSupportHeadLength(float length, bool notify)
{
    if (isNegativeOrNaN(length))
        return;
    store(&Values::supportHeadLength, length, notify);
}

void TrelSupportParam::setSupportBodyRadius(float radius, bool notify)
{
    if (isNegativeOrNaN(radius))
        return;
    store(&Values::supportBodyRadius, radius, notify);
}

void TrelSupportParam::setTiltAngle(float angle, bool notify)
{
    store(&Values::tiltAngle, angle, notify);
}

QString TrelSupportParam::supportStyleString(SupportStructure style) const
{
    QMutexLocker locker(&m_lock);
    return m_supportStyleNames.value(style);
}

QString TrelSupportParam::trayStyleString(BaseStyle style) const
{
    QMutexLocker locker(&m_lock);
    // QMap::value() gives an empty string for a missing key and, unlike operator[], does not
    // insert one.
    return m_baseStyleNames.value(style);
}

QString TrelSupportParam::touchPointStyleString(SupportTouchPointStyle style) const
{
    QMutexLocker locker(&m_lock);
    return m_touchPointStyleNames.value(style);
}

QStringList TrelSupportParam::supportStyleStringList() const
{
    QMutexLocker locker(&m_lock);
    return m_supportStyleNames.values();
}

QStringList TrelSupportParam::trayStyleStringList() const
{
    QMutexLocker locker(&m_lock);
    // Positions in this list are not enumeration values: Point, Linear and Full stand at 0, 1 and
    // 2 but have the values 1, 2 and 4. Go back from an entry by its name, not by its index.
    return m_baseStyleNames.values();
}

QStringList TrelSupportParam::touchPointStyleStringList() const
{
    QMutexLocker locker(&m_lock);
    return m_touchPointStyleNames.values();
}

QStringList TrelSupportParam::supportShapeNames() const
{
    QMutexLocker locker(&m_lock);
    const QStringList names = _supportShapeNameMap.values();
    qCDebug(lcTrelSupport) << "_supportShapeNameMap.values():" << names;
    return names;
}

QString TrelSupportParam::currentSupportShapeText()
{
    QMutexLocker locker(&m_lock);
    const auto it = _supportShapeNameMap.constFind(m_values.supportShape);
    if (it != _supportShapeNameMap.cend())
        return it.value();
    // This makes the method non-const. With SHAPE_PLUS current, supportShapeNames() afterwards
    // returns an empty entry before the octagon's name, until retranslateText() builds the map
    // anew.
    _supportShapeNameMap.insert(m_values.supportShape, QString());
    return QString();
}

QMap<TrelSupportParam::EditMode, QString> TrelSupportParam::modelStyleMap() const
{
    QMutexLocker locker(&m_lock);
    return m_editModeNames;
}

QMap<QString, QString> TrelSupportParam::supportTouchHeadTouchRate() const
{
    QMutexLocker locker(&m_lock);
    return m_touchHeadRates;
}

void TrelSupportParam::registerParamDelegate(TrelSupportParamDelegate *delegate)
{
    // The raw pointer stays in the list until it is taken out, so a delegate must unregister
    // before it is destroyed.
    m_delegates.append(delegate);
}

void TrelSupportParam::unRegisterParamDelegate(TrelSupportParamDelegate *delegate)
{
    // Removes one entry only, so a delegate registered twice needs two calls.
    m_delegates.removeOne(delegate);
}

void TrelSupportParam::clearRegisterParamDelegate()
{
    m_delegates.clear();
}

void TrelSupportParam::notifyUI()
{
    // A delegate may register or unregister while it is told.
    const QList<TrelSupportParamDelegate *> delegates = m_delegates;
    // The round runs over the copy: a delegate removed during it may still be called and has to
    // stay alive until it ends, and one added is first told in the next round.
    for (TrelSupportParamDelegate *delegate : delegates) {
        if (delegate)
            delegate->supportParamValueChanged();
    }
}

void TrelSupportParam::printAll() const
{
    // One snapshot makes all the lines describe the same moment and keeps the lock free while they
    // are written.
    const Values v = values();
    // The flags become strings, which QDebug would put in quotes without noquote().
    const auto flag
        = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    qCDebug(lcTrelSupport).noquote() << "_modelLiftHeight:" << v.modelLiftHeight;
    qCDebug(lcTrelSupport).noquote() << "_needAddSupportAngle:" << v.needAddSupportAngle;
    qCDebug(lcTrelSupport).noquote() << "_currentTouchHeadRate:" << v.currentTouchHeadRate;
    qCDebug(lcTrelSupport).noquote() << "_supportPointSpace:" << v.supportPointSpace;
    qCDebug(lcTrelSupport).noquote() << "_supportTouchPointRadius:" << v.supportTouchPointRadius;
    qCDebug(lcTrelSupport).noquote() << "_supportHeadLength:" << v.supportHeadLength;
    qCDebug(lcTrelSupport).noquote() << "_supportBodyRadius:" << v.supportBodyRadius;
    qCDebug(lcTrelSupport).noquote() << "_tiltAngle:" << v.tiltAngle;
    qCDebug(lcTrelSupport).noquote() << "_footHeight:" << v.footHeight;
    qCDebug(lcTrelSupport).noquote() << "_hasConn:" << flag(v.hasConn);
    qCDebug(lcTrelSupport).noquote() << "_generateLittleSupport:" << flag(v.generateLittleSupport);
    qCDebug(lcTrelSupport).noquote() << "_internalSupport:" << flag(v.internalSupport);
}

#include "moc_TrelSupportParam.cpp"
