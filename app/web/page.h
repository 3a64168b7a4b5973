#pragma once
// The page around the game (page/page.js): what the C++ side tells it and asks of it. Each call is
// one small JavaScript function; nothing else in the browser build reaches into the page.
#include <streambuf>
#include <string>
#include <vector>

namespace web {

// One line of the run's output: a console.log and an entry of window.studentday.lines.
void printLine(const std::string& line);
// The run is over: prints `exit N` and sets window.studentday.exitCode.
void endRun(int code);
// A message for the person in front of the page (shown as text, never as HTML).
void showMessage(const std::string& message);
// Takes the canvas off the page (a run that ends before it should have drawn).
void hideCanvas();
// Copies the data folder to the browser's storage (queued behind one already under way).
void syncData();
// The audio context's sample rate once the page has made one, else 0.
int audioRate();
// The game has started its frames / put its first picture on the canvas (for the page's figures).
void running();
void drawn();
// The graphics quality (0 low .. 2 high) that suits the device, for a player who has chosen none.
int startingQuality();
// The device is worked by touch (a phone, a tablet) rather than keys and a mouse.
bool touchScreen();

// A stream buffer that hands each whole line to printLine; the runner's two streams share one, so
// that their lines keep their order. While held, whole lines wait until they are let go or dropped.
class LineBuffer : public std::streambuf {
public:
    void hold() { holding_ = true; }
    void letGo();
    void drop();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    std::string line_;
    bool holding_ = false;
    std::vector<std::string> held_;
};

} // namespace web
