// The C++ end of the page's functions (see page/page.js for the other end).
#include "app/web/page.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, studentday_page_line, (const char* text), { Module.studentdayLine(UTF8ToString(text)); });
EM_JS(void, studentday_page_exit, (int code), { Module.studentdayExit(code); });
EM_JS(void, studentday_page_message, (const char* text), { Module.studentdayMessage(UTF8ToString(text)); });
EM_JS(void, studentday_page_hide_canvas, (), { Module.canvas.hidden = true; });
EM_JS(void, studentday_page_sync, (), { Module.studentdaySync(); });
EM_JS(int, studentday_page_audio_rate, (), { return Module.studentdayAudioRate(); });
EM_JS(void, studentday_page_running, (), { Module.studentdayRunning(); });
EM_JS(void, studentday_page_drawn, (), { Module.studentdayDrawn(); });
EM_JS(int, studentday_page_quality, (), { return Module.studentdayStartingQuality(); });
// JavaScript's truthy or falsy answer becomes 1 or 0 to fit the int return.
EM_JS(int, studentday_page_touch, (), { return Module.studentdayTouchScreen() ? 1 : 0; });
// clang-format on

} // namespace

namespace web {

void printLine(const std::string& line) {
    studentday_page_line(line.c_str());
}

void endRun(int code) {
    studentday_page_exit(code);
}

void showMessage(const std::string& message) {
    studentday_page_message(message.c_str());
}

void hideCanvas() {
    studentday_page_hide_canvas();
}

void syncData() {
    studentday_page_sync();
}

int audioRate() {
    return studentday_page_audio_rate();
}

void running() {
    studentday_page_running();
}

void drawn() {
    studentday_page_drawn();
}

int startingQuality() {
    return studentday_page_quality();
}

bool touchScreen() {
    return studentday_page_touch() != 0;
}

// No put area is ever set, so each character written arrives here. Writing "ab\ncd" hands on "ab"
// and leaves "cd" in line_ until its newline comes.
LineBuffer::int_type LineBuffer::overflow(int_type c) {
    // Returning eof would tell the stream that the write failed, so a call without a character
    // answers with some other value.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) == '\n') {
        if (holding_)
            held_.push_back(std::move(line_));
        else
            printLine(line_);
        // A moved-from string has unspecified contents; the next line must start empty.
        line_.clear();
    } else {
        line_.push_back(traits_type::to_char_type(c));
    }
    return c;
}

// Held lines go out before any written later, which keeps the order. An unfinished line stays in
// line_.
void LineBuffer::letGo() {
    holding_ = false;
    for (const std::string& line : held_) printLine(line);
    held_.clear();
}

// Later lines print at once, so an error message written after the drop still appears.
void LineBuffer::drop() {
    holding_ = false;
    held_.clear();
}

// A flush does not cut a line short: unfinished text waits for its newline.
int LineBuffer::sync() {
    return 0;
}

} // namespace web
