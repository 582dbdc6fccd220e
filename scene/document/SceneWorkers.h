// Work that runs on the scene beside the user interface, such as a render in its window: the
// layer that starts it registers one at start-up, and closing the document ends that work
// before the scene goes.
#pragma once

class SceneWorkers {
public:
    virtual ~SceneWorkers() = default;
    // Ends every such work and waits for it; the scene is still whole when this is called.
    virtual void EndBeforeSceneCloses() = 0;
};

void SetSceneWorkers(SceneWorkers* workers);
SceneWorkers* GetSceneWorkers();
