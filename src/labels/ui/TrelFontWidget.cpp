/*
 * Gathers the settings of a text label in one panel and passes them on as TrelFontProperty
 * records. Each slot copies its control's value into a member, and sendFontProperty builds the
 * record from those members alone, so a member must be stored before the send. The depth slot only
 * stores, leaving the send to the slider's release. Raised or sunken letters and the delete mode
 * travel as separate signals. A language change goes through onSetLanguage to updateLanguae, which
 * swaps the visible font list and starts again with an empty text.
 */
#include "labels/ui/TrelFontWidget.h"

#include "labels/ui/TrelLabelsUiLog.h"
#include "widgets/TrelThemeColors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The adjacent literals join at compile time, so TREL_TEXT_COLOR has to be a macro that expands to
// a string literal. Lists, number boxes, text field and radio buttons all share this look.
const QString kFieldStyle
    = QStringLiteral("border:0px;border-color: " TREL_TEXT_COLOR ";color: " TREL_TEXT_COLOR
                     ";background-color: #1A1A1A;");

// Filling an empty combo box makes its first entry current, so a new list already has a valid
// currentText. The parent owns the list.
QComboBox *makeFamilyList(QWidget *parent, const char *name, const QStringList &families)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(families);
    list->setFixedSize(140, 30);
    list->setStyleSheet(kFieldStyle);
    return list;
}

} // namespace

TrelFontWidget::TrelFontWidget(QWidget *parent)
    : TrelFrameWidget(parent)
{
    // Comes ahead of the value changes below, which already emit the first records.
    TrelFontProperty::registerMetaType();
    buildControls();
    connectControls();
    // These run the slots, so the state and the first record come from the controls;
    // nobody is connected yet to receive them.
    m_chineseFonts->setCurrentIndex(0);
    // Index 0 is already current after the list was filled, so the setCurrentIndex call emits no
    // signal and onChangeFontType does not run. The family has to be copied by hand.
    m_fontFamily = m_chineseFonts->currentText();
    m_depthSlider->setValue(15);
    // Narrowing the range lifts the box from its initial 0 to 0.5 and already runs the slot;
    // setValue then runs it again with 4.0. The size box likewise goes from 0 to 0.1 to 3.0.
    m_thicknessBox->setRange(0.5, 20.0);
    m_thicknessBox->setValue(4.0);
    m_sizeBox->setRange(0.1, 50.0);
    m_sizeBox->setValue(3.0);
}

// Nothing is freed by hand: controls, layouts, button group and validator all have Qt parents and
// go with the panel.
TrelFontWidget::~TrelFontWidget() = default;

void TrelFontWidget::buildControls()
{
    setFixedSize(330, 270);
    setStyleSheet(QStringLiteral("background-color: rgb(39, 41, 49);"));

    m_outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(30, 30, 30, 30);
    m_grid->setVerticalSpacing(13);
    m_grid->setHorizontalSpacing(20);
    // The grid was made without a parent; adding it here hands it to the outer layout.
    m_outer->addLayout(m_grid);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label"));
    m_title->setStyleSheet(QStringLiteral("color:" TREL_BRAND_COLOR ";font: bold 17px;"));
    m_fontLabel = new QLabel(this);
    m_fontLabel->setObjectName(QStringLiteral("label_font"));
    m_thicknessLabel = new QLabel(this);
    m_thicknessLabel->setObjectName(QStringLiteral("label_thickness"));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("label_size"));
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("label_text"));

    m_chineseFonts = makeFamilyList(this, "comboBox",
                                    {QStringLiteral("simhei"), QStringLiteral("simkai"),
                                     QStringLiteral("STCAIYUN"), QStringLiteral("STLITI")});
    m_germanFonts = makeFamilyList(
        this, "comboBox_german",
        {QStringLiteral("hk-grotesk.bold"), QStringLiteral("hk-grotesk.light"),
         QStringLiteral("hk-grotesk.regular"), QStringLiteral("hk-grotesk.regular-legacy"),
         QStringLiteral("hk-grotesk.semibold")});
    m_japanFonts
        = makeFamilyList(this, "comboBox_japan",
                         {QStringLiteral("Tanugo-S-TTF-Bold"), QStringLiteral("TekitouPoem")});
    m_italyFonts
        = makeFamilyList(this, "comboBox_italy",
                         {QStringLiteral("Tanugo-S-TTF-Bold"), QStringLiteral("TekitouPoem")});
    // The Chinese list stays visible because it is also the one familyListFor gives for the
    // initial language, "english".
    m_germanFonts->hide();
    m_japanFonts->hide();
    m_italyFonts->hide();

    m_thicknessBox = new QDoubleSpinBox(this);
    m_thicknessBox->setObjectName(QStringLiteral("doubleSpinBox"));
    // The suffix is display only; valueChanged(double) still delivers the bare number.
    m_thicknessBox->setSuffix(QStringLiteral("mm"));
    m_sizeBox = new QDoubleSpinBox(this);
    m_sizeBox->setObjectName(QStringLiteral("doubleSpinBox_2"));
    m_sizeBox->setSingleStep(0.1);
    m_contentEdit = new QLineEdit(this);
    m_contentEdit->setObjectName(QStringLiteral("fontContentEdit"));
    // The pattern wants one or more characters and no whitespace, so a typed space is refused. The
    // field can still become empty, and captureString then sends an empty text.
    m_contentEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\S+$")), m_contentEdit));
    for (QWidget *field :
         std::initializer_list<QWidget *>{m_thicknessBox, m_sizeBox, m_contentEdit}) {
        field->setFixedSize(140, 30);
        field->setStyleSheet(kFieldStyle);
    }

    m_bulge = new QRadioButton(this);
    m_bulge->setObjectName(QStringLiteral("radioButton"));
    m_sunken = new QRadioButton(this);
    m_sunken->setObjectName(QStringLiteral("radioButton_2"));
    for (QRadioButton *button : {m_bulge, m_sunken}) {
        button->setFixedSize(110, 30);
        button->setStyleSheet(kFieldStyle);
    }
    m_bulgeGroup = new QButtonGroup(this);
    m_bulgeGroup->setExclusive(true);
    // The ids carry meaning: onSendRadioCheck compares the checked id with 1 to recognise sunken
    // letters.
    m_bulgeGroup->addButton(m_bulge, 0);
    m_bulgeGroup->addButton(m_sunken, 1);
    m_bulge->setChecked(true);

    m_grid->addWidget(m_title, 0, 0);
    m_grid->addWidget(m_fontLabel, 1, 0);
    // All four lists share one cell. This works as long as a single list is visible, since hidden
    // widgets take no room in the layout.
    for (QComboBox *list : {m_chineseFonts, m_germanFonts, m_japanFonts, m_italyFonts})
        m_grid->addWidget(list, 1, 1);
    m_grid->addWidget(m_thicknessLabel, 2, 0);
    m_grid->addWidget(m_thicknessBox, 2, 1);
    m_grid->addWidget(m_sizeLabel, 3, 0);
    m_grid->addWidget(m_sizeBox, 3, 1);
    m_grid->addWidget(m_textLabel, 4, 0);
    m_grid->addWidget(m_contentEdit, 4, 1);
    m_grid->addWidget(m_bulge, 5, 0);
    m_grid->addWidget(m_sunken, 5, 1);

    // Owned by the panel, placed nowhere: they keep their start values while hidden.
    m_depthLabel = new QLabel(this);
    m_depthLabel->setObjectName(QStringLiteral("label_depth"));
    m_depthSlider = new QSlider(Qt::Horizontal, this);
    m_depthSlider->setObjectName(QStringLiteral("horizontalSlider"));
    // The slider counts tenths of a millimetre, so 0 to 100 stands for 0.0 to 10.0 mm.
    m_depthSlider->setRange(0, 100);
    m_depthSlider->setSingleStep(1);
    m_depthValueLabel = new QLabel(this);
    m_depthValueLabel->setObjectName(QStringLiteral("label_depthValue"));
    m_italicBox = new QCheckBox(tr("italic"), this);
    m_italicBox->setObjectName(QStringLiteral("checkBox_italic"));
    m_boldBox = new QCheckBox(tr("bold"), this);
    m_boldBox->setObjectName(QStringLiteral("checkBox_bold"));
    m_delModeBtn = new QPushButton(tr("Delete Mode"), this);
    m_delModeBtn->setObjectName(QStringLiteral("m_pDelModeBtn"));
    m_delModeBtn->setCheckable(true);
    m_delModeBtn->setFixedSize(100, 23);
    // Qt shows children together with their parent unless they were hidden explicitly. Without
    // this loop these controls would appear unplaced on top of the panel.
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             m_depthLabel, m_depthSlider, m_depthValueLabel, m_italicBox, m_boldBox, m_delModeBtn})
        hidden->hide();

    // Must follow the creation of every label and radio button, as it dereferences them unchecked.
    retranslateUi();
}

void TrelFontWidget::connectControls()
{
    // textChanged also fires for changes made by code, so the clear() in updateLanguae reaches
    // captureString and empties the stored text too.
    connect(m_contentEdit, &QLineEdit::textChanged, this, &TrelFontWidget::captureString);
    connect(m_depthSlider, &QSlider::valueChanged, this, &TrelFontWidget::onDepthValueChanged);
    connect(m_depthSlider, &QSlider::sliderReleased, this, &TrelFontWidget::onDepthSliderReleased);
    connect(m_thicknessBox, &QDoubleSpinBox::valueChanged, this,
            &TrelFontWidget::onThicknessValueChanged);
    connect(m_sizeBox, &QDoubleSpinBox::valueChanged, this, &TrelFontWidget::onSizeValueChanged);
    connect(m_italicBox, &QCheckBox::clicked, this, &TrelFontWidget::onItalicBoxChecked);
    connect(m_boldBox, &QCheckBox::clicked, this, &TrelFontWidget::onBoldBoxChecked);
    connect(m_delModeBtn, &QPushButton::clicked, this, &TrelFontWidget::onDelModeBtnClicked);
    connect(m_chineseFonts, &QComboBox::currentTextChanged, this,
            &TrelFontWidget::onChangeFontType);
    connect(m_germanFonts, &QComboBox::currentTextChanged, this,
            &TrelFontWidget::onChangeGermanFontType);
    connect(m_japanFonts, &QComboBox::currentTextChanged, this,
            &TrelFontWidget::onChangeJapanFontType);
    connect(m_italyFonts, &QComboBox::currentTextChanged, this,
            &TrelFontWidget::onChangeItalyFontType);
    // clicked comes once per user click, while toggled would fire for both the button gained and
    // the button lost.
    connect(m_bulge, &QRadioButton::clicked, this, &TrelFontWidget::onSendRadioCheck);
    connect(m_sunken, &QRadioButton::clicked, this, &TrelFontWidget::onSendRadioCheck);
}

void TrelFontWidget::retranslateUi()
{
    m_fontLabel->setText(tr("Font"));
    m_thicknessLabel->setText(tr("Thickness"));
    m_sizeLabel->setText(tr("Size"));
    m_depthLabel->setText(tr("Depth"));
    m_bulge->setText(tr("Bulge"));
    m_sunken->setText(tr("Sunken"));
    m_textLabel->setText(tr("Text"));
    m_title->setText(tr("Label"));
}

// Style is expressed only through the file name. "STLITI" with italic and bold gives
// "stlitibi.ttf", and "hk-grotesk.bold" without either gives "hk-grotesk.bold.ttf". The combined
// case is tested first, because a single-style test would catch it otherwise.
QString TrelFontWidget::fontFileFor(const QString &family, bool italic, bool bold)
{
    QString suffix;
    if (italic && bold)
        suffix = QStringLiteral("bi");
    else if (italic)
        suffix = QStringLiteral("i");
    else if (bold)
        suffix = QStringLiteral("bd");
    return family.toLower() + suffix + QStringLiteral(".ttf");
}

void TrelFontWidget::sendFontProperty()
{
    // Rebuilt at each send, so fontFileName() matches the last record sent, even if family or
    // style was stored in between.
    m_fontFileName = fontFileFor(m_fontFamily, m_italic, m_bold);
    TrelFontProperty property;
    property.fontFile = m_fontFileName;
    property.text = m_labelText;
    property.size = m_size;
    property.thickness = m_thickness;
    property.depth = m_depth;
    emit changeFontProperty(property);
}

void TrelFontWidget::captureString()
{
    m_labelText = m_contentEdit->text();
    sendFontProperty();
}

// For 15 the label reads "1.50 mm" and m_depth becomes 1.5. No record is sent, so a drag with its
// many values causes no rebuilds; the depth goes out on release or with the next record of another
// control.
void TrelFontWidget::onDepthValueChanged(int value)
{
    m_depthValueLabel->setText(QString::number(double(value) / 10.0, 'f', 2)
                               + QStringLiteral(" mm"));
    m_depth = float(value) / 10.0f;
}

void TrelFontWidget::onDepthSliderReleased()
{
    sendFontProperty();
}

void TrelFontWidget::onThicknessValueChanged(double value)
{
    m_thickness = float(value);
    sendFontProperty();
}

void TrelFontWidget::onSizeValueChanged(double value)
{
    m_size = float(value);
    sendFontProperty();
}

void TrelFontWidget::onItalicBoxChecked(bool checked)
{
    m_italic = checked;
    sendFontProperty();
}

void TrelFontWidget::onBoldBoxChecked(bool checked)
{
    m_bold = checked;
    sendFontProperty();
}

void TrelFontWidget::onThicknessSliderReleased()
{
    sendFontProperty();
}

void TrelFontWidget::onDelModeBtnClicked(bool checked)
{
    emit changeOperationMode(checked);
}

// The three other list slots forward here, so whichever list is in use, its choice lands in the
// same m_fontFamily.
void TrelFontWidget::onChangeFontType(const QString &fonttype)
{
    m_fontFamily = fonttype;
    sendFontProperty();
}

void TrelFontWidget::onChangeGermanFontType(const QString &fonttype)
{
    onChangeFontType(fonttype);
}

void TrelFontWidget::onChangeJapanFontType(const QString &fonttype)
{
    onChangeFontType(fonttype);
}

void TrelFontWidget::onChangeItalyFontType(const QString &fonttype)
{
    onChangeFontType(fonttype);
}

void TrelFontWidget::onSendRadioCheck(bool)
{
    // The argument is ignored and the group is asked instead, since both buttons share this slot.
    // Id 0 gives true (raised), id 1 false. The signal goes out separately because the record is
    // given no field for it.
    emit sendRadioCheck(m_bulgeGroup->checkedId() != 1);
    sendFontProperty();
}

// Remembers the language and then switches the lists. Calling updateLanguae directly switches them
// too, but leaves language() at its old value.
void TrelFontWidget::onSetLanguage(const QString &language)
{
    m_language = language;
    qCDebug(lcTrelLabelsUi) << "language:" << language;
    updateLanguae(language);
}

// The comparison is exact and case sensitive: "german" selects the German list, "German" falls
// through to the Chinese one. The result is never null once buildControls has run.
QComboBox *TrelFontWidget::familyListFor(const QString &language) const
{
    if (language == QLatin1String("german"))
        return m_germanFonts;
    if (language == QLatin1String("japan"))
        return m_japanFonts;
    if (language == QLatin1String("italy"))
        return m_italyFonts;
    // "chinese", "english", "spanish", "russian" and every other language.
    return m_chineseFonts;
}

void TrelFontWidget::updateLanguae(const QString &language)
{
    // If the field held text, this already sends a record with the empty text and the previous
    // family; the final send below replaces it.
    m_contentEdit->clear();
    QComboBox *shown = familyListFor(language);
    for (QComboBox *list : {m_chineseFonts, m_germanFonts, m_japanFonts, m_italyFonts})
        list->setVisible(list == shown);
    shown->setCurrentIndex(0);
    // setCurrentIndex signals only if the index really changes. A list already at its first entry
    // stays silent, so the family is taken over here; going from "english" to "german" gives
    // "hk-grotesk.bold".
    m_fontFamily = shown->currentText();
    sendFontProperty();
}

#include "moc_TrelFontWidget.cpp"
