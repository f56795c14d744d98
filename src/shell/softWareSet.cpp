/*
 * Builds the language dialog by hand and turns clicks on its widgets into signals for whoever
 * applies the choice. The widgets' object names carry the wiring: connectSlotsByName() matches
 * them with the on_<name>_<signal> slots at the end of the constructor. The radio buttons share an
 * exclusive group, which is where the current choice is stored. setLanguageCheck() changes that
 * choice from outside and checkedLanguage() reads it back.
 */
#include "shell/softWareSet.h"

#include "widgets/TrelThemeColors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

softWareSet::softWareSet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("softWareSet"));
    resize(571, 143);
    // Qt::Window keeps this a top-level window even with a parent. Being frameless, it gets no
    // title bar or close button from the system, so the dialog brings its own.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("border-radius: 4px"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_3"));
    m_title->setGeometry(21, 13, 61, 31);
    m_title->setStyleSheet(
        QStringLiteral("font: 20pt \"Arial\";\ncolor:" TREL_BRAND_COLOR ";\n\n\n\n\n"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    m_close->setGeometry(510, 20, 23, 23);
    m_close->setFixedSize(23, 23);

    auto *layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(21, 60, 521, 41);
    auto *grid = new QGridLayout(layoutWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    const QString style = QStringLiteral("color:#c8c9cc;\nfont-weight:bold;\nfont-size:15px;");
    m_languageLabel = new QLabel(layoutWidget);
    m_languageLabel->setObjectName(QStringLiteral("label"));
    m_languageLabel->setStyleSheet(style);
    grid->addWidget(m_languageLabel, 0, 0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // Pointers to the members, so that the loop can fill them in. The position in the array is
    // also the order on screen: button i goes to grid column i + 1, since column 0 holds the
    // label.
    QRadioButton **buttons[] = {&m_english, &m_chinese, &m_spanish, &m_german, &m_russian};
    // These names are part of the wiring. "chiness" has to match on_chiness_clicked() letter for
    // letter, so renaming one without the other silently cuts the button off.
    const char *const names[] = {"english", "chiness", "Spanish", "German", "Russian"};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = new QRadioButton(layoutWidget);
        (*buttons[i])->setObjectName(QLatin1String(names[i]));
        (*buttons[i])->setStyleSheet(style);
        grid->addWidget(*buttons[i], 0, i + 1);
        m_group->addButton(*buttons[i]);
    }

    m_miniLabel = new QLabel(this);
    m_miniLabel->setObjectName(QStringLiteral("label_2"));
    m_miniLabel->setGeometry(20, 120, 191, 16);
    m_miniLabel->setEnabled(false);
    m_miniLabel->hide();
    // Disabled and hidden, so the user cannot toggle it; a change made in code would still reach
    // on_checkBox_stateChanged().
    m_mini = new QCheckBox(this);
    m_mini->setObjectName(QStringLiteral("checkBox"));
    m_mini->setGeometry(240, 120, 41, 19);
    m_mini->setEnabled(false);
    m_mini->hide();

    // Needs every label and button to exist, since it sets their texts through the member
    // pointers.
    retranslateUi();
    // Has to stay last: it looks up the children by object name and would miss any created or
    // named later.
    QMetaObject::connectSlotsByName(this);
}

softWareSet::~softWareSet() = default;

void softWareSet::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("softWareSet", "Dialog"));
    m_title->setText(QCoreApplication::translate("softWareSet", "set"));
    m_languageLabel->setText(QCoreApplication::translate("softWareSet", "language"));
    m_english->setText(QCoreApplication::translate("softWareSet", "English"));
    m_chinese->setText(QCoreApplication::translate("softWareSet", "Chinese"));
    m_spanish->setText(QCoreApplication::translate("softWareSet", "Spanish"));
    m_german->setText(QCoreApplication::translate("softWareSet", "German"));
    m_russian->setText(QCoreApplication::translate("softWareSet", "Russian"));
    m_miniLabel->setText(QCoreApplication::translate("softWareSet", "Buildding platform-Mini"));
}

// The comparison is case-sensitive: "english" and "en_US" match, "English" does not. Without a
// match the button checked before stays checked. setChecked() does not emit clicked(), so
// preselecting a language sends none of the sig_ signals.
void softWareSet::setLanguageCheck(const QString &language)
{
    const QPair<QStringList, QRadioButton *> table[] = {
        {{QStringLiteral("english"), QStringLiteral("en_US")}, m_english},
        {{QStringLiteral("chinese"), QStringLiteral("zh_CN")}, m_chinese},
        {{QStringLiteral("spanish"), QStringLiteral("es_ES")}, m_spanish},
        {{QStringLiteral("russian"), QStringLiteral("ru_RU")}, m_russian},
        {{QStringLiteral("german"), QStringLiteral("ge_GE")}, m_german},
    };
    for (const auto &row : table) {
        if (row.first.contains(language)) {
            row.second->setChecked(true);
            return;
        }
    }
}

// The result is an object name such as "chiness" or "Spanish", a different spelling from the names
// setLanguageCheck() accepts; only "english" fits both.
QString softWareSet::checkedLanguage() const
{
    QAbstractButton *checked = m_group->checkedButton();
    return checked ? checked->objectName() : QString();
}

// Type 1 is reported as true, any other value as false.
void softWareSet::onSetTrayType(int type)
{
    emit sig_miniPlatForm(type == 1);
}

// clicked() also fires for the button that is already checked, so receivers of this and the other
// language signals can get the same choice twice in a row.
void softWareSet::on_english_clicked()
{
    emit sig_english();
}

void softWareSet::on_chiness_clicked()
{
    emit sig_chiness();
}

void softWareSet::on_Spanish_clicked()
{
    emit sig_spanish();
}

void softWareSet::on_German_clicked()
{
    emit sig_german();
}

void softWareSet::on_Russian_clicked()
{
    emit sig_russian();
}

void softWareSet::on_checkBox_stateChanged(int)
{
    emit sig_miniPlatForm(m_mini->isChecked());
}

// Hiding keeps the object and its checked button for the next time it is shown.
void softWareSet::on_close_btn_clicked()
{
    hide();
}

void softWareSet::on_confirm_btn_clicked()
{
    hide();
}

// The rounded rectangle is drawn last and spans the whole widget in the same colour, so it covers
// the inset one. The painter ends before the base class runs, because a widget takes one active
// painter at a time.
void softWareSet::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(39, 41, 49));
    painter.drawRect(12, 12, width() - 24, height() - 24);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(rect(), 5, 5);
    painter.end();
    QDialog::paintEvent(event);
}

#include "moc_softWareSet.cpp"
