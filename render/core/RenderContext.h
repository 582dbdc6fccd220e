// The working storage of one render, handed down its calls: the pass steps' corner set-ups, the
// half-sample steps of the triangle being shaded and the scene queries with their shadow caches.
// Only one render may hold it at a time; the renderer claims it when it is made and lets it go
// when it is deleted, and the lights' shadow rays reach the scene through the one that holds it.
#pragma once
#include "render/core/NearClip.h"
#include "render/queries/SceneQueries.h"
#include "render/surface/SurfaceHelpers.h"

struct RenderContext {
    CornerSetup adaptiveCorners[4] = {};
    CornerSetup shadingCorners[4] = {};
    HalfSampleSteps halfSampleSteps;
    SceneQueries queries;

    // Makes `context` the one in use; false when another holds the place.
    [[nodiscard]] static bool Claim(RenderContext* context);
    // Gives the place up when `context` holds it.
    static void Release(RenderContext* context);
    // The context in use, or null.
    static RenderContext* Active();
};

// Holds the place for a context while it lives; throws when another context holds it.
class RenderContextHold {
public:
    explicit RenderContextHold(RenderContext* context);
    ~RenderContextHold() { RenderContext::Release(context_); }
    RenderContextHold(const RenderContextHold&) = delete;
    RenderContextHold& operator=(const RenderContextHold&) = delete;

private:
    RenderContext* context_;
};

// Joins the renderer's scene queries to the lights' shadow rays (LightRenderHooks); the program
// calls it at start-up. Without a render in progress nothing is in the way.
void RegisterRenderHooks();
