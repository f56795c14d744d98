#include "network/ui/upGradeInfo.h"

#include "network/TrelWebService.h"
#include "network/ui/TrelNetworkUiLog.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

void Ui_upGradeInfo::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("upGradeInfo"));
    dialog->resize(552, 479);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    // Its looks come from the application style sheet, by the object names below.

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 551, 38);
    widget->setAttribute(Qt::WA_StyledBackground);
    title_label = new QLabel(widget);
    title_label->setObjectName(QStringLiteral("title_label"));
    title_label->setGeometry(20, 0, 511, 38);
    title_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = title_label->font();
    bold.setBold(true);
    title_label->setFont(bold);
    title_label->setTextFormat(Qt::PlainText);
    title_label->setText(QStringLiteral("New Version Available"));

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(30, 50, 491, 40);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("A newer version is available. Would you like you update now?"));

    textEdit = new QTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(30, 95, 491, 321);
    textEdit->setAcceptRichText(false);
    // One endless word must not cost a layout pass per character.
    textEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    pushButton_2 = new QPushButton(dialog);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setGeometry(30, 432, 121, 31);
    pushButton_2->setText(QStringLiteral("Skip"));

    OK = new QPushButton(dialog);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(400, 432, 121, 31);
    OK->setText(QStringLiteral("Update"));

    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(180, 432, 200, 31);
    label_2->setText(QStringLiteral("TextLabel"));

    QMetaObject::connectSlotsByName(dialog);
}

upGradeInfo::upGradeInfo(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_upGradeInfo>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_ui->label_2->hide();
}

upGradeInfo::~upGradeInfo() = default;

QString upGradeInfo::boundedText(const QString &text, int maximum)
{
    if (text.size() <= maximum)
        return text;
    // A cut between the halves of a surrogate pair would leave half a character.
    int end = maximum;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

void upGradeInfo::setUpGradeInfo(const QString &url, const QString &title, const QString &version,
                                 const QString &msg)
{
    // Everything here comes from a server: shown as plain text only, so that no markup in
    // it makes the dialog load an image, a local file or an address, and cut to a length
    // that lays out at once.
    if (!title.isEmpty())
        m_ui->title_label->setText(boundedText(title, MaximumTitleLength));
    QString notes = boundedText(msg, MaximumNotesLength);
    if (notes.size() < msg.size())
        notes += QLatin1Char('\n') + QString::fromLatin1(RestOnReleasePage);
    if (!version.isEmpty())
        m_ui->label->setText(boundedText(version, MaximumTitleLength));
    m_url = url;
    m_version = version;
    // An address the browser must not be handed stays readable in the notes only.
    const bool openable = TrelWebService::isHttpsPage(QUrl(url));
    m_ui->OK->setVisible(openable);
    if (!openable && !url.isEmpty())
        notes += QLatin1Char('\n') + boundedText(url, MaximumTitleLength);
    m_ui->textEdit->setPlainText(notes);
    m_ui->textEdit->setEnabled(false);
}

void upGradeInfo::on_OK_clicked()
{
    if (!TrelWebService::openHttpsPage(QUrl(m_url)))
        qCDebug(lcTrelNetworkUi) << "upGradeInfo"
                                 << "download address not opened";
}

void upGradeInfo::on_pushButton_2_clicked()
{
    hide();
}

#include "moc_upGradeInfo.cpp"
