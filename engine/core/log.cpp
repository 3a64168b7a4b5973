/*
 * Passes each written line, synchronously and in the order of attachment, to the sinks of one
 * process-wide log. MemoryLog is such a sink, attached from its construction to its destruction.
 */
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

std::string_view levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    const LogLine line{level, std::string(text)};
    // A sink must not add or remove sinks while it runs, since that would invalidate this loop.
    for (auto& [id, sink] : sinks_) sink(line);
}

int Log::addSink(Sink sink) {
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

Log& log() {
    static Log instance;
    return instance;
}

// lines_ is declared before sink_, so it exists before the sink can receive a line.
MemoryLog::MemoryLog() : sink_(log().addSink([this](const LogLine& l) { lines_.push_back(l); })) {}
MemoryLog::~MemoryLog() {
    log().removeSink(sink_);
}

std::vector<std::string> MemoryLog::texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool MemoryLog::contains(std::string_view text) const {
    // Matches a whole line exactly, not a part of one.
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

} // namespace engine
