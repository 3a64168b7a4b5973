// The display policy: which network's ad each operation shows, what it loads in its place, and the
// call counters that make the interstitials and the after-play videos alternate; the rewarded video's
// fall-back down to the no-video panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ads/ads_run.h"

namespace {

using adstest::AdsRun;
using engine::AdAction;
using Strings = std::vector<std::string>;

// Checks one call on an even or an odd turn of InterAdsCalls. At 0 the Audience Network is tried
// first and AdMob second; at 1 the order is reversed. The shown network starts loading its
// replacement. With nothing to show, the even turn loads nothing, but the odd one still asks for
// an Audience interstitial. isLoaded stays true only where AdMob was shown while an Audience ad
// was waiting.
TEST(AdBeforeGamePlay, AlternatesByTheCounterAndFallsBackOnTheOddTurn) {
    struct Case {
        bool odd;
        bool audienceLoaded;
        bool admobLoaded;
        std::string shown;
        Strings loads;
        bool isLoadedAfter;
    };
    const Case cases[] = {
        {false, true, true, "audience interstitial", {"audience interstitial"}, false},
        {false, true, false, "audience interstitial", {"audience interstitial"}, false},
        {false, false, true, "admob interstitial", {"admob interstitial"}, false},
        {false, false, false, "", {}, false},
        {true, true, true, "admob interstitial", {"admob interstitial"}, true},
        {true, false, true, "admob interstitial", {"admob interstitial"}, false},
        {true, true, false, "audience interstitial", {"audience interstitial"}, false},
        {true, false, false, "", {"audience interstitial"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.odd ? "odd" : "even") + " audience " +
                     (c.audienceLoaded ? "loaded" : "not") + " admob " + (c.admobLoaded ? "loaded" : "not"));
        AdsRun run;
        run.fillAll(false);
        // Fills are set before launch because the manager starts its loads there.
        run.fill("audience", "interstitial", c.audienceLoaded);
        run.fill("admob", "interstitial", c.admobLoaded);
        run.launch();
        // Raises InterAdsCalls from 0 to 1, which makes the call under test the odd one.
        if (c.odd) run.ads().ShowAdBeforeGamePlay(); // nothing has loaded yet: shows and loads nothing
        run.runFor(1.0);
        // isLoaded follows the Audience Network alone; AdMob's state does not show in it.
        ASSERT_EQ(run.boolState("isLoaded"), c.audienceLoaded);
        // Leaves the loads of the launch out of the comparison below.
        const std::size_t from = run.journalSize();

        run.ads().ShowAdBeforeGamePlay();
        EXPECT_EQ(run.onScreen(), c.shown);
        EXPECT_EQ(run.journal(from, AdAction::Load), c.loads);
        EXPECT_EQ(run.intState("InterAdsCalls"), c.odd ? 2 : 1);
        EXPECT_EQ(run.boolState("isLoaded"), c.isLoadedAfter);
    }
}

// One isLoaded flag serves both the Audience interstitial and the Audience rewarded video. The
// even turn clears it even when there is no interstitial to show, so the waiting rewarded video
// counts as unavailable afterwards.
TEST(AdBeforeGamePlay, ShowingTheInterstitialClearsTheRewardedVideosLoadedFlag) {
    AdsRun run;
    run.fillAll(false);
    run.fill("audience", "rewarded", true);
    run.launch();
    run.runFor(1.0);
    ASSERT_TRUE(run.ads().isRewardVideoAvailable());
    run.ads().ShowAdBeforeGamePlay();
    EXPECT_EQ(run.onScreen(), "") << "the interstitial had not loaded";
    EXPECT_FALSE(run.boolState("isLoaded"));
    EXPECT_FALSE(run.ads().isRewardVideoAvailable());
}

// At an even videoAdsCalls the placement video goes first and video1 second. At an odd one video1
// goes first, and the text is logged when it is not ready, whether or not video can step in.
TEST(AdAfterGamePlay, AlternatesBetweenTheTwoPlacements) {
    struct Case {
        bool odd;
        bool video;
        bool video1;
        std::string shown;
        bool logged; // "asdfasdfasdf != 01 1"
    };
    const Case cases[] = {
        {false, true, true, "video", false}, {false, false, true, "video1", false},
        {false, false, false, "", false},    {true, true, true, "video1", false},
        {true, true, false, "video", true},  {true, false, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.odd ? "odd" : "even") + (c.video ? " video" : "") +
                     (c.video1 ? " video1" : ""));
        AdsRun run;
        run.fill("video", "video", c.video);
        run.fill("video", "video1", c.video1);
        run.launch();
        // Has to come before time runs, or a placement could show here and be on screen already
        // for the call under test.
        if (c.odd) run.ads().ShowAdAfterGamePlay(); // before any placement is ready: shows nothing
        run.runFor(1.0);
        run.networks().clearJournal();

        run.ads().ShowAdAfterGamePlay();
        // Both placements belong to one network, so the id is compared to tell them apart.
        EXPECT_EQ(run.networks().fullScreenAd() ? run.networks().fullScreenAd()->id : "", c.shown);
        EXPECT_EQ(run.log.contains("asdfasdfasdf != 01 1"), c.logged);
        EXPECT_EQ(run.log.contains("asdfasdfasdf != 01 0"), false);
        EXPECT_EQ(run.intState("videoAdsCalls"), c.odd ? 2 : 1);
        // Showing a placement makes the manager request no new load, unlike the interstitials.
        EXPECT_TRUE(run.journal(0, AdAction::Load).empty());
    }
}

// The video network is tried first, then AdMob, then the Audience Network. The last two start
// loading a replacement when shown. With none left, the Canvas child at index 6 is switched on as
// the panel; a Canvas of 6 children ends at index 5, so a warning is logged instead.
TEST(RewardedVideo, FallsBackDownTheNetworksToTheNoVideoPanel) {
    struct Case {
        bool video;
        bool admob;
        bool audience;
        int canvasChildren;
        std::string shown;
        Strings loads;
        bool panel;
        bool warning;
    };
    const Case cases[] = {
        {true, true, true, 7, "video placement", {}, false, false},
        {false, true, true, 7, "admob rewarded", {"admob rewarded"}, false, false},
        {false, false, true, 7, "audience rewarded", {"audience rewarded"}, false, false},
        {false, false, false, 7, "", {}, true, false},
        {false, false, false, 6, "", {}, false, true},
        {false, false, false, -1, "", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.video ? "video " : "") + (c.admob ? "admob " : "") +
                     (c.audience ? "audience " : "") + std::to_string(c.canvasChildren));
        AdsRun run;
        run.fillAll(false);
        run.fill("video", "rewardedVideo", c.video);
        run.fill("admob", "rewarded", c.admob);
        run.fill("audience", "rewarded", c.audience);
        run.launch({}, c.canvasChildren);
        run.runFor(1.0);
        const std::size_t from = run.journalSize();
        // Only lines written from the show onwards are searched for a warning, not those of the
        // launch.
        const std::size_t logged = run.log.lines().size();

        run.ads().ShowRewardedVideoAd();
        EXPECT_EQ(run.onScreen(), c.shown);
        EXPECT_EQ(run.journal(from, AdAction::Load), c.loads);
        // An Audience video passed over in favour of another network stays loaded; showing it
        // clears the flag.
        EXPECT_EQ(run.boolState("isLoaded"), c.audience && !c.shown.starts_with("audience"));
        // The rewarded video leaves both alternation counters alone.
        EXPECT_EQ(run.intState("InterAdsCalls") + run.intState("videoAdsCalls"), 0);
        if (c.canvasChildren == 7) {
            EXPECT_EQ(run.world.find("Canvas")->child(6).activeSelf(), c.panel);
        }
        bool warned = false;
        for (std::size_t i = logged; i < run.log.lines().size(); ++i)
            warned = warned || run.log.lines()[i].level == engine::LogLevel::Warning;
        EXPECT_EQ(warned, c.warning);
    }
}

// A skip logs one warning, and a finished video logs no line at all.
TEST(RewardedVideo, AVideoNetworkSkipIsAWarningAndAFinishNothing) {
    struct Case {
        bool skip;
        std::vector<engine::LogLine> lines;
    };
    const Case cases[] = {
        {true, {{engine::LogLevel::Warning, "Video was skipped - Do NOT reward the player"}}},
        {false, {}},
    };
    for (const Case& c : cases) {
        AdsRun run;
        run.fillAll(false);
        run.fill("video", "rewardedVideo", true);
        run.launch();
        run.runFor(1.0);
        run.ads().ShowRewardedVideoAd();
        ASSERT_EQ(run.onScreen(), "video placement");
        const std::size_t logged = run.log.lines().size();
        if (c.skip)
            run.networks().skipFullScreen();
        else
            run.networks().closeFullScreen();
        run.runFor(0.1);
        // Stops the test on a wrong count, since the loop indexes the log by the expected lines.
        ASSERT_EQ(run.log.lines().size() - logged, c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(run.log.lines()[logged + i].level, c.lines[i].level);
            EXPECT_EQ(run.log.lines()[logged + i].text, c.lines[i].text);
        }
    }
}

// No ad at all gives false, and one network alone is enough for true.
TEST(RewardedVideo, AvailableWhenAnyNetworkHasOne) {
    struct Case {
        bool admob, audience, video, available;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {false, true, false, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        AdsRun run;
        run.fillAll(false);
        run.fill("admob", "rewarded", c.admob);
        run.fill("audience", "rewarded", c.audience);
        run.fill("video", "rewardedVideo", c.video);
        run.launch();
        EXPECT_FALSE(run.ads().isRewardVideoAvailable()) << "nothing has loaded yet";
        run.runFor(1.0);
        EXPECT_EQ(run.ads().isRewardVideoAvailable(), c.available);
        // The same answer must come back when it is read by name.
        EXPECT_EQ(run.boolState("isRewardVideoAvailable"), c.available);
    }
}

} // namespace
