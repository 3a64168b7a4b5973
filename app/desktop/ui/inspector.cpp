/*
 * Draws a debug window that reads the running world afresh whenever it is built; all the class
 * keeps between frames is the shown flag and the recent log lines. The constructor hooks a sink
 * into the engine's log, so lines gather even while the window is hidden, and the destructor takes
 * it out again. draw fills the tabs and hands the root objects of an opened scene to drawObject,
 * which calls itself for the children. Values are read through the registry's getters, and the
 * registry is held by reference, so it must outlive the inspector.
 */
#include "app/desktop/ui/inspector.h"

#include <imgui.h>

#include "app/runner/value_text.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"
#include "engine/scene/value.h"

namespace desktop {
namespace {

using game::runner::formatValue; // values read as `print` shows them

constexpr std::size_t kLogLines = 200;

} // namespace

Inspector::Inspector(const engine::Registry& registry) : registry_(registry) {
    sink_ = engine::log().addSink([this](const engine::LogLine& line) {
        lines_.push_back(line);
        if (lines_.size() > kLogLines) lines_.pop_front();
    });
}

// The sink's lambda holds `this`, so it must be gone before lines_ is destroyed.
Inspector::~Inspector() {
    engine::log().removeSink(sink_);
}

void Inspector::draw(engine::World& world) {
    if (!shown_) return;
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 560), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, yet End is still owed; tab bars, tab items and
    // tree nodes are closed only when their call returned true.
    if (!ImGui::Begin("Inspector (F1)", &shown_)) {
        ImGui::End();
        return;
    }
    ImGui::Text("frame %ld  time %.3f  scene %d  %.0f fps", world.frame(), world.time(),
                world.currentSceneIndex(), static_cast<double>(ImGui::GetIO().Framerate));
    if (ImGui::BeginTabBar("tabs")) {
        if (ImGui::BeginTabItem("Scene")) {
            for (engine::Scene* scene : {world.currentScene(), &world.persistentScene()}) {
                if (!scene) continue;
                if (!ImGui::TreeNodeEx(scene, ImGuiTreeNodeFlags_DefaultOpen, "%s (%d)",
                                       scene->name().c_str(), scene->buildIndex()))
                    continue;
                for (std::size_t i = 0; i < scene->rootCount(); ++i) drawObject(scene->root(i));
                ImGui::TreePop();
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Statics")) {
            for (const auto& info : registry_.classes()) {
                for (const auto& s : info->statics) {
                    const std::string text = s.get ? formatValue(s.get()) : "?";
                    ImGui::Text("%s.%s = %s", info->name.c_str(), s.name.c_str(), text.c_str());
                }
            }
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Log")) {
            ImGui::BeginChild("log");
            for (const auto& line : lines_) {
                const ImVec4 colour = line.level == engine::LogLevel::Error ? ImVec4(1, 0.4f, 0.4f, 1)
                                      : line.level == engine::LogLevel::Warning
                                          ? ImVec4(1, 0.85f, 0.3f, 1)
                                          : ImVec4(0.85f, 0.85f, 0.85f, 1);
                ImGui::TextColored(colour, "%s: %s", std::string(engine::levelName(line.level)).c_str(),
                                   line.text.c_str());
            }
            // Follows new lines only while the view is already at the bottom, so scrolling up to
            // read is not undone.
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void Inspector::drawObject(engine::SceneObject& object) {
    // Every object's node has the same label, "node"; the address on the ID stack keeps siblings
    // apart, even two with equal names.
    ImGui::PushID(&object);
    const bool on = object.activeInHierarchy();
    if (!on) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // x is the object's own flag, * the state with its parents counted: "[x ]" is switched on
    // itself but lies under an inactive parent.
    const bool open = ImGui::TreeNode("node", "[%c%c] %s", object.activeSelf() ? 'x' : ' ', on ? '*' : ' ',
                                      object.name().c_str());
    // Popped before the children are drawn, so that the grey covers this label alone and each
    // child chooses its own colour.
    if (!on) ImGui::PopStyleColor();
    if (open) {
        for (const auto& component : object.components()) {
            const engine::ClassInfo* info = registry_.classOf(*component);
            const std::string name = info ? info->name : "(component)";
            if (ImGui::TreeNode(component.get(), "%s%s", name.c_str(),
                                component->enabled() ? "" : " (off)")) {
                if (info)
                    for (const auto& f : info->fields)
                        if (f.get)
                            ImGui::TextWrapped("%s = %s", f.name.c_str(),
                                               formatValue(f.get(*component)).c_str());
                ImGui::TreePop();
            }
        }
        for (std::size_t i = 0; i < object.childCount(); ++i) drawObject(object.child(i));
        ImGui::TreePop();
    }
    ImGui::PopID();
}

} // namespace desktop
