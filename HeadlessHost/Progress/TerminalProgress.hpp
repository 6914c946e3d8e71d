// TerminalProgress.hpp - progress as a bar on a terminal: the work, its stage, the units done of the
// total, and the time left, rewritten in place on one line.
#pragma once

#include "WorkProgress.hpp"

#include <cstdio>

namespace Headless::Progress {

class TerminalBar : public Listener {
public:
    explicit TerminalBar(std::FILE* out) : out(out) {}
    void Update(const Report& report) override;
    // Clears a bar still drawn, so that another line written to the terminal starts on its own.
    void Interrupt();

private:
    std::FILE* out;
    bool drawn = false; // a bar line without its line end stands on the terminal
};

// "[##########----------]  50%" and the rest of the line the bar shows for a report.
std::string BarLine(const Report& report, int width);

// Whether a stream is a terminal (the bar is only drawn on one: a log or a pipe gets no bar).
bool IsTerminal(std::FILE* stream);

} // namespace Headless::Progress
