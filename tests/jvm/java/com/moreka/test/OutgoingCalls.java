package com.moreka.test;

/** The library's two calls into the host, made from the test library's natives. */
final class OutgoingCalls {
    private OutgoingCalls() {}

    static native void backFromShopScene();

    static native void toastReChargeWindow(int value);

    /** The same calls from a native thread that is not attached to the VM. */
    static native void backFromShopSceneOnNativeThread();

    static native void toastReChargeWindowOnNativeThread(int value);
}
