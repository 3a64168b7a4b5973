// The ad manager: one instance for the whole run, its start and its loads, and what it does on each
// network event — the exact log lines, the shared loaded / closed flags, the banner's fall-back to
// AdMob, and close handlers that dispose the ad in the field rather than the one that closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ads/ads_run.h"

namespace {

using adstest::AdsRun;
using engine::AdAction;

// The five loads and their log lines happen during the launch, before any time passes; the network
// answers follow once time runs. When the Audience banner fails, its handler starts the AdMob
// banner before it logs the failure, which is why that loading line opens the second list.
TEST(AdManagerStart, LoadsInOrderAndLogsEveryNetworkEvent) {
    const std::vector<std::string> loading{"Loading FB Banner", "Loading FB Interstitial",
                                           "Loading FB Rewarded Video", "Loading Admob Interstitial",
                                           "Loading Admob Rewarded Video"};
    struct Case {
        bool fill;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {true,
         {"Banner loaded and is valid.", "FB Interstitial Ad loaded and is valid.",
          "RewardedVideo ad loaded.", "RewardedVideo Ad loaded and is valid.",
          "HandleAdLoaded event received", "Banner logged impression."}},
        {false,
         {"Loading Admob Banner", "Banner failed to load with error: No fill",
          "FB Interstitial ad failed to load with error: No fill",
          "RewardedVideo ad failed to load with error: No fill",
          "HandleFailedToReceiveAd event received with message: No fill",
          "HandleFailedToReceiveAd event received with message: No fill"}},
    };
    for (const Case& c : cases) {
        AdsRun run;
        run.fillAll(c.fill);
        run.launch();
        EXPECT_EQ(run.log.texts(), loading);
        EXPECT_TRUE(run.world.device().screenSleepNever());
        EXPECT_TRUE(run.networks().admob().initialized());
        EXPECT_EQ(run.networks().admob().appId(), "ca-app-pub-3940256099942544~3347511713");
        EXPECT_EQ(run.journal(0, AdAction::Load),
                  (std::vector<std::string>{"audience banner", "audience interstitial", "audience rewarded",
                                            "admob interstitial", "admob rewarded"}))
            << "no AdMob banner at start";
        run.runFor(1.5);
        // Skips the five loading lines; the rest must match in text and order.
        EXPECT_EQ(run.logSince(loading.size()), c.events) << "fill " << c.fill;
        EXPECT_EQ(run.boolState("isLoaded"), c.fill);
        EXPECT_FALSE(run.boolState("didClose"));
    }
}

// A development build overwrites the ids set in the scene, and a release build keeps them. The
// checks go past the fields to what the networks and the device were given.
TEST(AdManagerStart, DevelopmentBuildReplacesTheSceneSettings) {
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "development build" : "release build");
        AdsRun run;
        run.world.device().setDevelopmentBuild(dev);
        // These settings are in place before the manager starts, so the development build has
        // something to overwrite.
        run.launch([](game::AdsSDK& a) {
            a.fbAndroidBannerID = "scene-fb-banner";
            a.fbIOSRewardedID = "scene-fb-ios";
            a.AdmobAndroidAppID = "scene-admob-app";
            a.AdmobIOSBannerID = "scene-admob-ios";
            a.moreGamesGooglePlay = "https://example.com/more";
            a.rateUsGooglePlay = "com.example.studentday";
            a.rateUsIOS = "ios-id";
        });
        game::AdsSDK& a = run.ads();
        EXPECT_EQ(a.fbAndroidBannerID, dev ? "YOUR_PLACEMENT_ID" : "scene-fb-banner");
        EXPECT_EQ(a.fbIOSRewardedID, dev ? "YOUR_PLACEMENT_ID" : "scene-fb-ios");
        EXPECT_EQ(a.AdmobAndroidAppID, dev ? "ca-app-pub-3940256099942544~3347511713" : "scene-admob-app");
        EXPECT_EQ(a.AdmobIOSBannerID, dev ? "ca-app-pub-3940256099942544/2934735716" : "scene-admob-ios");
        EXPECT_EQ(a.rateUsIOS, dev ? "" : "ios-id");
        // AdMob is initialised after the replacement, so it gets the id that is in force.
        EXPECT_EQ(run.networks().admob().appId(), a.AdmobAndroidAppID);
        EXPECT_EQ(run.networks().journal().front().text(),
                  dev ? "load audience banner YOUR_PLACEMENT_ID" : "load audience banner scene-fb-banner");

        a.RateUsRUL();
        // The development build has an empty id here, so the address ends at the equals sign.
        EXPECT_EQ(run.world.device().lastOpened(), dev ? "https://play.google.com/store/apps/details?id="
                                                       : "https://play.google.com/store/apps/details?id="
                                                         "com.example.studentday");
        // The order matters: in the development build the empty address is refused, and lastOpened
        // still holds the one from RateUsRUL.
        a.MoreGames();
        EXPECT_EQ(run.world.device().lastOpened(),
                  dev ? "https://play.google.com/store/apps/details?id=" : "https://example.com/more")
            << "an empty address is refused";
    }
}

// The menu scene carries its own copy of the manager, so loading it again makes a second one. That
// copy has to go without starting and without touching the counter or the instance pointer.
TEST(AdManagerInstance, ASecondCopyDestroysItselfAndLeavesTheFirstAsItWas) {
    AdsRun run;
    run.launch();
    game::AdsSDK* first = game::AdsSDK::instance.get();
    ASSERT_NE(first, nullptr);
    run.runFor(1.0);
    // Brings InterAdsCalls to 1, so that a reset to 0 by the second copy would show.
    run.ads().ShowAdBeforeGamePlay();
    const std::size_t logged = run.log.texts().size();

    run.world.loadScene(0); // the menu scene again, with its own copy of the manager
    run.runFor(1.0);
    EXPECT_EQ(game::AdsSDK::instance.get(), first);
    // The first manager lives in the persistent scene, which is why the reload leaves it in place.
    EXPECT_EQ(&first->object().world().persistentScene(), first->object().scene());
    EXPECT_EQ(run.intState("InterAdsCalls"), 1);
    const auto scripts = run.world.scripts();
    // Counts the managers among the world's scripts; the dynamic_cast singles them out.
    EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                            [](engine::Script* s) { return dynamic_cast<game::AdsSDK*>(s) != nullptr; }),
              1);
    const auto later = run.logSince(logged);
    EXPECT_EQ(std::count(later.begin(), later.end(), "Loading FB Banner"), 0) << "the copy never starts";
}

// Two banners overlap here. The Audience banner fails within 0.5 s, and the AdMob one, started by
// that failure, takes 2.0 s more, so it loads no later than 2.5 s. A second Audience banner is up
// at 1.1 s, and the last check at 2.6 s finds AdMob's alone.
TEST(AdManagerBanner, AFailedAudienceBannerFallsBackToAdMob) {
    AdsRun run;
    run.fill("audience", "banner", false);
    run.networks().setLatency("admob", "banner", 2.0);
    run.launch();
    run.runFor(0.5); // the Audience Network banner has failed; the AdMob banner is loading
    // The failed view is disposed without waiting for the AdMob banner, so the screen has no
    // banner for now.
    EXPECT_EQ(run.journal(0, AdAction::Dispose), std::vector<std::string>{"audience banner"});
    EXPECT_FALSE(run.networks().bannerOnScreen());

    // A new Audience Network banner comes up while the AdMob one is still loading ...
    run.fill("audience", "banner", true);
    run.ads().ShowBanner();
    run.runFor(0.6);
    ASSERT_EQ(run.networks().bannersOnScreen().size(), 1u);
    EXPECT_EQ(run.networks().bannersOnScreen()[0].network, "audience");

    // ... and goes when the AdMob banner loads, which shows itself at the top.
    const std::size_t from = run.journalSize();
    run.runFor(1.5);
    EXPECT_EQ(run.journal(from, AdAction::Dispose), std::vector<std::string>{"audience banner"});
    ASSERT_EQ(run.networks().bannersOnScreen().size(), 1u);
    const engine::BannerOnScreen banner = run.networks().bannersOnScreen()[0];
    EXPECT_EQ(banner.network + " " + banner.id, "admob ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(banner.position, engine::AdPosition::Top);
    EXPECT_TRUE(run.log.contains("HandleAdLoaded event received"));
}

// HideBanner hides an AdMob banner, and a new failure of the Audience banner then creates another
// one. The load list shows both: five loads at the start, the first fall-back, then the Audience
// retry and the second fall-back.
TEST(AdManagerBanner, AHiddenAdMobBannerStaysHiddenWhenTheBannerIsShownAgain) {
    AdsRun run;
    run.fill("audience", "banner", false);
    run.launch();
    run.runFor(1.5);
    ASSERT_TRUE(run.networks().bannerOnScreen());
    run.ads().HideBanner();
    EXPECT_FALSE(run.networks().bannerOnScreen());

    run.ads().ShowBanner(); // fails again: a second AdMob banner
    run.runFor(1.5);
    EXPECT_EQ(run.journal(0, AdAction::Load),
              (std::vector<std::string>{"audience banner", "audience interstitial", "audience rewarded",
                                        "admob interstitial", "admob rewarded", "admob banner",
                                        "audience banner", "admob banner"}));
    EXPECT_EQ(run.networks().bannersOnScreen().size(), 1u)
        << "the new one shows itself; the hidden one does not";
    // One hide in all, from HideBanner; the second fall-back adds none.
    EXPECT_EQ(run.journal(0, AdAction::Hide), std::vector<std::string>{"admob banner"});
}

TEST(AdManagerBanner, ShowingTheBannerAgainDisposesTheViewBeforeIt) {
    AdsRun run;
    run.launch();
    run.runFor(1.0);
    ASSERT_EQ(run.networks().bannersOnScreen().size(), 1u);
    const std::size_t from = run.journalSize();
    run.ads().ShowBanner();
    // Checked before time runs: the old view goes inside ShowBanner and does not wait for the new
    // one to load.
    EXPECT_EQ(run.journal(from, AdAction::Dispose), std::vector<std::string>{"audience banner"});
    run.runFor(1.0);
    EXPECT_EQ(run.networks().bannersOnScreen().size(), 1u) << "the new view only";
}

// A click on an Audience Network ad is logged with the ad's own text. The rewarded video is the
// Audience Network's once the video network and AdMob have none.
TEST(AdManagerClicks, EachAudienceAdLogsItsClick) {
    struct Case {
        const char* ad;
        void (*show)(game::AdsSDK&); // none for the banner, which is up from the start
        const char* line;
    };
    const Case cases[] = {
        {"banner", nullptr, "Banner clicked."},
        {"interstitial", [](game::AdsSDK& a) { a.ShowAdBeforeGamePlay(); }, "Interstitial ad clicked."},
        {"rewarded video", [](game::AdsSDK& a) { a.ShowRewardedVideoAd(); }, "RewardedVideo ad clicked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ad);
        AdsRun run;
        // With these two empty the fall-back reaches the Audience Network, whose ad has to be the
        // one clicked.
        run.fill("video", "rewardedVideo", false);
        run.fill("admob", "rewarded", false);
        run.launch();
        run.runFor(1.5);
        if (c.show) c.show(run.ads());
        // Taken after the show, so the first new line has to be the click's.
        const std::size_t from = run.log.lines().size();
        ASSERT_TRUE(c.show ? run.networks().clickFullScreen() : run.networks().clickBanner());
        run.runFor(0.1);
        const auto since = run.logSince(from);
        ASSERT_FALSE(since.empty());
        EXPECT_EQ(since[0], c.line) << ::testing::PrintToString(since);
    }
}

// Hiding removes the Audience banner by disposing its view; a hide entry in the journal would mean
// that an AdMob banner had been touched.
TEST(AdManagerBanner, HideWithoutAnAdMobBannerOnlyDisposesTheAudienceView) {
    AdsRun run;
    run.launch();
    run.runFor(1.0);
    ASSERT_EQ(run.networks().bannersOnScreen().size(), 1u);
    run.ads().HideBanner();
    EXPECT_FALSE(run.networks().bannerOnScreen());
    EXPECT_EQ(run.journal(0, AdAction::Dispose), std::vector<std::string>{"audience banner"});
    EXPECT_TRUE(run.journal(0, AdAction::Hide).empty());
}

// Closing disposes the replacement that the show started loading; an activity destroyed without a
// close says the game should resume.
TEST(AdManagerFullScreen, CloseAndActivityDestroyedHandlers) {
    // Showing an ad puts its replacement in the manager's field and starts the load. The close
    // handler disposes what the field holds, so the replacement is gone before it loads: no loaded
    // line follows and isLoaded stays false. The destroyed handler disposes nothing, so the
    // replacement loads within the second that follows.
    struct Case {
        std::string kind;
        bool close;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"interstitial", true, {"FB Interstitial ad logged impression.", "Interstitial ad did close."}},
        {"interstitial",
         false,
         {"FB Interstitial ad logged impression.",
          "Interstitial activity destroyed without being closed first.", "Game should resume.",
          "FB Interstitial Ad loaded and is valid."}},
        {"rewarded", true, {"RewardedVideo ad logged impression.", "Rewarded video ad did close."}},
        {"rewarded",
         false,
         {"RewardedVideo ad logged impression.",
          "Rewarded video activity destroyed without being closed first.",
          "Game should resume. User should not get a reward.", "RewardedVideo ad loaded.",
          "RewardedVideo Ad loaded and is valid."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + (c.close ? " closed" : " destroyed"));
        AdsRun run;
        // One ad kind is left with fill, so the rewarded case falls through the video network and
        // AdMob to the Audience Network.
        run.fillAll(false);
        run.fill("audience", c.kind.c_str(), true);
        run.launch();
        run.runFor(1.0);
        ASSERT_TRUE(run.boolState("isLoaded"));
        if (c.kind == "interstitial")
            run.ads().ShowAdBeforeGamePlay();
        else
            run.ads().ShowRewardedVideoAd();
        ASSERT_EQ(run.onScreen(), "audience " + c.kind);
        // Taken after the show, yet the impression line is still expected below, since it is
        // logged later.
        const std::size_t logged = run.log.texts().size();
        const std::size_t journaled = run.journalSize();
        if (c.close)
            run.networks().closeFullScreen();
        else
            run.networks().destroyFullScreenActivity();
        run.runFor(1.0);

        EXPECT_EQ(run.logSince(logged), c.log);
        // The close sets didClose; the destroyed activity leaves it false.
        EXPECT_EQ(run.boolState("didClose"), c.close);
        // The one dispose is the replacement's; the ad that was on screen adds no entry.
        EXPECT_EQ(run.journal(journaled, AdAction::Dispose),
                  c.close ? std::vector<std::string>{"audience " + c.kind} : std::vector<std::string>{});
        EXPECT_EQ(run.boolState("isLoaded"), !c.close) << "only a replacement left alone reports loaded";
    }
}

} // namespace
