#pragma once

#include <sstream>
#include <string>
#include <vector>

// One line of a trace canvas's text: the verb and its integers.
struct TraceRecord {
    std::string verb;
    std::vector<long long> args;
};

inline std::vector<TraceRecord> parseTrace(const std::string& text)
{
    std::vector<TraceRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        TraceRecord r;
        fields >> r.verb;
        long long v;
        while (fields >> v)
            r.args.push_back(v);
        records.push_back(r);
    }
    return records;
}
