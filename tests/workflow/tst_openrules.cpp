#include "TrelTestMain.h"
#include "workflow/TrelOpenRules.h"

#include <cmath>
#include <limits>

using namespace TrelOpenRules;

Q_DECLARE_METATYPE(TrelOpenRules::OpenDecision::Action)

// The rules of opening and checking files that need no widget.
class tst_OpenRules : public QObject
{
    Q_OBJECT
private slots:
    void decideOpen_data();
    void decideOpen();
    void drop_data();
    void drop();
    void resins_data();
    void resins();
    void inchTray();
    void inches_data();
    void inches();
    void shrink_data();
    void shrink();
    void projectSuffix_data();
    void projectSuffix();
};

void tst_OpenRules::decideOpen_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<OpenDecision::Action>("action");
    QTest::addColumn<QStringList>("opened");
    const QStringList none;
    QTest::newRow("models in any letter case")
        << QStringList{"/m/A.STL", "/m/b.Obj"} << OpenDecision::OpenModels
        << QStringList{"/m/A.STL", "/m/b.Obj"};
    QTest::newRow("no suffix is a model")
        << QStringList{"/m/scan"} << OpenDecision::OpenModels << QStringList{"/m/scan"};
    QTest::newRow("one SLC wins over models")
        << QStringList{"/m/a.stl", "/s/x.SLC", "/m/b.obj", "/m/c.3mf"} << OpenDecision::OpenSlc
        << QStringList{"/s/x.SLC"};
    QTest::newRow("two SLC files")
        << QStringList{"/s/x.slc", "/s/y.slc", "/p/p.tprj"} << OpenDecision::MultipleSlc << none;
    QTest::newRow("two packages") << QStringList{"/s/x.tslr", "/s/y.TSLR"}
                                  << OpenDecision::MultipleTslr << none;
    QTest::newRow("one package with models")
        << QStringList{"/m/a.stl", "/s/x.tslr", "/m/b.amf"} << OpenDecision::OpenPackage
        << QStringList{"/s/x.tslr"};
    QTest::newRow("project with a model")
        << QStringList{"/p/p.tprj", "/m/a.stl"} << OpenDecision::MultipleProject << none;
    QTest::newRow("two projects") << QStringList{"/p/p.tprj", "/p/q.Tprj"}
                                  << OpenDecision::MultipleProject << none;
    QTest::newRow("one project") << QStringList{"/p/p.TPRJ"} << OpenDecision::OpenProject
                                 << QStringList{"/p/p.TPRJ"};
    QTest::newRow("a lone print request")
        << QStringList{"/r/job.PRINTREQUEST"} << OpenDecision::Nothing << none;
    QTest::newRow("print request beside a model")
        << QStringList{"/r/job.printRequest", "/m/a.stl"} << OpenDecision::OpenModels
        << QStringList{"/m/a.stl"};
}

void tst_OpenRules::decideOpen()
{
    QFETCH(QStringList, paths);
    const OpenDecision decision = TrelOpenRules::decideOpen(paths);
    QTEST(decision.action, "action");
    QTEST(decision.paths, "opened");
}

void tst_OpenRules::drop_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("STL and 3MF") << QStringList{"/m/a.STL", "/m/b.3mf", "/m/c.obj", "/m/d.amf"}
                                 << true;
    QTest::newRow("trel") << QStringList{"/m/a.trel"} << true;
    QTest::newRow("a project among them") << QStringList{"/m/a.stl", "/p/p.tprj"} << false;
    QTest::newRow("a package") << QStringList{"/s/x.tslr"} << false;
    QTest::newRow("an SLC file") << QStringList{"/s/x.slc"} << false;
    QTest::newRow("another suffix") << QStringList{"/m/a.stl", "/m/notes.txt"} << false;
    QTest::newRow("not a local file") << QStringList{QString()} << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void tst_OpenRules::drop()
{
    QFETCH(QStringList, paths);
    QTEST(acceptsDrop(paths), "accepted");
}

void tst_OpenRules::resins_data()
{
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QStringList>("materials");
    QTest::addColumn<QStringList>("matched");
    QTest::addColumn<QString>("last");
    const QStringList offered{"model stone_0.1_Orthodontic", "Temporary_0.05", "Model Stone 2"};
    QTest::newRow("case is ignored")
        << offered << QStringList{"Model Stone"}
        << QStringList{"model stone_0.1_Orthodontic", "Model Stone 2"} << "Model Stone";
    QTest::newRow("a trailing blank is kept")
        << offered << QStringList{"Model Stone "} << QStringList{"Model Stone 2"} << "Model Stone ";
    QTest::newRow("no match names the last entry")
        << offered << QStringList{"Castable", "Gingiva"} << QStringList() << "Gingiva";
    QTest::newRow("blank entries are skipped") << offered << QStringList{"temporary", "   "}
                                               << QStringList{"Temporary_0.05"} << "temporary";
    QTest::newRow("all blank: empty name")
        << offered << QStringList{" ", ""} << QStringList() << QString();
}

void tst_OpenRules::resins()
{
    QFETCH(QStringList, profiles);
    QFETCH(QStringList, materials);
    const ResinMatch match = matchResins(profiles, materials);
    QTEST(match.profiles, "matched");
    QTEST(match.lastMaterial, "last");
}

void tst_OpenRules::inchTray()
{
    const QVector3D tray = trayInInches(75.0f, 2560, 1600, 200);
    QCOMPARE(tray.x(), float(192 / 25.4));
    QCOMPARE(tray.y(), float(120 / 25.4));
    QCOMPARE(tray.z(), float(200 / 25.4));
    // Whole millimetres: 2560 x 47.25 um is 120.96 mm, taken as 120.
    QCOMPARE(trayInInches(47.25f, 2560, 1600, 150).x(), float(120 / 25.4));
}

void tst_OpenRules::inches_data()
{
    QTest::addColumn<QVector3D>("extent");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("asked");
    const QVector3D tray = trayInInches(75.0f, 2560, 1600, 200);
    QTest::newRow("small") << QVector3D(7.5f, 4.7f, 7.8f) << "millimeter" << true;
    QTest::newRow("exactly the tray") << tray << "millimeter" << true;
    QTest::newRow("7.6 wide") << QVector3D(7.6f, 4.7f, 7.8f) << "millimeter" << false;
    QTest::newRow("already in inches") << QVector3D(1, 1, 1) << "inch" << false;
    QTest::newRow("other unit") << QVector3D(1, 1, 1) << "micron" << false;
}

void tst_OpenRules::inches()
{
    QFETCH(QVector3D, extent);
    QFETCH(QString, unit);
    QTEST(looksLikeInches(extent, unit, trayInInches(75.0f, 2560, 1600, 200)), "asked");
}

void tst_OpenRules::shrink_data()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::addColumn<QVector3D>("extent");
    QTest::addColumn<QVector3D>("volume");
    QTest::addColumn<bool>("tooBig");
    QTest::addColumn<float>("factor");
    const QVector3D tray(192, 120, 200);
    QTest::newRow("x is tightest") << QVector3D(300, 100, 50) << tray << true << 0.576f;
    QTest::newRow("fits") << QVector3D(190.5f, 119.38f, 198.12f) << tray << false << 1.0f;
    QTest::newRow("equal to the volume fits") << tray << tray << false << 1.0f;
    QTest::newRow("equal ratios take z")
        << QVector3D(384, 240, 400) << tray << true << 0.9f * 200 / 400;
    QTest::newRow("equal x and y take y")
        << QVector3D(384, 240, 10) << tray << true << 0.9f * 120 / 240;
    QTest::newRow("zero volume") << QVector3D(300, 100, 50) << QVector3D(0, 0, 0) << false << 1.0f;
    QTest::newRow("one zero bound")
        << QVector3D(300, 100, 50) << QVector3D(192, 0, 200) << false << 1.0f;
    QTest::newRow("flat model") << QVector3D(300, 100, 0) << tray << false << 1.0f;
    QTest::newRow("not a number") << QVector3D(nan, 100, 50) << tray << false << 1.0f;
    QTest::newRow("infinite") << QVector3D(inf, 100, 50) << tray << false << 1.0f;
}

void tst_OpenRules::shrink()
{
    QFETCH(QVector3D, extent);
    QFETCH(QVector3D, volume);
    QTEST(exceedsBuildVolume(extent, volume), "tooBig");
    QFETCH(float, factor);
    QCOMPARE(shrinkFactor(extent, volume), factor);
}

void tst_OpenRules::projectSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no suffix") << "/p/case1"
                               << "/p/case1.tprj";
    QTest::newRow("another suffix") << "/p/case1.stl"
                                    << "/p/case1.stl.tprj";
    QTest::newRow("has it") << "/p/case1.tprj"
                            << "/p/case1.tprj";
    QTest::newRow("upper case") << "/p/case1.TPRJ"
                                << "/p/case1.TPRJ";
    QTest::newRow("cancelled") << QString() << QString();
}

void tst_OpenRules::projectSuffix()
{
    QFETCH(QString, chosen);
    QTEST(withProjectSuffix(chosen), "saved");
}

TREL_TEST_GUI_MAIN(tst_OpenRules)
#include "tst_openrules.moc"
