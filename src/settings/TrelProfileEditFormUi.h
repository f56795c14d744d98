#pragma once

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QWidget;

// The look both editor dialogs share: the blue action buttons and the close
// button of the title bar.
namespace TrelEditorLook {
QPushButton *actionButton(QWidget *parent, const char *name, int x, int y, int w);
QPushButton *closeButton(QWidget *parent, int x, int y);
} // namespace TrelEditorLook

// The "Profile Settings" form, built in code: every child at a fixed place, the
// value grid above the tab widget. The widgets are children of the dialog.
class Ui_TrelProfileEditForm
{
public:
    QLabel *ProfileSettings = nullptr;
    QPushButton *btn_close = nullptr;
    QLabel *label_30 = nullptr;
    QLineEdit *Material = nullptr;
    QLabel *label_32 = nullptr;
    QLineEdit *Application = nullptr;
    QLabel *logoPath_new = nullptr;
    QPushButton *logoPath = nullptr;
    QLineEdit *profile_name = nullptr;

    QTabWidget *tabs = nullptr;
    QWidget *tab_slice = nullptr;
    QWidget *tab_resin = nullptr;
    QLabel *label_18 = nullptr;
    QLineEdit *currency = nullptr;
    QLabel *label_19 = nullptr;
    QDoubleSpinBox *density = nullptr;
    QLabel *label_20 = nullptr;
    QDoubleSpinBox *cost = nullptr;
    QWidget *tab_gcode = nullptr;
    QLabel *label_21 = nullptr;
    QTextEdit *start = nullptr;
    QLabel *label_22 = nullptr;
    QTextEdit *interLayer = nullptr;
    QLabel *label_23 = nullptr;
    QTextEdit *end = nullptr;

    QWidget *widget = nullptr;
    QListWidget *listWidget_profiles = nullptr;

    QLabel *label_31 = nullptr;
    QLabel *label_11 = nullptr;
    QComboBox *comboBox_cool = nullptr;

    // The value grid, row by row.
    QLabel *label_2 = nullptr;
    QDoubleSpinBox *thickness = nullptr;
    QPushButton *thickness_new = nullptr;
    QLabel *label_10 = nullptr;

    QLabel *label_3 = nullptr;
    QSpinBox *bottomLayers = nullptr;
    QPushButton *bottomLayers_new = nullptr;

    QLabel *label = nullptr;
    QSpinBox *transition_layers = nullptr;
    QPushButton *transition_layers_new = nullptr;

    QLabel *label_4 = nullptr;
    QDoubleSpinBox *topExposureTime = nullptr;
    QPushButton *topExposureTime_new = nullptr;
    QLabel *label_12 = nullptr;
    QDoubleSpinBox *bottomExposureTime = nullptr;
    QPushButton *bottomExposureTime_new = nullptr;
    QLabel *label_14 = nullptr;

    QLabel *label_5 = nullptr;
    QDoubleSpinBox *topCoolDownTime = nullptr;
    QPushButton *topCoolDownTime_new = nullptr;
    QLabel *label_13 = nullptr;
    QDoubleSpinBox *bottomCoolDownTime = nullptr;
    QPushButton *bottomCoolDownTime_new = nullptr;
    QLabel *label_15 = nullptr;

    QLabel *label_6 = nullptr;
    QSpinBox *topSpeed = nullptr;
    QPushButton *topSpeed_new = nullptr;
    QLabel *label_26 = nullptr;
    QSpinBox *bottomSpeed = nullptr;
    QPushButton *bottomSpeed_new = nullptr;
    QLabel *label_16 = nullptr;

    QLabel *label_7 = nullptr;
    QDoubleSpinBox *topHeight = nullptr;
    QPushButton *topHeight_new = nullptr;
    QLabel *label_27 = nullptr;
    QDoubleSpinBox *bottomHeight = nullptr;
    QPushButton *bottomHeight_new = nullptr;
    QLabel *label_17 = nullptr;

    QLabel *label_shrink = nullptr;
    QDoubleSpinBox *shrink = nullptr;
    QPushButton *shrink_new = nullptr;
    QLabel *label_28 = nullptr;
    QDoubleSpinBox *shrink_bottom = nullptr;
    QPushButton *shrink_bottom_new = nullptr;
    QLabel *label_24 = nullptr;

    QLabel *label_shrink_out = nullptr;
    QDoubleSpinBox *shrink_out = nullptr;
    QPushButton *shrink_out_new = nullptr;
    QLabel *label_29 = nullptr;
    QDoubleSpinBox *shrink_out_bottom = nullptr;
    QPushButton *shrink_out_bottom_new = nullptr;
    QLabel *label_25 = nullptr;

    QLabel *label_8 = nullptr;
    QCheckBox *checkBox_aa = nullptr;
    QLabel *label_gl = nullptr;
    QPushButton *anti_aliasing_grey_level_new = nullptr;
    QComboBox *anti_aliasing_grey_level = nullptr;

    QLabel *label_blur = nullptr;
    QCheckBox *checkBox_blur = nullptr;
    QLabel *label_blur_v = nullptr;
    QPushButton *blur_new = nullptr;
    QComboBox *blur = nullptr;

    QLabel *label_ox = nullptr;
    QDoubleSpinBox *offsetX = nullptr;
    QPushButton *offsetX_new = nullptr;
    QLabel *label_oy = nullptr;
    QDoubleSpinBox *offsetY = nullptr;
    QPushButton *offsetY_new = nullptr;
    QLabel *label_oz = nullptr;
    QDoubleSpinBox *offsetZ = nullptr;
    QPushButton *offsetZ_new = nullptr;
    QLabel *label_9 = nullptr;
    QSpinBox *lightPower = nullptr;
    QPushButton *lightPower_new = nullptr;

    QPushButton *btn_save = nullptr;
    QPushButton *btn_ShowHide = nullptr;
    QPushButton *btn_new = nullptr;
    QPushButton *btn_remove = nullptr;
    QPushButton *btn_import = nullptr;
    QPushButton *btn_export = nullptr;

    void setupUi(QWidget *dialog);
    void retranslateUi(QWidget *dialog);
};
