#pragma once

#include <QString>

#include <memory>

class TrelDefaltProgressHandler;
class TrelProgressHandler;

// The progress of one mesh job on the one bar: its caption, stage 1 of count, and the
// cancel button hidden for the whole job (these jobs cannot be stopped), unless the job is
// a step of a chain that takes a cancel at its next step. Made on the job's thread and
// released with it on every path; a job that ends before its last stage hides the bar all
// the same.
class TrelMeshJobProgress
{
public:
    TrelMeshJobProgress(const QString &caption, int count, bool cancellable = false);
    ~TrelMeshJobProgress();
    TrelMeshJobProgress(const TrelMeshJobProgress &) = delete;
    TrelMeshJobProgress &operator=(const TrelMeshJobProgress &) = delete;

    // k of count done (1 to count).
    void report(int k);
    TrelProgressHandler *handler() const;

private:
    std::unique_ptr<TrelDefaltProgressHandler> m_handler;
    int m_count = 1;
    bool m_done = false;
};
