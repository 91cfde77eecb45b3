package com.moreka.test;

/** A GL context of the test library, current on the calling thread, as a host's GL view has one. */
final class HostGlContext {
    private HostGlContext() {}

    /** Makes a new context current here; false when none can be made. */
    static native boolean makeCurrent();

    /** Destroys the context (after the engine was told it is lost). */
    static native void destroy();
}
