#pragma once
// One run of the app with the ad manager: a menu scene holding the manager's object and a canvas whose
// child 6 is the no-video panel, the networks' fill settings, and the manager's state read by name
// through the registry, as the headless runner reads it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ads_sdk.h"
#include "ads/register.h"
#include "engine/ads/networks.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"
#include "engine/services/device.h"
#include "state/reset_run.h"

namespace adstest {

struct AdsRun {
    AdsRun() {
        game::resetRun();
        game::registerAdsClasses(registry);
    }
    ~AdsRun() { game::resetRun(); }
    AdsRun(const AdsRun&) = delete;
    AdsRun& operator=(const AdsRun&) = delete;

    // Every network and kind fills, or none does, before the launch sets exceptions.
    void fillAll(bool fill) {
        for (const char* network : {"admob", "audience"})
            for (const char* kind : {"banner", "interstitial", "rewarded"})
                networks().setFill(network, kind, fill);
        for (const char* placement : {"video", "video1", "rewardedVideo"})
            networks().setFill("video", placement, fill);
    }
    void fill(const char* network, const char* kind, bool on) { networks().setFill(network, kind, on); }

    // Builds the menu scene and runs the first frame, in which the manager starts. `canvasChildren` < 0:
    // no canvas at all.
    void launch(std::function<void(game::AdsSDK&)> configure = {}, int canvasChildren = 7) {
        world.addScene("MainMenu", [configure, canvasChildren](engine::Scene& s) {
            auto& ads = s.createRoot("AdsManager").add<game::AdsSDK>();
            if (configure) configure(ads);
            if (canvasChildren < 0) return;
            auto& canvas = s.createRoot("Canvas");
            for (int i = 0; i < canvasChildren; ++i)
                canvas.createChild("Panel" + std::to_string(i)).setActive(i != 6);
        });
        world.loadSceneNow(0);
        world.runFrame();
    }

    // Fails once a frame too many has not got there (a clock that stopped).
    void runFor(double seconds) {
        const double end = world.time() + seconds;
        const double frameLimit = seconds / world.frameStep() + 2;
        for (long frame = 0; world.time() < end - 1e-9; ++frame) {
            if (static_cast<double>(frame) > frameLimit) {
                ADD_FAILURE() << "game time stopped at " << world.time() << " s, short of " << end;
                return;
            }
            world.runFrame();
        }
    }

    game::AdsSDK& ads() { return *game::AdsSDK::instance; }
    engine::AdNetworks& networks() { return world.adNetworks(); }
    engine::Value state(const char* name) const { return registry.find("AdsSDK")->staticValue(name)->get(); }
    int intState(const char* name) const { return state(name).as<int>(); }
    bool boolState(const char* name) const { return state(name).as<bool>(); }

    // "network kind" of each journal entry of that action from `from` on.
    std::vector<std::string> journal(std::size_t from, engine::AdAction action) {
        std::vector<std::string> out;
        const auto& j = world.adNetworks().journal();
        for (std::size_t i = from; i < j.size(); ++i)
            if (j[i].action == action) out.push_back(j[i].network + " " + j[i].kind);
        return out;
    }
    std::size_t journalSize() { return world.adNetworks().journal().size(); }
    // "network kind" of the full-screen ad up, "" when none.
    std::string onScreen() {
        const engine::FullScreenAd* ad = networks().fullScreenAd();
        return ad ? ad->network + " " + ad->kind : "";
    }
    std::vector<std::string> logSince(std::size_t from) const {
        const auto texts = log.texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end()};
    }

    engine::MemoryLog log;
    engine::World world; // 60 frames a second
    engine::Registry registry;
};

} // namespace adstest
