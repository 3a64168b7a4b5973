#pragma once
// The engine's log: fixed texts at three levels, handed to every attached sink. The game writes
// its diagnostics here; the headless runner prints them and tests read them from a memory sink.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view levelName(LogLevel level); // "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Returns an id for removeSink.
    int addSink(Sink sink);
    void removeSink(int id);

private:
    std::vector<std::pair<int, Sink>> sinks_;
    int nextId_ = 1;
};

// The process's log. Like a platform's debug log it is reachable from code that has no world at
// hand (the progress file's reader, for one).
Log& log();

// Keeps every line written while it lives; for tests.
class MemoryLog {
public:
    MemoryLog();
    ~MemoryLog();
    MemoryLog(const MemoryLog&) = delete;
    MemoryLog& operator=(const MemoryLog&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int sink_;
};

} // namespace engine
