/*
 * Builds the progress dialog and feeds its bar. Both constructors create the widgets through
 * SetupUI() before touching them, then tie the button to reject(), so a cancel reaches the caller
 * as a rejected dialog.
 */
#include "widgets/TrelLoadingBar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

TrelLoadingBar::TrelLoadingBar(QWidget *parent)
    : QDialog(parent)
{
    SetupUI(false);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::reject);
}

TrelLoadingBar::TrelLoadingBar(int minimum, int maximum, bool, QWidget *parent)
    : QDialog(parent)
{
    setModal(true);
    SetupUI(false);
    progressBar->setMaximum(maximum);
    progressBar->setMinimum(minimum);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TrelLoadingBar::SetupUI(bool)
{
    // Custom hints with only a title leave out the system close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(364, 42);
    setMaximumSize(364, 42);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // A new bar holds -1, meaning no progress yet; 0 makes it start at a real value.
    progressBar->setValue(0);
    horizontalLayout->addWidget(progressBar);
    pushButton = new QPushButton(tr("Cancel"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    horizontalLayout->addWidget(pushButton);
    setModal(true);
}

void TrelLoadingBar::SetupConnections()
{
    connect(pushButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TrelLoadingBar::setMax(int max)
{
    progressBar->setMaximum(max);
}

void TrelLoadingBar::setMin(int min)
{
    progressBar->setMinimum(min);
}

void TrelLoadingBar::setValue(int val)
{
    progressBar->setValue(val);
}

void TrelLoadingBar::setProgress(qlonglong fraction, qlonglong total)
{
    // A total of -1 for an unknown size becomes 0, and a range of 0 to 0 shows a busy bar.
    fraction = qMax<qlonglong>(fraction, 0);
    total = qMax<qlonglong>(total, 0);
    // Narrowing to int would wrap to a negative maximum.
    while (total > std::numeric_limits<int>::max() || fraction > std::numeric_limits<int>::max()) {
        // Halving both keeps the ratio: 3 of 6 GiB becomes 805306368 of 1610612736 after two
        // rounds.
        total >>= 1;
        fraction >>= 1;
    }
    // Maximum first: the bar ignores a value outside its range.
    progressBar->setMaximum(int(total));
    progressBar->setValue(int(fraction));
}

void TrelLoadingBar::setDescription(const QString &str)
{
    setWindowTitle(str);
}

void TrelLoadingBar::useCancelButton(bool use)
{
    if (use) {
        horizontalLayout->addWidget(pushButton);
        pushButton->show();
    } else {
        // The button stays a child of the dialog, so it can be put back later.
        horizontalLayout->removeWidget(pushButton);
        pushButton->hide();
    }
}

int TrelLoadingBar::GetValue()
{
    return progressBar->value();
}

#include "moc_TrelLoadingBar.cpp"
