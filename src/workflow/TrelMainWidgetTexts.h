/*
 * Holds the main widget's message texts as plain strings that are empty until they are set. There
 * is no logic here: the texts have to be filled before a message uses them, and again after a
 * change of language.
 */
#pragma once

#include <QString>

// The central widget's message texts in the current language. The first 31 are set by
// retranslateText, the last six by retranslateUi.
struct TrelMainWidgetTexts
{
    QString strSaveQuestion;
    QString strSave;
    QString strSaveAs;
    QString strExportSTL;
    QString strWarning;
    QString strOK;
    QString strUnknownPrinter;
    QString strError;
    QString strMultipleSlc;
    QString strMultipleTslr;
    QString strMultipleProject;
    QString strInformation;
    QString strIsError;
    QString strDefectiveModel;
    QString strRepair;
    QString strIgnore;
    QString strTooBig;
    QString strYes;
    QString strNo;
    QString strCancel;
    QString strInInches;
    QString strNewProject;
    QString strIsDefective;
    QString strFileError;
    QString strFileCorrupt;
    QString strBusy;
    QString strNotFullyRepaired;
    QString strOpen;
    QString strOpenGLError;
    QString strOpenGLTooLow;
    QString strKeepCoordinates;
    QString strOlderProject;
    // Starts the group filled by retranslateUi; a new text belongs in the group of the function
    // that sets it.
    QString strToolWarning;
    QString strDigHoleFailed;
    QString strSplitFailed;
    QString strLabelFailed;
    QString strRepairFailed;
    QString strHollowFailed;
};
