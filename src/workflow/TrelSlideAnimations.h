#pragma once

class QPropertyAnimation;

// The animations that slide the central widget's panels, strips and handles in and out,
// by the names its code uses; each belongs to the widget (its parent) once made.
struct TrelSlideAnimations
{
    QPropertyAnimation *positionAnim = nullptr;
    QPropertyAnimation *rotationAnim = nullptr;
    QPropertyAnimation *sizeAnim = nullptr;
    QPropertyAnimation *supportAnim = nullptr;
    QPropertyAnimation *quickPrintAnim = nullptr;
    QPropertyAnimation *fontAnim = nullptr;
    QPropertyAnimation *digHoleAnim = nullptr;
    QPropertyAnimation *spliteAnim = nullptr;
    QPropertyAnimation *dentalWinAnim = nullptr;
    QPropertyAnimation *scanRepairAnim = nullptr;
    QPropertyAnimation *hollowAnim = nullptr;
    QPropertyAnimation *repairAnim = nullptr;
    QPropertyAnimation *dentalEditorAnim = nullptr;
    QPropertyAnimation *halvoAnim = nullptr;
    QPropertyAnimation *developToolAnim = nullptr;
    QPropertyAnimation *copyAnim = nullptr;
    QPropertyAnimation *rightToolsAnim = nullptr;
    QPropertyAnimation *viewerSelectorAnim = nullptr;
    QPropertyAnimation *printerInfoAnim = nullptr;
    QPropertyAnimation *printerInfoBtnAnim = nullptr;
};
