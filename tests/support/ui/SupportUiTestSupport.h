/*
 * Gives tests of the support UI a known starting state and a way to see which operations the UI
 * asks for. The parameters are one shared instance and the settings persist, so values from one
 * test would reach the next; reset() puts both back and rebuilds the supports file before a test
 * changes anything. RecordingObserver then stands in for the real receiver and turns its callbacks
 * into strings that a test can compare.
 */
#pragma once

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelModifyObservers.h"
#include "support/TrelSupportParam.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

namespace SupportUiTest {

// The shared instance, not a copy: a change made through this pointer is seen by all other users
// of Instance() and lasts until it is set again or reset() runs.
inline TrelSupportParam *params()
{
    return TrelSupportParam::Instance();
}

// QSettings objects for the same application share their values within the process, so code that
// reads the key afterwards sees this at once.
inline void setIndication(const QString &indication)
{
    QSettings().setValue(QStringLiteral("PrinterSetting/ModelType"), indication);
}

// Fresh support parameters, a fresh "SupportsConfig.xml" from the seed and the indication.
inline void reset(const QString &indication)
{
    TrelSupportParam *p = TrelSupportParam::Instance();
    p->clearRegisterParamDelegate();
    p->setSupportBodyRadius(TrelSupportParam::defaultBodyRadius, false);
    p->setSupportHeadLength(TrelSupportParam::defaultHeadLength, false);
    p->setSupportTouchPointRadius(TrelSupportParam::defaultTouchPointRadius, false);
    p->setSupportPointSpace(TrelSupportParam::defaultSupportPointSpace, false);
    p->setCurrentTouchHeadRate(TrelSupportParam::defaultTouchHeadRate, false);
    p->setBaseStyle(TrelSupportParam::BASE_LINEAR);
    p->setModelLiftHeight(TrelSupportParam::defaultModelLiftHeight);
    p->setGenerateLittleSupport(false);
    // Empties the application's whole settings store, including the indication, which is why
    // setIndication() comes last.
    QSettings().clear();
    const QString dir = TrelPrinterFile::settingsDirectory();
    // Removes the directory itself with all its contents, so it has to be made again before the
    // supports file can be written. Files a test needs there must be placed after reset().
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    (void)TrelPrinterPropertyManager::createSupportsFile();
    setIndication(indication);
}

// Only builds the path; the file is there once reset() has created it.
inline QString supportsFile()
{
    return TrelPrinterFile::settingsDirectory() + QStringLiteral("/SupportsConfig.xml");
}

// Records every operation it is asked for, by name and arguments.
class RecordingObserver final : public ISupportModifyObserver
{
public:
    // Entries stay in the order of the calls and are not cleared here, so a test that checks a
    // later step has to clear the list or count from its old size.
    QStringList calls;

    void startEditSupport() override { calls << QStringLiteral("startEditSupport"); }
    void applyEditSupport() override { calls << QStringLiteral("applyEditSupport"); }
    void endEditSupport() override { calls << QStringLiteral("endEditSupport"); }
    void changeEditMode(QString mode) override
    {
        // The mode is added as it comes; an empty one leaves the entry with a trailing space.
        calls << QStringLiteral("changeEditMode ") + mode;
    }
    void updateModelHeight(const float &h) override
    {
        // Numbers are written with up to six significant digits and no trailing zeros: 4.0f is
        // recorded as "updateModelHeight 4" and 0.8f would end in "0.8".
        calls << QStringLiteral("updateModelHeight %1").arg(h);
    }
    void beginEditTouchPointSize() override { calls << QStringLiteral("beginEditTouchPointSize"); }
    void editTouchPointSizeChanging(float v) override
    {
        calls << QStringLiteral("editTouchPointSizeChanging %1").arg(v);
    }
    void endEditTouchPointSize() override { calls << QStringLiteral("endEditTouchPointSize"); }
    void beginEditSupportHeadLength() override
    {
        calls << QStringLiteral("beginEditSupportHeadLength");
    }
    void editSupportHeadLengthChanging(float v) override
    {
        calls << QStringLiteral("editSupportHeadLengthChanging %1").arg(v);
    }
    void endEditSupportHeadLength() override
    {
        calls << QStringLiteral("endEditSupportHeadLength");
    }
    void beginEditSupportBodyRadius() override
    {
        calls << QStringLiteral("beginEditSupportBodyRadius");
    }
    void editSupportBodyRadiusChanging(float v) override
    {
        calls << QStringLiteral("editSupportBodyRadiusChanging %1").arg(v);
    }
    void endEditSupportBodyRadius() override
    {
        calls << QStringLiteral("endEditSupportBodyRadius");
    }
    void editSupportTouchAndHeadRate(float a, float b) override
    {
        // The first arg() fills %1 and the second %2, so 0.5 and 2 give
        // "editSupportTouchAndHeadRate 0.5 2".
        calls << QStringLiteral("editSupportTouchAndHeadRate %1 %2").arg(a).arg(b);
    }
    void editCustomerGenerateChanged() override
    {
        calls << QStringLiteral("editCustomerGenerateChanged");
    }
    void onRemoveAllSupports() override { calls << QStringLiteral("onRemoveAllSupports"); }
    void onRemoveAllSupportsOnSelectedModel() override
    {
        calls << QStringLiteral("onRemoveAllSupportsOnSelectedModel");
    }
};

} // namespace SupportUiTest
