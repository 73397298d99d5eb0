// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Contenders timed in turns in one process: every round runs each of them once, the order
// rotating from round to round, so that a machine that slows down or speeds up meanwhile hits
// them all alike. A ratio is the median of the per-round ratios, a time the median of the rounds.

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tarq::bench
{

/** CPU seconds of the calling thread, or of the whole process (every thread it has). */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

class Interleaved
{
public:
    /** A contender's round: answers the seconds it measured itself, or a negative number to be
        timed by the clock around it. */
    using Round = std::function<double()>;

    explicit Interleaved (double (*clockToUse)() = threadCpuSeconds) : clock (clockToUse) {}

    /** Answers the contender's index. */
    int add (std::string name, Round round)
    {
        contenders.push_back ({ std::move (name), std::move (round), {} });
        return (int) contenders.size() - 1;
    }

    /** A contender timed by the clock around a call. */
    int addTimed (std::string name, std::function<void()> call)
    {
        return add (std::move (name), [call = std::move (call)] { call(); return -1.0; });
    }

    void run (int rounds)
    {
        const auto n = contenders.size();

        for (int r = 0; r < rounds; ++r)
        {
            for (size_t k = 0; k < n; ++k)
            {
                auto& c = contenders[(k + (size_t) r) % n];
                const double start = clock();
                const double own = c.round();
                const double seconds = own >= 0.0 ? own : clock() - start;
                c.seconds.push_back (seconds);
            }
        }
    }

    int getNumRounds() const                    { return contenders.empty() ? 0 : (int) contenders[0].seconds.size(); }

    /** The median of a contender's rounds. */
    double seconds (int index) const            { return median (contenders[(size_t) index].seconds); }

    /** The median over the rounds of a's time over b's in the same round. */
    double ratio (int a, int b) const
    {
        const auto& x = contenders[(size_t) a].seconds;
        const auto& y = contenders[(size_t) b].seconds;
        std::vector<double> r;

        for (size_t i = 0; i < std::min (x.size(), y.size()); ++i)
            if (y[i] > 0.0)
                r.push_back (x[i] / y[i]);

        return median (r);
    }

    const std::vector<double>& rounds (int index) const    { return contenders[(size_t) index].seconds; }

private:
    struct Contender
    {
        std::string name;
        Round round;
        std::vector<double> seconds;
    };

    double (*clock)();
    std::vector<Contender> contenders;
};

} // namespace tarq::bench
