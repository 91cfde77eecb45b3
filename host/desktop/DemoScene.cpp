/*
 * Builds a fixed test picture for the renderer without image files. The helpers paint pixels into
 * an Image and register it in the TextureCache under a "demo/" key; init() then places sprites,
 * shapes, labels and a menu that use those textures. Drawing order comes from the z values given
 * to addChild(): -10 and -5 for the backgrounds, the default for the content and 5 for the menu.
 */
#include "host/desktop/DemoScene.h"

#include <cmath>

#include "engine/action/RotateBy.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/node/DrawNode.h"
#include "engine/node/Label.h"
#include "engine/node/LayerColor.h"
#include "engine/node/Menu.h"
#include "engine/node/MenuItemImage.h"
#include "engine/node/Scale9Sprite.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace desktop {

namespace {

// Packs a colour as 0xAARRGGBB with the colour channels premultiplied by alpha, rounding down.
// pm(230, 250, 240, 255) stores alpha 230, red 225, green 216 and blue 230. Arguments must stay
// within 0 to 255, as nothing masks an overflow into the next channel.
uint32_t pm(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// A 128x128 disc with a radial shade and a notch at the top, so rotation and mirroring show.
Texture2D* discTexture() {
    Image image(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // 63.5 is the middle of pixels 0 to 127, which keeps the disc symmetric.
            const float dx = x - 63.5f, dy = y - 63.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d > 62) continue;
            const bool notch = y < 40 && std::fabs(dx) < 10;
            // d is at most 62 here, so shade runs from 253 at the middle down to 131 at the rim
            // and cannot go negative. Red fades outwards while blue rises.
            const uint32_t shade = uint32_t(255 - d * 2);
            image.data()[y * 128 + x] = notch ? pm(255, 255, 255, 255) : pm(255, shade, 120, 255 - shade);
        }
    }
    return TextureCache::getInstance()->addImage(image, "demo/disc");
}

// A 48x48 rounded panel: dark border, light inside (for the nine-slice).
Texture2D* panelTexture() {
    Image image(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Distances to the nearest edge fold the four corners into one case.
            const int ex = std::min(x, 47 - x), ey = std::min(y, 47 - y);
            // Cuts the corners to a radius of 6: at ex = ey = 1 the sum is 50 and the pixel is
            // skipped, at ex = ey = 2 it is 32 and the pixel stays.
            if (ex < 6 && ey < 6 && (6 - ex) * (6 - ex) + (6 - ey) * (6 - ey) > 36) continue;
            image.data()[y * 48 + x] = (ex < 4 || ey < 4) ? pm(255, 60, 40, 90) : pm(230, 250, 240, 255);
        }
    }
    return TextureCache::getInstance()->addImage(image, "demo/panel");
}

Texture2D* buttonTexture(const char* key, uint32_t colour) {
    Image image(120, 60);
    image.clear(colour);
    return TextureCache::getInstance()->addImage(image, key);
}

}  // namespace

DemoScene* DemoScene::create() {
    auto* s = new DemoScene();
    return created(s, s->init());
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    const Size size = Director::getInstance()->getVisibleSize();

    addChild(LayerColor::create(Color4B(32, 48, 80, 255)), -10);
    // The band covers the middle third of the visible height. Most positions below are fixed
    // numbers instead, reaching up to y 1230 at the white dot.
    LayerColor* band = LayerColor::create(Color4B(255, 200, 80, 96), size.width, size.height / 3);
    band->setPosition(0, size.height / 3);
    addChild(band, -5);

    DrawNode* shapes = DrawNode::create();
    // Tips and inner corners alternate around the star. The count passed to drawPolygon() must
    // match this array.
    const Vec2 star[] = {{360, 1180}, {390, 1100}, {470, 1100}, {405, 1050}, {430, 970},
                         {360, 1020}, {290, 970},  {315, 1050}, {250, 1100}, {330, 1100}};
    shapes->drawPolygon(star, 10, Color4F(1, 0.85f, 0.2f, 1), 4, Color4F(0.8f, 0.3f, 0.1f, 1));
    shapes->drawSolidRect(Vec2(40, 40), Vec2(680, 60), Color4F(0.2f, 0.8f, 0.4f, 1));
    shapes->drawDot(Vec2(80, 1200), 30, Color4F(1, 1, 1, 0.8f));
    addChild(shapes);

    Texture2D* disc = discTexture();
    // The minifying filter set next reads mip levels, so they have to exist first. They matter for
    // the discs drawn at scales 0.3 to 0.6.
    disc->generateMipmap();
    disc->setTexParameters(
        {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
    const struct {
        float x, y, scale, rotation, rotY;
        uint8_t opacity;
    } discs[] = {{140, 820, 1.0f, 0, 0, 255},   {360, 820, 1.5f, 30, 0, 255}, {580, 820, 0.6f, -45, 0, 255},
                 {140, 620, 1.0f, 0, 180, 255}, {360, 620, 0.3f, 90, 0, 255}, {580, 620, 1.0f, 0, 0, 128}};
    for (const auto& d : discs) {
        Sprite* s = Sprite::createWithTexture(disc);
        s->setPosition(d.x, d.y);
        s->setScale(d.scale);
        s->setRotation(d.rotation);
        // Only the disc with rotY 180 comes here. The in-plane angle is passed again so that this
        // call carries both rotations.
        if (d.rotY != 0) s->setRotation3D(0, d.rotY, d.rotation);
        s->setOpacity(d.opacity);
        addChild(s);
    }
    // One disc keeps turning, so frames differ over time.
    Sprite* spinner = Sprite::createWithTexture(disc);
    spinner->setPosition(360, 1040);
    spinner->setScale(0.5f);
    spinner->runAction(RotateBy::create(3.0f, 360));
    addChild(spinner);

    // The 24x24 centre leaves 12-pixel margins on the 48-pixel picture. That keeps the rounded
    // corners (6) and the border (4) inside the slices that are not stretched.
    Scale9Sprite* panel =
        Scale9Sprite::create(Sprite::createWithTexture(panelTexture()), Rect::ZERO, Rect(12, 12, 24, 24));
    panel->setPreferredSize(Size(560, 220));
    panel->setPosition(360, 360);
    addChild(panel);
    Label* title = Label::createWithSystemFont("moreka 渲染测试", "", 40);
    title->setTextColor(Color4B(60, 40, 90, 255));
    title->setPosition(360, 420);
    addChild(title);
    // The text wraps at 500, leaving 30 on either side of the 560-wide panel; height 0 leaves the
    // height to the text.
    Label* body = Label::createWithSystemFont(
        "Sprites, nine-slice panels, draw nodes and wrapped text in one frame. 中文换行也可以正常显示。", "", 24,
        Size(500, 0), TextHAlignment::CENTER);
    body->setTextColor(Color4B(40, 40, 40, 255));
    body->setPosition(360, 330);
    addChild(body);

    auto onTap = [](Ref* sender) { log("demo: menu item %d tapped", static_cast<Node*>(sender)->getTag()); };
    // Both pictures must be in the cache before the loop, because the menu items refer to them by
    // these keys.
    buttonTexture("demo/button", pm(255, 90, 160, 240));
    buttonTexture("demo/button-pressed", pm(255, 40, 90, 170));
    Menu* menu = Menu::create();
    for (int i = 0; i < 4; ++i) {
        MenuItemImage* item = MenuItemImage::create("demo/button", "demo/button-pressed", onTap);
        if (!item) continue;
        item->setTag(i + 1);
        // Centres fall at 120, 280, 440 and 600, so the 120-wide buttons stand 40 apart. A skipped
        // item leaves its place empty.
        item->setPosition(120 + i * 160, 150);
        menu->addChild(item);
    }
    addChild(menu, 5, "Menu");
    return true;
}

}  // namespace desktop
