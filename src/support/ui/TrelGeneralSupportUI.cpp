/*
 * Runs the general supports page: presets for strength, density and raft, the lift height, and the
 * buttons that start generating, editing or removing supports. A preset click marks its button,
 * puts the values into the shared TrelSupportParam and stores them for the current indication.
 * updateUIFormParam goes the other way, from the stored record to the controls and parameters, and
 * must have run once before preset clicks have any effect. The work on the models is left to
 * whoever receives the signals. Apart from the presets, the parameters can be read from and saved
 * to a settings group of their own.
 */
#include "support/ui/TrelGeneralSupportUI.h"

#include "printer/Profile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelConstants.h"
#include "support/ui/GeneralSupportUIForm.h"
#include "support/ui/TrelSupportPresets.h"
#include "support/ui/TrelSupportStyles.h"
#include "support/ui/TrelSupportUiLog.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>

using namespace TrelSupportPresets;

namespace {

TrelSupportParam *generalParams()
{
    return TrelSupportParam::Instance();
}

// Read from the settings at each call, so a changed selection takes effect at the next click or
// load. It is empty when nothing has been stored.
QString currentIndication()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::PrinterSettingGroup));
    return settings.value(QLatin1String(Trel::SettingsKey::ModelType)).toString();
}

// A record of zeros is what the store gives for an indication it has no entry for.
bool holdsValues(const SupportsParameter &record)
{
    // Both must be positive: a record with a diameter of 2 but a spacing of 0 counts as missing
    // too, since that spacing would go on to generation.
    return record._Diameter > 0.0f && record._Spacing > 0.0f;
}

// A failure is only logged, so the page still opens and works with the current parameters when the
// file cannot be created.
void ensureSupportsFile()
{
    const TrelOutcome created = TrelPrinterPropertyManager::createSupportsFile();
    if (!created && !created.message.isEmpty())
        qWarning().noquote() << "support presets:" << created.message;
}

} // namespace

TrelGeneralSupportUI::TrelGeneralSupportUI(QWidget *parent)
    : TrelFrameWidget(parent)
    , m_ui(std::make_unique<Ui_GeneralSupportUI>())
{
    m_ui->setupUi(this);
    retranslateUi();
    m_ui->m_pBtnSettingsSupport->hide();
    ensureSupportsFile();
    // setupUi has already connected the lift height by name. Removing that first and connecting
    // anew leaves exactly one connection.
    disconnectSigSlot();
    connectSigSlot();
    setFixedHeight(470);
    // The colour normally follows a change, and none has happened yet. The form starts at 0, which
    // is below 5.0 and so shows as low.
    colourLiftHeight(m_ui->m_ModelHeight->value(), 5.0);
}

TrelGeneralSupportUI::~TrelGeneralSupportUI() = default;

void TrelGeneralSupportUI::initUI()
{
    retranslateUi();
    m_ui->m_pBtnSettingsSupport->hide();
}

void TrelGeneralSupportUI::retranslateUi()
{
    m_ui->retranslateUi(this);
}

// Leaves the controls' values as they are: it only asks for the presets file again and renews the
// lift height's connection.
void TrelGeneralSupportUI::updateUIParam()
{
    ensureSupportsFile();
    disconnectSigSlot();
    connectSigSlot();
}

void TrelGeneralSupportUI::supportParamValueChanged()
{
    updateUIParam();
}

// Calling this twice in a row does no harm, as UniqueConnection refuses a second identical
// connection.
void TrelGeneralSupportUI::connectSigSlot()
{
    // By signature, as the form's own by-name connection: disconnecting removes both.
    connect(m_ui->m_ModelHeight, SIGNAL(valueChanged(double)), this,
            SLOT(on_m_ModelHeight_valueChanged(double)), Qt::UniqueConnection);
}

void TrelGeneralSupportUI::disconnectSigSlot()
{
    disconnect(m_ui->m_ModelHeight, SIGNAL(valueChanged(double)), this,
               SLOT(on_m_ModelHeight_valueChanged(double)));
}

// The order is a rule shared with the presets: a button's position is cast to a Level on a click,
// and the position from strengthOf picks the button on loading. densityButtons follows the same
// rule.
QList<QPushButton *> TrelGeneralSupportUI::strengthButtons() const
{
    return {m_ui->Strength_L, m_ui->Strength_M, m_ui->Strength_H};
}

QList<QPushButton *> TrelGeneralSupportUI::densityButtons() const
{
    return {m_ui->Density_L, m_ui->Density_M, m_ui->Density_H};
}

// This order must match the names listed in Raft_clicked, which are picked by the button's
// position here.
QList<QPushButton *> TrelGeneralSupportUI::raftButtons() const
{
    return {m_ui->Raft_Point, m_ui->Raft_Linear, m_ui->Raft_Full};
}

// sender() is set only while a slot runs because of a signal. Called directly, or by a button of
// another group, this gives null and the preset slots return without changing anything.
QPushButton *TrelGeneralSupportUI::presetSender(const QList<QPushButton *> &group) const
{
    auto *button = qobject_cast<QPushButton *>(sender());
    return group.contains(button) ? button : nullptr;
}

// The chosen button is disabled, so a click on the preset already in force does nothing, and the
// others are enabled again. With M chosen, L and H stay open to clicks. This state is the page's
// only mark of the choice.
void TrelGeneralSupportUI::markPreset(const QList<QPushButton *> &group, QPushButton *chosen)
{
    for (QPushButton *button : group) {
        const bool isChosen = button == chosen;
        button->setEnabled(!isChosen);
        button->setStyleSheet(QLatin1String(isChosen ? TrelSupportStyles::PresetChosen
                                                     : TrelSupportStyles::PresetOpen));
    }
}

void TrelGeneralSupportUI::store(const QString &group, const SupportsParameter &values)
{
    // A file that cannot be written keeps what is on screen and in the parameters.
    const TrelOutcome stored
        = TrelPrinterPropertyManager::updateSupports(currentIndication(), group, values);
    if (!stored && !stored.message.isEmpty())
        qWarning().noquote() << "support presets: group" << group
                             << "not stored:" << stored.message;
}

// The parameters take radii and the record takes diameters: a body diameter of 2 is set as a
// radius of 1 and stored as 2. The signal waits until all three sizes are set, so a listener does
// not see a mix of old and new ones. Only the fields of this group are filled in the record, and
// the group's name goes with it.
void TrelGeneralSupportUI::Strength_clicked()
{
    const QList<QPushButton *> group = strengthButtons();
    QPushButton *button = presetSender(group);
    if (!button)
        return;
    markPreset(group, button);
    const Strength values = strength(Level(group.indexOf(button)), currentIndication());
    generalParams()->setSupportBodyRadius(values.bodyDiameter / 2, false);
    generalParams()->setSupportHeadLength(values.headLength, false);
    generalParams()->setSupportTouchPointRadius(values.touchPointSize / 2, false);
    emit sig_editedParam();
    SupportsParameter record;
    record._Diameter = values.bodyDiameter;
    record._HeadLength = values.headLength;
    record._TouchPointSize = values.touchPointSize;
    store(QStringLiteral("Strength"), record);
}

// Works as Strength_clicked does, but for a single value that is not halved, and it emits no
// signal: the new spacing is left in the parameters for later reading.
void TrelGeneralSupportUI::Density_clicked()
{
    const QList<QPushButton *> group = densityButtons();
    QPushButton *button = presetSender(group);
    if (!button)
        return;
    markPreset(group, button);
    const float spacing = density(Level(group.indexOf(button)), currentIndication());
    generalParams()->setSupportPointSpace(spacing, false);
    SupportsParameter record;
    record._Spacing = spacing;
    store(QStringLiteral("Density"), record);
}

void TrelGeneralSupportUI::Raft_clicked()
{
    const QList<QPushButton *> group = raftButtons();
    QPushButton *button = presetSender(group);
    if (!button)
        return;
    markPreset(group, button);
    static const char *const names[] = {"Point", "Linear", "Full"};
    // The index is 0 to 2 here, because presetSender has already made sure the button is in the
    // group.
    const QString name = QLatin1String(names[group.indexOf(button)]);
    SupportsParameter record;
    record._BaseType = name;
    store(QStringLiteral("Raft"), record);
    // Set before the signal, so that a listener reading the base style gets the new one.
    generalParams()->setBaseStyle(name, false);
    emit sig_updateSupportBase();
}

// Loads the stored record into the page. Manual is shown and Apply hidden first, which also ends
// the state that on_m_pBtnEditSupport_clicked left in those two buttons.
void TrelGeneralSupportUI::updateUIFormParam()
{
    m_ui->m_pBtnEditSupport->show();
    m_ui->m_pBtnApplyEditSupport->hide();
    const QString indication = currentIndication();
    const SupportsParameter record = TrelPrinterPropertyManager::getSupports(indication);
    // A stored height of 0 or less leaves the box alone. The connection is active here, so a
    // height that differs from the one shown runs the slot and goes out to the parameters and
    // through sig_modelHeightChanged; an equal one does not.
    if (record._LiftHeight > 0)
        m_ui->m_ModelHeight->setValue(record._LiftHeight);

    // Connected once only, as this method can run again and a second connection would handle each
    // click twice. It stands before the check of the record, so the presets can be clicked even
    // when nothing is stored yet.
    if (!m_presetsConnected) {
        m_presetsConnected = true;
        for (QPushButton *button : strengthButtons())
            connect(button, &QPushButton::clicked, this, &TrelGeneralSupportUI::Strength_clicked);
        for (QPushButton *button : densityButtons())
            connect(button, &QPushButton::clicked, this, &TrelGeneralSupportUI::Density_clicked);
        for (QPushButton *button : raftButtons())
            connect(button, &QPushButton::clicked, this, &TrelGeneralSupportUI::Raft_clicked);
    }

    // Zeros would reach generation as spacing and radii of 0: keep what the parameters hold.
    if (!holdsValues(record)) {
        qWarning().noquote() << "support presets: no stored values for indication"
                             << (indication.isEmpty() ? QStringLiteral("(none)") : indication)
                             << "- the current parameters stay";
        return;
    }

    // The stored numbers are turned back into a level, whose value is used as the position in the
    // button list and so has to be 0 to 2.
    markPreset(strengthButtons(), strengthButtons().at(strengthOf(record._Diameter)));
    markPreset(densityButtons(), densityButtons().at(densityOf(record._Spacing)));
    // A name other than Point or Linear, an empty one included, marks Full.
    QPushButton *raft = record._BaseType == QLatin1String("Point")    ? m_ui->Raft_Point
                        : record._BaseType == QLatin1String("Linear") ? m_ui->Raft_Linear
                                                                      : m_ui->Raft_Full;
    markPreset(raftButtons(), raft);

    generalParams()->setSupportBodyRadius(record._Diameter / 2, false);
    emit sig_editedParam();
    generalParams()->setSupportHeadLength(record._HeadLength, false);
    generalParams()->setSupportTouchPointRadius(record._TouchPointSize / 2, false);
    // The one head type written as a percentage is turned into the plain number 1; other texts are
    // passed on as stored.
    const QString rate
        = record._HeadType == QLatin1String("100%") ? QStringLiteral("1") : record._HeadType;
    generalParams()->setCurrentTouchHeadRate(rate, false);
    generalParams()->setSupportStyle(QStringLiteral("Single"), false);
    generalParams()->setSupportPointSpace(record._Spacing, false);
    emit sig_editedParam();
    // A name the parameters do not know ("Triangular") keeps the current style.
    generalParams()->setBaseStyle(record._BaseType, false);
    emit sig_updateSupportBase();
}

// The comparison is strict, so a height equal to the threshold is not low. The threshold is the
// caller's: 4.5 shows as low when setModelHeight sets it with 5.0, but not after a change in the
// box, which uses 4.0.
void TrelGeneralSupportUI::colourLiftHeight(double value, double threshold)
{
    m_ui->m_ModelHeight->setStyleSheet(
        QLatin1String(value < threshold ? TrelSupportStyles::LiftLow : TrelSupportStyles::LiftOk));
}

// Runs for typed values and steps, and for values set by code while connected. The parameters are
// updated first, so receivers of the signal find the new height there.
void TrelGeneralSupportUI::on_m_ModelHeight_valueChanged(double value)
{
    qCDebug(lcTrelSupportUi) << "on_m_ModelHeight_valueChanged" << value;
    generalParams()->setModelLiftHeight(float(value));
    emit sig_modelHeightChanged(float(value));
    colourLiftHeight(value, 4.0);
}

// Shows a height without sending it out as a change: the slot is disconnected, so
// sig_modelHeightChanged is not emitted, and the parameters and the colour, which the slot would
// have handled, are set here. The special text is cleared first, since otherwise a height at the
// minimum would still show as mixed.
void TrelGeneralSupportUI::setModelHeight(const float &height)
{
    disconnectSigSlot();
    m_ui->m_ModelHeight->setSpecialValueText(QString());
    m_ui->m_ModelHeight->setValue(height);
    generalParams()->setModelLiftHeight(height);
    connectSigSlot();
    colourLiftHeight(height, 5.0);
}

void TrelGeneralSupportUI::showMixedModelHeight()
{
    // The special text stands for the minimum, a height no model is lifted to; any value
    // typed differs from it, so it always reaches the models.
    disconnectSigSlot();
    m_ui->m_ModelHeight->setSpecialValueText(tr("mixed"));
    // While connected, this would send the minimum, -100, to the parameters and the models as a
    // real lift height. The parameters keep their previous height.
    m_ui->m_ModelHeight->setValue(m_ui->m_ModelHeight->minimum());
    connectSigSlot();
}

// Both tests are needed. The special text stays set after the user types a height, so 6 typed over
// it is no longer mixed, and the minimum without that text is an ordinary value.
bool TrelGeneralSupportUI::showsMixedModelHeight() const
{
    return !m_ui->m_ModelHeight->specialValueText().isEmpty()
           && m_ui->m_ModelHeight->value() == m_ui->m_ModelHeight->minimum();
}

// Nothing remains to be done when an edit ends, as valueChanged has already passed the height on.
void TrelGeneralSupportUI::on_m_ModelHeight_editingFinished() {}

void TrelGeneralSupportUI::changeEnable(bool enabled)
{
    setGeneralViewBtnEnabled(enabled);
    m_ui->m_ModelHeight->setEnabled(enabled);
}

// Covers the three action buttons but not the lift height, which changeEnable adds. Generating
// uses this narrower form, so the height can still be changed meanwhile.
void TrelGeneralSupportUI::setGeneralViewBtnEnabled(bool enabled)
{
    m_ui->m_pBtnGenerateSupport->setEnabled(enabled);
    m_ui->m_pBtnDeleteAllSupport->setEnabled(enabled);
    m_ui->m_pBtnEditSupport->setEnabled(enabled);
}

void TrelGeneralSupportUI::on_m_pBtnGenerateSupport_clicked()
{
    SupportsParameter record = TrelPrinterPropertyManager::getSupports(currentIndication());
    // Disabled before the signal, so that a second click cannot start another generation while the
    // first is being handled. This slot does not enable the buttons again; that takes a later call
    // from outside it.
    setGeneralViewBtnEnabled(false);
    emit sig_startGenerateSupport();
    // The height is read after the signal has been handled, so a change that a directly connected
    // receiver makes to the box is what gets stored.
    record._LiftHeight = float(m_ui->m_ModelHeight->value());
    store(QStringLiteral("LiftHeight"), record);
}

void TrelGeneralSupportUI::on_m_pBtnDeleteAllSupport_clicked()
{
    emit sig_removeAllSupport();
}

// Apply takes Manual's place, and generating is off for as long as the manual edit lasts.
// on_m_pBtnApplyEditSupport_clicked undoes all three changes, so the two must be kept in step.
void TrelGeneralSupportUI::on_m_pBtnEditSupport_clicked()
{
    emit sig_startEditSupport();
    m_ui->m_pBtnEditSupport->hide();
    m_ui->m_pBtnApplyEditSupport->show();
    m_ui->m_pBtnGenerateSupport->setEnabled(false);
}

void TrelGeneralSupportUI::on_m_pBtnApplyEditSupport_clicked()
{
    // A fresh record with only the height filled in, stored under the height's own group name.
    SupportsParameter record;
    record._LiftHeight = float(m_ui->m_ModelHeight->value());
    store(QStringLiteral("LiftHeight"), record);
    emit sig_EditFinished();
    m_ui->m_pBtnApplyEditSupport->hide();
    m_ui->m_pBtnEditSupport->show();
    m_ui->m_pBtnGenerateSupport->setEnabled(true);
}

void TrelGeneralSupportUI::on_m_pBtnSettingsSupport_clicked()
{
    emit sig_startSettingsSupport();
}

void TrelGeneralSupportUI::on_m_BaseType_currentIndexChanged(int index)
{
    static const char *const names[] = {"Point", "Linear", "Triangular", "Full"};
    // Positions outside 0 to 3, such as the -1 a combo box reports without a selection, give an
    // empty name instead of reading past the list.
    const QString name = index >= 0 && index < 4 ? QLatin1String(names[index]) : QString();
    generalParams()->setBaseStyle(name, false);
    emit sig_updateSupportBase();
}

// The counterpart of saveParas2Reg: both must use the same group and keys, including the spelling
// touchPiontSize, or saved values would not be found again. Enumerations are kept as plain
// numbers, so renumbering them would change what existing settings mean.
void TrelGeneralSupportUI::readOrInitParasFromReg()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::SupportsGroup));
    // A missing key is written with its default before it is read, so after the first run the
    // settings hold a complete set. A value already there is left untouched.
    const auto read = [&settings](const char *key, const QVariant &fallback) {
        const QString name = QLatin1String(key);
        if (!settings.contains(name))
            settings.setValue(name, fallback);
        return settings.value(name);
    };
    TrelSupportParam *p = generalParams();
    p->setSupportPointSpace(read("spacing", 4.8).toFloat(), false);
    // The settings hold diameters: the default of 2 gives a body radius of 1.0, and the touch
    // point's 1.0 gives 0.5.
    p->setSupportBodyRadius(read("diameter", 2).toFloat() / 2, false);
    p->setSupportHeadLength(read("lengthOfHead", 3.0).toFloat(), false);
    p->setSupportTouchPointRadius(read("touchPiontSize", 1.0).toFloat() / 2, false);
    p->setSupportStyle(TrelSupportParam::SupportStructure(read("pattern", 1).toInt()), false);
    // Written at each run and not only when missing, so a shape saved earlier is replaced and the
    // read that follows gives 2.
    settings.setValue(QStringLiteral("shape"), 2);
    p->setSupportShape(
        TrelSupportParam::SupportShape(settings.value(QStringLiteral("shape")).toInt()));
    p->setCurrentTouchHeadRate(read("headRatio", 1.0).toFloat(), false);
    p->setBaseStyle(TrelSupportParam::BaseStyle(read("raftType", 4).toInt()));
    p->setFootHeight(read("raftThickness", 1.0).toFloat(), false);
    p->setTiltAngle(float(read("tiltAngle", 0).toInt()), false);
}

// Works on one copy of the values and doubles both radii, so that reading them back and halving
// gives the same sizes. The lift height is not among them; it is stored with the presets.
void TrelGeneralSupportUI::saveParas2Reg()
{
    const TrelSupportParam::Values v = generalParams()->values();
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::SupportsGroup));
    settings.setValue(QStringLiteral("spacing"), double(v.supportPointSpace));
    settings.setValue(QStringLiteral("diameter"), double(v.supportBodyRadius * 2));
    settings.setValue(QStringLiteral("lengthOfHead"), double(v.supportHeadLength));
    settings.setValue(QStringLiteral("touchPiontSize"), double(v.supportTouchPointRadius * 2));
    settings.setValue(QStringLiteral("pattern"), int(v.supportStyle));
    settings.setValue(QStringLiteral("shape"), int(v.supportShape));
    settings.setValue(QStringLiteral("headRatio"), double(v.currentTouchHeadRate));
    settings.setValue(QStringLiteral("raftType"), int(v.baseStyle));
    settings.setValue(QStringLiteral("raftThickness"), double(v.footHeight));
    settings.setValue(QStringLiteral("tiltAngle"), double(v.tiltAngle));
}

#include "moc_TrelGeneralSupportUI.cpp"
