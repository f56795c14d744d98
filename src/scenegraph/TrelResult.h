#pragma once

#include <QString>

#include <atomic>
#include <utility>

// How a read, a write or a job ended. The readers', writers' and jobs' own result
// records derive from TrelOutcome and keep their older names for these values
// (Loaded, Read, Written, WorkFinished and the like) as aliases.
enum class TrelResultStatus { Ok, Cancelled, Failed };

// Status and message of any result. A default outcome is a failure, so a record that
// was never filled in cannot pass for a success; and a result nobody looks at is a
// compile error.
struct [[nodiscard]] TrelOutcome
{
    TrelResultStatus status = TrelResultStatus::Failed;
    // For a failure: what failed, naming the file or the job and the place.
    QString message;

    bool ok() const { return status == TrelResultStatus::Ok; }
    bool cancelled() const { return status == TrelResultStatus::Cancelled; }
    bool failed() const { return status == TrelResultStatus::Failed; }
    // As ok(), for "if (!saved) return ...".
    explicit operator bool() const { return ok(); }

    static TrelOutcome success()
    {
        TrelOutcome outcome;
        outcome.status = TrelResultStatus::Ok;
        return outcome;
    }
    static TrelOutcome failure(const QString &message)
    {
        TrelOutcome outcome;
        outcome.message = message;
        return outcome;
    }
    static TrelOutcome cancellation()
    {
        TrelOutcome outcome;
        outcome.status = TrelResultStatus::Cancelled;
        return outcome;
    }
};

// An outcome with the value it brings; the value means something only when ok().
template<typename T>
struct [[nodiscard]] TrelResult : TrelOutcome
{
    T value{};

    static TrelResult success(T value)
    {
        TrelResult result;
        result.status = TrelResultStatus::Ok;
        result.value = std::move(value);
        return result;
    }
    static TrelResult failure(const QString &message)
    {
        TrelResult result;
        result.message = message;
        return result;
    }
    static TrelResult cancellation()
    {
        TrelResult result;
        result.status = TrelResultStatus::Cancelled;
        return result;
    }
};

// The cancel check of every job function: true once the job's flag (any thread may
// set it; null for a job that cannot be cancelled) is set.
inline bool trelCancelRequested(const std::atomic<bool> *flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

// Unwinds the job by throwing status, the job's own cancel value, when its flag is set.
template<typename Status>
void trelThrowIfCancelled(const std::atomic<bool> *flag, Status status)
{
    if (trelCancelRequested(flag))
        throw status;
}
