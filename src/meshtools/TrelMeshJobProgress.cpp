/*
 * Passes a job's finished steps to one progress handler and, when the last step was not reported,
 * has the destructor fill the bar.
 */
#include "meshtools/TrelMeshJobProgress.h"

#include "scenegraph/TrelProgressHandler.h"

#include <algorithm>

TrelMeshJobProgress::TrelMeshJobProgress(const QString &caption, int count, bool cancellable)
    : m_handler(std::make_unique<TrelDefaltProgressHandler>())
    , m_count(std::max(1, count))
{
    m_handler->info = caption;
    m_handler->stage = 1;
    // The clamped count: a job made with 0 steps still has one stage.
    m_handler->stageCount = m_count;
    m_handler->setCloseBtnshow(cancellable);
}

TrelMeshJobProgress::~TrelMeshJobProgress()
{
    if (!m_done)
        m_handler->update(1.0f);
}

void TrelMeshJobProgress::report(int k)
{
    m_handler->updateProgress(float(k));
    if (k >= m_count)
        m_done = true;
}

TrelProgressHandler *TrelMeshJobProgress::handler() const
{
    return m_handler.get();
}
