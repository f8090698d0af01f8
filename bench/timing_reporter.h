#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The console output as usual, plus each benchmark's real time per operation, kept for the comparisons a program
// prints after the run. With repetitions the mean stands for the benchmark.
class TimingReporter : public benchmark::ConsoleReporter
{
public:
    TimingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            std::string const& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "mean") {
                    m_seconds[name] = secondsOf(run);
                    m_fromMean[name] = true;
                }
            } else if (!m_fromMean[name]) {
                m_seconds[name] = secondsOf(run);
            }
        }
    }

    // Seconds per operation; 0 when the benchmark did not run.
    double seconds(std::string const& name) const
    {
        auto const it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    static double secondsOf(Run const& run)
    {
        double const time = run.GetAdjustedRealTime();
        switch (run.time_unit) {
        case benchmark::kNanosecond:
            return time * 1e-9;
        case benchmark::kMicrosecond:
            return time * 1e-6;
        case benchmark::kMillisecond:
            return time * 1e-3;
        case benchmark::kSecond:
            return time;
        }
        return time;
    }

    std::map<std::string, double> m_seconds;
    std::map<std::string, bool> m_fromMean;
};

// The main() of a benchmark program: runs what the command line selects, then hands the timings to the program's
// own comparison.
inline int runBenchmarks(int argc, char** argv, std::function<void(TimingReporter const&)> const& compare)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    compare(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
