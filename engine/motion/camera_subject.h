#pragma once
// CameraSubject: keeps its object where the body a follow camera follows stands, so that scene content
// can walk after "the player" although the body in use changes with the character and the outfit
// (each is an object of its own). It moves in late update, after the body; with nothing followed it
// stays where it is.
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;
class FollowCamera;

class CameraSubject : public Script {
public:
    Ref<FollowCamera> camera;

    void onLateUpdate() override;

    static void bind(Binder<CameraSubject>& b);
};

} // namespace engine
