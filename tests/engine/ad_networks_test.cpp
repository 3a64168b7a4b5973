// The simulated ad networks: a load fills or fails after its latency, between frames; a full-screen ad
// stays up until it is closed and then reports it; a disposed, unloaded or orphaned ad shows nothing
// and reports nothing; the video network's placements are ready a latency after launch or a show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/networks.h"
#include "engine/core/world.h"

namespace {

using engine::AdNetworks;
using engine::World;

// One ad of any client, wired so that every event it raises lands in `events`.
struct Probe {
    std::vector<std::string> events;
    // For the AdMob banner this asks onScreen() instead, so there it tells whether the banner is
    // showing.
    std::function<bool()> ready; // isLoaded / isValid
    // Stays empty for the AdMob banner, so calling it for that kind would throw
    // std::bad_function_call.
    std::function<bool()> show;
    std::shared_ptr<engine::SimulatedAd> ad;
};

// The handlers hold the Probe by reference, so it must stay at the same address for as long as the
// ad can still raise events.
void wireAudience(engine::AudienceAd& ad, Probe& p) {
    ad.onLoaded = [&p] { p.events.push_back("loaded"); };
    ad.onFailedToLoad = [&p](const std::string& e) { p.events.push_back("failed: " + e); };
    ad.onImpressionLogged = [&p] { p.events.push_back("impression"); };
    ad.onClicked = [&p] { p.events.push_back("clicked"); };
}

// Closing and activity destruction are recorded as separate events because an ad whose activity is
// destroyed is expected to report the second without the first.
void wireAudienceFullScreen(engine::AudienceFullScreenAd& ad, Probe& p) {
    wireAudience(ad, p);
    ad.onClosed = [&p] { p.events.push_back("closed"); };
    ad.onActivityDestroyed = [&p] { p.events.push_back("activity destroyed"); };
}

// A template, since make() passes it two different ad types that share these two events. Only load
// events are recorded, which is why an AdMob interstitial is expected to leave just "loaded" in
// the list even after it was shown and closed.
template <class Ad> void wireAdMob(Ad& ad, Probe& p) {
    ad.onAdLoaded.subscribe(
        [&p](engine::AdMobAd&, const engine::AdEventArgs&) { p.events.push_back("loaded"); });
    ad.onAdFailedToLoad.subscribe([&p](engine::AdMobAd&, const engine::AdFailedToLoadEventArgs& a) {
        p.events.push_back("failed: " + a.message);
    });
}

// Creates, wires and loads one ad: "admob banner", "audience rewarded", ...
void make(World& world, engine::SceneObject& owner, const std::string& which, Probe& p) {
    // A name that matches no branch leaves `ready` and `show` empty, so the first call through
    // either would throw.
    AdNetworks& n = world.adNetworks();
    if (which == "admob banner") {
        auto ad = n.admob().createBanner("unit-b", engine::AdSize::SmartBanner, engine::AdPosition::Top);
        // Wired before load(), here and in the branches below, so that no load event can come
        // before its handler.
        wireAdMob(*ad, p);
        // The lambda copies the shared pointer, so the ad stays alive as long as the Probe's
        // functions do, whatever happens to `p.ad`.
        p.ready = [ad] { return ad->onScreen(); };
        ad->load(engine::AdRequest{});
        p.ad = ad;
    } else if (which == "admob interstitial") {
        auto ad = n.admob().createInterstitial("unit-i");
        wireAdMob(*ad, p);
        p.ready = [ad] { return ad->isLoaded(); };
        p.show = [ad] { return ad->show(); };
        ad->load(engine::AdRequest{});
        p.ad = ad;
    } else if (which == "admob rewarded") {
        // No handlers are wired here, so `events` stays empty for this kind and the tables can
        // check it only through `ready` and `show`.
        auto ad = n.admob().rewardedVideo();
        p.ready = [ad] { return ad->isLoaded(); };
        p.show = [ad] { return ad->show(); };
        ad->load(engine::AdRequest{}, "unit-r");
        p.ad = ad;
    } else if (which == "audience banner") {
        auto ad = n.audience().createBannerView("place-b", engine::AudienceBannerSize::Standard50);
        // Registration comes before load(): a full-screen audience ad loaded without it is
        // expected to report nothing, as a later test checks.
        ad->registerWith(owner);
        wireAudience(*ad, p);
        p.ready = [ad] { return ad->isValid(); };
        p.show = [ad] { return ad->show(engine::AdPosition::Top); };
        ad->load();
        p.ad = ad;
    } else if (which == "audience interstitial" || which == "audience rewarded") {
        // Held through the common base type so that one set of wiring and lambdas serves both
        // full-screen kinds.
        std::shared_ptr<engine::AudienceFullScreenAd> ad;
        if (which == "audience interstitial")
            ad = n.audience().createInterstitial("place-i");
        else
            ad = n.audience().createRewardedVideo("place-r");
        ad->registerWith(owner);
        wireAudienceFullScreen(*ad, p);
        p.ready = [ad] { return ad->isValid(); };
        p.show = [ad] { return ad->show(); };
        ad->load();
        p.ad = ad;
    }
}

// Gives a test one World with a loaded scene whose root "Ads" is the object that audience ads are
// registered with. The table tests that need fresh fill, latency or full-screen state build their
// own World for each row instead.
class AdNetworksTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [](engine::Scene& s) { s.createRoot("Ads"); });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // loaded scene.
        ASSERT_TRUE(world.loadSceneNow(0));
        owner = world.currentScene()->findPath("Ads");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame();
    }
    World world; // 60 frames a second
    engine::SceneObject* owner = nullptr;
};

// Each row is checked one frame before its load should end and again on the ending frame. A
// latency of 0.25 s is 15 frames: after 14 there must be no event and the ad must not be ready,
// and the 15th brings the result.
TEST_F(AdNetworksTest, ALoadEndsAfterItsLatencyWithAFillOrAFailure) {
    struct Case {
        std::string which;
        bool fill;
        double latency;
        // The latency times 60, but at least 1: with a latency of 0.0 the load still ends in the
        // first frame run afterwards, not inside load().
        int framesToEnd; // at 60 frames a second
        // Empty where no event is expected, as for the AdMob rewarded video, which make() leaves
        // unwired.
        std::string event;
    };
    const Case cases[] = {
        {"admob banner", true, 0.5, 30, "loaded"},
        {"admob banner", false, 0.5, 30, "failed: No fill"},
        {"admob interstitial", true, 0.25, 15, "loaded"},
        {"admob interstitial", false, 2.0, 120, "failed: No fill"},
        {"admob rewarded", true, 0.5, 30, ""},
        {"admob rewarded", false, 0.5, 30, ""},
        {"audience banner", true, 0.5, 30, "loaded"},
        {"audience banner", false, 1.0, 60, "failed: No fill"},
        {"audience interstitial", true, 0.5, 30, "loaded"},
        {"audience interstitial", false, 0.5, 30, "failed: No fill"},
        {"audience rewarded", true, 0.0, 1, "loaded"},
        {"audience rewarded", false, 0.5, 30, "failed: No fill"},
    };
    for (const Case& c : cases) {
        // A new World for each row keeps one row's fill and latency from reaching the next.
        World w;
        w.addScene("Fixture", [](engine::Scene& s) { s.createRoot("Ads"); });
        ASSERT_TRUE(w.loadSceneNow(0));
        // Splits at the first space: "audience rewarded" gives the network "audience" and the kind
        // "rewarded", the pair that setFill and setLatency take.
        const std::string network = c.which.substr(0, c.which.find(' '));
        const std::string kind = c.which.substr(c.which.find(' ') + 1);
        // Set before make(), because make() already starts the load that these values are meant
        // for.
        ASSERT_TRUE(w.adNetworks().setFill(network, kind, c.fill));
        ASSERT_TRUE(w.adNetworks().setLatency(network, kind, c.latency));
        Probe p;
        make(w, *w.currentScene()->findPath("Ads"), c.which, p);
        for (int i = 0; i < c.framesToEnd - 1; ++i) w.runFrame();
        EXPECT_TRUE(p.events.empty()) << c.which;
        EXPECT_FALSE(p.ready()) << c.which;
        w.runFrame();
        // An empty `event` must compare against an empty list, not against a list holding one
        // empty string.
        EXPECT_EQ(p.events, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
            << c.which;
        // For the AdMob banner this also shows that a filled load puts it on screen without a show
        // call.
        EXPECT_EQ(p.ready(), c.fill) << c.which;
    }
}

// Each row loads an ad, shows it, ends it in one of three ways and compares the complete list of
// events. A second show while the ad is up must be refused.
TEST_F(AdNetworksTest, AFullScreenAdStaysUpUntilItEndsAndThenReportsHow) {
    struct Case {
        std::string which;
        std::string end; // "auto", "close", "activity"
        // The full list since the load began, so "loaded" and "impression" come before whatever
        // the ending adds.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"audience interstitial", "auto", {"loaded", "impression", "closed", "activity destroyed"}},
        {"audience interstitial", "close", {"loaded", "impression", "closed", "activity destroyed"}},
        {"audience rewarded", "activity", {"loaded", "impression", "activity destroyed"}},
        {"admob interstitial", "close", {"loaded"}},
        {"admob rewarded", "auto", {}},
    };
    for (const Case& c : cases) {
        World w;
        w.addScene("Fixture", [](engine::Scene& s) { s.createRoot("Ads"); });
        ASSERT_TRUE(w.loadSceneNow(0));
        Probe p;
        make(w, *w.currentScene()->findPath("Ads"), c.which, p);
        // The rows set no latency, so these 30 frames (0.5 s) have to cover the default one.
        for (int i = 0; i < 30; ++i) w.runFrame();
        ASSERT_TRUE(p.show()) << c.which;
        EXPECT_FALSE(p.ready()) << c.which << ": one show per load";
        EXPECT_FALSE(p.show()) << c.which;
        ASSERT_NE(w.adNetworks().fullScreenAd(), nullptr);
        EXPECT_EQ(w.adNetworks().fullScreenAd()->network + " " + w.adNetworks().fullScreenAd()->kind,
                  c.which == "admob rewarded" ? "admob rewarded" : c.which);
        if (c.end == "auto") {
            // The ad closes itself after one second: it is still up after 59 frames and gone after
            // the 60th.
            for (int i = 0; i < 59; ++i) w.runFrame();
            EXPECT_TRUE(w.adNetworks().fullScreenOnScreen()) << c.which << ": up for a second";
            w.runFrame();
        } else if (c.end == "close") {
            EXPECT_TRUE(w.adNetworks().closeFullScreen());
        } else {
            EXPECT_TRUE(w.adNetworks().destroyFullScreenActivity());
        }
        EXPECT_FALSE(w.adNetworks().fullScreenOnScreen()) << c.which;
        // Reports may arrive between frames, so one more frame runs before the events are
        // compared. That the ad has left the screen is checked before this frame, as it must not
        // have to wait for it.
        w.runFrame();
        EXPECT_EQ(p.events, c.after) << c.which << " " << c.end;
        EXPECT_FALSE(w.adNetworks().closeFullScreen()) << "nothing left to close";
    }
}

// 600 frames are ten seconds, ten times as long as an ad stays up when it closes itself. The click
// must leave the ad open, or the close after it would return false.
TEST_F(AdNetworksTest, WithAutoCloseOffTheAdWaitsForItsCloseButton) {
    world.adNetworks().setAutoClose(false);
    Probe p;
    make(world, *owner, "audience interstitial", p);
    frames(30);
    ASSERT_TRUE(p.show());
    frames(600);
    EXPECT_TRUE(world.adNetworks().fullScreenOnScreen());
    EXPECT_TRUE(world.adNetworks().clickFullScreen());
    EXPECT_TRUE(world.adNetworks().closeFullScreen());
    frames(1);
    EXPECT_EQ(p.events,
              (std::vector<std::string>{"loaded", "impression", "clicked", "closed", "activity destroyed"}));
}

// Each row starts a load, disturbs it through `before`, and then runs the 30 frames in which an
// undisturbed load would have reported. The event list must still be empty.
TEST_F(AdNetworksTest, DisposedUnloadedOrOrphanedAdsShowNothingAndReportNothing) {
    struct Case {
        std::string name;
        bool registered;
        std::function<void(engine::AudienceFullScreenAd&, engine::SceneObject&)>
            before; // after the load starts
    };
    const Case cases[] = {
        {"disposed while loading", true, [](auto& ad, auto&) { ad.dispose(); }},
        {"disposed twice, then loaded", true,
         [](auto& ad, auto&) {
             ad.dispose();
             ad.dispose();
             ad.load();
         }},
        {"loaded without a registration", false, [](auto&, auto&) {}},
        {"registered object destroyed", true, [this](auto&, auto& other) { world.destroy(other); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an object of its own, so destroying it leaves the fixture's `owner` alone.
        engine::SceneObject& other = world.createObject("Other");
        const engine::Ref<engine::SceneObject> otherRef(other);
        auto ad = world.adNetworks().audience().createInterstitial("place-i");
        if (c.registered) ad->registerWith(other);
        Probe p;
        wireAudienceFullScreen(*ad, p);
        ad->load();
        c.before(*ad, other);
        frames(30);
        EXPECT_TRUE(p.events.empty());
        // The disposed rows must also refuse to become valid or to show. The other two rows are
        // checked for silence only.
        if (c.name.starts_with("disposed")) {
            EXPECT_FALSE(ad->isValid());
            EXPECT_FALSE(ad->show());
            EXPECT_FALSE(world.adNetworks().fullScreenOnScreen());
        }
        // The handle reads as none once its object is gone, so the row that already destroyed the
        // object does not destroy it again.
        if (otherRef) world.destroy(*otherRef);
        frames(1);
    }
    // Never loaded at all.
    auto fresh = world.adNetworks().audience().createRewardedVideo("place-r");
    EXPECT_FALSE(fresh->isValid());
    EXPECT_FALSE(fresh->show());
    EXPECT_FALSE(world.adNetworks().fullScreenOnScreen());
}

// The two networks differ here: an AdMob banner appears by itself once loaded unless it was
// hidden, while an audience banner waits for show() and refuses it until its load has ended.
TEST_F(AdNetworksTest, BannersOnScreenFollowLoadsHidesAndDisposals) {
    AdNetworks& n = world.adNetworks();
    auto admob = n.admob().createBanner("unit-b", engine::AdSize::SmartBanner, engine::AdPosition::Top);
    auto hiddenEarly =
        n.admob().createBanner("unit-h", engine::AdSize::SmartBanner, engine::AdPosition::Bottom);
    auto view = n.audience().createBannerView("place-b", engine::AudienceBannerSize::Standard50);
    view->registerWith(*owner);
    admob->load(engine::AdRequest{});
    hiddenEarly->load(engine::AdRequest{});
    // Hidden while its load is still running, to check that the fill half a second later does not
    // bring it up.
    hiddenEarly->hide();
    view->load();
    EXPECT_FALSE(view->show(engine::AdPosition::Top)) << "not loaded yet";
    frames(30);
    // Fatal on failure, because the next check reads element 0, which an empty list does not have.
    ASSERT_EQ(n.bannersOnScreen().size(), 1u)
        << "a loaded AdMob banner shows itself; a hidden one stays hidden";
    EXPECT_EQ(n.bannersOnScreen()[0].id, "unit-b");
    EXPECT_TRUE(view->show(engine::AdPosition::Bottom));
    ASSERT_EQ(n.bannersOnScreen().size(), 2u);
    EXPECT_EQ(n.bannersOnScreen()[1].position, engine::AdPosition::Bottom);
    // Disposing one banner and hiding the other must both take them off the screen at once, with
    // no frame in between.
    view->dispose();
    admob->hide();
    EXPECT_FALSE(n.bannerOnScreen());
    // The manager's record of what happened, in order.
    std::vector<std::string> shownHiddenDisposed;
    for (const auto& r : n.journal())
        if (r.action != engine::AdAction::Load) shownHiddenDisposed.push_back(r.text());
    // The first show of place-b was refused, and the expected record has no line for it; only the
    // show that succeeded appears.
    EXPECT_EQ(shownHiddenDisposed,
              (std::vector<std::string>{"hide admob banner unit-h", "show admob banner unit-b",
                                        "show audience banner place-b", "dispose audience banner place-b",
                                        "hide admob banner unit-b"}));
}

// Follows one placement through a failed, a skipped, a finished and an unobserved show, while
// "slow" and "empty" check that latency and fill apply to each placement separately.
TEST_F(AdNetworksTest, VideoPlacementsAreReadyALatencyAfterLaunchOrAShow) {
    AdNetworks& n = world.adNetworks();
    ASSERT_TRUE(n.setFill("video", "empty", false));
    ASSERT_TRUE(n.setLatency("video", "slow", 2.0));
    std::vector<engine::VideoShowResult> results;
    engine::VideoShowOptions options;
    options.resultCallback = [&](engine::VideoShowResult r) { results.push_back(r); };

    EXPECT_FALSE(n.video().isReady("video"));
    // Showing a placement that is not ready puts nothing on screen, yet the callback still gets a
    // result, Failed, by the end of the next frame.
    n.video().show("video", options);
    frames(1);
    EXPECT_EQ(results, std::vector<engine::VideoShowResult>{engine::VideoShowResult::Failed});
    EXPECT_FALSE(n.fullScreenOnScreen());

    // With the frame already run this makes 30 since launch, which is the default half second.
    frames(29); // 0.5 s
    EXPECT_TRUE(n.video().isReady("video"));
    EXPECT_FALSE(n.video().isReady("slow"));
    EXPECT_FALSE(n.video().isReady("empty"));
    n.video().show("video", options);
    EXPECT_FALSE(n.video().isReady("video")) << "the next video is loading";
    EXPECT_TRUE(n.skipFullScreen());
    frames(1);
    // The frame before counts as well: 1 + 29 = 30 frames after the show, the next video is ready.
    frames(29);
    EXPECT_TRUE(n.video().isReady("video"));
    n.video().show("video", options);
    EXPECT_TRUE(n.closeFullScreen());
    frames(1);
    frames(30);
    n.video().show("video"); // without a result callback
    // This show has no callback, so the result list below must still hold three entries and not
    // four.
    EXPECT_TRUE(n.closeFullScreen());
    frames(31);
    EXPECT_EQ(results, (std::vector<engine::VideoShowResult>{engine::VideoShowResult::Failed,
                                                             engine::VideoShowResult::Skipped,
                                                             engine::VideoShowResult::Finished}));
    // 122 frames have run by now and these bring it to 182, about three seconds, well past the 120
    // frames that "slow" needs.
    frames(60);
    EXPECT_TRUE(n.video().isReady("slow"));
}

TEST(AdNetworkSettings, UnknownNamesAndBadLatenciesAreRefused) {
    World world;
    struct Case {
        std::string network, kind;
        double latency;
        bool ok;
    };
    // The kind is checked against its network: "video1" is accepted as a video placement but
    // refused for "admob". For latency, 0 and 3600 are accepted while -1, NaN and 1e9 are not. NaN
    // needs its own row because it compares false with every bound.
    const Case cases[] = {
        {"admob", "banner", 0.0, true},       {"audience", "rewarded", 3600.0, true},
        {"video", "video1", 1.5, true},       {"video", "", 0.5, false},
        {"admob", "video1", 0.5, false},      {"adnet", "banner", 0.5, false},
        {"admob", "interstitial", -1, false}, {"admob", "interstitial", std::nan(""), false},
        {"audience", "banner", 1e9, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(world.adNetworks().setLatency(c.network, c.kind, c.latency, &error), c.ok)
            << c.network << " " << c.kind << " " << c.latency;
        // The error text must agree with the return value: empty on success, filled in on refusal.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    EXPECT_FALSE(world.adNetworks().setFill("facebook", "banner", true));
    // The rows above tried -1 and NaN on this very kind, so reading 0.5 shows that neither
    // replaced the default.
    EXPECT_EQ(world.adNetworks().fillFor("admob", "interstitial").latency, 0.5)
        << "a refused latency is not kept";
}

} // namespace
