/*
 * Checks the kernel's error log, its timer and its readers and writers for OFF and IFS meshes. The
 * log is tested through a separate program whose data folder is moved into the test's own folder,
 * so the files it leaves can be inspected after it ends. The mesh tests write crafted bytes, read
 * them back and compare the return code, 0 for success and 1 for refusal, along with what arrived
 * in the FileMesh. IfsBytes and smallIfs() supply the binary input, whole or deliberately damaged.
 */
#include "KernelTestMeshes.h"
#include "TrelTestMain.h"
#include "boolean/KernelFiles.h"
#include "boolean/Timer.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtEndian>

#include <chrono>
#include <cstring>
#include <thread>

using namespace trelbool;
using namespace trelbool::Files;

namespace {

// Builds IFS bytes field by field, in either byte order.
class IfsBytes
{
public:
    explicit IfsBytes(bool bigEndian = false)
        : m_big(bigEndian)
    {}
    IfsBytes &u32(quint32 v)
    {
        char b[4];
        if (m_big)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        bytes.append(b, 4);
        return *this;
    }
    IfsBytes &i32(qint32 v) { return u32(quint32(v)); }
    // Copies the bits of the float into an integer so that u32() puts them in the chosen byte
    // order like the other fields.
    IfsBytes &f32(float f)
    {
        quint32 v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    // A string is stored as its length with the closing null counted, then its bytes including
    // that null: "IFS" becomes the number 4 and four bytes.
    IfsBytes &str(const char *s)
    {
        u32(quint32(std::strlen(s) + 1));
        bytes.append(s, int(std::strlen(s) + 1));
        return *this;
    }
    IfsBytes &header(float version = 1.0f) { return str("IFS").f32(version).str("no_name"); }
    QByteArray bytes;

private:
    bool m_big;
};

// A triangle and a spare vertex.
IfsBytes smallIfs(bool big, float version = 1.0f)
{
    IfsBytes b(big);
    b.header(version).str("VERTICES").u32(4);
    // Values such as 1.5 and 2.25 are exact in a float, so ifsRead() can compare them with doubles
    // without a tolerance.
    const float xyz[12] = {0, 0, 0, 1.5f, 0, 0, 0, 2.25f, 0, -1, -2, -3};
    for (float f : xyz)
        b.f32(f);
    b.str("TRIANGLES").u32(1).i32(0).i32(1).i32(2);
    return b;
}

} // namespace

namespace {

// Every kernel log file below folder.
QStringList kernelLogsUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("error_log.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class tst_KernelFiles : public QObject
{
    Q_OBJECT
    KernelTest::WorkDir m_workDir;

    // Truncating lets data rows reuse one file name. The file is closed when f goes out of scope,
    // so its bytes are written out before the caller hands the path to a reader.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_workDir.path() + "/" + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void logLines();
    void logUntouchedWithoutErrors();
    void timer();
    void dispatchByExtension_data();
    void dispatchByExtension();
    void ifsRoundTrip();
    void ifsRead_data();
    void ifsRead();
    void offRoundTrip();
    void offRead_data();
    void offRead();
    void nullMesh();
};

void tst_KernelFiles::logLines()
{
    KernelTest::WorkDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The writer's own data folder, under this test's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(KERNEL_LOG_WRITER, {"2"});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count("error at "), 2);

    // In the user's log folder, not in the working directory.
    QVERIFY(!QFile::exists(dir.path() + "/error_log.txt"));
    const QStringList logs = kernelLogsUnder(dir.path());
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first().endsWith(QLatin1String("/Logs/error_log.txt")));
    QFile log(logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(log.readAll());
    // Closed here so that the second open reads the file from the start, with what the next run
    // has appended.
    log.close();
    // Anchored at both ends, so the log must hold one complete run and nothing else. The free
    // stretches, such as the line after the heading, accept other text but no line break.
    const QRegularExpression run("^Begining error logging at \\n[^\\n]+\\n"
                                 "error at [^\\n]+, line #\\d+: test error 1\\n"
                                 "error at [^\\n]+, line #\\d+: test error 2\\n"
                                 "Ending error logging at \\n[^\\n]+\\n\\n$");
    QVERIFY2(run.match(first).hasMatch(), qPrintable(first));

    // A second run appends after the first; a failed check writes its two
    // lines and throws instead of ending the process.
    p.start(KERNEL_LOG_WRITER, {"0", "ensure"});
    QVERIFY(p.waitForFinished());
    // An abort would show as a crash exit; a normal exit with code 3 means the program ended by
    // itself after the failed check.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 3);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString both = QString::fromUtf8(log.readAll());
    QVERIFY(both.startsWith(first));
    const QString second = both.mid(first.size());
    const QRegularExpression ensure("^Begining error logging at \\n[^\\n]+\\n"
                                    "ENSURE FAILED at [^\\n]+, line #\\d+:\\n"
                                    "    errors < 0\\n"
                                    "Ending error logging at \\n[^\\n]+\\n\\n$");
    QVERIFY2(ensure.match(second).hasMatch(), qPrintable(second));
}

void tst_KernelFiles::logUntouchedWithoutErrors()
{
    KernelTest::WorkDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(KERNEL_LOG_WRITER, {"0"});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    // A run without errors must not even create the log file, let alone write its opening lines.
    QVERIFY(kernelLogsUnder(dir.path()).isEmpty());
}

void tst_KernelFiles::timer()
{
    using namespace std::chrono_literals;
    // Readings are cumulative: after sleeps of 5, 7 and 8 ms they must reach 5, 12 and 20. The
    // extra 40 ms in the upper bounds is the room left for a loaded machine.
    Timer t;
    std::this_thread::sleep_for(5ms);
    const double lap1 = t.lap();
    std::this_thread::sleep_for(7ms);
    const double lap2 = t.lap();
    std::this_thread::sleep_for(8ms);
    const double total = t.stop();
    // Sleeps never end early; a loaded machine may make them late.
    QVERIFY2(lap1 >= 5.0 && lap1 < 5.0 + 40, qPrintable(QString::number(lap1)));
    QVERIFY2(lap2 >= 12.0 && lap2 < 12.0 + 40, qPrintable(QString::number(lap2)));
    QVERIFY2(total >= 20.0 && total < 20.0 + 40, qPrintable(QString::number(total)));
    QCOMPARE(t.ellapsed(), total);
    QVERIFY(t.lastLap() >= 20.0 && t.lastLap() <= total); // laps count from the start
    // Once stopped, both calls return 0, so the total has to be taken from ellapsed() or from the
    // first stop().
    QCOMPARE(t.lap(), 0.0);                               // stopped
    QCOMPARE(t.stop(), 0.0);
}

void tst_KernelFiles::dispatchByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow(".off") << "mesh.off" << 0;
    QTest::newRow(".ifs") << "mesh.ifs" << 0;
    QTest::newRow("capital .OFF") << "mesh.OFF" << 1;
    QTest::newRow("capital .IFS") << "mesh.IFS" << 1;
    QTest::newRow("no point") << "meshoff" << 1;
    QTest::newRow("other ending") << "mesh.stl" << 1;
    QTest::newRow("last point counts") << "mesh.off.bak" << 1;
}

void tst_KernelFiles::dispatchByExtension()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    // Every file holds a valid mesh in the format its lower-case ending names,
    // so a refusal comes from the dispatch, not from reading.
    const bool ifs = name.toLower().contains(".ifs");
    const QString path
        = write(name, ifs ? smallIfs(false).bytes
                          : QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"));
    FileMesh mesh;
    QCOMPARE(readTriMesh(path.toStdString(), &mesh), result);
    if (result == 1)
        QVERIFY(mesh.vertices.empty());
    else
        QCOMPARE(mesh.triangles.size(), size_t(1));
    FileMesh out;
    // One vertex keeps the mesh from being empty, so the refusal is down to the ending: mesh.off
    // becomes mesh.off.w.
    out.vertices.resize(1);
    QCOMPARE(writeTriMesh(QString(path + ".w").toStdString(), &out), 1); // ".w" is no format
}

void tst_KernelFiles::ifsRoundTrip()
{
    FileMesh mesh;
    // IFS stores 32-bit floats, so the doubles come back rounded: near 1e6 floats are 0.0625
    // apart, and 1000000.7 returns as 1000000.6875. The check below therefore compares with the
    // value cast to float and back.
    mesh.vertices = {{Vec3d(0.1, 0.2, 0.3)}, {Vec3d(1e6 + 0.7, -2, 3)}, {Vec3d(1.0 / 3, 0, 0)}};
    mesh.triangles = {{0, 1, 2}, {2, 1, 0}};
    const std::string path = QString(m_workDir.path() + "/round.ifs").toStdString();
    QCOMPARE(writeTriMesh(path, &mesh), 0);
    FileMesh back;
    QCOMPARE(readTriMesh(path, &back), 0);
    QCOMPARE(back.vertices.size(), size_t(3));
    QCOMPARE(back.triangles.size(), size_t(2));
    for (size_t i = 0; i < 3; ++i)
        for (unsigned k = 0; k < 3; ++k)
            QCOMPARE(back.vertices[i].position[k], double(float(mesh.vertices[i].position[k])));
    QCOMPARE(back.triangles[1].a, 2);
    QCOMPARE(back.triangles[1].c, 0);
}

void tst_KernelFiles::ifsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("vertices");
    QTest::newRow("little-endian") << smallIfs(false).bytes << 0 << 4;
    QTest::newRow("byte-swapped") << smallIfs(true).bytes << 0 << 4;
    QTest::newRow("version 1.1") << smallIfs(false, 1.1f).bytes << 0 << 4;
    QTest::newRow("version 2.0") << smallIfs(false, 2.0f).bytes << 1 << 0;
    QTest::newRow("not IFS in either order")
        << IfsBytes().str("OFS").f32(1).str("x").bytes << 1 << 0;
    QTest::newRow("empty file") << QByteArray() << 1 << 0;
    QByteArray truncated = smallIfs(false).bytes;
    // Removes the last index and half of the one before it. The vertices were complete by then, so
    // the failed read still leaves four of them in the mesh.
    truncated.chop(6);
    QTest::newRow("truncated") << truncated << 1 << 4;
    // The count promises over four billion vertices, but a single float follows; the read must
    // fail with no vertices left in the mesh.
    QTest::newRow("huge vertex count")
        << IfsBytes().header().str("VERTICES").u32(0xFFFFFFFFu).f32(0).bytes << 1 << 0;
    QTest::newRow("huge string length")
        << IfsBytes().header().u32(0x7FFFFFFFu).bytes.append("VERTICES") << 1 << 0;
    IfsBytes tris;
    // 0x40000000 triangles of three 4-byte indices are 3 * 2^32 bytes, which is 0 in 32-bit
    // arithmetic, so a size computed that narrowly would seem to fit.
    tris.header().str("VERTICES").u32(0).str("TRIANGLES").u32(0x40000000u).i32(0);
    QTest::newRow("huge triangle count") << tris.bytes << 1 << 0;
    IfsBytes negative;
    negative.header().str("VERTICES").u32(1).f32(0).f32(0).f32(0).str("TRIANGLES").u32(1);
    negative.i32(0).i32(-1).i32(0);
    QTest::newRow("negative index") << negative.bytes << 1 << 1;
    // With one vertex the only valid index is 0. The bad index comes after the vertices were
    // stored, hence the 1 in the last column.
    IfsBytes beyond;
    beyond.header().str("VERTICES").u32(1).f32(0).f32(0).f32(0).str("TRIANGLES").u32(1);
    beyond.i32(0).i32(0).i32(1);
    QTest::newRow("index = vertex count") << beyond.bytes << 1 << 1;
    QTest::newRow("missing VERTICES") << IfsBytes().header().str("VERTICEZ").u32(0).bytes << 1 << 0;
}

void tst_KernelFiles::ifsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, vertices);
    const QString path = write("in.ifs", bytes);
    FileMesh mesh;
    QCOMPARE(readIFS(path.toStdString(), &mesh), result);
    // The size is checked first: a failed QCOMPARE leaves the function, so the indexing below runs
    // only with four vertices present. The rows that expect 0 are all built by smallIfs().
    QCOMPARE(int(mesh.vertices.size()), vertices);
    if (result == 0) {
        QCOMPARE(mesh.vertices[1].position.x, 1.5);
        QCOMPARE(mesh.vertices[2].position.y, 2.25);
        QCOMPARE(mesh.vertices[3].position.z, -3.0);
        QCOMPARE(mesh.triangles[0].c, 2);
    }
}

void tst_KernelFiles::offRoundTrip()
{
    FileMesh mesh;
    mesh.vertices = {{Vec3d(0.5, 1, 2)}, {Vec3d(1.23456789, 0, 0)}, {Vec3d(0, -1, 0)}};
    mesh.triangles = {{0, 1, 2}};
    const std::string path = QString(m_workDir.path() + "/round.off").toStdString();
    QCOMPARE(writeOFF(path, &mesh), 0);
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is compared as text. Numbers carry six significant digits, so 1.23456789 is
    // written as 1.23457, and that is also what reading returns.
    QCOMPARE(f.readAll(), QByteArray("OFF\n3 1 0\n0.5 1 2\n1.23457 0 0\n0 -1 0\n3 0 1 2\n"));
    FileMesh back;
    QCOMPARE(readOFF(path, &back), 0);
    QCOMPARE(back.vertices[1].position.x, 1.23457);
    QCOMPARE(back.triangles[0].b, 1);
}

void tst_KernelFiles::offRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    const QByteArray verts = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n";
    QTest::newRow("triangles") << "OFF\n4 2 0\n" + verts + "3 0 1 2\n3 1 3 2\n" << 0;
    QTest::newRow("0 faces") << "OFF\n4 0 0\n" + verts << 0;
    QTest::newRow("4-corner face") << "OFF\n4 1 0\n" + verts + "4 0 1 3 2\n" << 1;
    QTest::newRow("other header") << "COFF\n4 0 0\n" + verts << 1;
    QTest::newRow("comment line") << "# mesh\nOFF\n4 0 0\n" + verts << 1;
    QTest::newRow("negative count") << "OFF\n-4 0 0\n" + verts << 1;
    QTest::newRow("huge vertex count") << "OFF\n4000000000000 0 0\n" + verts << 1;
    QTest::newRow("huge face count") << "OFF\n4 900000000 0\n" + verts + "3 0 1 2\n" << 1;
    QTest::newRow("missing vertex") << "OFF\n5 0 0\n" + verts << 1;
    QTest::newRow("missing face") << "OFF\n4 2 0\n" + verts + "3 0 1 2\n" << 1;
    // Four vertices allow indices 0 to 3, so 4 is the first one outside.
    QTest::newRow("index out of range") << "OFF\n4 1 0\n" + verts + "3 0 1 4\n" << 1;
    QTest::newRow("negative index") << "OFF\n4 1 0\n" + verts + "3 0 -1 2\n" << 1;
}

void tst_KernelFiles::offRead()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    const QString path = write("in.off", text);
    FileMesh mesh;
    QCOMPARE(readOFF(path.toStdString(), &mesh), result);
}

void tst_KernelFiles::nullMesh()
{
    const std::string path = QString(m_workDir.path() + "/x.off").toStdString();
    QCOMPARE(readOFF(path, nullptr), 1);
    QCOMPARE(writeOFF(path, nullptr), 1);
    QCOMPARE(readIFS(path, nullptr), 1);
    QCOMPARE(writeIFS(path, nullptr), 1);
    FileMesh mesh;
    // Here the mesh is valid and the file does not exist, which gives the same return code as a
    // null mesh.
    QCOMPARE(readOFF(QString(m_workDir.path() + "/absent.off").toStdString(), &mesh), 1);
}

TREL_TEST_GUILESS_MAIN(tst_KernelFiles)
#include "tst_kernelfiles.moc"
