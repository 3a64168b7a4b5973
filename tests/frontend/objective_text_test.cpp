// The objective text: typed one UTF-16 code unit every 0.1 s after 0.8 s, cleared 0.9 s after the
// last one; appends to whatever the label shows, so two sequences on one label interleave. The line
// the player reads shows only the typing that started typing last.
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "front_fixture.h"
#include "level/text_changer_script.h"

namespace {

class ObjectiveText : public fixture::AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        world().addScene("GamePlay", [this](engine::Scene& scene) {
            label = &scene.createRoot("Objective").add<engine::Text>();
            line = &scene.createRoot("Line").add<engine::Text>();
            changer = &scene.createRoot("TextChanger").add<game::TextChangerScript>();
            changer->numberofStrings = std::vector<std::string>(12, "");
            changer->numberofStrings[1] = "Wake up now";
            changer->numberofStrings[2] = "Go 😀";
            changer->numberofStrings[11] = "Ab";
            changer->showDialogue = label;
            changer->shownLine = line;
        });
        ASSERT_TRUE(world().loadSceneNow(0));
    }
    // The label at each of the given times, calling TextChangerFun(num) at each time in `calls`.
    std::vector<std::string> timeline(const std::vector<std::pair<double, int>>& calls,
                                      const std::vector<double>& times, engine::Text* const* read = nullptr) {
        if (!read) read = &label;
        std::vector<std::string> seen;
        std::size_t next = 0;
        for (double t : times) {
            while (world().time() < t - 1e-6) {
                while (next < calls.size() && world().time() >= calls[next].first - 1e-6)
                    changer->TextChangerFun(calls[next++].second);
                world().runFrame();
            }
            while (next < calls.size() && world().time() >= calls[next].first - 1e-6)
                changer->TextChangerFun(calls[next++].second);
            seen.push_back((*read)->shownText());
        }
        return seen;
    }

    engine::Text* label = nullptr;
    engine::Text* line = nullptr;
    game::TextChangerScript* changer = nullptr;
};

constexpr double kFrame = 1.0 / 60.0;

TEST_F(ObjectiveText, ElevenCharactersTypeAndClear) {
    label->text = "old";
    const std::vector<double> times{0.0,          0.8 - kFrame, 0.8,          0.9 - kFrame, 0.9, 1.0,
                                    1.9 - kFrame, 1.9,          2.8 - kFrame, 2.8,          4.0};
    const std::vector<std::string> expected{"old",         "old",         "", "", "W", "Wa", "Wake up no",
                                            "Wake up now", "Wake up now", "", ""};
    EXPECT_EQ(timeline({{0.0, 1}}, times), expected);
}

TEST_F(ObjectiveText, ACharacterOutsideTheBasicPlaneTakesTwoSteps) {
    // "Go 😀" is five code units: whole at 0.8 + 0.5 s, cleared at 2.2 s.
    const std::vector<double> times{1.1, 1.2, 1.3, 2.2 - kFrame, 2.2};
    const std::vector<std::string> expected{"Go ", "Go ", "Go 😀", "Go 😀", ""};
    EXPECT_EQ(timeline({{0.0, 2}}, times), expected);
}

TEST_F(ObjectiveText, TwoSequencesOnOneLabelInterleave) {
    // The level's text from 0 s, the ragging text from 0.55 s: the second clears the label at 1.35 s
    // while the first is still typing, both then append to what the label shows, and the second
    // clears it again when it ends at 2.45 s.
    const std::vector<double> times{1.3, 1.35, 1.4, 1.45, 1.5, 1.55, 1.9, 2.45 - kFrame, 2.45};
    const std::vector<std::string> expected{"Wake ", "",         "u",        "uA", "uAp",
                                            "uApb",  "uApb now", "uApb now", ""};
    EXPECT_EQ(timeline({{0.0, 1}, {0.55, 11}}, times), expected);
}

TEST_F(ObjectiveText, TheLineShownIsTheLastTypingAloneWhileTheLabelInterleaves) {
    // As above: the level's text until the ragging text starts typing at 1.35 s, then that one
    // alone (the label meanwhile reads "uApb now"), cleared when it ends.
    const std::vector<double> times{1.3, 1.35, 1.4, 1.45, 1.55, 1.9, 2.45};
    const std::vector<std::string> expected{"Wake ", "", "", "A", "Ab", "Ab", ""};
    EXPECT_EQ(timeline({{0.0, 1}, {0.55, 11}}, times, &line), expected);
}

} // namespace
