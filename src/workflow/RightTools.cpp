#include "workflow/RightTools.h"

RightTools::RightTools(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RightTools"));
}

RightTools::~RightTools()
{
    if (mDNSThread.isRunning()) {
        mDNSThread.quit();
        mDNSThread.wait();
    }
}
