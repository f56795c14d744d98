// Glyph outlines: FreeType driven at 16 pixels, curves flattened into contours.
#include "LabelsTestFonts.h"
#include "TrelTestMain.h"

#include "labels/TrelFreeTypeFont.h"

#include <QRegularExpression>
#include <QThread>

namespace {

// Qt takes a plain function pointer as message handler, with no room for an object, so the
// collected text has to live in static storage that handler() and OutlineMessageTrap share.
struct OutlineMessages
{
    static QStringList &lines()
    {
        // Built on first use and kept until the process ends, so what one trap collected stays
        // here until the next trap clears it.
        static QStringList collected;
        return collected;
    }
    // Keeps only the text and drops type and context. Nothing is passed on to the previous
    // handler, so a message that arrives while a trap lives is not printed.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines().append(message);
    }
};

// Collects every message written while it lives.
class OutlineMessageTrap
{
public:
    OutlineMessageTrap()
    {
        // Emptied before the handler goes in, so counts such as the single line expected per glyph
        // start from zero for each trap. It also means that a trap made inside another one's
        // lifetime would wipe what the outer one had collected.
        OutlineMessages::lines().clear();
        m_previous = qInstallMessageHandler(&OutlineMessages::handler);
    }
    ~OutlineMessageTrap() { qInstallMessageHandler(m_previous); }
    // Returns a copy, so a list already fetched does not grow with later messages.
    QStringList lines() const { return OutlineMessages::lines(); }

private:
    QtMessageHandler m_previous = nullptr;
};

// Builds a minimal BDF font in memory: a format FreeType opens, but whose glyphs are pixel rows
// and not curves. Its one character is code 65, the 'A' that the bitmap test asks for.
QByteArray outlineBitmapFont()
{
    QByteArray bdf = "STARTFONT 2.1\n"
                     "FONT -trel-test-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
                     "SIZE 16 75 75\n"
                     "FONTBOUNDINGBOX 8 16 0 -2\n"
                     "STARTPROPERTIES 5\n"
                     "PIXEL_SIZE 16\n"
                     "FONT_ASCENT 14\n"
                     "FONT_DESCENT 2\n"
                     "CHARSET_REGISTRY \"ISO10646\"\n"
                     "CHARSET_ENCODING \"1\"\n"
                     "ENDPROPERTIES\n"
                     "CHARS 1\n"
                     "STARTCHAR A\n"
                     "ENCODING 65\n"
                     "SWIDTH 500 0\n"
                     "DWIDTH 8 0\n"
                     "BBX 8 16 0 -2\n"
                     "BITMAP\n";
    // The row count has to match the 16 in the BBX line, and each row is two hex digits for its 8
    // pixels: row 0 gives 81, row 1 gives FF, and so on.
    for (int row = 0; row < 16; ++row)
        bdf += row % 2 ? "FF\n" : "81\n";
    bdf += "ENDCHAR\nENDFONT\n";
    return bdf;
}

// Compares exactly, with no tolerance: a curve sample that misses the start by less than a
// millionth must still count as a different point.
bool outlineSameVertex(const QVector3D &a, const QVector3D &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

} // namespace

// QtTest runs init() and cleanup() around every test function and around every data row, so each
// row works in its own fresh font folder. A slot ending in _data fills the table for the slot of
// the same name.
class tst_GlyphOutlines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contourCounts_data();
    void contourCounts();
    void contoursCloseOrKeepTheirLastSample_data();
    void contoursCloseOrKeepTheirLastSample();
    void closingOnTheStartRepeatsTheFirstIndex();
    void curveSamples_data();
    void curveSamples();
    void curveEndingNearTheStartKeepsItsSample();
    void loneMovesAndRepeatedPointsAddNothing();
    void contourStartingWhereThePreviousEndedKeepsItsStart();
    void unreadableFiles_data();
    void unreadableFiles();
    void bitmapFontGivesNoOutline();
    void missingCharacterGivesTheMissingGlyph();
    void reusedFacesGiveTheSameGlyphs();
    void changedFileIsOpenedAgain();

private:
    // While this object lives, the process's working directory is its temporary directory, which
    // is what makes relative "fonts/" paths resolve.
    std::unique_ptr<LabelsTest::FontFolder> m_folder;
    // Relative path, usable only as long as m_folder is alive.
    QString m_sans;
};

void tst_GlyphOutlines::init()
{
    m_folder = std::make_unique<LabelsTest::FontFolder>();
    QVERIFY(m_folder->isValid());
    m_sans = m_folder->add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf"));
    QVERIFY2(!m_sans.isEmpty(), "fonts-dejavu-core is not installed");
}

void tst_GlyphOutlines::cleanup()
{
    // Must happen before the next init(). Assigning a new folder over a live one would build the
    // new one first and destroy the old one afterwards, and the old destructor would then move the
    // working directory away from the new folder.
    m_folder.reset();
}

void tst_GlyphOutlines::contourCounts_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("contours");
    QTest::newRow("O: outside and hole") << "O" << 2;
    QTest::newRow("B: outside and two holes") << "B" << 3;
    QTest::newRow("i: stem and dot") << "i" << 2;
    // A space has no contours but still moves the pen, so the advance checks apply to this row
    // too.
    QTest::newRow("space: nothing") << " " << 0;
}

void tst_GlyphOutlines::contourCounts()
{
    QFETCH(QString, character);
    QFETCH(int, contours);
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(m_sans, 0));
    const TrelGlyph3D glyph = font.getGlyph3D(character.at(0).unicode());
    QCOMPARE(glyph.getRawPrimitiveSet().size(), contours);
    QVERIFY(glyph.getHorizontalAdvance() > 2.0f);
    // An em is 16 units: every glyph of these stays within it.
    QVERIFY(glyph.getHorizontalAdvance() < 16.0f);
    // Without points the minimum and maximum below would keep their start values of 1e9 and -1e9,
    // so the box checks make sense only for glyphs with contours.
    if (contours == 0) {
        QVERIFY(glyph.getRawVertexArray().isEmpty());
        return;
    }
    const QList<QVector3D> points = glyph.getRawVertexArray();
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f;
    for (const QVector3D &p : points) {
        QCOMPARE(p.z(), 0.0f);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
    }
    // The bearing is the lower left corner of the box relative to the pen.
    QVERIFY(qAbs(glyph.getHorizontalBearing().x() - minX) < 1e-3f);
    QVERIFY(qAbs(glyph.getHorizontalBearing().y() - minY) < 1e-3f);
    // The reported box has to agree with the flattened points, not just with the font's own
    // figures, to within a thousandth of a unit.
    QVERIFY(qAbs(glyph.getWidth() - (maxX - minX)) < 1e-3f);
    QVERIFY(glyph.getHeight() > 5.0f && glyph.getHeight() < 16.0f);
}

void tst_GlyphOutlines::contoursCloseOrKeepTheirLastSample_data()
{
    QTest::addColumn<QString>("character");
    for (const char *c : {"O", "B", "S", "g", "&", "e"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void tst_GlyphOutlines::contoursCloseOrKeepTheirLastSample()
{
    QFETCH(QString, character);
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(m_sans, 0));
    const TrelGlyph3D glyph = font.getGlyph3D(character.at(0).unicode());
    const QList<QVector3D> points = glyph.getRawVertexArray();
    QVERIFY(!glyph.getRawPrimitiveSet().isEmpty());
    for (const QList<unsigned> &contour : glyph.getRawPrimitiveSet()) {
        // Also makes the later cend() - 1 valid, and leaves at least two points besides the last
        // one.
        QVERIFY(contour.size() > 2);
        // Checked first because the comparisons below use these indices in points.at(), which
        // requires them to be in range.
        for (unsigned index : contour)
            QVERIFY(index < unsigned(points.size()));
        for (qsizetype k = 1; k < contour.size(); ++k)
            QVERIFY(!outlineSameVertex(points.at(contour.at(k)), points.at(contour.at(k - 1))));
        // Either the contour came back to its start, or its last sample missed it.
        if (contour.constLast() != contour.constFirst())
            QVERIFY(!outlineSameVertex(points.at(contour.constLast()),
                                       points.at(contour.constFirst())));
        // Only the closing repeat names a point twice.
        QSet<unsigned> seen(contour.cbegin(), contour.cend() - 1);
        // The set leaves out the last entry, so equal sizes mean that no earlier index repeats:
        // {0, 1, 2, 0} gives a set of 3 against 4 - 1.
        QCOMPARE(seen.size(), contour.size() - 1);
    }
}

void tst_GlyphOutlines::closingOnTheStartRepeatsTheFirstIndex()
{
    Char3DInfo info;
    // Input is in 64ths of a unit: 64 becomes 1 and 640 becomes 10 in the vertices compared below.
    info.moveTo({64, 64});
    info.lineTo({640, 64});
    info.lineTo({640, 640});
    info.lineTo({64, 64});
    info.finishContour();
    QCOMPARE(info.contours.size(), 1);
    // Four points go in but only three vertices come out, because the last line lands exactly on
    // the start and reuses index 0.
    QCOMPARE(*info.contours.first(), (QList<unsigned>{0, 1, 2, 0}));
    QCOMPARE(*info.vertices,
             (QList<QVector3D>{QVector3D(1, 1, 0), QVector3D(10, 1, 0), QVector3D(10, 10, 0)}));
}

void tst_GlyphOutlines::curveSamples_data()
{
    QTest::addColumn<bool>("cubic");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("added");
    QTest::newRow("conic, 10 steps") << false << 10 << 10;
    QTest::newRow("cubic, 10 steps") << true << 10 << 10;
    QTest::newRow("conic, 3 steps") << false << 3 << 3;
    QTest::newRow("cubic, no steps: only the start again") << true << 0 << 0;
    // A negative count has to behave like zero and add no vertex.
    QTest::newRow("conic, negative steps") << false << -1 << 0;
    QTest::newRow("cubic, negative steps") << true << -2 << 0;
}

void tst_GlyphOutlines::curveSamples()
{
    QFETCH(bool, cubic);
    QFETCH(int, steps);
    QFETCH(int, added);
    Char3DInfo info;
    info.steps = steps;
    info.moveTo({128, 128});
    // The move itself stores the start point, hence the 1 in the count after the curve.
    QCOMPARE(info.vertices->size(), 1);
    if (cubic)
        info.cubicTo({128, 1280}, {1280, 1280}, {1280, 128});
    else
        info.conicTo({704, 1280}, {1280, 128});
    QCOMPARE(info.vertices->size(), 1 + added);
    if (added > 0) {
        const QVector3D end = info.vertices->constLast();
        // The end is 1280 / 64 = 20 and 128 / 64 = 2. A tolerance is needed because the curve
        // parameter is summed up in floating point and may not reach 1 exactly.
        QVERIFY(qAbs(end.x() - 20.0f) < 1e-4f && qAbs(end.y() - 2.0f) < 1e-4f);
        QCOMPARE(end.z(), 0.0f);
        // The samples rise to the middle and come back: a curve, not a line.
        const QVector3D middle = info.vertices->at(1 + added / 2);
        // Start and end both lie at y = 2, so a straight line would stay there. With 10 steps the
        // conic's sample 6, at t = 0.6, is at 0.16 * 2 + 0.48 * 20 + 0.36 * 2 = 10.64.
        QVERIFY(middle.y() > 5.0f);
    }
}

void tst_GlyphOutlines::curveEndingNearTheStartKeepsItsSample()
{
    // t grows by 0.1 ten times and ends a hair below 1, so a curve back to the
    // origin lands next to it, not on it.
    Char3DInfo info;
    info.moveTo({0, 0});
    info.lineTo({640, 0});
    info.conicTo({640, 640}, {0, 0});
    info.finishContour();
    QCOMPARE(info.contours.size(), 1);
    const QList<unsigned> contour = *info.contours.first();
    // The start is vertex 0, the line adds 1 and the ten samples add 2 to 11, so the contour ends
    // on its own vertex and not on a repeated 0.
    QVERIFY(contour.constLast() != contour.constFirst());
    const QVector3D last = info.vertices->at(contour.constLast());
    QVERIFY(last.length() < 1e-6f);
    QVERIFY(!outlineSameVertex(last, info.vertices->constFirst()));
}

void tst_GlyphOutlines::loneMovesAndRepeatedPointsAddNothing()
{
    Char3DInfo info;
    info.moveTo({0, 0});
    info.moveTo({128, 128}); // the lone move before is dropped
    info.lineTo({128, 128}); // a segment between equal points
    info.lineTo({256, 128});
    info.lineTo({256, 128});
    info.lineTo({256, 256});
    info.lineTo({128, 128});
    info.moveTo({512, 512}); // and a lone move at the end
    info.finishContour();
    QCOMPARE(info.contours.size(), 1);
    // Indices begin at 1 because the dropped move leaves its vertex in the list as 0. The repeated
    // points add no index, and the last line returns to (2, 2), which is vertex 1.
    QCOMPARE(*info.contours.first(), (QList<unsigned>{1, 2, 3, 1}));
}

void tst_GlyphOutlines::contourStartingWhereThePreviousEndedKeepsItsStart()
{
    Char3DInfo info;
    info.moveTo({0, 0});
    info.lineTo({64, 0});
    info.lineTo({64, 64});
    // Same position as the last vertex of the first contour. The check for repeated points must
    // not swallow it, or the second contour would lose its start.
    info.moveTo({64, 64});
    info.lineTo({128, 64});
    info.lineTo({128, 128});
    info.lineTo({64, 64});
    info.finishContour();
    QCOMPARE(info.contours.size(), 2);
    const QList<unsigned> second = *info.contours.at(1);
    // The start, two further corners and the closing repeat of the start.
    QCOMPARE(second.size(), 4);
    QCOMPARE(second.constLast(), second.constFirst());
    QCOMPARE(info.vertices->at(second.constFirst()), QVector3D(1, 1, 0));
}

void tst_GlyphOutlines::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QByteArray() << "other error...";
    QTest::newRow("text, not a font")
        << QByteArray("hello, this is no font at all\n") << "font format is unsupported";
    QTest::newRow("empty file") << QByteArray("") << "font format is unsupported";
}

void tst_GlyphOutlines::unreadableFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // Keyed on the row's tag: if that row is renamed here or in the table alone, it goes through
    // write() and no longer tests an absent file.
    const bool missing = QTest::currentDataTag() == QLatin1String("missing file");
    const QString path = missing ? QStringLiteral("fonts/absent.ttf")
                                 : m_folder->write(QStringLiteral("broken.ttf"), bytes);
    QVERIFY(!path.isEmpty());
    TrelFreeTypeFont font;
    {
        OutlineMessageTrap trap;
        QVERIFY(!font.getFont(path, 0));
        // The whole list is compared, so both the order and the absence of further messages count:
        // first the reason, then the general failure.
        QCOMPARE(trap.lines(), (QStringList{reason, QStringLiteral("getFace failed...")}));
    }
    QVERIFY(!font.hasFace());
    // Two characters, each with a new trap, show that every request on a font without a face
    // reports once and yields an empty glyph, not just the first.
    for (char c : {'A', 'B'}) {
        OutlineMessageTrap trap;
        const TrelGlyph3D glyph = font.getGlyph3D(unsigned(c));
        QCOMPARE(trap.lines().size(), 1);
        // Only the prefix is fixed by this test; the text after it may vary.
        QVERIFY2(trap.lines().first().startsWith(QLatin1String("loadchar error: ")),
                 qPrintable(trap.lines().first()));
        QVERIFY(glyph.getRawVertexArray().isEmpty());
        QVERIFY(glyph.getRawPrimitiveSet().isEmpty());
        QCOMPARE(glyph.getHorizontalAdvance(), 0.0f);
    }
}

void tst_GlyphOutlines::bitmapFontGivesNoOutline()
{
    const QString path = m_folder->write(QStringLiteral("bitmap.bdf"), outlineBitmapFont());
    QVERIFY(!path.isEmpty());
    TrelFreeTypeFont font;
    // Opening succeeds; the lack of outlines shows only when a glyph is requested.
    QVERIFY(font.getFont(path, 0));
    // The same character twice: a repeated request has to report again and not quietly return an
    // earlier result.
    for (char c : {'A', 'A'}) {
        OutlineMessageTrap trap;
        const TrelGlyph3D glyph = font.getGlyph3D(unsigned(c));
        QCOMPARE(trap.lines(), QStringList{QStringLiteral("not a vector font")});
        QVERIFY(glyph.getRawPrimitiveSet().isEmpty());
        QCOMPARE(glyph.getWidth(), 0.0f);
    }
}

void tst_GlyphOutlines::missingCharacterGivesTheMissingGlyph()
{
    TrelFreeTypeFont font;
    QVERIFY(font.getFont(m_sans, 0));
    OutlineMessageTrap trap;
    // DejaVu Sans has no CJK ideographs: both come out as its missing-glyph box.
    const TrelGlyph3D one = font.getGlyph3D(0x4E00);
    const TrelGlyph3D other = font.getGlyph3D(0x4E01);
    // A character the font lacks is not an error: nothing is logged and the glyph has contours to
    // draw.
    QVERIFY(trap.lines().isEmpty());
    QVERIFY(!one.getRawPrimitiveSet().isEmpty());
    QCOMPARE(one.getRawVertexArray(), other.getRawVertexArray());
    QCOMPARE(one.getRawPrimitiveSet(), other.getRawPrimitiveSet());
    // Rules out that the two glyphs match merely because every character yields the same outline.
    QVERIFY(one.getRawVertexArray() != font.getGlyph3D('O').getRawVertexArray());
}

void tst_GlyphOutlines::reusedFacesGiveTheSameGlyphs()
{
    const auto outline = [](const TrelGlyph3D &glyph) {
        return std::make_pair(glyph.getRawVertexArray(), glyph.getRawPrimitiveSet());
    };
    // The reference outline comes from a font asked to use its own face, so it does not depend on
    // what the default mode shares between objects.
    TrelFreeTypeFont own(TrelFreeTypeFont::FaceReuse::OwnFace);
    QVERIFY(own.getFont(m_sans, 0));
    const auto expected = outline(own.getGlyph3D('g'));
    // Without this, two empty outlines would compare equal and the checks below would prove
    // nothing.
    QVERIFY(!expected.first.isEmpty());
    // The second pass runs after the first object is gone and meets whatever state that one left
    // behind.
    for (int k = 0; k < 2; ++k) {
        TrelFreeTypeFont cached;
        QVERIFY(cached.getFont(m_sans, 0));
        QVERIFY(outline(cached.getGlyph3D('g')) == expected);
    }
    // Another thread opens its own.
    std::pair<QList<QVector3D>, QList<QList<unsigned>>> elsewhere;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The font is created and destroyed on the worker thread. If opening fails, elsewhere
        // stays empty and the comparison with the non-empty expected outline fails on the main
        // thread.
        TrelFreeTypeFont font;
        if (font.getFont(m_sans, 0))
            elsewhere = outline(font.getGlyph3D('g'));
    }));
    thread->start();
    // The result may be read only after the thread has finished, so the wait has to succeed before
    // the comparison.
    QVERIFY(thread->wait(10000));
    QVERIFY(elsewhere == expected);
}

void tst_GlyphOutlines::changedFileIsOpenedAgain()
{
    const QString path = m_folder->add(LabelsTest::dejaVuSansFile(), QStringLiteral("simhei.ttf"));
    QVERIFY(!path.isEmpty());
    TrelFreeTypeFont first;
    QVERIFY(first.getFont(path, 0));
    // DejaVu Sans lacks this ideograph, so before holds the missing-glyph box.
    const QList<QVector3D> before = first.getGlyph3D(0x53E3).getRawVertexArray();
    // The family's file replaced by the CJK font: its ideograph, not DejaVu's box.
    QVERIFY(QFile::remove(path));
    // QFile::copy does not overwrite, so without the removal above add() would return an empty
    // path.
    QVERIFY(!m_folder->add(LabelsTest::cjkFontFile(), QStringLiteral("simhei.ttf")).isEmpty());
    TrelFreeTypeFont reference(TrelFreeTypeFont::FaceReuse::OwnFace);
    // Opened under the system path with its own face, so the expected outline cannot come from
    // anything kept for the replaced file.
    QVERIFY(reference.getFont(LabelsTest::cjkFontFile(), 0));
    const QList<QVector3D> ideograph = reference.getGlyph3D(0x53E3).getRawVertexArray();
    // Makes sure the two fonts differ here; otherwise the next check would pass even with the old
    // face.
    QVERIFY(ideograph != before);
    TrelFreeTypeFont second;
    QVERIFY(second.getFont(path, 0));
    QCOMPARE(second.getGlyph3D(0x53E3).getRawVertexArray(), ideograph);
    // The object made before the change still reads the face it opened.
    QCOMPARE(first.getGlyph3D(0x53E3).getRawVertexArray(), before);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
TREL_TEST_GUILESS_MAIN(tst_GlyphOutlines)
#include "tst_glyphoutlines.moc"
