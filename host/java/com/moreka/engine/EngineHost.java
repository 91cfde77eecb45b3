package com.moreka.engine;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The engine's start-up glue for a Java host: starts the engine in libmoreka.so, steps its
 * frames, feeds touches, sends the app to the background and back, and reads the library's log. Every call must come
 * from the thread that called {@link #start}; that thread is the engine's rendering thread. The
 * natives of the host's NativeHelper class may come from any thread (they reach this one).
 */
public final class EngineHost {
    public static final int TOUCH_BEGAN = 0;
    public static final int TOUCH_MOVED = 1;
    public static final int TOUCH_ENDED = 2;
    public static final int TOUCH_CANCELLED = 3;

    private EngineHost() {}

    /**
     * Starts the engine once: a frame of width x height pixels (0 x 0 lets the application make
     * its own), the writable folder, the packaged resources' folder, and settings flags
     * ("--api-url=http://...", "--uid=42", ...; "--renderer=gles" or "--renderer=cairo" chooses the
     * renderer over the environment's MOREKA_RENDERER). False when it had started already or the
     * application's launch failed.
     */
    public static native boolean start(int width, int height, String writablePath, String resourcePath,
                                       String[] settings);

    /** Runs count frames of one frame interval each; answers how many ran. */
    public static native int stepFrames(int count);

    /** Delivers replies and reports posted to the engine thread, without moving engine time. */
    public static native void runPendingWork();

    /** One touch phase at a point of the 720 x 1280 design area (origin bottom-left). */
    public static native boolean touch(int phase, float x, float y);

    /** The application going to the background, and coming back. */
    public static native void pause();

    public static native void resume();

    public static native void setDrawingEnabled(boolean enabled);

    /**
     * With a GL context current on this thread (a GLSurfaceView renderer's onDrawFrame), the GLES
     * frames are drawn in it from now on; false when it cannot draw. Call it before each frame.
     */
    public static native boolean drawWithHostContext();

    /** The host's GL context is gone (a new surface); the next drawWithHostContext adopts anew. */
    public static native void contextLost();

    /** Frames the director has run. */
    public static native long totalFrames();

    private static native byte[] logBytes();

    /** Forgets the captured log lines. */
    public static native void clearLog();

    /** A touch that begins and ends at one design point. */
    public static void tap(float x, float y) {
        touch(TOUCH_BEGAN, x, y);
        touch(TOUCH_ENDED, x, y);
    }

    /** Runs pending work until the condition holds or the real-time bound passes; no frames. */
    public static boolean waitUntil(java.util.function.BooleanSupplier condition, double seconds)
            throws InterruptedException {
        final long deadline = System.nanoTime() + (long) (seconds * 1e9);
        while (true) {
            runPendingWork();
            if (condition.getAsBoolean()) return true;
            if (System.nanoTime() > deadline) return false;
            Thread.sleep(5);
        }
    }

    /** One captured line: the engine log (empty tag, debug priority) or the platform log. */
    public static final class LogLine {
        public final int priority;
        public final String tag;
        public final String text;

        LogLine(int priority, String tag, String text) {
            this.priority = priority;
            this.tag = tag;
            this.text = text;
        }

        public boolean isEngineLog() {
            return tag.isEmpty() && priority == 3;
        }

        /** The engine log's lines bare, the platform log's as "I/TAG: text". */
        @Override
        public String toString() {
            if (isEngineLog()) return text;
            final String letters = "??VDIWE";
            final char letter = priority >= 2 && priority <= 6 ? letters.charAt(priority) : '?';
            return letter + "/" + tag + ": " + text;
        }
    }

    /** The captured lines of both logs, oldest first. */
    public static List<LogLine> logLines() {
        final List<LogLine> out = new ArrayList<>();
        final byte[] bytes = logBytes();
        if (bytes == null) return out;
        int start = 0;
        for (int i = 0; i < bytes.length; ++i) {
            if (bytes[i] != 0) continue;
            final String record = new String(bytes, start, i - start, StandardCharsets.UTF_8);
            start = i + 1;
            final String[] parts = record.split("\t", 3);
            if (parts.length == 3) out.add(new LogLine(Integer.parseInt(parts[0]), parts[1], parts[2]));
        }
        return out;
    }
}
