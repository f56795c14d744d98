/*
 * Measures elapsed milliseconds on a monotonic clock; construction starts the run, lap() reads it
 * while it runs and stop() ends it.
 */
#pragma once

#include <chrono>

namespace trelbool {

// Millisecond stopwatch. Every lap counts from the start.
class Timer
{
public:
    Timer() { start(); }

    void start()
    {
        m_start = m_lap = Clock::now();
        m_lastLapMs = m_elapsedMs = 0.0;
        m_running = true;
    }

    double lap()
    {
        if (!m_running)
            return 0.0;
        m_lastLapMs = ms(Clock::now() - m_lap);
        return m_lastLapMs;
    }

    double stop()
    {
        // A second stop() returns 0.0 but leaves the stored results of the first in place.
        if (!m_running)
            return 0.0;
        const Clock::time_point now = Clock::now();
        m_lastLapMs = ms(now - m_lap);
        m_elapsedMs = ms(now - m_start);
        m_running = false;
        return m_elapsedMs;
    }

    double lastLap() const { return m_lastLapMs; }
    // Reads 0.0 while the watch runs: start() clears it and stop() alone fills it in.
    double ellapsed() const { return m_elapsedMs; }

private:
    using Clock = std::chrono::steady_clock;
    static double ms(Clock::duration d)
    {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    Clock::time_point m_start, m_lap;
    double m_lastLapMs = 0.0, m_elapsedMs = 0.0;
    bool m_running = false;
};

} // namespace trelbool
