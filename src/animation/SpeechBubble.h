#pragma once

#include <optional>
#include <string>

#include "engine/node/Node.h"
#include "src/animation/ActionParameter.h"

namespace engine {
class Label;
}

// The speech bubble of a "showSayDlg" item: a node at the bubble's place in the speaker's space
// holding the text (z-order 1) and the stretched bubble picture behind it (z-order 0). It grows
// to normal size in 0.2 s, shows for its seconds, shrinks away in 0.2 s and then drops its
// picture; the text and the node stay, at scale 0. On a mirrored speaker only the text is turned
// back, so it reads the right way while the picture's tail keeps pointing at the speaker; that
// per-frame check ends once the bubble has shrunk away. Engine thread only.
class SpeechBubble : public engine::Node {
public:
    // Texts are clamped to these (one log line each time), so a file cannot size the text's
    // picture beyond what a bubble shows.
    static constexpr float kMinFontSize = 6;
    static constexpr float kMaxFontSize = 128;
    static constexpr size_t kMaxTextCharacters = 500;
    // Bubbles a speaker shows at once; one more is not shown (one log line).
    static constexpr size_t kMaxShowing = 16;

    // What the item's eight parameters say, read when the item is built.
    struct Look {
        std::string picture, text, font;
        float fontSize = 0, widthFactor = 0, seconds = 0;
        engine::Color3B colour;
        engine::Vec2 position;
    };
    // The look of an item of eight parameters (picture, text, font, font size, width factor,
    // colour "r,g,b", seconds (the first of a comma list), position "x,y"); nullopt, with a log
    // line, when the colour, seconds or position lack pieces. The caller checks the count.
    static std::optional<Look> read(const ActionParameter& item);

    // Shows a bubble on `speaker`; null, showing nothing, when the speaker is scaled to nothing,
    // the picture does not load or the speaker already shows kMaxShowing bubbles. Bubbles that
    // have shrunk away are taken off the speaker first.
    static SpeechBubble* show(engine::Node* speaker, const Look& look);

    // The text (a child while the bubble lives).
    engine::Label* getLabel() const { return label; }
    // Whether it has shrunk away (its picture is gone).
    bool isSpent() const { return spent; }

private:
    SpeechBubble() = default;
    bool build(const engine::Node* speaker, const Look& look);
    // Turns the text back on a mirrored speaker.
    void faceText();
    void finish();

    engine::Label* label = nullptr;
    bool spent = false;
};
