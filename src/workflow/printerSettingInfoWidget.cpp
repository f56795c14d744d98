/*
 * Builds a strip of four columns, each with a header label above a value label, and fills it from
 * a list of texts. The constructor creates the labels and ends in retranslateUi(), which writes
 * the headers and then shows the stored texts again. The texts outlive a language change because
 * they are kept beside the labels.
 */
#include "workflow/printerSettingInfoWidget.h"

#include "widgets/TrelThemeColors.h"

#include <QGridLayout>
#include <QLabel>

printerSettingInfoWidget::printerSettingInfoWidget(QWidget *parent)
    : TrelFrameWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(685, 64);
    // Created before the other labels and kept out of the grid, so it stays beneath them.
    auto *background = new QLabel(this);
    background->setObjectName(QStringLiteral("label_9"));
    background->setGeometry(0, 0, 684, 61);
    background->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(0);
    for (int column = 0; column < 4; ++column) {
        auto *header = new QLabel(this);
        auto *value = new QLabel(this);
        for (QLabel *label : {header, value}) {
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumSize(170, 31);
        }
        header->setStyleSheet(QStringLiteral("background-color:#2e313a;color:white;"));
        value->setStyleSheet(QStringLiteral("background-color:" TREL_PANEL_COLOR ";color:white;"));
        grid->addWidget(header, 0, column);
        grid->addWidget(value, 1, column);
        m_headers.append(header);
        m_values.append(value);
    }
    retranslateUi();
}

void printerSettingInfoWidget::setmPrintSettingsInfo(const QList<QString> &texts)
{
    m_texts = texts;
    // A short list blanks the remaining columns; texts past the fourth are stored but not shown.
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(i < texts.size() ? texts[i] : QString());
    update();
}

void printerSettingInfoWidget::setmPrintSettingsInfo()
{
    // With nothing stored the value labels stay as they are.
    if (!m_texts.isEmpty())
        setmPrintSettingsInfo(m_texts);
}

void printerSettingInfoWidget::retranslateUi()
{
    const QStringList headers{tr("Printer Type"), tr("Printer"), tr("Indication"), tr("Thickness")};
    for (int i = 0; i < m_headers.size(); ++i)
        m_headers[i]->setText(headers.value(i));
    setmPrintSettingsInfo();
}

#include "moc_printerSettingInfoWidget.cpp"
