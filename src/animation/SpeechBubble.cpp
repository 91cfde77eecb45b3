#include "src/animation/SpeechBubble.h"

#include <algorithm>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Label.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/node/Sprite.h"
#include "src/animation/DecimalText.h"
#include "src/tools/ToolManager.h"

namespace {

const char* const kFaceTextKey = "faceText";

// A colour component read as a float and truncated into a byte (out-of-range values clamp).
uint8_t colourByte(const std::string& text) {
    // The clamp comes before the narrowing to a byte, which would otherwise wrap: "300" gives 255,
    // not 44, and "127.9" gives 127.
    return static_cast<uint8_t>(std::clamp(DecimalText::truncateToInt(DecimalText::toFloat(text)), 0, 255));
}

// The length of the first `count` characters of UTF-8 `text` in bytes (a character is a lead
// byte with its continuation bytes), so a cut never splits one.
size_t bytesOfCharacters(const std::string& text, size_t count) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character and are not counted. For "aéb" and a
        // count of 2 the loop passes a and both bytes of é, then returns 3 at b.
        if ((byte & 0xc0) == 0x80) continue;
        if (characters == count) return i;
        ++characters;
    }
    return text.size();
}

float clampedFontSize(int id, float size) {
    // A size that could not be read arrives as 0 and becomes 6.
    const float clamped = std::clamp(size, SpeechBubble::kMinFontSize, SpeechBubble::kMaxFontSize);
    if (clamped != size) {
        engine::log("action item %d \"showSayDlg\" font size %g out of %g..%g: %g used", id, double(size),
                    double(SpeechBubble::kMinFontSize), double(SpeechBubble::kMaxFontSize), double(clamped));
    }
    return clamped;
}

std::string clampedText(int id, const std::string& text) {
    const size_t bytes = bytesOfCharacters(text, SpeechBubble::kMaxTextCharacters);
    if (bytes == text.size()) return text;
    engine::log("action item %d \"showSayDlg\" text longer than %zu characters: the rest is dropped", id,
                SpeechBubble::kMaxTextCharacters);
    return text.substr(0, bytes);
}

}  // namespace

std::optional<SpeechBubble::Look> SpeechBubble::read(const ActionParameter& item) {
    const auto& p = item.parameters;
    ToolManager* tools = IDSSingleton<ToolManager>::GetInstance();
    const std::vector<std::string> colour = tools->split(p[5], ",");
    const std::vector<std::string> seconds = tools->split(p[6], ",");
    const std::vector<std::string> position = tools->split(p[7], ",");
    // The pieces are counted before any is indexed below; extra ones are ignored.
    if (colour.size() < 3 || seconds.empty() || position.size() < 2) {
        engine::log("action item %d \"showSayDlg\" lacks pieces of its colour, seconds or position: it shows nothing",
                    item.id);
        return std::nullopt;
    }
    Look look;
    look.picture = p[0];
    look.text = clampedText(item.id, p[1]);
    look.font = p[2];
    look.fontSize = clampedFontSize(item.id, DecimalText::toFloat(p[3]));
    look.widthFactor = DecimalText::toFloat(p[4]);
    look.colour = engine::Color3B(colourByte(colour[0]), colourByte(colour[1]), colourByte(colour[2]));
    look.seconds = DecimalText::toFloat(seconds[0]);
    look.position = engine::Vec2(DecimalText::toFloat(position[0]), DecimalText::toFloat(position[1]));
    return look;
}

SpeechBubble* SpeechBubble::show(engine::Node* speaker, const Look& look) {
    // The bubble shows at 1/s: a speaker scaled to nothing has no size to show it at.
    if (!speaker || speaker->getScale() == 0) return nullptr;
    // Spent bubbles show nothing (scale 0, no picture); they go before another comes.
    size_t showing = 0;
    std::vector<SpeechBubble*> spentBubbles;
    for (engine::Node* child : speaker->getChildren()) {
        if (auto* bubble = dynamic_cast<SpeechBubble*>(child)) {
            if (bubble->spent)
                spentBubbles.push_back(bubble);
            else
                ++showing;
        }
    }
    for (SpeechBubble* bubble : spentBubbles) bubble->removeFromParent();
    if (showing >= kMaxShowing) {
        engine::log("a speaker shows %zu speech bubbles already: another is not shown", kMaxShowing);
        return nullptr;
    }
    auto* made = new SpeechBubble();
    SpeechBubble* bubble = engine::created(made, made->init() && made->build(speaker, look));
    if (!bubble) return nullptr;
    speaker->addChild(bubble);
    bubble->faceText();
    return bubble;
}

bool SpeechBubble::build(const engine::Node* speaker, const Look& look) {
    engine::Sprite* sprite = engine::Sprite::create(look.picture);
    if (!sprite) return false;
    const float s = speaker->getScale();
    const float w = sprite->getContentSize().width, h = sprite->getContentSize().height;
    const float b = 0.4f * w;
    setPosition(look.position);
    setScale(0);

    label = engine::Label::createWithSystemFont(look.text, look.font, look.fontSize, engine::Size::ZERO,
                                                engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    // A font size of 20 and a factor of 10 wrap at 200; narrower text keeps its own width, and a
    // factor of 0 or less means no wrapping. This must come before the label is measured for the
    // picture.
    const float wrapWidth = look.fontSize * look.widthFactor;
    if (label->getContentSize().width > wrapWidth && wrapWidth > 0) label->setWidth(wrapWidth);
    label->setTextColor(engine::Color4B(look.colour.r, look.colour.g, look.colour.b, 255));
    addChild(label, 1);

    // The insets keep 0.4 of the width as caps on every side; a picture lower than that keeps
    // half its height as the top and bottom caps, so the centre never has a negative size.
    const float capX = std::min(b, w / 2), capY = std::min(b, h / 2);
    // For a 100 x 60 picture b is 40: capX is 40 and capY is min(40, 30) = 30, which leaves a
    // centre of 20 x 0.
    engine::Scale9Sprite* picture =
        engine::Scale9Sprite::create(sprite, engine::Rect::ZERO, engine::Rect(capX, capY, w - 2 * capX, h - 2 * capY));
    engine::WeakRef<engine::Node> weakPicture(picture);
    if (picture) {
        const engine::Size labelSize = label->getContentSize();
        // The margin is b on every side, even where the cap is smaller: a 200 x 50 label with b =
        // 40 gives 280 x 130.
        picture->setContentSize(engine::Size(labelSize.width + 2 * b, labelSize.height + 2 * b));
        addChild(picture, 0);
    }
    // The speaker may turn while the bubble shows: the text follows every frame until then.
    schedule([this](float) { faceText(); }, kFaceTextKey);
    // Scaling to 1 / s cancels the speaker's own scale: at 0.5 the bubble grows to 2 and shows at
    // 1. The division holds because show has already refused a scale of 0.
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1 / s), engine::DelayTime::create(look.seconds),
                                       engine::ScaleTo::create(0.2f, 0), engine::CallFunc::create([this, weakPicture] {
                                           engine::Node* node = weakPicture.get();
                                           if (node && node->getParent() == this) removeChild(node);
                                           finish();
                                       })));
    return true;
}

void SpeechBubble::faceText() {
    const engine::Node* speaker = getParent();
    if (!speaker || !label) return;
    // Only an angle of exactly 180 counts as mirrored; turning the label by another 180 about the
    // same axis undoes it.
    label->setRotation3D(speaker->getRotation3DX() == 180 ? 180 : 0, speaker->getRotation3DY() == 180 ? 180 : 0, 0);
}

void SpeechBubble::finish() {
    spent = true;
    unschedule(kFaceTextKey);
}
