// The text label panel offscreen: its records, languages and hidden controls.
#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include "labels/ui/TrelFontWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QThread>

namespace {

// Object names of the four family lists. The first is the list that shows at start, and
// startsWithItsDefaults() checks from index 1 on that the rest are hidden, so "comboBox" has to
// stay in front.
const QStringList kFontPanelLists{QStringLiteral("comboBox"), QStringLiteral("comboBox_german"),
                                  QStringLiteral("comboBox_japan"),
                                  QStringLiteral("comboBox_italy")};

// Finds a control by its object name, which ties these tests to the names the panel gives its
// children. The result is null when no child has both that name and the type T, so a caller that
// uses it directly relies on the pair being right.
template<typename T>
T *fontPanelChild(const TrelFontWidget &panel, const char *name)
{
    return panel.findChild<T *>(QLatin1String(name));
}

// Unpacks the k-th caught record from the signal's first argument. k must be below spy.size(), and
// a value of another type would come back as a default record instead of an error.
TrelFontProperty fontPanelRecord(const QSignalSpy &spy, qsizetype k)
{
    return spy.at(k).at(0).value<TrelFontProperty>();
}

// Lives on another thread and takes records there.
class FontPanelReceiver : public QObject
{
    Q_OBJECT

public slots:
    void take(TrelFontProperty property)
    {
        // currentThread() is read inside the slot, so it names the thread the slot really ran on.
        // The signal carries that pointer back for the test to compare.
        emit taken(property.text, property.fontFile, QThread::currentThread());
    }

signals:
    void taken(QString text, QString fontFile, QThread *thread);
};

} // namespace

// Each test function builds its own panel, so no text, language or signal count leaks from one to
// the next. A slot ending in _data fills the table for the function of the same name, which then
// runs once per row. The controls are driven as a user would drive them, and the results are read
// from the getters and the emitted signals.
class tst_FontWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsWithItsDefaults();
    void hiddenControlsAreOwnedAndPlacedNowhere();
    void typingSendsARecordPerAcceptedKey();
    void languagePicksTheFamilyList_data();
    void languagePicksTheFamilyList();
    void languageSwitchClearsTheText();
    void fileNames_data();
    void fileNames();
    void hiddenStyleBoxesAddTheirSuffix();
    void radioButtonsSendTheirChoiceThenTheRecord();
    void depthSliderSendsOnRelease();
    void deleteModeButtonSendsItsState();
    void familyChoiceSendsARecord();
    void recordCrossesAQueuedConnectionByName();
};

void tst_FontWidget::startsWithItsDefaults()
{
    TrelFontWidget panel;
    QCOMPARE(panel.getType(), 8);
    QCOMPARE(panel.size(), 3.0f);
    QCOMPARE(panel.thickness(), 4.0f);
    // The depth follows the slider in tenths: its start value of 15, checked below, gives 1.5.
    QCOMPARE(panel.depth(), 1.5f);
    QCOMPARE(panel.fontFamily(), QStringLiteral("simhei"));
    QCOMPARE(panel.fontFileName(), QStringLiteral("simhei.ttf"));
    QCOMPARE(panel.language(), QStringLiteral("english"));
    QVERIFY(panel.labelText().isEmpty());
    // Equal minimum and maximum sizes pin the panel, so no layout or user can resize it.
    QCOMPARE(panel.minimumSize(), QSize(330, 270));
    QCOMPARE(panel.maximumSize(), QSize(330, 270));

    auto *thickness = fontPanelChild<QDoubleSpinBox>(panel, "doubleSpinBox");
    QVERIFY(thickness);
    QCOMPARE(thickness->minimum(), 0.5);
    QCOMPARE(thickness->maximum(), 20.0);
    QCOMPARE(thickness->suffix(), QStringLiteral("mm"));
    auto *size = fontPanelChild<QDoubleSpinBox>(panel, "doubleSpinBox_2");
    QVERIFY(size);
    QCOMPARE(size->minimum(), 0.1);
    QCOMPARE(size->maximum(), 50.0);
    QCOMPARE(size->singleStep(), 0.1);
    QCOMPARE(size->value(), 3.0);
    QVERIFY(fontPanelChild<QRadioButton>(panel, "radioButton")->isChecked());
    QVERIFY(!fontPanelChild<QRadioButton>(panel, "radioButton_2")->isChecked());
    QCOMPARE(fontPanelChild<QSlider>(panel, "horizontalSlider")->value(), 15);

    // These labels are looked up by what they say, in whatever order the children come, so the
    // check does not depend on their object names.
    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>())
        texts << label->text();
    for (const char *text : {"Label", "Font", "Thickness", "Size", "Text", "Depth"})
        QVERIFY2(texts.contains(QLatin1String(text)), text);
    QCOMPARE(fontPanelChild<QRadioButton>(panel, "radioButton")->text(), QStringLiteral("Bulge"));
    QCOMPARE(fontPanelChild<QRadioButton>(panel, "radioButton_2")->text(),
             QStringLiteral("Sunken"));

    // A child is never visible while its window is hidden. Without show() the check on the first
    // list would fail, and the checks on the other three would pass without proving anything.
    panel.show();
    QVERIFY(fontPanelChild<QComboBox>(panel, "comboBox")->isVisible());
    for (qsizetype k = 1; k < kFontPanelLists.size(); ++k)
        QVERIFY(!panel.findChild<QComboBox *>(kFontPanelLists.at(k))->isVisible());
}

void tst_FontWidget::hiddenControlsAreOwnedAndPlacedNowhere()
{
    TrelFontWidget panel;
    // Shown first, so that a control found invisible below was hidden itself and not merely
    // through its parent.
    panel.show();
    auto *grid = panel.findChild<QGridLayout *>();
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(30, 30, 30, 30));
    QCOMPARE(grid->verticalSpacing(), 13);
    QCOMPARE(grid->horizontalSpacing(), 20);
    QWidget *edit = fontPanelChild<QLineEdit>(panel, "fontContentEdit");
    // The counterpart to the -1 expected below: a control that is placed does get an index from
    // this grid.
    QVERIFY(grid->indexOf(edit) >= 0);
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{fontPanelChild<QSlider>(panel, "horizontalSlider"),
                                          fontPanelChild<QLabel>(panel, "label_depth"),
                                          fontPanelChild<QLabel>(panel, "label_depthValue"),
                                          fontPanelChild<QCheckBox>(panel, "checkBox_italic"),
                                          fontPanelChild<QCheckBox>(panel, "checkBox_bold"),
                                          fontPanelChild<QPushButton>(panel, "m_pDelModeBtn")}) {
        QVERIFY(hidden);
        // Having the panel as parent means the panel deletes the control, although no layout holds
        // it.
        QCOMPARE(hidden->parentWidget(), &panel);
        QCOMPARE(grid->indexOf(hidden), -1);
        QVERIFY(!hidden->isVisible());
    }
    // No layout manages the button, so it keeps the size it was given.
    QCOMPARE(fontPanelChild<QPushButton>(panel, "m_pDelModeBtn")->size(), QSize(100, 23));
}

void tst_FontWidget::typingSendsARecordPerAcceptedKey()
{
    TrelFontWidget panel;
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    auto *edit = fontPanelChild<QLineEdit>(panel, "fontContentEdit");
    // Three keys are pressed but the blank is refused, so the text goes from "A" to "AB" and two
    // records are sent instead of three.
    QTest::keyClicks(edit, QStringLiteral("A B"));
    QCOMPARE(edit->text(), QStringLiteral("AB"));
    QCOMPARE(panel.labelText(), QStringLiteral("AB"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(fontPanelRecord(records, 0).text, QStringLiteral("A"));
    QCOMPARE(fontPanelRecord(records, 1).text, QStringLiteral("AB"));
    // A record carries the panel's whole state and not just what changed, so the untouched values
    // must be right in both.
    for (qsizetype k = 0; k < records.size(); ++k) {
        const TrelFontProperty record = fontPanelRecord(records, k);
        QCOMPARE(record.fontFile, QStringLiteral("simhei.ttf"));
        QCOMPARE(record.depth, 1.5f);
        QCOMPARE(record.size, 3.0f);
        QCOMPARE(record.thickness, 4.0f);
    }
    // A leading blank is refused as well.
    edit->clear();
    // Emptied after edit->clear(), because clearing a text that was not empty sends a record of
    // its own.
    records.clear();
    QTest::keyClicks(edit, QStringLiteral(" "));
    QVERIFY(edit->text().isEmpty());
    QVERIFY(records.isEmpty());
}

void tst_FontWidget::languagePicksTheFamilyList_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("family");
    QTest::newRow("german") << "german"
                            << "comboBox_german"
                            << "hk-grotesk.bold";
    QTest::newRow("japan") << "japan"
                           << "comboBox_japan"
                           << "Tanugo-S-TTF-Bold";
    QTest::newRow("italy") << "italy"
                           << "comboBox_italy"
                           << "Tanugo-S-TTF-Bold";
    // All of these fall back to the general list. "German" with a capital is among them to show
    // that the language is matched by exact case.
    for (const char *other :
         {"chinese", "english", "spanish", "russian", "french", "turkish", "korea", "German"})
        QTest::newRow(other) << other << "comboBox"
                             << "simhei";
}

void tst_FontWidget::languagePicksTheFamilyList()
{
    QFETCH(QString, language);
    QFETCH(QString, list);
    QFETCH(QString, family);
    TrelFontWidget panel;
    panel.show();
    // From a list that is not the expected one, so that the switch shows.
    const QString before = list == QLatin1String("comboBox_japan") ? QStringLiteral("german")
                                                                   : QStringLiteral("japan");
    // The message has to be announced before the call that prints it. An announced message that
    // never comes fails the test, so this also checks the debug output, including the quotes that
    // QDebug puts round a string.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("language: \"%1\"").arg(before)));
    panel.onSetLanguage(before);
    // Attached after the first switch, so that only the switch under test is counted.
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("language: \"%1\"").arg(language)));
    panel.onSetLanguage(language);
    QCOMPARE(panel.language(), language);
    // Exactly one list may show. For "italy" the start is "japan", whose first family has the same
    // name, so there it is the visibility that tells the two lists apart.
    for (const QString &name : kFontPanelLists)
        QCOMPARE(panel.findChild<QComboBox *>(name)->isVisible(), name == list);
    QCOMPARE(panel.fontFamily(), family);
    // One record and not two: the text was already empty, so clearing it changed nothing.
    // languageSwitchClearsTheText() covers the case with text.
    QCOMPARE(records.size(), 1);
    // With both style boxes off the file is the lower-case family plus the ending, so
    // "Tanugo-S-TTF-Bold" becomes "tanugo-s-ttf-bold.ttf".
    QCOMPARE(fontPanelRecord(records, 0).fontFile, family.toLower() + QStringLiteral(".ttf"));
    QVERIFY(fontPanelRecord(records, 0).text.isEmpty());
}

void tst_FontWidget::languageSwitchClearsTheText()
{
    TrelFontWidget panel;
    panel.show();
    QTest::ignoreMessage(QtDebugMsg, "language: \"japan\"");
    panel.onSetLanguage(QStringLiteral("japan"));
    auto *japan = fontPanelChild<QComboBox>(panel, "comboBox_japan");
    // Moves off the list's first family, so that the later return to "simhei" must come from the
    // language switch.
    japan->setCurrentIndex(1);
    QCOMPARE(panel.fontFamily(), QStringLiteral("TekitouPoem"));
    QTest::keyClicks(fontPanelChild<QLineEdit>(panel, "fontContentEdit"), QStringLiteral("AB"));
    // Attached after the typing, which keeps the records for the family choice and for "A" and
    // "AB" out of the count.
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    QTest::ignoreMessage(QtDebugMsg, "language: \"french\"");
    panel.onSetLanguage(QStringLiteral("french"));
    QVERIFY(fontPanelChild<QLineEdit>(panel, "fontContentEdit")->text().isEmpty());
    QVERIFY(panel.labelText().isEmpty());
    QVERIFY(!japan->isVisible());
    QVERIFY(fontPanelChild<QComboBox>(panel, "comboBox")->isVisible());
    QCOMPARE(panel.fontFamily(), QStringLiteral("simhei"));
    // The cleared text sends one record, the switch another.
    QCOMPARE(records.size(), 2);
    // The second record is the one a receiver is left with, so it has to show both the empty text
    // and the new family.
    const TrelFontProperty last = fontPanelRecord(records, 1);
    QVERIFY(last.text.isEmpty());
    QCOMPARE(last.fontFile, QStringLiteral("simhei.ttf"));
}

void tst_FontWidget::fileNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("file");
    QTest::newRow("simhei") << "simhei" << false << false << "simhei.ttf";
    // The dot belongs to the family name: ".ttf" is appended and does not replace ".bold".
    QTest::newRow("hk-grotesk.bold")
        << "hk-grotesk.bold" << false << false << "hk-grotesk.bold.ttf";
    QTest::newRow("Tanugo-S-TTF-Bold")
        << "Tanugo-S-TTF-Bold" << false << false << "tanugo-s-ttf-bold.ttf";
    QTest::newRow("bold") << "simhei" << false << true << "simheibd.ttf";
    QTest::newRow("italic") << "simhei" << true << false << "simheii.ttf";
    // Both styles together give the single suffix "bi", not "bd" and "i" in a row, and the family
    // is put in lower case first.
    QTest::newRow("bold italic") << "STLITI" << true << true << "stlitibi.ttf";
}

void tst_FontWidget::fileNames()
{
    QFETCH(QString, family);
    QFETCH(bool, italic);
    QFETCH(bool, bold);
    QFETCH(QString, file);
    // A static function, so the naming rule is checked without building a panel.
    QCOMPARE(TrelFontWidget::fontFileFor(family, italic, bold), file);
}

void tst_FontWidget::hiddenStyleBoxesAddTheirSuffix()
{
    TrelFontWidget panel;
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    // click() works on a button that is not visible, which makes it possible to drive the hidden
    // boxes from here.
    fontPanelChild<QCheckBox>(panel, "checkBox_bold")->click();
    QCOMPARE(fontPanelRecord(records, 0).fontFile, QStringLiteral("simheibd.ttf"));
    fontPanelChild<QCheckBox>(panel, "checkBox_italic")->click();
    // Bold is still checked from the step before, so adding italic gives "bi". Italic alone would
    // give "simheii.ttf".
    QCOMPARE(fontPanelRecord(records, 1).fontFile, QStringLiteral("simheibi.ttf"));
    QCOMPARE(panel.fontFileName(), QStringLiteral("simheibi.ttf"));
}

void tst_FontWidget::radioButtonsSendTheirChoiceThenTheRecord()
{
    TrelFontWidget panel;
    panel.show();
    // Both signals write to one list, because two separate spies could not show which of them came
    // first.
    QStringList events;
    connect(&panel, &TrelFontWidget::sendRadioCheck, &panel,
            [&](bool bulge) { events << (bulge ? "bulge" : "sunken"); });
    connect(&panel, &TrelFontWidget::changeFontProperty, &panel,
            [&](const TrelFontProperty &record) { events << "record " + record.fontFile; });
    QTest::mouseClick(fontPanelChild<QRadioButton>(panel, "radioButton_2"), Qt::LeftButton);
    // One click changes two buttons, one on and one off, yet a single choice and a single record
    // may follow. The extra parentheses keep the commas of the list from splitting the macro's
    // arguments.
    QCOMPARE(events, (QStringList{"sunken", "record simhei.ttf"}));
    QVERIFY(!fontPanelChild<QRadioButton>(panel, "radioButton")->isChecked());
    events.clear();
    QTest::mouseClick(fontPanelChild<QRadioButton>(panel, "radioButton"), Qt::LeftButton);
    QCOMPARE(events, (QStringList{"bulge", "record simhei.ttf"}));
    QVERIFY(!fontPanelChild<QRadioButton>(panel, "radioButton_2")->isChecked());
}

void tst_FontWidget::depthSliderSendsOnRelease()
{
    TrelFontWidget panel;
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    auto *slider = fontPanelChild<QSlider>(panel, "horizontalSlider");
    // 32 tenths give a depth of 3.2, which the label shows with two decimals.
    slider->setValue(32);
    QCOMPARE(panel.depth(), 3.2f);
    QCOMPARE(fontPanelChild<QLabel>(panel, "label_depthValue")->text(), QStringLiteral("3.20 mm"));
    // Moving the slider updates the depth and the label at once but sends nothing, so a drag does
    // not produce a record for each step.
    QVERIFY(records.isEmpty());
    // setValue() involves no drag and so no release. The signal is emitted by hand to stand for
    // letting go of the handle.
    emit slider->sliderReleased();
    QCOMPARE(records.size(), 1);
    QCOMPARE(fontPanelRecord(records, 0).depth, 3.2f);
}

void tst_FontWidget::deleteModeButtonSendsItsState()
{
    TrelFontWidget panel;
    QSignalSpy modes(&panel, &TrelFontWidget::changeOperationMode);
    auto *button = fontPanelChild<QPushButton>(panel, "m_pDelModeBtn");
    // Two clicks, on and off again, show that the button keeps its state between clicks and sends
    // the new state each time.
    button->click();
    button->click();
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.at(0).at(0).toBool(), true);
    QCOMPARE(modes.at(1).at(0).toBool(), false);
}

void tst_FontWidget::familyChoiceSendsARecord()
{
    TrelFontWidget panel;
    QSignalSpy records(&panel, &TrelFontWidget::changeFontProperty);
    fontPanelChild<QComboBox>(panel, "comboBox")->setCurrentIndex(2);
    QCOMPARE(records.size(), 1);
    QCOMPARE(fontPanelRecord(records, 0).fontFile, QStringLiteral("stcaiyun.ttf"));
    fontPanelChild<QDoubleSpinBox>(panel, "doubleSpinBox")->setValue(7.5);
    fontPanelChild<QDoubleSpinBox>(panel, "doubleSpinBox_2")->setValue(12.3);
    // One record for the family and one for each spin box. The last holds the thickness set a step
    // earlier as well as the new size, so the changes add up.
    QCOMPARE(records.size(), 3);
    QCOMPARE(fontPanelRecord(records, 2).thickness, 7.5f);
    QCOMPARE(fontPanelRecord(records, 2).size, 12.3f);
}

void tst_FontWidget::recordCrossesAQueuedConnectionByName()
{
    TrelFontWidget panel;
    // A queued call stores a copy of its argument, so Qt must know the type. A name that is not
    // registered yields an invalid type here.
    QVERIFY(QMetaType::fromName("TrelFontProperty").isValid());
    QThread thread;
    // Has no parent, since an object with one cannot be moved to another thread. Being declared
    // after the thread, it is also destroyed before it.
    FontPanelReceiver receiver;
    receiver.moveToThread(&thread);
    thread.start();
    // By the signature's text, as a receiver on the label thread is wired.
    QVERIFY(connect(&panel, SIGNAL(changeFontProperty(TrelFontProperty)), &receiver,
                    SLOT(take(TrelFontProperty)), Qt::QueuedConnection));
    QSignalSpy taken(&receiver, &FontPanelReceiver::taken);
    QTest::keyClicks(fontPanelChild<QLineEdit>(panel, "fontContentEdit"), QStringLiteral("Q"));
    // The slot runs later and elsewhere, so the test has to wait for its answer instead of
    // comparing at once.
    QVERIFY(TrelTest::caught(taken, 5000));
    QCOMPARE(taken.first().at(0).toString(), QStringLiteral("Q"));
    QCOMPARE(taken.first().at(1).toString(), QStringLiteral("simhei.ttf"));
    // Shows that the record was taken on the receiver's own thread and not by a direct call from
    // the panel.
    QCOMPARE(taken.first().at(2).value<QThread *>(), &thread);
    // quit() merely asks the event loop to end, and wait() blocks until it has. Both are needed
    // before the locals go, because a QThread must not be destroyed while it runs.
    thread.quit();
    thread.wait();
}

// FontPanelReceiver and the test class declare Q_OBJECT in a source file, so the generated moc
// file has to be included after them.
TREL_TEST_WIDGETS_MAIN(tst_FontWidget)
#include "tst_fontwidget.moc"
