package com.moreka.test;

/**
 * What the tests read of the running scene, from the test library (not the engine's start-up
 * API). Engine thread only: from any other thread a probe is refused with a line and answers
 * "(none)", 0 or false.
 */
final class EngineProbes {
    private EngineProbes() {}

    /** The class of the running scene's module layer; "" for an empty scene, "(none)" for none. */
    static native String runningLayerName();

    /** Nodes of that name in the running scene's tree. */
    static native int countNodesNamed(String name);

    static native boolean runningSceneVisible();

    /** The renderer the frames are drawn with: "gles" or "cairo". */
    static native String drawingRendererName();
}
