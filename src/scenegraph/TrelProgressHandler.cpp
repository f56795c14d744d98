#include "scenegraph/TrelProgressHandler.h"

#include <cmath>
#include <limits>

QObject *probar_wid = nullptr;

namespace {

int percentOf(float fraction)
{
    // Only the cast needs guarding: NaN and huge negatives would make it undefined.
    if (std::isnan(fraction))
        return 0;
    const float percent = std::ceil(fraction * 100.0f);
    // Rounding up must not make unfinished work look finished: the bar and its readers
    // take 100 for the end of the step. A stage sum of exactly 1 may come out a float step
    // short of it, so the end is matched with a margin far below one step of work.
    if (percent >= 100.0f)
        return fraction >= 0.9999f ? 100 : 99;
    if (percent <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(percent);
}

} // namespace

TrelProgressHandler::TrelProgressHandler(QObject *parent)
    : QObject(parent)
{}

TrelProgressHandler::~TrelProgressHandler() = default;

void TrelProgressHandler::updateProgress(float stageFraction)
{
    if (stageCount <= 0)
        return;
    const float n = float(stageCount);
    update(float(stage - 1) / n + stageFraction / n);
}

TrelDefaltProgressHandler::TrelDefaltProgressHandler(QObject *parent)
    : TrelProgressHandler(parent)
{
    if (!probar_wid)
        return;
    // By signature, so that the bar widget, built in a higher library, plugs in
    // without this library knowing its class.
    connect(this, SIGNAL(percentUpdate(QString, int)), probar_wid, SLOT(setInfo(QString, int)));
    connect(this, SIGNAL(closeBtnshow(bool)), probar_wid, SLOT(setCloseBtnshow(bool)));
}

TrelDefaltProgressHandler::~TrelDefaltProgressHandler() = default;

void TrelDefaltProgressHandler::update(float fraction)
{
    const QString text = info;
    emit percentUpdate(text, percentOf(fraction));
}

void TrelDefaltProgressHandler::setCloseBtnshow(bool show)
{
    emit closeBtnshow(show);
}

#include "moc_TrelProgressHandler.cpp"
