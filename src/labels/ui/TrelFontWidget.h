#pragma once

#include "labels/TrelFontProperty.h"
#include "widgets/TrelWidget.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;

// The side panel of the text mode: label text, font family (a list per interface
// language), thickness, size and raised or engraved letters. Every change goes out at
// once as one record, so that the placement rebuilds its letters while the user types.
// The depth slider, the style boxes and "Delete Mode" are made and connected but placed
// in no layout, so they stay hidden with their start values.
class TrelFontWidget : public TrelFrameWidget
{
    Q_OBJECT

public:
    explicit TrelFontWidget(QWidget *parent = nullptr);
    ~TrelFontWidget() override;

    int getType() override { return 8; }

    QString fontFileName() const { return m_fontFileName; }
    QString labelText() const { return m_labelText; }
    QString fontFamily() const { return m_fontFamily; }
    QString language() const { return m_language; }
    float size() const { return m_size; }
    float thickness() const { return m_thickness; }
    float depth() const { return m_depth; }
    bool italic() const { return m_italic; }
    bool bold() const { return m_bold; }

    // The file name sendFontProperty builds for a family and style.
    static QString fontFileFor(const QString &family, bool italic, bool bold);

signals:
    void changeFontProperty(TrelFontProperty property);
    void changeOperationMode(bool deleteMode);
    void sendRadioCheck(bool bulge);

public slots:
    void captureString();
    void onDepthValueChanged(int value);
    void onDepthSliderReleased();
    void onThicknessValueChanged(double value);
    void onSizeValueChanged(double value);
    void onItalicBoxChecked(bool checked);
    void onBoldBoxChecked(bool checked);
    void onThicknessSliderReleased();
    void onDelModeBtnClicked(bool checked);
    void onChangeFontType(const QString &fonttype);
    void onChangeGermanFontType(const QString &fonttype);
    void onChangeJapanFontType(const QString &fonttype);
    void onChangeItalyFontType(const QString &fonttype);
    void sendFontProperty();
    void onSendRadioCheck(bool checked);
    void onSetLanguage(const QString &language);
    void updateLanguae(const QString &language);
    void retranslateUi();

private:
    void buildControls();
    void connectControls();
    QComboBox *familyListFor(const QString &language) const;

    QString m_fontFileName;
    QString m_labelText;
    float m_size = 3.0f;
    float m_thickness = 4.0f;
    float m_depth = 1.5f;
    QString m_fontFamily = QStringLiteral("simhei");
    bool m_italic = false;
    bool m_bold = false;
    QString m_language = QStringLiteral("english");

    QVBoxLayout *m_outer = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_fontLabel = nullptr;
    QLabel *m_thicknessLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QComboBox *m_chineseFonts = nullptr;
    QComboBox *m_germanFonts = nullptr;
    QComboBox *m_japanFonts = nullptr;
    QComboBox *m_italyFonts = nullptr;
    QDoubleSpinBox *m_thicknessBox = nullptr;
    QDoubleSpinBox *m_sizeBox = nullptr;
    QLineEdit *m_contentEdit = nullptr;
    QRadioButton *m_bulge = nullptr;
    QRadioButton *m_sunken = nullptr;
    QButtonGroup *m_bulgeGroup = nullptr;
    QLabel *m_depthLabel = nullptr;
    QSlider *m_depthSlider = nullptr;
    QLabel *m_depthValueLabel = nullptr;
    QCheckBox *m_italicBox = nullptr;
    QCheckBox *m_boldBox = nullptr;
    QPushButton *m_delModeBtn = nullptr;
};
