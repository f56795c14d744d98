#pragma once

#include "scenegraph/TrelProgressHandler.h"

#include <QString>

// One step of the external-tool hand-off on the progress bar: five stages, a report of v
// showing v fifths of the whole.
class TrelHalvoProgress
{
public:
    TrelHalvoProgress(const QString &caption, bool cancelShown)
    {
        m_handler.info = caption;
        m_handler.stage = 1;
        m_handler.stageCount = 5;
        if (!cancelShown)
            m_handler.setCloseBtnshow(false);
    }
    void report(int value) { m_handler.updateProgress(float(value)); }

private:
    TrelDefaltProgressHandler m_handler;
};
