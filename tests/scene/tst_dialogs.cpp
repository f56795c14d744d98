/*
 * Checks that dialog requests count as cancelled while no provider is installed, and that a
 * TrelScriptedDialogs object answers them for as long as it lives. Its answers are used up in
 * order, and its records show what was asked.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "scene/TrelDialogs.h"

class tst_Dialogs : public QObject
{
    Q_OBJECT
private slots:
    void cancelsWithoutProvider();
    void scriptedAnswersInOrder();
};

void tst_Dialogs::cancelsWithoutProvider()
{
    QVERIFY(TrelDialogs::getSaveFileName(nullptr, QStringLiteral("Save"), {}, {}).isEmpty());
    TrelMessageRequest request;
    request.text = QStringLiteral("Hello");
    QCOMPARE(TrelDialogs::message(request), int(TrelMessageClosed));
}

// The inner block sets the provider's lifetime: the last check needs it destroyed first.
void tst_Dialogs::scriptedAnswersInOrder()
{
    {
        TrelScriptedDialogs dialogs;
        dialogs.saveFileNames << QStringLiteral("/tmp/a.stl");
        dialogs.messageAnswers << TrelMessageNo << TrelMessageYes;
        QCOMPARE(TrelDialogs::getSaveFileName(nullptr, {}, {}, {}), QStringLiteral("/tmp/a.stl"));
        // The single scripted name is already used, so the second request comes back empty, as if
        // cancelled.
        QVERIFY(TrelDialogs::getSaveFileName(nullptr, {}, {}, {}).isEmpty());
        TrelMessageRequest request;
        request.text = QStringLiteral("first");
        QCOMPARE(TrelDialogs::message(request), int(TrelMessageNo));
        request.text = QStringLiteral("second");
        QCOMPARE(TrelDialogs::message(request), int(TrelMessageYes));
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.at(1).text, QStringLiteral("second"));
        // Counts requests, not answers: the one that found no name is included.
        QCOMPARE(dialogs.fileDialogCount, 2);
    }
    // The scripted provider uninstalls itself.
    QCOMPARE(TrelDialogs::message(TrelMessageRequest()), int(TrelMessageClosed));
}

TREL_TEST_GUILESS_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
