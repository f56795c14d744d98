/*
 * Tests the general support page against the parameters in memory and the supports file, which has
 * an entry per indication. updateUIFormParam is the centre: it loads the current indication's
 * entry into the parameters, marks the matching preset buttons by disabling them, and makes the
 * presets respond to clicks. A click goes the other way, from button to parameters to file, so
 * most tests refresh the page first and click afterwards. The file keeps sizes as diameters and
 * the parameters keep radii, and values saved through the store are rounded to one decimal.
 */
#include "SupportUiTestSupport.h"
#include "TrelTestMain.h"

#include "printer/Profile.h"
#include "support/ui/GeneralSupportUIForm.h"
#include "support/ui/TrelGeneralSupportUI.h"

#include <QApplication>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

using namespace SupportUiTest;

namespace {

// Finds a preset button by its object name, so that the data rows can name buttons as plain text.
QPushButton *preset(TrelGeneralSupportUI &page, const QString &name)
{
    return page.findChild<QPushButton *>(name);
}

// Writes attributes of an indication's entry straight into the file, past the store's
// rounding to one decimal.
void writeEntry(const QString &indication, const QList<QPair<QString, QString>> &attributes)
{
    // Reads the whole document, changes the attributes in place and writes everything back, so the
    // other entries and the attributes not named keep their values. An indication that has no
    // entry is not added.
    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(supportsFile(), doc));
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) != indication)
            continue;
        QDomElement supports = e.firstChildElement(QStringLiteral("Supports"));
        for (const auto &attribute : attributes)
            supports.setAttribute(attribute.first, attribute.second);
    }
    QFile file(supportsFile());
    // Truncate matters because the new text can be shorter than the old; leftover characters at
    // the end would break the XML.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(doc.toByteArray());
}

// Looks for the colour's numbers in the style sheet, so the rest of the style text may change
// without upsetting the tests.
bool isYellow(QDoubleSpinBox *box)
{
    return box->styleSheet().contains(QLatin1String("255, 255, 127"));
}

} // namespace

class tst_GeneralSupportUI : public QObject
{
    Q_OBJECT

private slots:
    void init() { reset(QStringLiteral("Splint")); }

    void form()
    {
        TrelGeneralSupportUI page;
        QCOMPARE(page.getType(), 5);
        QCOMPARE(page.height(), 470);
        QVERIFY(page.form()->m_pBtnSettingsSupport->isHidden());
        QCOMPARE(page.form()->Strength_M->geometry(), QRect(100, 28, 90, 30));
        QCOMPARE(page.form()->m_ModelHeight->suffix(), QStringLiteral(" mm"));
        QVERIFY(isYellow(page.form()->m_ModelHeight));
    }

    // In four rows the head length is 2.4 times the body radius, as in 0.6 * 2.4 = 1.44;
    // Orthodontic Model M has twice the radius, 1.5 for 0.75. The touch radius follows no common
    // factor: it is half the body radius for Splint M and Other H, but 0.15 for 0.5 in Direct
    // Aligner L.
    void strengthPresets_data()
    {
        QTest::addColumn<QString>("indication");
        QTest::addColumn<QString>("button");
        QTest::addColumn<float>("bodyRadius");
        QTest::addColumn<float>("headLength");
        QTest::addColumn<float>("touchRadius");
        QTest::newRow("Splint M") << "Splint"
                                  << "Strength_M" << 0.6f << 1.44f << 0.3f;
        QTest::newRow("Orthodontic Model M") << "Orthodontic Model"
                                             << "Strength_M" << 0.75f << 1.5f << 0.4f;
        QTest::newRow("Surgical Guide L") << "Surgical Guide"
                                          << "Strength_L" << 0.5f << 1.2f << 0.2f;
        QTest::newRow("Direct Aligner L") << "Direct Aligner"
                                          << "Strength_L" << 0.5f << 1.2f << 0.15f;
        QTest::newRow("Other H") << "Other"
                                 << "Strength_H" << 0.9f << 2.16f << 0.45f;
    }
    void strengthPresets()
    {
        QFETCH(QString, indication);
        QFETCH(QString, button);
        QFETCH(float, bodyRadius);
        QFETCH(float, headLength);
        QFETCH(float, touchRadius);
        setIndication(indication);
        // Another preset marked, so that the one under test can be clicked.
        const bool high = button == QLatin1String("Strength_H");
        // The marked preset is disabled and would swallow the click. A diameter of 1.8 marks
        // Strength_H, which suits the rows that click M or L; for a click on H, a diameter of 1
        // marks Strength_L.
        writeEntry(indication, {{QStringLiteral("diameter"),
                                 high ? QStringLiteral("1") : QStringLiteral("1.8")}});
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        // The spy starts after the refresh and so counts the click alone.
        QSignalSpy edited(&page, &TrelGeneralSupportUI::sig_editedParam);
        QTest::mouseClick(preset(page, button), Qt::LeftButton);
        QCOMPARE(params()->supportBodyRadius(), bodyRadius);
        QCOMPARE(params()->supportHeadLength(), headLength);
        QCOMPARE(params()->supportTouchPointRadius(), touchRadius);
        QCOMPARE(edited.count(), 1);
        QVERIFY(!preset(page, button)->isEnabled());
        const SupportsParameter stored = TrelPrinterPropertyManager::getSupports(indication);
        // The file holds the diameter with one decimal: radius 0.75 * 20 = 15, and 15 / 10 gives
        // 1.5.
        QCOMPARE(stored._Diameter, qRound(bodyRadius * 20) / 10.0f);
    }

    // The same button can mean different spacings: Density_H is 3.0 for Other but 2.5 for Surgical
    // Guide. The indication therefore has to be set before the page is refreshed and clicked.
    void densityPresets_data()
    {
        QTest::addColumn<QString>("indication");
        QTest::addColumn<QString>("button");
        QTest::addColumn<float>("spacing");
        QTest::newRow("Other H") << "Other"
                                 << "Density_H" << 3.0f;
        QTest::newRow("Surgical Guide H") << "Surgical Guide"
                                          << "Density_H" << 2.5f;
        QTest::newRow("Splint L") << "Splint"
                                  << "Density_L" << 6.0f;
        QTest::newRow("Orthodontic Model L") << "Orthodontic Model"
                                             << "Density_L" << 6.0f;
    }
    void densityPresets()
    {
        QFETCH(QString, indication);
        QFETCH(QString, button);
        QFETCH(float, spacing);
        setIndication(indication);
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QTest::mouseClick(preset(page, button), Qt::LeftButton);
        QCOMPARE(params()->supportPointSpace(), spacing);
        // The spacing must reach the file as well as the parameters, or the next refresh would
        // bring back the old one.
        QCOMPARE(TrelPrinterPropertyManager::getSupports(indication)._Spacing, spacing);
    }

    // Shows that a refresh replaces what is in memory with what the file holds, even right after a
    // preset was clicked.
    void refreshFromTheStore()
    {
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QTest::mouseClick(preset(page, QStringLiteral("Strength_H")), Qt::LeftButton);
        page.updateUIFormParam();
        // The refresh brings back the rounded head length from the file, not the finer value that
        // the preset had put into the parameters.
        QCOMPARE(params()->supportHeadLength(), 2.2f);
        QTest::mouseClick(preset(page, QStringLiteral("Strength_M")), Qt::LeftButton);
        // A value that no preset and no file entry has. The refresh must replace it by 1.4, which
        // is the 1.44 of Strength_M for Splint after rounding.
        params()->setSupportHeadLength(9, false);
        page.updateUIFormParam();
        QCOMPARE(params()->supportHeadLength(), 1.4f);
        QVERIFY(!preset(page, QStringLiteral("Strength_M"))->isEnabled());
    }

    // The strength mark depends on ranges of the diameter: 1.0 marks L, 1.2 and 1.59 mark M, and
    // 1.6 marks H. The density mark does not rise with the spacing: 4.8 marks M and 6 marks L,
    // while both 3 and 5.5 mark H.
    void refreshMarks_data()
    {
        QTest::addColumn<float>("diameter");
        QTest::addColumn<float>("spacing");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("strength");
        QTest::addColumn<QString>("density");
        QTest::addColumn<QString>("raft");
        QTest::newRow("1.0, 5.5, Point") << 1.0f << 5.5f << "Point"
                                         << "Strength_L"
                                         << "Density_H"
                                         << "Raft_Point";
        QTest::newRow("1.59, 4.8, Linear") << 1.59f << 4.8f << "Linear"
                                           << "Strength_M"
                                           << "Density_M"
                                           << "Raft_Linear";
        QTest::newRow("1.6, 6, Full") << 1.6f << 6.0f << "Full"
                                      << "Strength_H"
                                      << "Density_L"
                                      << "Raft_Full";
        // Here the button and the parameter part ways: a base name that the page does not know
        // marks Raft_Full, yet the base style is left alone.
        QTest::newRow("1.2, 3, Triangular") << 1.2f << 3.0f << "Triangular"
                                            << "Strength_M"
                                            << "Density_H"
                                            << "Raft_Full";
    }
    void refreshMarks()
    {
        QFETCH(float, diameter);
        QFETCH(float, spacing);
        QFETCH(QString, base);
        QFETCH(QString, strength);
        QFETCH(QString, density);
        QFETCH(QString, raft);
        // Going past the store keeps 1.59 as it is. Rounded to one decimal it would become 1.6 and
        // mark Strength_H, and the limit between the two presets would go untested.
        writeEntry(QStringLiteral("Splint"),
                   {{QStringLiteral("diameter"), QString::number(diameter)},
                    {QStringLiteral("spacing"), QString::number(spacing)},
                    {QStringLiteral("base_type"), base}});
        TrelGeneralSupportUI page;
        QSignalSpy base_(&page, &TrelGeneralSupportUI::sig_updateSupportBase);
        page.updateUIFormParam();
        // A marked preset is recognised by being disabled, one in each of the three groups.
        for (const QString &name : {strength, density, raft})
            QVERIFY2(!preset(page, name)->isEnabled(), qPrintable(name));
        QCOMPARE(params()->supportPointSpace(), spacing);
        QCOMPARE(params()->supportBodyRadius(), diameter / 2);
        // The refresh announces the base once, also when the name is unknown and the style does
        // not change.
        QCOMPARE(base_.count(), 1);
        // An unknown base name keeps the style the parameters had.
        const TrelSupportParam::BaseStyle expected
            = base == QLatin1String("Point")  ? TrelSupportParam::BASE_POINT
              : base == QLatin1String("Full") ? TrelSupportParam::BASE_FULL
                                              : TrelSupportParam::BASE_LINEAR;
        QCOMPARE(params()->baseStyle(), expected);
    }

    // The attribute may be a percentage or a plain number: 100% has to become 1.0, and 0.8 stays
    // 0.8.
    void headTypeRate_data()
    {
        QTest::addColumn<QString>("headType");
        QTest::addColumn<float>("rate");
        QTest::newRow("100%") << "100%" << 1.0f;
        QTest::newRow("0.8") << "0.8" << 0.8f;
    }
    void headTypeRate()
    {
        QFETCH(QString, headType);
        QFETCH(float, rate);
        // The head type has no group of its own: write it into the file as the seed does.
        QFile file(supportsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        const QByteArray wanted = QByteArray("head_type=\"").append(headType.toUtf8()).append('"');
        // Works on the text of the file and counts on the attribute being exactly 1 beforehand;
        // with another value nothing would be replaced and the rate checked below would not come
        // from the row. Each entry with that attribute changes, not just the one for Splint.
        xml.replace(QByteArray("head_type=\"1\""), wanted);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        // Differs from both expected rates, so a refresh that leaves the rate alone is noticed.
        params()->setCurrentTouchHeadRate(0.5f, false);
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QCOMPARE(params()->currentTouchHeadRate(), rate);
    }

    void indicationWithoutEntryKeepsValues_data()
    {
        QTest::addColumn<QString>("indication");
        QTest::newRow("unknown indication") << "Crown Prototype";
        QTest::newRow("no indication") << "";
    }
    // A refresh that finds no entry must leave the parameters as they are. The spacing and body
    // radius are set to values of their own to show that they are not put back to defaults, while
    // the two sizes not touched here are expected at their defaults.
    void indicationWithoutEntryKeepsValues()
    {
        QFETCH(QString, indication);
        setIndication(indication);
        params()->setSupportPointSpace(3.5f, false);
        params()->setSupportBodyRadius(0.7f, false);
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QCOMPARE(params()->supportPointSpace(), 3.5f);
        QCOMPARE(params()->supportBodyRadius(), 0.7f);
        QCOMPARE(params()->supportHeadLength(), TrelSupportParam::defaultHeadLength);
        QCOMPARE(params()->supportTouchPointRadius(), TrelSupportParam::defaultTouchPointRadius);
    }

    // The three handlers serve several buttons each. Called directly, not through a signal, a Qt
    // slot has no sender, so there is no button to tell which preset is meant and the parameters
    // must stay at their defaults.
    void presetWithoutSenderDoesNothing()
    {
        TrelGeneralSupportUI page;
        page.Strength_clicked();
        page.Density_clicked();
        page.Raft_clicked();
        QCOMPARE(params()->supportBodyRadius(), TrelSupportParam::defaultBodyRadius);
        QCOMPARE(params()->supportPointSpace(), TrelSupportParam::defaultSupportPointSpace);
    }

    void unwritableFileKeepsScreen()
    {
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QFile::remove(supportsFile());
        QVERIFY(QDir().mkpath(supportsFile())); // a folder where the file should be
        // Besides keeping the expected warning out of the log, ignoreMessage makes the test fail
        // if no such warning comes, so the failed write has to be reported.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("SupportsConfig.xml")));
        QTest::mouseClick(preset(page, QStringLiteral("Density_L")), Qt::LeftButton);
        // The click still takes effect on the screen: the spacing is in the parameters and the
        // button is marked, although nothing could be saved.
        QCOMPARE(params()->supportPointSpace(), 6.0f);
        QVERIFY(!preset(page, QStringLiteral("Density_L"))->isEnabled());
        // Frees the path again, since later tests need a file there.
        QDir(supportsFile()).removeRecursively();
    }

    // One click has to set the style, announce it once and save the base under its name, the same
    // name that a refresh reads back.
    void raftPreset()
    {
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QSignalSpy base(&page, &TrelGeneralSupportUI::sig_updateSupportBase);
        QTest::mouseClick(preset(page, QStringLiteral("Raft_Point")), Qt::LeftButton);
        QCOMPARE(params()->baseStyle(), TrelSupportParam::BASE_POINT);
        QCOMPARE(base.count(), 1);
        QCOMPARE(TrelPrinterPropertyManager::getSupports(QStringLiteral("Splint"))._BaseType,
                 QStringLiteral("Point"));
    }

    // A height set in the box is stored, emitted and coloured: 4.5 turns the box white and 3.9
    // turns it yellow, so the limit lies between them. The signal count tells such changes from
    // those made by the program.
    void liftHeightColours()
    {
        TrelGeneralSupportUI page;
        QDoubleSpinBox *box = page.form()->m_ModelHeight;
        QSignalSpy height(&page, &TrelGeneralSupportUI::sig_modelHeightChanged);
        box->setValue(4.5);
        QVERIFY(!isYellow(box));
        QCOMPARE(height.count(), 1);
        QCOMPARE(params()->modelLiftHeight(), 4.5f);
        box->setValue(3.9);
        QVERIFY(isYellow(box));
        QCOMPARE(height.count(), 2);
        page.setModelHeight(4.5f);
        // setModelHeight brings in a height from outside. It emits nothing, as that would send the
        // height back to where it came from, and it leaves the colour alone, so the box stays
        // yellow from 3.9 even though 4.5 alone would not be.
        QVERIFY(isYellow(box));
        QCOMPARE(height.count(), 2);
        page.updateUIParam();
        page.supportParamValueChanged();
        box->setValue(6);
        // Three and not more: the two update calls before it emitted nothing.
        QCOMPARE(height.count(), 3);
    }

    // Each refresh passes the point where the presets are connected. If it connected them anew
    // each time, three refreshes would make one click run its handler three times, and the spies
    // would count 3 instead of 1.
    void presetsConnectOnce()
    {
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        page.updateUIFormParam();
        page.updateUIFormParam();
        // The Strength and Raft handlers each emit once per run.
        QSignalSpy edited(&page, &TrelGeneralSupportUI::sig_editedParam);
        QSignalSpy base(&page, &TrelGeneralSupportUI::sig_updateSupportBase);
        QTest::mouseClick(preset(page, QStringLiteral("Strength_H")), Qt::LeftButton);
        QTest::mouseClick(preset(page, QStringLiteral("Raft_Point")), Qt::LeftButton);
        QTest::mouseClick(preset(page, QStringLiteral("Density_L")), Qt::LeftButton);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(base.count(), 1);
        QCOMPARE(params()->supportPointSpace(), 6.0f);

        // Before the first refresh the presets do nothing.
        TrelGeneralSupportUI fresh;
        QSignalSpy freshEdited(&fresh, &TrelGeneralSupportUI::sig_editedParam);
        QTest::mouseClick(preset(fresh, QStringLiteral("Strength_L")), Qt::LeftButton);
        QCOMPARE(freshEdited.count(), 0);
    }

    void manualThenApply()
    {
        TrelGeneralSupportUI page;
        // isVisible is true only when the parents are shown too, so without this the button checks
        // below would fail whatever the page did.
        page.show();
        page.updateUIFormParam();
        QSignalSpy edit(&page, &TrelGeneralSupportUI::sig_startEditSupport);
        QSignalSpy finished(&page, &TrelGeneralSupportUI::sig_EditFinished);
        QTest::mouseClick(page.form()->m_pBtnEditSupport, Qt::LeftButton);
        QVERIFY(page.form()->m_pBtnApplyEditSupport->isVisible());
        QVERIFY(!page.form()->m_pBtnEditSupport->isVisible());
        QVERIFY(!page.form()->m_pBtnGenerateSupport->isEnabled());
        // The height is changed during manual editing and looked up in the file only after Apply,
        // which has to save it as well as end the editing.
        page.form()->m_ModelHeight->setValue(6.5);
        QTest::mouseClick(page.form()->m_pBtnApplyEditSupport, Qt::LeftButton);
        QCOMPARE(edit.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(page.form()->m_pBtnEditSupport->isVisible());
        QVERIFY(!page.form()->m_pBtnApplyEditSupport->isVisible());
        QVERIFY(page.form()->m_pBtnGenerateSupport->isEnabled());
        QCOMPARE(TrelPrinterPropertyManager::getSupports(QStringLiteral("Splint"))._LiftHeight,
                 6.5f);
    }

    // Generating saves the typed lift height and locks the three buttons, so that no second run
    // can be started meanwhile. The page does not unlock them itself; that takes a call of
    // setGeneralViewBtnEnabled.
    void generate()
    {
        TrelGeneralSupportUI page;
        page.updateUIFormParam();
        QSignalSpy start(&page, &TrelGeneralSupportUI::sig_startGenerateSupport);
        page.form()->m_ModelHeight->setValue(7);
        QTest::mouseClick(page.form()->m_pBtnGenerateSupport, Qt::LeftButton);
        QCOMPARE(start.count(), 1);
        for (QPushButton *b : {page.form()->m_pBtnGenerateSupport,
                               page.form()->m_pBtnDeleteAllSupport, page.form()->m_pBtnEditSupport})
            QVERIFY(!b->isEnabled());
        QCOMPARE(TrelPrinterPropertyManager::getSupports(QStringLiteral("Splint"))._LiftHeight,
                 7.0f);
        page.setGeneralViewBtnEnabled(true);
        QVERIFY(page.form()->m_pBtnGenerateSupport->isEnabled());
    }

    void settingsStorePair()
    {
        TrelGeneralSupportUI page;
        // A value already in the settings, different from the 2 expected after the read, shows
        // that this key is set anew and not kept.
        QSettings().setValue(QStringLiteral("Supports/shape"), 1);
        page.readOrInitParasFromReg();
        QSettings settings;
        settings.beginGroup(QStringLiteral("Supports"));
        QCOMPARE(settings.value(QStringLiteral("spacing")).toDouble(), 4.8);
        QCOMPARE(settings.value(QStringLiteral("diameter")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("lengthOfHead")).toDouble(), 3.0);
        QCOMPARE(settings.value(QStringLiteral("shape")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("raftType")).toInt(), 4);
        QCOMPARE(settings.value(QStringLiteral("tiltAngle")).toInt(), 0);
        // The settings keep diameters: 2 becomes a body radius of 1.0. The head length of 3.0 is
        // taken over unchanged.
        QCOMPARE(params()->supportBodyRadius(), 1.0f);
        QCOMPARE(params()->supportTouchPointRadius(), 0.5f);
        QCOMPARE(params()->supportHeadLength(), 3.0f);
        QCOMPARE(params()->baseStyle(), TrelSupportParam::BASE_FULL);

        params()->setSupportBodyRadius(0.8f, false);
        page.saveParas2Reg();
        // The diameter is computed as a float and widened to double on saving, which gives
        // slightly more than 1.6; comparing with a plain 1.6 would fail. The settings object from
        // above sees the new value because QSettings objects on the same store share changes
        // within a process.
        QCOMPARE(settings.value(QStringLiteral("diameter")).toDouble(), double(1.6f));
    }
};

TREL_TEST_WIDGETS_MAIN(tst_GeneralSupportUI)
#include "tst_generalsupportui.moc"
