/*
 * Drives the size and mode boxes of the support edit page and reads the outcome from the support's
 * nodes, the undo stack and the stored parameters. QtTest runs init before each test; it wires
 * container and manager to each other, puts one post into a bench and selects it, so a test begins
 * with a picked support and one entry on the undo stack. The touch point and diameter boxes hold
 * diameters while the nodes hold radii, so the expected numbers differ by a factor of two.
 */
#include "../SupportEditFixture.h"
#include "SupportUiTestSupport.h"
#include "TrelTestMain.h"

#include "support/ui/TrelEditSupportUI.h"
#include "support/ui/TrelSupportUIContainer.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace fx = SupportEditFixture;

// The edit page is never shown in the window; its size boxes reach the manager through
// the real container, the manager being the container's support observer and telling it
// the selected support's sizes back.
class tst_EditPageSizes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SupportUiTest::reset(QStringLiteral("Splint"));
        m_parent = std::make_unique<QWidget>();
        m_container = new TrelSupportUIContainer(m_parent.get());
        m_bench = std::make_unique<fx::Bench>();
        m_container->setSupportInstanceObserver(&m_bench->manager);
        m_bench->manager.addUIDelegate(m_container);
        m_post = fx::post(0, 0);
        m_bench->give(m_bench->a.data(), m_post);
        // Selecting comes last, when the post is in the bench and the manager has a delegate to
        // tell the sizes to.
        m_bench->manager.onSelectedSupport(fx::pieceOf(m_post.at(0)).data());
    }
    void cleanup()
    {
        // The bench goes first, while the container that its manager holds as a delegate is still
        // alive.
        m_bench.reset();
        m_parent.reset();
    }

    void selectionShowsTheSupport()
    {
        Ui_EditSupportUI *ui = m_container->editPage()->form();
        QCOMPARE(ui->m_TouchPointSize->value(), 0.6);
        QCOMPARE(ui->m_Diameter->value(), 1.0);
        QCOMPARE(ui->m_HeadLength->value(), 1.0);
    }

    void oneTouchStepIsOneUndoStep()
    {
        QDoubleSpinBox *box = m_container->editPage()->form()->m_TouchPointSize;
        box->stepDown();
        emit box->editingFinished();
        QCOMPARE(m_bench->stack.count(), 2);
        // The box went from 0.6 to 0.5, a radius of 0.25; the second step to 0.4 gives 0.2.
        QCOMPARE(m_post.at(0)->startRadius, 0.25f);
        box->stepDown();
        emit box->editingFinished();
        QCOMPARE(m_bench->stack.count(), 3);
        QCOMPARE(m_post.at(0)->startRadius, 0.2f);
        m_bench->stack.undo();
        QCOMPARE(m_post.at(0)->startRadius, 0.25f);
    }

    void oneDiameterEditIsOneUndoStep()
    {
        QDoubleSpinBox *box = m_container->editPage()->form()->m_Diameter;
        box->stepDown();
        box->stepDown();
        // Two steps of 0.1 take the diameter from 1.0 to 0.8, and the node follows at once. The
        // undo entry appears only with editingFinished, so one undo takes back both steps.
        QCOMPARE(m_post.at(3)->startRadius, 0.4f);
        QCOMPARE(m_bench->stack.count(), 1);
        emit box->editingFinished();
        QCOMPARE(m_bench->stack.count(), 2);
        QCOMPARE(m_post.at(4)->startRadius, 0.4f);
        m_bench->stack.undo();
        QCOMPARE(m_post.at(3)->startRadius, 0.5f);
        QCOMPARE(m_post.at(4)->startRadius, 0.5f);
    }

    void styleIsStoredByItsNumber()
    {
        // The Mode selector is hidden; the test sets it.
        QSignalSpy mode(&m_bench->manager, &TrelSupportManager::sig_supportEditModeChanged);
        QComboBox *box = m_container->editPage()->form()->m_mode;
        // With a text that is no mode name, the stored style can only come from the index.
        box->setItemText(1, QStringLiteral("Erweitert"));
        box->setCurrentIndex(1);
        QCOMPARE(SupportUiTest::params()->editModeStyle(), TrelSupportParam::EDIT_ADVANCED);
        QCOMPARE(mode.count(), 1);
        box->setCurrentIndex(0);
        QCOMPARE(SupportUiTest::params()->editModeStyle(), TrelSupportParam::EDIT_NORMAL);
        QCOMPARE(mode.count(), 2);
    }

private:
    std::unique_ptr<QWidget> m_parent;
    TrelSupportUIContainer *m_container = nullptr;
    std::unique_ptr<fx::Bench> m_bench;
    QList<fx::NodePtr> m_post;
};

TREL_TEST_WIDGETS_MAIN(tst_EditPageSizes)
#include "tst_editpagesizes.moc"
