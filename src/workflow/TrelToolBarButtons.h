#pragma once

class QObject;
class QPushButton;

// The buttons of the central widget's tool bars, view selector, steps and windows, by the
// names its code uses. The tool bars' rows (TrelFrameRules::topToolButtons and
// leftToolButtons) name the member each of their buttons is kept in.
struct TrelToolBarButtons
{
    QPushButton *topToolOpen = nullptr;
    QPushButton *topToolSave = nullptr;
    QPushButton *topToolSaveAs = nullptr;
    QPushButton *topToolNew = nullptr;
    QPushButton *topToolRecentlyOpen = nullptr;
    QPushButton *topToolExportSTL = nullptr;
    QPushButton *topToolUndo = nullptr;
    QPushButton *topToolRedo = nullptr;
    QPushButton *topToolCopy = nullptr;
    QPushButton *topToolRepair = nullptr;
    QPushButton *topToolUploadSlice = nullptr;
    QPushButton *leftToolLogin = nullptr;
    QPushButton *leftToolOnePrint = nullptr;
    QPushButton *leftToolMove = nullptr;
    QPushButton *leftToolRot = nullptr;
    QPushButton *leftToolSize = nullptr;
    QPushButton *leftToolSupport = nullptr;
    QPushButton *leftToolHollow = nullptr;
    QPushButton *leftToolBool = nullptr;
    QPushButton *leftToolSplit = nullptr;
    QPushButton *leftToolDentalsort = nullptr;
    QPushButton *leftToolScanDentalReapair = nullptr;
    QPushButton *leftToolText3d = nullptr;
    QPushButton *leftToolInlayGeneration = nullptr;
    QPushButton *toolEditor = nullptr;
    QPushButton *halvoBtn = nullptr;
    QPushButton *developTool = nullptr;
    QPushButton *sliceBtn = nullptr;
    QPushButton *deleteTrangleFaceBtn = nullptr;
    QPushButton *homeViewBtn = nullptr;
    QPushButton *frontViewBtn = nullptr;
    QPushButton *leftViewBtn = nullptr;
    QPushButton *rightViewBtn = nullptr;
    QPushButton *topViewBtn = nullptr;
    QPushButton *rightToolSwitch = nullptr;
    QPushButton *nextState = nullptr;
    QPushButton *preState = nullptr;
    QPushButton *lastState = nullptr;
    QPushButton *nextPrinterSetting = nullptr;
    QPushButton *workflowInfo = nullptr;
    QPushButton *softhelp = nullptr;
    QPushButton *setsoftware = nullptr;
    QPushButton *printSettingInfo = nullptr;
};

// A tool button by its member, or else, before the tool bar exists, by its object name among
// root's children.
QPushButton *trelButtonOrNamed(const QObject *root, QPushButton *member, const char *objectName);
