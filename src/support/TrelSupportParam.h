#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// The process-wide values that shape supports, the display names of their enumerations and
// the panels told when a value changed.
//
// Threads: the GUI thread writes; a generation run reads in the main worker thread. Every
// value is read and written under one lock, and values() hands a run a consistent copy.
// The delegate list is used on the GUI thread only; delegates are not owned.
class TrelSupportParam : public QObject
{
    Q_OBJECT
public:
    class TrelSupportParamDelegate
    {
    public:
        virtual void supportParamValueChanged() = 0;

    protected:
        ~TrelSupportParamDelegate() = default;
    };

    enum SupportStructure { SUPPORT_TREE = 0, SUPPORT_SINGLE = 1 };
    // SHAPE_IN_BASE: a foot standing inside a base plate (the octagon body mesh).
    enum SupportShape { SHAPE_IN_BASE = 0, SHAPE_PLUS = 1, SHAPE_OCTAGON = 2 };
    enum BaseStyle { BASE_POINT = 1, BASE_LINEAR = 2, BASE_TRIANGULAR = 3, BASE_FULL = 4 };
    enum EditMode { EDIT_NORMAL = 0, EDIT_ADVANCED = 1 };
    enum SupportTouchPointStyle { TOUCH_POINT_STYLE_DEFAULT = 0 };

    // Defaults of the values a fresh object holds.
    static constexpr float defaultSupportPointSpace = 4.8f;
    static constexpr float defaultTouchPointRadius = 0.5f;
    static constexpr float defaultHeadLength = 1.8f;
    static constexpr float defaultBodyRadius = 1.0f;
    static constexpr float defaultTouchHeadRate = 1.0f;
    static constexpr float defaultFootHeight = 1.0f;
    static constexpr float defaultModelLiftHeight = 4.0f;

    // One consistent copy of every value, for a run that must not see a half-made change.
    struct Values
    {
        SupportTouchPointStyle touchPointStyle = TOUCH_POINT_STYLE_DEFAULT;
        SupportStructure supportStyle = SUPPORT_SINGLE;
        SupportShape supportShape = SHAPE_OCTAGON;
        BaseStyle baseStyle = BASE_LINEAR;
        EditMode editModeStyle = EDIT_NORMAL;
        float modelLiftHeight = defaultModelLiftHeight;
        float needAddSupportAngle = 0.5f;
        float currentTouchHeadRate = defaultTouchHeadRate;
        float supportPointSpace = defaultSupportPointSpace;
        float supportTouchPointRadius = defaultTouchPointRadius;
        float supportHeadLength = defaultHeadLength;
        float supportBodyRadius = defaultBodyRadius;
        float tiltAngle = 0.0f;
        float footHeight = defaultFootHeight;
        bool hasConn = true;
        bool generateLittleSupport = false;
        bool internalSupport = false;
    };

    // The one object, created on the first call and never deleted.
    static TrelSupportParam *Instance();

    // Public so that tests can work on a fresh object; the system uses Instance().
    explicit TrelSupportParam(QObject *parent = nullptr);
    ~TrelSupportParam() override;
    TrelSupportParam(const TrelSupportParam &) = delete;
    TrelSupportParam &operator=(const TrelSupportParam &) = delete;

    Values values() const;

    SupportTouchPointStyle touchPointStyle() const;
    SupportStructure supportStyle() const;
    SupportShape supportShape() const;
    BaseStyle baseStyle() const;
    EditMode editModeStyle() const;
    float modelLiftHeight() const;
    float needAddSupportAngle() const;
    float currentTouchHeadRate() const;
    float supportPointSpace() const;
    float supportTouchPointRadius() const;
    float supportHeadLength() const;
    float supportBodyRadius() const;
    float tiltAngle() const;
    float footHeight() const;
    bool hasConn() const;
    bool generateLittleSupport() const;
    bool internalSupport() const;

    // Setters without notification. A name that is in no list keeps the stored value.
    void setSupportShape(SupportShape shape);
    void setSupportShape(const QString &name);
    void setInternalSupport(bool internal);
    void setGenerateLittleSupport(bool little);
    void setModelLiftHeight(float height);
    void setHasConn(bool hasConn);
    void setBaseStyle(BaseStyle style);
    void setEditModeStyle(EditMode mode);
    void setEditModeStyle(const QString &name);

    // Setters that tell every delegate after the store when notify is true.
    void setFootHeight(float height, bool notify);
    void setCurrentTouchHeadRate(float rate, bool notify);
    // A text that is not a positive number stores the default rate.
    void setCurrentTouchHeadRate(const QString &rate, bool notify);
    void setSupportTouchHeadTouchRate(float rate, bool notify);
    // A name in no list stores nothing and tells nobody.
    void setBaseStyle(const QString &name, bool notify);
    void setTouchPointStyle(SupportTouchPointStyle style, bool notify);
    void setTouchPointStyle(const QString &name, bool notify);
    void setSupportStyle(SupportStructure style, bool notify);
    void setSupportStyle(const QString &name, bool notify);
    // Sampling steps by the spacing: one that is not positive stores the default.
    void setSupportPointSpace(float space, bool notify);
    // A negative (or NaN) value is ignored: nothing stored, nobody told. Zero is stored.
    void setSupportTouchPointRadius(float radius, bool notify);
    void setSupportHeadLength(float length, bool notify);
    void setSupportBodyRadius(float radius, bool notify);
    void setTiltAngle(float angle, bool notify);

    // Names of the enumeration values; empty for a value without one.
    QString supportStyleString(SupportStructure style) const;
    QString trayStyleString(BaseStyle style) const;
    QString touchPointStyleString(SupportTouchPointStyle style) const;
    // All names of a list in ascending order of the values.
    QStringList supportStyleStringList() const;
    QStringList trayStyleStringList() const;
    QStringList touchPointStyleStringList() const;
    QStringList supportShapeNames() const;
    // Adds an empty name for a current shape that has none yet.
    QString currentSupportShapeText();
    QMap<EditMode, QString> modelStyleMap() const;
    // Rate as a decimal text to its percentage text, "0.5" to "1.0".
    QMap<QString, QString> supportTouchHeadTouchRate() const;

    // A second registration of the same delegate is kept, and then told twice.
    void registerParamDelegate(TrelSupportParamDelegate *delegate);
    void unRegisterParamDelegate(TrelSupportParamDelegate *delegate);
    void clearRegisterParamDelegate();
    void notifyUI();

    // Twelve debug lines, one per value.
    void printAll() const;
    void retranslateText();

private:
    template<class Enum>
    static bool findByName(const QMap<Enum, QString> &names, const QString &name, Enum *value);
    void notifyIf(bool notify);
    // Stores value under the lock, then tells the delegates when notify is true.
    template<class T>
    void store(T Values::*field, T value, bool notify = false);
    // The same with the value that name stands for; a name in no list stores nothing and
    // tells nobody.
    template<class Enum>
    void storeByName(Enum Values::*field, const QMap<Enum, QString> &names, const QString &name,
                     bool notify = false);

    mutable QMutex m_lock;
    QMap<SupportTouchPointStyle, QString> m_touchPointStyleNames;
    QMap<QString, QString> m_touchHeadRates;
    QMap<SupportStructure, QString> m_supportStyleNames;
    QMap<SupportShape, QString> _supportShapeNameMap;
    QMap<BaseStyle, QString> m_baseStyleNames;
    QMap<EditMode, QString> m_editModeNames;
    Values m_values;
    QList<TrelSupportParamDelegate *> m_delegates;
};
