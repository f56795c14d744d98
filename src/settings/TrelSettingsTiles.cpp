#include "settings/TrelSettingsTiles.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelXmlText.h"
#include "scene/Singleton.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelRegularFile.h"
#include "settings/TrelSettingsLog.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelThemeColors.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QTextDocument>

namespace {

QLabel *makeTileLabel(QWidget *parent, const char *name, int x, int y, int w, int h,
                      const QString &style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    label->setStyleSheet(style);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tooltip shows rich text when the text looks like markup; names that come
// from printers and files are shown as they are.
QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

void showScaledKeepingAspect(QLabel *label, const QString &path)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        label->setPixmap(QPixmap());
        return;
    }
    label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setAlignment(Qt::AlignCenter);
}

QPushButton *makeAddButton(QWidget *parent, int w, int h)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("pushButton_add"));
    button->setGeometry(1, 1, w, h);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:" TREL_HEADER_COLOR ";background-image:url(:/image/add.png);"
        "background-repeat:no-repeat;background-position:center;border:none;}"));
    return button;
}

} // namespace

QString profileLogoPath(const QString &storedLogo)
{
    const QString logo = QFileInfo(storedLogo).fileName();
    if (logo.isEmpty())
        return {};
    const QString userLogo = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"))
                             + QStringLiteral("/profile/") + logo;
    // The image reader opens the name again: only a regular file is handed on.
    QFile file(userLogo);
    return trelOpenRegularFile(file) ? userLogo : QStringLiteral(":/image/profile/") + logo;
}

QString shortenTileText(const QString &text, int n)
{
    if (n < 0 || text.size() <= n)
        return text;
    int cut = n;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}

// ---------------------------------------------------------------------------

PrinterTypeInfoWnd::PrinterTypeInfoWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrinterTypeInfoWnd"));
    setFixedSize(120, 110);
    setStyleSheet(
        QStringLiteral("background-color:" TREL_HEADER_COLOR ";color:white;border:none;"));
    img_path = makeTileLabel(this, "img_path", 1, 5, 106, 71,
                             QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path->setAlignment(Qt::AlignCenter);
    name = makeTileLabel(this, "name", 1, 76, 106, 31,
                         QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    name->setAlignment(Qt::AlignCenter);
    selected_icon = makeTileLabel(this, "selected_icon", 280, 4, 26, 26,
                                  QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
}

void PrinterTypeInfoWnd::setImgPath(QString path)
{
    showScaledKeepingAspect(img_path, path);
}

void PrinterTypeInfoWnd::setName(QString text)
{
    name->setText(text);
    m_name = text;
}

void PrinterTypeInfoWnd::setSelectedIcon(QString path)
{
    selected_icon->setPixmap(QPixmap(path));
    selected_icon->resize(25, 25);
    selected_icon->setAlignment(Qt::AlignTop);
}

// ---------------------------------------------------------------------------

ModelTypeWnd::ModelTypeWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ModelTypeWnd"));
    setFixedSize(110, 110);
    setStyleSheet(QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path = makeTileLabel(this, "img_path", 1, 5, 106, 71,
                             QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path->setAlignment(Qt::AlignCenter);
    name = makeTileLabel(
        this, "name", 1, 76, 106, 31,
        QStringLiteral("background-color:" TREL_PANEL_COLOR ";color:#ffffff;font-size:13px;"));
    name->setAlignment(Qt::AlignCenter);
}

void ModelTypeWnd::setImgPath(QString path)
{
    showScaledKeepingAspect(img_path, path);
}

void ModelTypeWnd::setName(QString text)
{
    name->setText(shortenTileText(text, 15));
}

void ModelTypeWnd::setTitle(QString) {}

// ---------------------------------------------------------------------------

PrinterInfoWnd::PrinterInfoWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrinterInfoWnd"));
    setFixedSize(325, 126);
    setStyleSheet(QStringLiteral("border-color:red"));
    const QString dark
        = QStringLiteral("background-color:" TREL_PANEL_COLOR ";color:white;border:none;");
    const QString light
        = QStringLiteral("background-color:" TREL_HEADER_COLOR ";color:white;border:none;");
    const QString caption = QStringLiteral("padding-left:5px;");
    makeTileLabel(this, "label", 2, 1, 91, 36, dark + caption)->setText(tr("Alias:"));
    makeTileLabel(this, "label_2", 2, 38, 91, 36, light + caption)->setText(tr("SN:"));
    makeTileLabel(this, "label_3", 2, 75, 91, 36, dark + caption)->setText(tr("IP Address:"));
    alias_val = makeTileLabel(this, "alias_val", 91, 1, 224, 36, dark);
    sn_val = makeTileLabel(this, "sn_val", 91, 38, 224, 36, light);
    ip_val = makeTileLabel(this, "ip_val", 91, 75, 224, 36, dark);
    wifi_state = makeTileLabel(this, "wifi_state", 285, 10, 20, 20,
                               QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
}

void PrinterInfoWnd::setAlias(QString alias)
{
    alias_val->setText(alias);
    alias_val->setToolTip(plainToolTip(alias));
}

void PrinterInfoWnd::setSN(QString sn)
{
    sn_val->setText(shortenTileText(sn, 28));
    sn_val->setToolTip(plainToolTip(sn));
}

void PrinterInfoWnd::setIp(QString ip)
{
    ip_val->setText(ip);
}

void PrinterInfoWnd::setIsConnectState(bool linked)
{
    m_linked = linked;
    wifi_state->setPixmap(QPixmap(linked ? QStringLiteral(":/image/wifi_link_yes.png")
                                         : QStringLiteral(":/image/wifi_link_no.png")));
    wifi_state->resize(20, 20);
    wifi_state->setScaledContents(true);
}

// ---------------------------------------------------------------------------

PrinterAddButton::PrinterAddButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrinterAddButton"));
    setFixedSize(325, 105);
    pushButton_add = makeAddButton(this, 315, 105);
    loading = makeTileLabel(this, "loading", 80, 30, 41, 41,
                            QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    connect(pushButton_add, &QPushButton::clicked, this,
            &PrinterAddButton::on_pushButton_add_clicked);
}

void PrinterAddButton::setLoading(QString path)
{
    if (QMovie *old = loading->movie()) {
        loading->setMovie(nullptr);
        delete old;
    }
    if (path.isEmpty()) {
        loading->clear();
        return;
    }
    auto *movie = new QMovie(path, QByteArray(), loading);
    loading->setMovie(movie);
    movie->start();
}

void PrinterAddButton::on_pushButton_add_clicked()
{
    emit editPrinterFinished(0);
}

// ---------------------------------------------------------------------------

ProfileInfoWnd::ProfileInfoWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileInfoWnd"));
    setFixedSize(110, 110);
    setStyleSheet(QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path = makeTileLabel(this, "img_path", 1, 1, 106, 63,
                             QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path->setMinimumSize(106, 60);
    img_path->setLayoutDirection(Qt::LeftToRight);
    img_path->setAlignment(Qt::AlignCenter);
    title = makeTileLabel(
        this, "title", 1, 86, 106, 21,
        QStringLiteral("background-color:" TREL_PANEL_COLOR ";color:#9399A8;border:none;"));
    title->setAlignment(Qt::AlignCenter);
    Application = makeTileLabel(
        this, "Application", 1, 65, 106, 21,
        QStringLiteral("background-color:" TREL_PANEL_COLOR ";color:white;border:none;"));
    Application->setAlignment(Qt::AlignCenter);
}

void ProfileInfoWnd::setImgPath(QString path)
{
    QImage image(path);
    if (image.isNull()) {
        img_path->setPixmap(QPixmap());
        return;
    }
    img_path->setPixmap(
        QPixmap::fromImage(image.scaled(110, 63, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    img_path->setAlignment(Qt::AlignCenter);
}

void ProfileInfoWnd::setMaterial(QString material)
{
    img_path->setStyleSheet(
        QStringLiteral("background-color:" TREL_HEADER_COLOR
                       ";padding-left:5px;padding-right:5px;font-size:18px;color:white;"));
    img_path->setWordWrap(true);
    img_path->setText(material);
}

void ProfileInfoWnd::setTitle(QString text)
{
    title->setText(text);
}

void ProfileInfoWnd::setApplication(QString application)
{
    Application->setText(shortenTileText(application, 12));
}

// ---------------------------------------------------------------------------

ManufacturerInfoWnd::ManufacturerInfoWnd(QWidget *parent)
    : QWidget(parent)
    , m_propertyManager(Singleton<TrelPrinterPropertyManager>::getInstance())
{
    setObjectName(QStringLiteral("ManufacturerInfoWnd"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(106, 110);
    setStyleSheet(QStringLiteral("background-color:" TREL_HEADER_COLOR ";color:#ffffff;"));
    img_path = makeTileLabel(this, "img_path", 1, 5, 106, 71,
                             QStringLiteral("background-color:" TREL_HEADER_COLOR ";"));
    img_path->setAlignment(Qt::AlignCenter);
    title = makeTileLabel(this, "title", 1, 76, 106, 31,
                          QStringLiteral("background-color:" TREL_PANEL_COLOR ";"));
    title->setAlignment(Qt::AlignCenter);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setGeometry(1, 76, 106, 31);
    lineEdit->setAlignment(Qt::AlignCenter);
    lineEdit->setFocusPolicy(Qt::ClickFocus);
    // The manufacturer's name goes into the printer file.
    lineEdit->setValidator(new TrelXmlTextValidator(lineEdit));
    lineEdit->setStyleSheet(
        QStringLiteral("QLineEdit{border:none;padding:0 8px;selection-background-color:darkgray;"
                       "background-color:" TREL_PANEL_COLOR ";color:#ffffff;}"));
    connect(lineEdit, &QLineEdit::textEdited, this, &ManufacturerInfoWnd::on_lineEdit_textEdited);
    connect(lineEdit, &QLineEdit::editingFinished, this,
            &ManufacturerInfoWnd::on_lineEdit_editingFinished);
    retranslateText();
    retranslateUi();
    lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
}

void ManufacturerInfoWnd::retranslateText()
{
    m_textWarning = tr("Warning");
    m_textDuplicate = tr("Manufacturers cannot have duplicate names.");
    m_textOk = tr("OK");
}

void ManufacturerInfoWnd::retranslateUi()
{
    setWindowTitle(QStringLiteral("Form"));
}

void ManufacturerInfoWnd::setImgPath(QString path)
{
    QImage image(path);
    img_path->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    img_path->setAlignment(Qt::AlignCenter);
}

void ManufacturerInfoWnd::setName(QString text)
{
    title->hide();
    lineEdit->setText(text);
    m_name = text;
    m_oldName = text;
}

bool ManufacturerInfoWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == title && event->type() == QEvent::MouseButtonDblClick)
        lineEdit->setText(title->text());
    return QWidget::eventFilter(watched, event);
}

void ManufacturerInfoWnd::on_lineEdit_textEdited(const QString &) {}

void ManufacturerInfoWnd::on_lineEdit_editingFinished()
{
    if (m_renaming)
        return;
    m_newName = lineEdit->text().trimmed();
    if (m_newName == m_oldName) {
        lineEdit->setText(m_oldName);
        return;
    }
    // A name another manufacturer of this printer holds is refused whatever
    // indications that one serves: the store renames and deletes by name.
    Company existing;
    m_propertyManager->ReadUserPrinters();
    if (!m_newName.isEmpty()
        && m_propertyManager->containsCompanyInUserMemory(m_printerType, m_printerSn, m_newName,
                                                          existing)) {
        lineEdit->setText(m_oldName);
        m_renaming = true;
        TrelMessageBox::warning(nullptr, QPoint(), m_textWarning, m_textDuplicate, m_textOk);
        m_renaming = false;
        return;
    }
    m_newCompany = Company();
    m_newCompany.name = m_newName;
    if (const TrelOutcome renamed = m_propertyManager->updateCompanyInUserProperty(
            m_printerType, m_printerSn, m_oldName, m_newCompany);
        !renamed)
        qCDebug(lcTrelSettings).noquote() << "manufacturer not renamed:" << renamed.message;
    // The list rebuilds at once and hides this tile, whose field then loses focus
    // and reports the end of editing a second time.
    // A later end of editing on this tile, before the rebuild's deferred deletion
    // takes it, then finds nothing to rename.
    if (!m_newName.isEmpty()) {
        m_oldName = m_newName;
        lineEdit->setText(m_newName);
    }
    m_renaming = true;
    emit editManufacturerFinished(m_newName);
    m_renaming = false;
}

// ---------------------------------------------------------------------------

ManufacturerAddButton::ManufacturerAddButton(QWidget *parent)
    : QWidget(parent)
    , m_propertyManager(Singleton<TrelPrinterPropertyManager>::getInstance())
{
    setObjectName(QStringLiteral("ManufacturerAddButton"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(110, 110);
    pushButton_add = makeAddButton(this, 106, 106);
    connect(pushButton_add, &QPushButton::clicked, this,
            &ManufacturerAddButton::on_pushButton_add_clicked);
}

void ManufacturerAddButton::on_pushButton_add_clicked()
{
    const QString name = m_propertyManager->getNewValidCompanyName(
        m_printerType, m_printerSn, QStringLiteral("New Manufacturer"));
    if (name.isEmpty())
        return;
    Company company;
    company.name = name;
    if (const TrelOutcome added = m_propertyManager->addCompany2UserProperty(
            m_printerType, m_printerSn, company, m_modelType);
        !added)
        qCDebug(lcTrelSettings).noquote() << "manufacturer not added:" << added.message;
    emit editManufacturerFinished(name);
    emit editProfileFinished(QString());
}

// ---------------------------------------------------------------------------

ProfileAddButton::ProfileAddButton(QWidget *parent)
    : QWidget(parent)
    , m_propertyManager(Singleton<TrelPrinterPropertyManager>::getInstance())
{
    setObjectName(QStringLiteral("ProfileAddButton"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(110, 110);
    pushButton_add = makeAddButton(this, 106, 106);
    connect(pushButton_add, &QPushButton::clicked, this,
            &ProfileAddButton::on_pushButton_add_clicked);
}

bool ProfileAddButton::isVirtualPrinterSerial(const QString &sn)
{
    return sn == QLatin1String("trel3dkovavirtualprinter")
           || sn == QLatin1String("trel3dcrest2plusvirtualprinter")
           || sn == QLatin1String("trel3dcrest2hplusvirtualprinter")
           || sn == QLatin1String("trel3dkovahvirtualprinter");
}

SupportsParameter ProfileAddButton::supportsForIndication(const QString &indication)
{
    struct Row
    {
        float lift, spacing, diameter, headLength, touchPoint;
        const char *headType;
        const char *baseType;
    };
    Row row{4.0f, 4.0f, 1.2f, 3.0f, 0.5f, "100%", "Point"};
    if (indication == QLatin1String("Temporary C&B")
        || indication == QLatin1String("Permanent C&B"))
        row = {4.0f, 3.0f, 1.8f, 1.8f, 0.8f, "100%", "Full"};
    else if (indication == QLatin1String("Diagnostic Model")
             || indication == QLatin1String("Indirect Bonding Tray"))
        row = {0.0f, 3.0f, 1.8f, 1.8f, 0.8f, "100%", "Full"};
    else if (indication == QLatin1String("Dental Casting"))
        row = {4.0f, 2.5f, 0.9f, 0.9f, 0.5f, "50%", "Full"};
    else if (indication == QLatin1String("Splint") || indication == QLatin1String("Gingiva Mask"))
        row = {4.0f, 4.0f, 1.2f, 3.0f, 0.5f, "100%", "Full"};
    else if (indication == QLatin1String("Custom Tray"))
        row = {4.0f, 4.0f, 1.2f, 3.0f, 0.7f, "100%", "Full"};
    else if (indication == QLatin1String("Direct Aligner"))
        row = {4.0f, 4.0f, 1.0f, 2.0f, 0.3f, "100%", "Full"};

    SupportsParameter supports;
    supports._LiftHeight = row.lift;
    supports._Spacing = row.spacing;
    supports._Diameter = row.diameter;
    supports._HeadLength = row.headLength;
    supports._TouchPointSize = row.touchPoint;
    supports._HeadType = QString::fromLatin1(row.headType);
    supports._BaseType = QString::fromLatin1(row.baseType);
    return supports;
}

void ProfileAddButton::on_pushButton_add_clicked()
{
    Profile profile;
    m_propertyManager->getFirstProfileInDefault(m_printerType, profile);

    TrelPrinterProperty record;
    if (isVirtualPrinterSerial(m_printerSn)) {
        m_printerProperty
            = m_propertyManager->getFirstPrinterPropertyFromDefaultMemory(m_printerType);
        record = m_printerProperty;
    } else if (m_propertyManager->containsPrinterTypeInUserMemory(m_printerType)) {
        record = m_propertyManager->getPrinterPropertyFromUserMemory(m_printerType, m_printerSn);
    } else {
        // A type the user file lacks gets its Device from the first built-in printer.
        m_printerProperty
            = m_propertyManager->getFirstPrinterPropertyFromDefaultMemory(m_printerType);
        if (const TrelOutcome added = m_propertyManager->addDevice2UserProperty(m_printerProperty);
            !added)
            qCDebug(lcTrelSettings).noquote() << "printer type not stored:" << added.message;
        m_propertyManager->clearProfileInUserMemory(m_printerType, m_manufacturer);
        record = m_printerProperty;
    }

    profile.name = m_propertyManager->getNewValidProfileName(m_printerType, m_printerSn,
                                                             QStringLiteral("New Profile"));
    if (profile.name.isEmpty())
        return;
    profile.material.clear();
    profile.application.clear();
    profile.logoPath.clear();
    profile.modelType.clear();
    profile.slice.shrink_in = 0.0;
    profile.slice.shrink_out = 0.0;
    profile.slice.shrink_in_bottom = 0.0;
    profile.slice.shrink_out_bottom = 0.0;
    profile.slice.offset_x = 1.0f;
    profile.slice.offset_y = 1.0f;
    profile.slice.offset_z = 1.0f;
    profile.supports = supportsForIndication(m_modelType);

    const TrelResult<QString> stored = m_propertyManager->addProfile2UserProperty(
        record, profile, m_printerType, m_printerSn, m_manufacturer, m_modelType);
    if (!stored)
        return;
    emit editProfileFinished(stored.value);
    emit showProfileFinished(stored.value);
}

#include "moc_TrelSettingsTiles.cpp"
