package com.moreka.test;

/**
 * Loads libmoreka.so and nothing else; run with a class path that lacks the host class. Prints
 * "load failed: ..." and exits 0 when the library refused to load, "loaded" and exits 2 when it
 * loaded.
 */
public final class LoadOnly {
    private LoadOnly() {}

    public static void main(String[] args) {
        try {
            System.load(System.getProperty("moreka.lib"));
        } catch (UnsatisfiedLinkError e) {
            System.out.println("load failed: " + e.getMessage());
            System.exit(0);
        }
        System.out.println("loaded");
        System.exit(2);
    }
}
