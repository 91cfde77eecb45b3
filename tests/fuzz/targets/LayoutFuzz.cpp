// The layout reader, then the node tree a read layout builds (widgets, texts measured by the
// font engine; pictures are looked for and not found).
#include <string>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LayoutParser.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

fuzz::Outcome run(const uint8_t* data, size_t size) {
    const auto layout = engine::LayoutParser::parse(std::string(reinterpret_cast<const char*>(data), size));
    // May refer into the result, so it is used only while `layout` is alive.
    const std::string& error = layout.error();
    if (!layout) {
        fuzz::require(!error.empty() && error.find('\n') == std::string::npos, "one line says why");
        return fuzz::Outcome::Refused;
    }
    // The first dereference takes the result's value, the second goes through that to the layout
    // itself; both need the refusal check above to have passed.
    engine::Node* tree = engine::LayoutLoader::createNode(**layout);
    fuzz::require(tree != nullptr, "a read layout builds");
    // Nothing here retains or releases the tree, so its end is left to the autorelease pool.
    // Clearing the pool for each input keeps trees from piling up, and `tree` must not be touched
    // afterwards.
    engine::AutoreleasePool::getInstance()->clear();
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"node", R"({"type":"Node","name":"root","tag":3,"position":[10,20],"anchor":[0.5,0.5],"size":[100,50],)"
                 R"("scale":[1,2],"rotation":45,"visible":true,"zOrder":-1,"opacity":128,"color":[255,0,0]})"},
        {"widgets",
         R"({"type":"Panel","size":[720,1280],"clipping":true,"backgroundColor":[0,0,0,128],"children":[)"
         R"({"type":"Button","name":"ok","normal":"n.png","pressed":"p.png","disabled":"d.png","title":"OK",)"
         R"("fontSize":24,"touchEnabled":true,"swallowTouches":false},)"
         R"({"type":"Text","text":"\u4f60\u597d","fontName":"Sans","fontSize":18,"textColor":[1,2,3,255],)"
         R"("hAlign":"center","vAlign":"bottom","size":[200,40]},)"
         R"({"type":"ImageView","image":"i.png"},{"type":"Sprite","image":"s.png"}]})"},
        {"lists",
         R"({"type":"Node","children":[{"type":"ListView","direction":"vertical","itemsMargin":4,)"
         R"("children":[{"type":"Text","text":"a"},{"type":"Button"}]},{"type":"PageView","children":[)"
         R"({"type":"Panel"},{"type":"Panel"}]},{"type":"ScrollView","direction":"both","innerSize":[900,900]}]})"},
    };
}

std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(layout, run, seeds, regressions);
