// The "Profile Settings" dialog: its form, the speed ranges by printer type, the
// lock of built-in profiles, showing a profile with its difference marks against
// the downloaded printer file, change tracking, closing, dragging, the look and a
// language change; opened through the real Settings page.

#include "TrelProfileTestFiles.h"
#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelProfileEditFormUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using namespace SettingsTest;
using namespace ProfileFiles;

namespace {

// Reads a Qt translation source and answers from its messages.
class TsTranslator final : public QTranslator
{
public:
    // A file that cannot be opened leaves the table empty, and isEmpty() then tells the tests so.
    // No other error is reported.
    explicit TsTranslator(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QXmlStreamReader xml(&file);
        QString context, source;
        // readNextStartElement() also returns false at each closing tag, so false means "go on",
        // not "done". A parse error makes atEnd() true, so a malformed file ends the loop with the
        // messages read up to there.
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            // The reading relies on document order: a context's name comes before its messages and
            // each source before its translation. The two variables therefore hold the pair that
            // belongs to the translation being read.
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation"))
                m_texts.insert(context + QLatin1Char('\n') + source, xml.readElementText());
        }
    }
    // An unknown text gives a null string, on which Qt goes on to the next translator and at last
    // to the source text. The disambiguation and the plural count are ignored, so equal sources
    // within one context share one answer, the one read last.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return m_texts.value(QLatin1String(context) + QLatin1Char('\n')
                             + QString::fromUtf8(source));
    }
    // The base class judges emptiness by its own loaded message data, which is not used here.
    // Without this override installTranslator() would take the translator for empty and refuse it.
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    // Keyed by context and source text joined with a line feed, so the same source can have a
    // different translation in each context.
    QHash<QString, QString> m_texts;
};

// A mark counts as shown when it carries a style sheet, whatever its visibility flag says. That
// way the check also works on a dialog that has never been put on screen.
bool markShown(QPushButton *mark)
{
    return !mark->styleSheet().isEmpty();
}

// The 21 difference marks.
QList<QPushButton *> marksOf(const TrelProfileEditForm &editor)
{
    QList<QPushButton *> out;
    // The search is by the "_new" ending of the object name. btn_new has that ending too but is an
    // ordinary button, so it is left out; logoPath_new is a label and is not found among push
    // buttons.
    for (QPushButton *b : editor.findChildren<QPushButton *>()) {
        if (b->objectName().endsWith(QLatin1String("_new"))
            && b->objectName() != QLatin1String("btn_new"))
            out.append(b);
    }
    return out;
}

// Gives the value as text so that one data column can serve every kind of widget. Numbers go
// through QString::number() and not the widget's own text, so suffixes and trailing zeros are
// absent: a box at 1.2 gives "1.2" even with three decimals.
QString shownValue(QWidget *widget)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        return QString::number(box->value());
    if (auto *box = qobject_cast<QSpinBox *>(widget))
        return QString::number(box->value());
    // No expected value is "?", so a row naming an unsupported kind of widget fails instead of
    // passing by accident.
    return QStringLiteral("?");
}

// Takes the global position and works out the local one at the moment of sending. That matters for
// dragging: the window moves between events, so a local point computed earlier would be stale. The
// event is delivered before the function returns, so the new position can be checked at once.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, so no row
// sees files or widgets of another. Tests that show a profile write their files with
// installFiles() first and then call open(), which loads them into the dialog. Tests of the bare
// form build a dialog of their own.
class tst_ProfileEditForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAndResources();
    void speedRanges_data();
    void speedRanges();
    void narrowerTypeClampsTheSpeeds();
    void lockingTheValueWidgets();
    void showingFillsTheWidgets_data();
    void showingFillsTheWidgets();
    void differenceMarks_data();
    void differenceMarks();
    void marksClearForTheNextProfile();
    void noReferenceLeavesMarksHidden_data();
    void noReferenceLeavesMarksHidden();
    void storedValuesOutsideTheRangesStay();
    void changeTracking();
    void saveEnabling();
    void theList();
    void logo();
    void closeHidesAndRestores();
    void dragging();
    void tabsAndLook();
    void languageChange();
    void openedFromTheSettingsPage();
    void get1fromfloat_data();
    void get1fromfloat();

private:
    // Created in init() before any dialog and released last in cleanup(), so it outlives both the
    // editor and the page.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    // Filled by the first open() of a test and used again by later ones. It stays null in tests
    // that build a local dialog.
    std::unique_ptr<TrelProfileEditForm> m_editor;
    std::unique_ptr<TrelPrintSetting> m_page;

    TrelProfileEditForm &open(const QString &name, const QString &type = kType,
                              const QString &indication = kIndication);
};

void tst_ProfileEditForm::initTestCase()
{
    // The factory is set on the class and not on an object, so it has to be in place before
    // openedFromTheSettingsPage() constructs its page.
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
}

void tst_ProfileEditForm::init()
{
    freshStore();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_ProfileEditForm::cleanup()
{
    // The widgets go before the files are removed, so no living dialog works on a store that is
    // being deleted.
    m_page.reset();
    m_editor.reset();
    m_dialogs.reset();
    // The result is ignored because several tests write no downloaded file, and removing nothing
    // is then the normal case.
    QFile::remove(downloadedFile());
    // logo() puts a picture into this folder; left behind, it could be found by a later test.
    QDir(settingsDir() + QStringLiteral("/profile")).removeRecursively();
}

// The serial number is always kSn; only name, type and indication vary. The dialog in m_editor is
// kept from call to call, so a reference from the first open() stays valid and shows the result of
// later calls. After m_editor.reset() such references dangle and the next open() starts with a new
// dialog.
TrelProfileEditForm &tst_ProfileEditForm::open(const QString &name, const QString &type,
                                               const QString &indication)
{
    return openEditor(m_editor, name, type, kSn, indication);
}

void tst_ProfileEditForm::formAndResources()
{
    // Built directly and without open(), so the values checked below are those the form starts
    // with, before a printer type or a profile has changed them.
    TrelProfileEditForm e;
    Ui_TrelProfileEditForm *f = e.form();
    QCOMPARE(e.size(), QSize(700, 670));
    QCOMPARE(e.windowTitle(), QStringLiteral("Profile Settings"));
    QVERIFY(e.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(e.windowModality(), Qt::ApplicationModal);
    // With x = -23 and a width of 21 the widget ends at -2, left of its parent's edge, so it
    // exists but cannot be seen. In the same way btn_export at y = 704 lies below a dialog 670
    // high.
    QCOMPARE(f->profile_name->geometry(), QRect(-23, 134, 21, 61));
    QCOMPARE(f->btn_close->geometry(), QRect(674, 20, 16, 16));
    QCOMPARE(f->btn_save->geometry(), QRect(508, 620, 111, 32));
    QCOMPARE(f->btn_export->geometry(), QRect(260, 704, 75, 32));
    QCOMPARE(f->listWidget_profiles->parentWidget(), f->widget);

    // Ranges, steps, decimals and first values of the value widgets.
    QCOMPARE(f->thickness->minimum(), 0.01);
    // No resin cures through a thicker layer; slicing refuses one too.
    QCOMPARE(f->thickness->maximum(), 0.3);
    QCOMPARE(f->thickness->singleStep(), 0.01);
    QCOMPARE(f->thickness->decimals(), 3);
    QCOMPARE(f->thickness->value(), 0.1);
    QCOMPARE(f->bottomLayers->maximum(), 99);
    QCOMPARE(f->bottomLayers->value(), 3);
    QCOMPARE(f->transition_layers->maximum(), 50);
    QCOMPARE(f->transition_layers->value(), 7);
    QCOMPARE(f->topExposureTime->maximum(), 99.0);
    QCOMPARE(f->topExposureTime->singleStep(), 0.1);
    // These are start values from before a printer type is known. A type whose minimum is 100
    // raises both of them, since a spin box moves its value into a new range.
    QCOMPARE(f->topSpeed->value(), 50);
    QCOMPARE(f->bottomSpeed->value(), 20);
    QCOMPARE(f->topSpeed->singleStep(), 10);
    QCOMPARE(f->topHeight->maximum(), 20.0);
    QCOMPARE(f->shrink_out_bottom->minimum(), -1.0);
    QCOMPARE(f->offsetX->minimum(), 0.9);
    QCOMPARE(f->offsetZ->minimum(), 0.6);
    QCOMPARE(f->offsetZ->singleStep(), 0.001);
    QCOMPARE(f->lightPower->suffix(), QStringLiteral("%"));
    QCOMPARE(f->lightPower->value(), 100);
    QCOMPARE(f->anti_aliasing_grey_level->count(), 9);
    // Nine levels carry the data 0 to 8, so here the item data equals the index.
    QCOMPARE(f->anti_aliasing_grey_level->itemData(8).toInt(), 8);
    QCOMPARE(f->blur->count(), 2);
    QCOMPARE(f->blur->currentText(), QStringLiteral("5"));
    // The data of a blur item is not the kernel size in its text: the first item carries 1, while
    // the texts are sizes such as 5.
    QCOMPARE(f->blur->itemData(0).toInt(), 1);
    QCOMPARE(f->comboBox_cool->count(), 4);
    QCOMPARE(f->comboBox_cool->itemData(3).toInt(), 3);

    // What the dialog hides and what it shows.
    for (QWidget *w :
         {static_cast<QWidget *>(f->listWidget_profiles), static_cast<QWidget *>(f->btn_new),
          static_cast<QWidget *>(f->btn_remove), static_cast<QWidget *>(f->btn_import),
          static_cast<QWidget *>(f->btn_export), static_cast<QWidget *>(f->btn_ShowHide),
          static_cast<QWidget *>(f->blur), static_cast<QWidget *>(f->label_blur_v),
          static_cast<QWidget *>(f->comboBox_cool)})
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    // isHidden() asks for the widget's own flag. isVisible() would be false for every widget here,
    // because the dialog itself is never shown.
    QVERIFY(!f->anti_aliasing_grey_level->isHidden());
    QVERIFY(!f->btn_save->isHidden());
    // languageChange() compares these texts by position, so their order counts as well as their
    // number.
    QCOMPARE(e.messageTexts().size(), 17);

    // The pictures load, also the logo button's written without the slash.
    for (const char *path :
         {":/image/profile_diff_icon.png", ":/image/icon_information_open_b.png",
          ":/image/icon_information_open.png", ":image/set.png", ":image/set_blue.png",
          ":image/set_gray.png", ":/image/msb_close.png", ":/image/msb_close_hover.png"})
        QVERIFY2(!QImage(QLatin1String(path)).isNull(), path);
}

// The type must match as a whole and in letter case. "KOVA DX" gets 1500 although it begins with
// "KOVA D", whose limit is 1000, and "kova d" falls back to the general range of 10 to 150, just
// as an empty type does.
void tst_ProfileEditForm::speedRanges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("KOVA D") << "KOVA D" << 100 << 1000;
    QTest::newRow("KOVA") << "KOVA" << 100 << 1500;
    QTest::newRow("KOVA H") << "KOVA H" << 100 << 1500;
    QTest::newRow("KOVA DX") << "KOVA DX" << 100 << 1500;
    QTest::newRow("kova d, lower case") << "kova d" << 10 << 150;
    QTest::newRow("CREST 2 PLUS") << "CREST 2 PLUS" << 10 << 150;
    QTest::newRow("no type") << "" << 10 << 150;
}

void tst_ProfileEditForm::speedRanges()
{
    QFETCH(QString, type);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    // The name is empty and no profile is installed, so the ranges have to come from the type
    // alone.
    TrelProfileEditForm &e = open(QString(), type);
    for (QSpinBox *box : {e.form()->topSpeed, e.form()->bottomSpeed}) {
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        // The step equals the minimum, so the arrows keep to whole multiples: 100, 200, 300 for
        // one group of types and 10, 20, 30 for the other.
        QCOMPARE(box->singleStep(), minimum);
    }
}

// Switching the type while no profile can be shown leaves the old speeds in the boxes, and only
// the new range acts on them: 1200 is above the limit of 150 and becomes 150.
void tst_ProfileEditForm::narrowerTypeClampsTheSpeeds()
{
    installFiles(
        profileXml(QStringLiteral("Fast"), QStringLiteral("speed=1200 speed_bottom=1200")));
    TrelProfileEditForm &e = open(QStringLiteral("Fast"));
    QCOMPARE(e.form()->topSpeed->value(), 1200);
    QCOMPARE(e.form()->bottomSpeed->value(), 1200);
    // This reuses the dialog that e refers to. The name matches nothing, so no profile overwrites
    // the speeds and the clamping itself can be seen.
    open(QStringLiteral("no such profile"), QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(e.form()->topSpeed->value(), 150);
    QCOMPARE(e.form()->bottomSpeed->value(), 150);
}

// Checks setProfileEnabled() in both directions on the same list, so that a widget that is locked
// but not released again is found too.
void tst_ProfileEditForm::lockingTheValueWidgets()
{
    TrelProfileEditForm e;
    Ui_TrelProfileEditForm *f = e.form();
    const QList<QWidget *> locked = {f->thickness,
                                     f->topExposureTime,
                                     f->bottomExposureTime,
                                     f->topCoolDownTime,
                                     f->bottomCoolDownTime,
                                     f->topSpeed,
                                     f->bottomSpeed,
                                     f->topHeight,
                                     f->bottomHeight,
                                     f->checkBox_aa,
                                     f->anti_aliasing_grey_level,
                                     f->lightPower,
                                     f->bottomLayers,
                                     f->transition_layers,
                                     f->btn_remove,
                                     f->btn_export,
                                     f->btn_save,
                                     f->shrink,
                                     f->checkBox_blur,
                                     f->blur,
                                     f->offsetX,
                                     f->offsetY,
                                     f->offsetZ,
                                     f->shrink_out,
                                     f->shrink_bottom,
                                     f->shrink_out_bottom};
    // Holds the number of locked widgets, so an entry dropped from the list does not go unnoticed.
    QCOMPARE(locked.size(), 26);
    const QList<QWidget *> free = {f->Material, f->Application, f->logoPath, f->comboBox_cool};
    // The combo box is disabled beforehand to show that the lock leaves it alone: it must still be
    // disabled after setProfileEnabled(true), which would enable it if it belonged to the locked
    // widgets.
    f->comboBox_cool->setEnabled(false);
    e.setProfileEnabled(false);
    for (QWidget *w : locked)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f->Material->isEnabled());
    QVERIFY(f->Application->isEnabled());
    QVERIFY(f->logoPath->isEnabled());
    QVERIFY(!f->comboBox_cool->isEnabled());
    e.setProfileEnabled(true);
    for (QWidget *w : locked)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!f->comboBox_cool->isEnabled());
    Q_UNUSED(free)
}

// The overrides replace single values of an otherwise complete profile; the widget column is an
// object name that the test looks up with findChild().
void tst_ProfileEditForm::showingFillsTheWidgets_data()
{
    QTest::addColumn<QString>("overrides");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");
    // Profiles store times in milliseconds and the boxes show seconds, so 1200 becomes 1.2.
    QTest::newRow("exposure in seconds") << "exposure=1200"
                                         << "topExposureTime"
                                         << "1.2";
    QTest::newRow("burn-in cool-down") << "cooldown_bottom=2500"
                                       << "bottomCoolDownTime"
                                       << "2.5";
    // The speed box holds whole numbers and the fraction is cut off: 150.5 shows as 150, where
    // rounding would give 151.
    QTest::newRow("fractional speed truncated") << "speed=150.5"
                                                << "topSpeed"
                                                << "150";
    // A value past the last item falls back to the first one, "Before Light", instead of leaving
    // the box without a choice.
    QTest::newRow("cool-down point beyond 3") << "cooldown_point=7"
                                              << "comboBox_cool"
                                              << "Before Light";
    QTest::newRow("cool-down point 2") << "cooldown_point=2"
                                       << "comboBox_cool"
                                       << "Both";
    QTest::newRow("blur 5") << "blur=5"
                            << "blur"
                            << "5";
    QTest::newRow("blur 3") << "blur=3"
                            << "blur"
                            << "3";
    // A stored 0 has no item of its own and leads to the entry 3.
    QTest::newRow("blur 0") << "blur=0"
                            << "blur"
                            << "3";
    QTest::newRow("grey level") << "anti_aliasing_grey_level=6"
                                << "anti_aliasing_grey_level"
                                << "6";
    // The inner and outer compensation stand or fall together: outer 4 is beyond 3, so inner is
    // shown as 0 too, although 0.5 alone would be acceptable. The next row checks the outer half.
    QTest::newRow("compensation beyond 3: inner") << "shrink_in=0.5 shrink_out=4"
                                                  << "shrink"
                                                  << "0";
    QTest::newRow("compensation beyond 3: outer") << "shrink_in=0.5 shrink_out=4"
                                                  << "shrink_out"
                                                  << "0";
    // The bottom pair is judged on its own. The bad value in the other pair leaves it at the 0.3
    // of the test profile.
    QTest::newRow("compensation: bottom pair apart") << "shrink_in=0.5 shrink_out=4"
                                                     << "shrink_bottom"
                                                     << "0.3";
    // The limit holds on the negative side as well: inner bottom -3.5 sets outer bottom to 0 along
    // with it.
    QTest::newRow("compensation below -3, bottom") << "shrink_in_bottom=-3.5"
                                                   << "shrink_out_bottom"
                                                   << "0";
    QTest::newRow("LED power") << "led_power=55"
                               << "lightPower"
                               << "55";
}

void tst_ProfileEditForm::showingFillsTheWidgets()
{
    QFETCH(QString, overrides);
    QFETCH(QString, widget);
    QFETCH(QString, shown);
    installFiles(profileXml(QStringLiteral("P"), overrides));
    TrelProfileEditForm &e = open(QStringLiteral("P"));
    QCOMPARE(e.curProfile.name, QStringLiteral("P"));
    // A misspelt object name in a data row gives null here and fails on the next check instead of
    // crashing.
    QWidget *w = e.findChild<QWidget *>(widget);
    QVERIFY(w);
    QCOMPARE(shownValue(w), shown);
    QCOMPARE(e.form()->Material->text(), QStringLiteral("P resin"));
    // The zeros are in the loaded profile too, not just in the widgets, so later comparisons start
    // from 0 and not from the stored 0.5 and 4.
    if (overrides.startsWith(QLatin1String("shrink_in=0.5"))) {
        QCOMPARE(e.curProfile.slice.shrink_in, 0.0);
        QCOMPARE(e.curProfile.slice.shrink_out, 0.0);
        QCOMPARE(e.curProfile.slice.shrink_in_bottom, 0.3);
        QCOMPARE(e.curProfile.slice.shrink_out_bottom, 0.4);
    }
}

// Each row installs one profile "P" and a downloaded file with the given references, then names
// the one mark that may differ. Values not overridden are equal on both sides, because both come
// from profileXml().
void tst_ProfileEditForm::differenceMarks_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("references"); // profile elements of the downloaded file
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("tooltip"); // empty: hidden
    // Returns a complete profile element, so several can be joined with + into one file that holds
    // the same name more than once.
    const auto ref = [](const QString &overrides, const QString &name = QStringLiteral("P")) {
        return profileXml(name, overrides);
    };
    QTest::newRow("same values") << "" << ref("") << "topExposureTime_new"
                                 << "";
    // The tooltip gives the reference value in the unit of the widget: 1500 milliseconds reads
    // 1.5.
    QTest::newRow("exposure") << "exposure=1200" << ref("exposure=1500") << "topExposureTime_new"
                              << "1.5";
    QTest::newRow("thickness") << "" << ref("thickness=0.1") << "thickness_new"
                               << "0.1";
    QTest::newRow("LED power") << "" << ref("led_power=80") << "lightPower_new"
                               << "80";
    QTest::newRow("scale") << "" << ref("offset_z=1.006") << "offsetZ_new"
                           << "1.006";
    // The stored numbers are compared and not the displayed ones. The box already shows 150, yet
    // 150.5 against 150 still counts as a difference.
    QTest::newRow("fractional speed against its integer")
        << "speed=150.5" << ref("speed=150") << "topSpeed_new"
        << "150";
    // The shown profile has its pair set to 0 because outer 4 is beyond the limit, and the
    // comparison uses that 0. Against the reference's 0.5 it differs; in the next row, against 0,
    // it does not.
    QTest::newRow("compensation shown as 0, reference 0.5")
        << "shrink_in=0.5 shrink_out=4" << ref("shrink_in=0.5 shrink_out=0") << "shrink_new"
        << "0.5";
    QTest::newRow("compensation shown as 0, reference 0")
        << "shrink_in=0.5 shrink_out=4" << ref("shrink_in=0 shrink_out=0") << "shrink_out_new"
        << "";
    // With the option off in the reference there is no level to quote, so the tooltip holds the
    // word for the unticked state.
    QTest::newRow("anti-aliasing off in the reference")
        << "anti_aliasing_level=1" << ref("anti_aliasing_level=0") << "anti_aliasing_grey_level_new"
        << "Unchecked";
    QTest::newRow("both anti-aliasing, other grey level")
        << "anti_aliasing_grey_level=4" << ref("anti_aliasing_grey_level=2")
        << "anti_aliasing_grey_level_new"
        << "2";
    // While anti-aliasing is off on both sides the grey level has no effect, so 4 against 2 is not
    // marked.
    QTest::newRow("both anti-aliasing off, other grey level")
        << "anti_aliasing_level=0 anti_aliasing_grey_level=4"
        << ref("anti_aliasing_level=0 anti_aliasing_grey_level=2") << "anti_aliasing_grey_level_new"
        << "";
    // The switch and the kernel share one mark. If the reference has blur on, the tooltip gives
    // its kernel, here 5; if it has blur off, as in the next row, it reads "Unchecked".
    QTest::newRow("reference blur on, shown off")
        << "check_blur=0 blur=0" << ref("check_blur=1 blur=5") << "blur_new"
        << "5";
    QTest::newRow("reference blur off, shown on")
        << "check_blur=1 blur=3" << ref("check_blur=0 blur=0") << "blur_new"
        << "Unchecked";
    QTest::newRow("both blur, other kernel")
        << "check_blur=1 blur=3" << ref("check_blur=1 blur=5") << "blur_new"
        << "5";
    // A shown profile with visiable_new=1 gets no marks at all, even though its exposure differs.
    QTest::newRow("shown visiable_new")
        << "exposure=1200 visiable_new=1" << ref("exposure=1500") << "topExposureTime_new"
        << "";
    // References are matched by exact name: "p" is not a reference for "P".
    QTest::newRow("name in other letter case")
        << "exposure=1200" << ref("exposure=1500", QStringLiteral("p")) << "topExposureTime_new"
        << "";
    // When a name occurs twice the later entry overrules the earlier: the 1500 alone would set the
    // mark, and the equal 1200 after it takes the mark away. The next row has the reverse, where
    // 1200 is followed by 1800 and the mark reads 1.8.
    QTest::newRow("last reference decides: equal")
        << "exposure=1200" << ref("exposure=1500") + ref("exposure=1200") << "topExposureTime_new"
        << "";
    QTest::newRow("last reference decides: differs")
        << "exposure=1200" << ref("exposure=1200") + ref("exposure=1800") << "topExposureTime_new"
        << "1.8";
}

void tst_ProfileEditForm::differenceMarks()
{
    QFETCH(QString, shown);
    QFETCH(QString, references);
    QFETCH(QString, mark);
    QFETCH(QString, tooltip);
    installFiles(profileXml(QStringLiteral("P"), shown), references);
    TrelProfileEditForm &e = open(QStringLiteral("P"));
    auto *button = e.findChild<QPushButton *>(mark);
    QVERIFY(button);
    // An empty tooltip in the data stands for a hidden mark, so this one check covers both kinds
    // of row.
    QCOMPARE(markShown(button), !tooltip.isEmpty());
    if (!tooltip.isEmpty()) {
        QCOMPARE(button->toolTip(), tooltip);
        QVERIFY(button->styleSheet().contains(QLatin1String(":/image/profile_diff_icon.png")));
    }
    // Only the differing value is marked.
    const QList<QPushButton *> marks = marksOf(e);
    QCOMPARE(marks.size(), 21);
    // Counting all marks catches a comparison that sets the right mark but touches a neighbour as
    // well.
    const auto shownMarks = std::count_if(marks.cbegin(), marks.cend(), markShown);
    QCOMPARE(int(shownMarks), tooltip.isEmpty() ? 0 : 1);
}

void tst_ProfileEditForm::marksClearForTheNextProfile()
{
    installFiles(profileXml(QStringLiteral("A"), QStringLiteral("exposure=1200"))
                     + profileXml(QStringLiteral("B")),
                 profileXml(QStringLiteral("A"), QStringLiteral("exposure=1500 led_power=10")));
    // A differs from its reference in two values, so two marks have to be cleared afterwards and
    // not just one.
    TrelProfileEditForm &e = open(QStringLiteral("A"));
    QVERIFY(markShown(e.form()->topExposureTime_new));
    QVERIFY(markShown(e.form()->lightPower_new));
    // The same dialog now shows B, which has no reference in the downloaded file. Nothing is
    // compared for it, so the marks of A disappear only if they are cleared separately.
    open(QStringLiteral("B"));
    QCOMPARE(e.curProfile.name, QStringLiteral("B"));
    for (QPushButton *b : marksOf(e))
        QVERIFY2(!markShown(b), qPrintable(b->objectName()));
    // The marks come back for the current profile alone, the tooltip translated.
    e.hideDiffIcon();
    open(QStringLiteral("A"));
    // The marks are removed without opening anything again, so showProfileParaDiff() has to
    // rebuild them from what the dialog still holds for A.
    e.hideDiffIcon();
    e.showProfileParaDiff();
    QVERIFY(markShown(e.form()->topExposureTime_new));
}

// A downloaded file counts only when both its manufacturer and its printer type fit. Each of the
// last two rows gets one of them wrong.
void tst_ProfileEditForm::noReferenceLeavesMarksHidden_data()
{
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("type");
    QTest::newRow("no downloaded file") << false << "Trel"
                                        << "KOVA";
    QTest::newRow("other manufacturer") << true << "Voco"
                                        << "KOVA";
    QTest::newRow("other type") << true << "Trel"
                                << "KOVA D";
}

void tst_ProfileEditForm::noReferenceLeavesMarksHidden()
{
    QFETCH(bool, downloaded);
    QFETCH(QString, company);
    QFETCH(QString, type);
    installFiles(profileXml(QStringLiteral("P"), QStringLiteral("exposure=1200")));
    // The exposure differs, 1200 against 1500, so a mark would appear if the file were accepted in
    // spite of its manufacturer or type.
    if (downloaded)
        writeFile(downloadedFile(),
                  printerFile(QStringLiteral("10"),
                              profileXml(QStringLiteral("P"), QStringLiteral("exposure=1500")),
                              company, type));
    TrelProfileEditForm &e = open(QStringLiteral("P"));
    QCOMPARE(e.curProfile.name, QStringLiteral("P"));
    // The list itself must be empty. This separates a file that was turned down from one that was
    // accepted and found equal.
    QVERIFY(e.m_serverProfiles.isEmpty());
    QVERIFY(!markShown(e.form()->topExposureTime_new));
}

// Values beyond the form's normal limits must show as stored. If the boxes clamped them, merely
// opening the profile would count as an edit, and the next save would replace the user's values.
void tst_ProfileEditForm::storedValuesOutsideTheRangesStay()
{
    installFiles(profileXml(QStringLiteral("Wide"),
                            QStringLiteral("exposure_bottom=120000 thickness=1.5 shrink_in=2 "
                                           "offset_x=1.2 bottom_layers=150 speed_bottom=50"))
                 + profileXml(QStringLiteral("Plain")));
    TrelProfileEditForm &e = open(QStringLiteral("Wide"));
    Ui_TrelProfileEditForm *f = e.form();
    // 120000 milliseconds are 120 seconds, above the usual maximum of 99, so the box must have
    // been given a wider range before the value was set.
    QCOMPARE(f->bottomExposureTime->value(), 120.0);
    QCOMPARE(f->thickness->value(), 1.5);
    QCOMPARE(f->shrink->value(), 2.0);
    QCOMPARE(f->offsetX->value(), 1.2);
    QCOMPARE(f->bottomLayers->value(), 150);
    // This one lies below its limit: the type's minimum speed is 100, so the lower end of a range
    // has to give way too.
    QCOMPARE(f->bottomSpeed->value(), 50);
    QVERIFY(!e.profileParaIsChanged());
    // The way back is exact: 120.0 seconds in the box become 120000 again.
    QCOMPARE(e.newProfile.slice.exposure_bottom, 120000);
    // The form's ranges return with the next profile.
    open(QStringLiteral("Plain"));
    // Plain must get the usual limits back. If the wider ones stayed, a user could type values
    // into an ordinary profile that the form does not allow.
    QCOMPARE(f->bottomExposureTime->maximum(), 99.0);
    // No resin cures through a thicker layer; slicing refuses one too.
    QCOMPARE(f->thickness->maximum(), 0.3);
    QCOMPARE(f->shrink->maximum(), 1.0);
    QCOMPARE(f->offsetX->maximum(), 1.1);
    QCOMPARE(f->bottomLayers->maximum(), 99);
    QCOMPARE(f->bottomSpeed->minimum(), 100);
    QVERIFY(!e.profileParaIsChanged());
}

void tst_ProfileEditForm::changeTracking()
{
    installFiles(profileXml(QStringLiteral("Plain"))
                 + profileXml(QStringLiteral("Fraction"), "speed=150.5")
                 + profileXml(QStringLiteral("Top1500"), QStringLiteral("speed=1500"))
                 + profileXml(QStringLiteral("BlurOff5"), QStringLiteral("check_blur=0 blur=5"))
                 + profileXml(QStringLiteral("BlurOff0"), QStringLiteral("check_blur=0 blur=0")));
    {
        // A dialog that has never shown a profile has nothing to compare with and must report no
        // change.
        TrelProfileEditForm fresh;
        QVERIFY(!fresh.profileParaIsChanged());
    }
    TrelProfileEditForm &e = open(QStringLiteral("Plain"));
    QVERIFY(!e.profileParaIsChanged());
    QVERIFY(!e.form()->btn_save->isEnabled());
    e.form()->lightPower->setValue(91);
    QVERIFY(e.profileParaIsChanged());
    // newProfile holds the edited widget values under the name of the shown profile.
    QCOMPARE(e.newProfile.slice.led_power, 91);
    QCOMPARE(e.newProfile.name, QStringLiteral("Plain"));

    // Nothing has been edited here. The box can hold only 150 of the stored 150.5, and that lost
    // fraction already counts as a change.
    open(QStringLiteral("Fraction"));
    QVERIFY(e.profileParaIsChanged());

    open(QStringLiteral("Top1500"));
    e.form()->topSpeed->setValue(800);
    QVERIFY(!e.profileParaIsChanged());

    // An unticked blur is read back as 0. The stored 5 therefore differs as soon as the profile is
    // shown, while a stored 0 with blur off matches.
    open(QStringLiteral("BlurOff5"));
    QVERIFY(e.profileParaIsChanged());
    QCOMPARE(e.newProfile.slice.blur, 0);
    open(QStringLiteral("BlurOff0"));
    QVERIFY(!e.profileParaIsChanged());
    e.form()->checkBox_blur->setChecked(true);
    QVERIFY(e.profileParaIsChanged());
    // Ticking the box takes over the kernel on display, which is 3 for a stored 0.
    QCOMPARE(e.newProfile.slice.blur, 3);
}

void tst_ProfileEditForm::saveEnabling()
{
    // Both profiles get the same content from profileXml(), so the name alone decides that this
    // one is locked.
    const QString builtIn = QStringLiteral("tDental Model Stone_0.1");
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(builtIn));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    QVERIFY(!f->btn_save->isEnabled());
    QVERIFY(f->thickness->isEnabled());
    QVERIFY(f->listWidget_profiles->currentItem()
            || f->listWidget_profiles->selectedItems().size());
    QVERIFY(f->listWidget_profiles->item(0)->flags() & Qt::ItemIsEditable);
    f->thickness->setValue(0.06);
    QVERIFY(f->btn_save->isEnabled());
    // Opening the same profile again drops the edit and turns the button off; otherwise the next
    // check could not tell a new edit from the old one.
    open(QStringLiteral("Mine"));
    QVERIFY(!f->btn_save->isEnabled());
    e.show();
    // The box is clicked with the mouse below, and that needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // The box has no text: its click area is the indicator at the left.
    QTest::mouseClick(f->checkBox_aa, Qt::LeftButton, {}, QPoint(7, f->checkBox_aa->height() / 2));
    // The click unticks anti-aliasing, which both enables saving and hides the grey level together
    // with its label.
    QVERIFY(f->btn_save->isEnabled());
    QVERIFY(f->anti_aliasing_grey_level->isHidden());
    QVERIFY(f->label_gl->isHidden());
    open(QStringLiteral("Mine"));
    // The box must be ticked at this point: setChecked() emits nothing when the state stays the
    // same, and neither the button nor the hidden widgets would follow.
    f->checkBox_blur->setChecked(false);
    QVERIFY(f->btn_save->isEnabled());
    QVERIFY(f->blur->isHidden());
    QVERIFY(f->label_blur_v->isHidden());

    open(builtIn);
    QCOMPARE(e.curProfile.name, builtIn);
    QVERIFY(!f->thickness->isEnabled());
    QVERIFY(!(f->listWidget_profiles->item(1)->flags() & Qt::ItemIsEditable));
    QVERIFY(!f->btn_save->isEnabled());
    // Locked widgets refuse the user, but setters called from code still work. The values really
    // change, as profileParaIsChanged() confirms at the end, and saving must stay off because of
    // the lock alone.
    f->thickness->setValue(0.07);
    f->checkBox_blur->setChecked(false);
    f->anti_aliasing_grey_level->setCurrentIndex(5);
    QVERIFY(!f->btn_save->isEnabled());
    QVERIFY(e.profileParaIsChanged());
    e.hide();
}

void tst_ProfileEditForm::theList()
{
    installFiles(profileXml(QStringLiteral("Plain"))
                 + profileXml(QStringLiteral("Ortho"),
                              QStringLiteral("ModelType=Scan_to_Model,Orthodontic_Model"))
                 + profileXml(QStringLiteral("Hidden"), QStringLiteral("visiable_new=0")));
    TrelProfileEditForm &e = open(QStringLiteral("Plain"));
    Ui_TrelProfileEditForm *f = e.form();
    // All three are listed for the default indication, including the one with visiable_new=0: that
    // value does not remove a profile from this list.
    QCOMPARE(f->listWidget_profiles->count(), 3);
    QCOMPARE(f->listWidget_profiles->item(1)->text(), QStringLiteral("Ortho"));
    QCOMPARE(f->listWidget_profiles->item(0)->textAlignment(),
             int(Qt::AlignLeft | Qt::AlignAbsolute));
    QVERIFY(!f->tabs->isHidden());
    QVERIFY(f->btn_export->isEnabled());
    QCOMPARE(f->btn_ShowHide->text(), QStringLiteral("Hide"));
    QVERIFY(!f->btn_ShowHide->isChecked());

    // ModelType is a comma-separated list with underscores in its names. "Orthodontic Model" with
    // a space must match the second entry, and Plain drops out.
    open(QStringLiteral("Ortho"), kType, QStringLiteral("Orthodontic Model"));
    QCOMPARE(f->listWidget_profiles->count(), 1);
    QCOMPARE(e.curProfile.name, QStringLiteral("Ortho"));
    open(QStringLiteral("Ortho"), kType, QStringLiteral("Diagnostic Model"));
    QCOMPARE(f->listWidget_profiles->count(), 0);
    // With an empty list there is no profile to edit, so the value tabs disappear and the buttons
    // that act on a profile are off.
    QVERIFY(f->tabs->isHidden());
    QVERIFY(!f->btn_export->isEnabled());
    QVERIFY(!f->btn_remove->isEnabled());

    // A name in another letter case selects nothing and shows nothing.
    m_editor.reset();
    // A new dialog is needed because the old one still holds Ortho as its current profile, which
    // would hide the effect. From here on e and f refer to the destroyed dialog; only other may be
    // used.
    TrelProfileEditForm &other = open(QStringLiteral("plain"));
    QCOMPARE(other.form()->listWidget_profiles->count(), 3);
    QVERIFY(other.form()->listWidget_profiles->selectedItems().isEmpty());
    QVERIFY(other.curProfile.name.isEmpty());

    // No user printer of the type: an empty list; the type's first built-in
    // printer, or the first of all for a type that is not built in.
    open(QStringLiteral("Plain"), QStringLiteral("CREST 2 PLUS"));
    // The installed profiles belong to a printer of another type, so none of them may turn up
    // here.
    QVERIFY(other.m_profileList.isEmpty());
    QVERIFY(other.form()->tabs->isHidden());
    QCOMPARE(other.m_printerProperty.printerType.type, QStringLiteral("CREST 2 PLUS"));
    open(QStringLiteral("Plain"), QStringLiteral("NOT BUILT IN"));
    QVERIFY(!other.m_printerProperty.sn.isEmpty());

    // An item that names no profile refills the widgets from the shown one.
    open(QStringLiteral("Plain"));
    other.form()->lightPower->setValue(33);
    // The item stands on its own and is in no list, so its text cannot match a profile. The edited
    // 33 has to give way to the 90 of Plain.
    QListWidgetItem ghost(QStringLiteral("Ghost"));
    other.showProfilePara(&ghost);
    QCOMPARE(other.curProfile.name, QStringLiteral("Plain"));
    QCOMPARE(other.form()->lightPower->value(), 90);
}

void tst_ProfileEditForm::logo()
{
    installFiles(profileXml(QStringLiteral("Plain")));
    QDir().mkpath(settingsDir() + QStringLiteral("/profile"));
    // At 40 by 20 the picture has other proportions than the label. Scaled in proportion it would
    // come out at 100 by 50, which the size check of 110 by 50 would reject.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(settingsDir() + QStringLiteral("/profile/mine.png")));
    struct Case
    {
        QString logo;
        bool picture;
    };
    // The dialog is created before open() so that the logo path can be set on it first. open()
    // then finds m_editor filled and uses this object.
    m_editor = std::make_unique<TrelProfileEditForm>();
    QLabel *label = m_editor->form()->logoPath_new;
    m_editor->m_curComboxProfileLogoPath = QStringLiteral("mine.png");
    open(QStringLiteral("Plain"));
    QCOMPARE(label->pixmap().size(), QSize(110, 50));
    // The point lies near the middle of the 110 by 50 picture, where neither an edge nor scaling
    // can alter the colour.
    QCOMPARE(label->pixmap().toImage().pixelColor(50, 25), QColor(Qt::red));
    QCOMPARE(m_editor->form()->logoPath->toolTip(), QStringLiteral("Settings"));

    // A path out of the folder is taken as its file name.
    m_editor->m_curComboxProfileLogoPath = QStringLiteral("../../profile/mine.png");
    open(QStringLiteral("Plain"));
    QCOMPARE(label->pixmap().toImage().pixelColor(50, 25), QColor(Qt::red));

    m_editor->m_curComboxProfileLogoPath = QStringLiteral("Stone.png");
    open(QStringLiteral("Plain"));
    QCOMPARE(label->pixmap().size(), QSize(110, 50));
    // This test does not write Stone.png, so the picture has to be a different one from the red
    // image shown just before.
    QVERIFY(label->pixmap().toImage().pixelColor(50, 25) != QColor(Qt::red));

    m_editor->m_curComboxProfileLogoPath = QStringLiteral("nowhere.png");
    open(QStringLiteral("Plain"));
    // An unknown name must also clear the previous picture; otherwise the label would go on
    // showing another profile's logo.
    QVERIFY(label->pixmap().isNull());

    m_editor->m_curComboxProfileLogoPath.clear();
    open(QStringLiteral("Plain"));
    // Without a logo path the label shows the material name as text, wrapped because it may be
    // longer than the label is wide.
    QCOMPARE(label->text(), QStringLiteral("Plain resin"));
    QVERIFY(label->wordWrap());
}

// Closing only hides the dialog, so its widgets live on. An unsaved edit has to be undone at that
// moment, or it would still be there at the next opening.
void tst_ProfileEditForm::closeHidesAndRestores()
{
    installFiles(profileXml(QStringLiteral("Plain")));
    TrelProfileEditForm &e = open(QStringLiteral("Plain"));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.form()->lightPower->setValue(12);
    QVERIFY(e.form()->btn_save->isEnabled());
    QTest::mouseClick(e.form()->btn_close, Qt::LeftButton);
    QVERIFY(!e.isVisible());
    // 90 is the power in the test profile; the 12 typed before closing is thrown away.
    QCOMPARE(e.form()->lightPower->value(), 90);
    QVERIFY(!e.profileParaIsChanged());
    open(QStringLiteral("Plain"));
    e.show();
    QVERIFY(e.isVisible());
    e.hide();
}

void tst_ProfileEditForm::dragging()
{
    TrelProfileEditForm e;
    e.move(100, 100);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Read after the window is on screen, because the window system may place it elsewhere than
    // the requested point.
    const QPoint start = e.pos();
    const QPoint grip = start + QPoint(300, 20);

    sendMouse(&e, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // A move event names no button of its own; the held ones are in the last argument. The pointer
    // goes 40 right and 25 down, and the window must follow by just that much.
    sendMouse(&e, QEvent::MouseMove, grip + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(e.pos(), start + QPoint(40, 25));
    // Left and right held: no move.
    sendMouse(&e, QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton,
              Qt::LeftButton | Qt::RightButton);
    QCOMPARE(e.pos(), start + QPoint(40, 25));
    // A release of any button ends the drag.
    sendMouse(&e, QEvent::MouseButtonRelease, grip, Qt::RightButton, Qt::LeftButton);
    // The left button is still reported as held, so only the release can have ended the drag. Were
    // it still active, the window would jump to start + (5, 5).
    sendMouse(&e, QEvent::MouseMove, grip + QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(e.pos(), start + QPoint(40, 25));

    // A right press starts nothing.
    const QPoint now = e.pos();
    sendMouse(&e, QEvent::MouseButtonPress, now + QPoint(300, 20), Qt::RightButton,
              Qt::RightButton);
    // The left button is held during this move, so the move alone would qualify. The window stays
    // because no left press recorded a starting point; otherwise it would shift by (30, 20).
    sendMouse(&e, QEvent::MouseMove, now + QPoint(330, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(e.pos(), now);
}

void tst_ProfileEditForm::tabsAndLook()
{
    installFiles(profileXml(QStringLiteral("Plain")));
    TrelProfileEditForm &e = open(QStringLiteral("Plain"));
    QTabWidget *tabs = e.form()->tabs;
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString());
    QCOMPARE(tabs->tabText(1), QStringLiteral("Resin"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Gcode"));
    QVERIFY(!tabs->isTabEnabled(1));
    QVERIFY(!tabs->isTabEnabled(2));
    QVERIFY(!e.form()->tab_resin->isEnabled());
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QVERIFY(tabs->tabBar()->isVisible());
    // Goes through the real tab bar: a click in the middle of the disabled second tab must not
    // change the page.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 0);

    // The edit turns the save button on, since the colour checked below is the one it has while
    // enabled.
    e.form()->lightPower->setValue(50);
    QVERIFY(e.form()->btn_save->isEnabled());
    const QImage image = e.grab().toImage();
    QVERIFY(!isBlank(image));
    QCOMPARE(image.pixelColor(680, 400), QColor(0x27, 0x29, 0x31));
    // Six pixels inward avoid the button's border and corner. The geometry is relative to the
    // button's parent but is used as a position in the picture, which holds while that parent
    // starts at the dialog's origin and one pixel of the picture is one unit of the dialog.
    const QPoint save = e.form()->btn_save->geometry().topLeft() + QPoint(6, 6);
    QCOMPARE(image.pixelColor(save), QColor(0x00, 0xA3, 0xE0));
    // Optional: when the variable is set, the picture is also saved to the path it holds, to be
    // looked at by eye.
    if (qEnvironmentVariableIsSet("TREL_PROFILE_EDITOR_SHOT"))
        image.save(qEnvironmentVariable("TREL_PROFILE_EDITOR_SHOT"));
    e.hide();
}

void tst_ProfileEditForm::languageChange()
{
    TrelProfileEditForm e;
    const QStringList english = e.messageTexts();
    TsTranslator german(
        QStringLiteral(TREL_TEST_DATA_DIR "/../../resources/translations/ge_GE.ts"));
    // Stops here if the translation file could not be read, instead of failing later on each
    // single text.
    QVERIFY(!german.isEmpty());
    QVERIFY(QCoreApplication::installTranslator(&german));
    // A different caption is set on purpose. The expected "Ausblenden" shows that retranslateUi()
    // sets the text for the button's present state and does not translate whatever stands there.
    e.form()->btn_ShowHide->setText(QStringLiteral("Show"));
    e.retranslateUi();
    const QStringList translated = e.messageTexts();
    QCOMPARE(translated.first(), QStringLiteral("Bestätigen"));
    QCOMPARE(translated.last(), QStringLiteral("Nicht aktiviert"));
    for (int i = 0; i < english.size(); ++i) {
        // "OK" is exempt because its translation may be the same word; every other text has to
        // differ from the English.
        if (english.at(i) != QLatin1String("OK"))
            QVERIFY2(translated.at(i) != english.at(i), qPrintable(english.at(i)));
    }
    QCOMPARE(e.windowTitle(), QStringLiteral("Profileinstellungen"));
    QCOMPARE(e.form()->label_2->text(), QStringLiteral("Schichtdicke:"));
    QCOMPARE(e.form()->tabs->tabText(1), QStringLiteral("Harz"));
    QCOMPARE(e.form()->btn_save->text(), QStringLiteral("Speichern"));
    QCOMPARE(e.form()->btn_ShowHide->text(), QStringLiteral("Ausblenden"));
    // Built in English, the cool-down items stay English.
    QCOMPARE(e.form()->comboBox_cool->itemText(0), QStringLiteral("Before Light"));
    {
        // Built while the translator is installed, the items get their German texts. The texts are
        // thus fixed when the dialog is created, and retranslateUi() leaves them as they are.
        TrelProfileEditForm builtInGerman;
        QCOMPARE(builtInGerman.form()->comboBox_cool->itemText(0),
                 QStringLiteral("Vor der Belichtung"));
    }
    QCoreApplication::removeTranslator(&german);
    // Going back to English must restore every text, so translating may not lose the sources.
    e.retranslateUi();
    QCOMPARE(e.messageTexts(), english);
    QCOMPARE(e.form()->btn_save->text(), QStringLiteral("Save"));
}

void tst_ProfileEditForm::openedFromTheSettingsPage()
{
    const QString builtIn = QStringLiteral("tDental Model Stone_0.1");
    installFiles(profileXml(QStringLiteral("Plain"), QStringLiteral("exposure=1200"))
                     + profileXml(builtIn),
                 profileXml(QStringLiteral("Plain"), QStringLiteral("exposure=1500")));
    // The settings have to be written before the page is constructed, because the page takes its
    // printer and profile from them at that point.
    QSettings settings;
    settings.setValue(QStringLiteral("PrinterSetting/PrinterType"), kType);
    settings.setValue(QStringLiteral("PrinterSetting/PrinterSN"), kSn);
    settings.setValue(QStringLiteral("PrinterSetting/ModelType"), kIndication);
    settings.setValue(QStringLiteral("PrinterSetting/Manufacturer"), kCompany);
    settings.setValue(QStringLiteral("PrinterSetting/ProfileName"), QStringLiteral("Plain"));
    m_page = std::make_unique<TrelPrintSetting>();
    TrelPrintSetting &p = *m_page;
    QCOMPARE(p.m_PrinterSN, kSn);
    QCOMPARE(p.m_ProfileName, QStringLiteral("Plain"));
    QListWidget *list = p.form()->listWidget_profile;
    // The editor belongs to the page and exists, hidden, before it is first used. All openings
    // below use this one object.
    TrelProfileEditForm *editor = p.profileEditor();
    QVERIFY(editor);
    QVERIFY(!editor->isVisible());

    // The signal is emitted directly, which tests the page's connection without depending on where
    // the tile is or on double-click timing.
    emit list->itemDoubleClicked(list->item(0));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QCOMPARE(editor->curProfile.name, QStringLiteral("Plain"));
    QCOMPARE(editor->form()->topExposureTime->value(), 1.2);
    QCOMPARE(editor->form()->topExposureTime_new->toolTip(), QStringLiteral("1.5"));
    QVERIFY(markShown(editor->form()->topExposureTime_new));
    QVERIFY(editor->form()->thickness->isEnabled());
    QTest::mouseClick(editor->form()->btn_close, Qt::LeftButton);
    QVERIFY(!editor->isVisible());

    // The built-in profile opens locked, through the tile menu's Edit.
    p.updateProfilesInit(builtIn);
    QCOMPARE(p.m_ProfileName, builtIn);
    const int row = list->currentRow();
    // The caller owns the returned menu. The position is the centre of the current tile, so the
    // menu is made for the built-in profile chosen just above.
    std::unique_ptr<QMenu> menu(
        p.createProfileMenu(list->visualItemRect(list->item(row)).center()));
    QVERIFY(menu);
    for (QAction *a : menu->actions()) {
        // The action is found by its English text, so this part has to run before the translator
        // is installed. If no action matched, the closed editor would stay hidden and the next
        // check would fail.
        if (a->text() == QLatin1String("Edit"))
            a->trigger();
    }
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->curProfile.name, builtIn);
    QVERIFY(!editor->form()->thickness->isEnabled());
    QVERIFY(!editor->form()->transition_layers->isEnabled());

    // The page's language change reaches its editor.
    TsTranslator german(
        QStringLiteral(TREL_TEST_DATA_DIR "/../../resources/translations/ge_GE.ts"));
    QCoreApplication::installTranslator(&german);
    // Only the page is told to retranslate; the German label in the editor shows that the page
    // passes the call on.
    p.retranslateUi();
    QCOMPARE(editor->form()->label_2->text(), QStringLiteral("Schichtdicke:"));
    // Removed while the page still lives, so that cleanup() and the tests after this one run in
    // English again.
    QCoreApplication::removeTranslator(&german);
    editor->hide();
}

void tst_ProfileEditForm::get1fromfloat_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("rounded");
    // 1.25 is exact in binary, so this is a true half: times ten it is 12.5, which goes up to 13
    // and gives 1.3.
    QTest::newRow("1.25 up") << 1.25f << 1.3f;
    QTest::newRow("1.24 down") << 1.24f << 1.2f;
    QTest::newRow("0.05 up") << 0.05f << 0.1f;
    QTest::newRow("2 stays") << 2.0f << 2.0f;
}

void tst_ProfileEditForm::get1fromfloat()
{
    QFETCH(float, value);
    QFETCH(float, rounded);
    // Called on the class, so no dialog is needed. QCOMPARE allows a small relative tolerance for
    // floats, so the last binary digit of the result does not matter.
    QCOMPARE(TrelProfileEditForm::Get1fromfloat(value), rounded);
}

TREL_TEST_WIDGETS_MAIN(tst_ProfileEditForm)
#include "tst_profileeditform.moc"
