#include "frontend/selection_scene.h"

namespace game {

int SelectionScene::levelNum = 0;
engine::Ref<engine::SceneObject> SelectionScene::boygirlMoedl;

void SelectionScene::LevelSelectionBtnFun(int) {}
void SelectionScene::levelFun() {}

void SelectionScene::bind(engine::Binder<SelectionScene>&) {}

} // namespace game
