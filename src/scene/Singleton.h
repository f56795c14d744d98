#pragma once

// Lazily created process-wide service. getInstance() is not safe against a first call
// from two threads at once, so a service that worker threads read is created by main
// before any worker thread exists (TrelPrinterTypeMgr::createAtStartUp); the others are
// used on the GUI thread only. The instance lives until the process ends; tests may
// replace it with a fresh one.
template<typename T>
class Singleton
{
public:
    static T *getInstance()
    {
        if (!s_instance)
            s_instance = new T();
        return s_instance;
    }

    // Test seam: drop the current instance so that the next getInstance() starts afresh.
    static void resetForTest()
    {
        delete s_instance;
        s_instance = nullptr;
    }

private:
    Singleton() = default;
    ~Singleton() = default;
    static inline T *s_instance = nullptr;
};
