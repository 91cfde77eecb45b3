#include "src/zone/ZonePages.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/PageView.h"
#include "src/data/ZoneData.h"
#include "src/popup/IconDress.h"
#include "src/resource/UrlDownManager.h"
#include "src/tools/RelativePath.h"
#include "src/zone/ZoneLookUp.h"

const char* const ZonePages::kIconLayout = "csb/Common/DressIcon.csb";

namespace {

constexpr int kIconsPerRow = 4;

std::string fileNameOf(const std::string& url) {
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

ZonePages::ZonePages(engine::PageView* view, TapHandler onTap, SelectedRule isSelected)
    : view(view), onTap(std::move(onTap)), isSelected(std::move(isSelected)) {}

int ZonePages::show(const std::map<int, std::vector<int>>& pages) {
    centre = -1;
    if (!view) return 0;
    // The pictures of the pages shown so far leave the cache with them.
    for (size_t i = 0; i < built.size(); ++i) releasePage(i);
    pagePids.clear();
    built.clear();
    view->removeAllPages();
    measureCell();
    int selected = 0;
    for (const auto& [number, pids] : pages) {
        pagePids.push_back(pids);
        engine::Layout* panel = engine::Layout::create();
        panel->setContentSize(view->getContentSize());
        view->addPage(panel);
        for (int pid : pids)
            if (isSelected && isSelected(pid)) selected = pid;
    }
    built.assign(pagePids.size(), false);
    follow();
    return selected;
}

void ZonePages::follow() {
    if (!unusedPictures.empty()) dropUnusedPictures();
    if (!view || pagePids.empty()) return;
    const int current = std::max(view->getCurrentPageIndex(), 0);
    if (current == centre) return;
    centre = current;
    const int count = static_cast<int>(pagePids.size());
    // The page that was current steps back among the neighbours before the new one steps
    // forward, so the new one's waiting downloads go ahead of every other page's.
    for (int i = std::max(current - kNearPages, 0); i <= std::min(current + kNearPages, count - 1); ++i)
        if (i != current) setPagePriority(static_cast<size_t>(i), kNearPriority);
    setPagePriority(static_cast<size_t>(current), kCurrentPriority);
    // The current page is built first: an idle worker takes the first download queued.
    buildPage(static_cast<size_t>(current), kCurrentPriority);
    for (int d = 1; d <= kNearPages; ++d) {
        if (current + d < count) buildPage(static_cast<size_t>(current + d), kNearPriority);
        if (current - d >= 0) buildPage(static_cast<size_t>(current - d), kNearPriority);
    }
    // Pages gone far are released last: a download of theirs that is abandoned frees its worker
    // for those above, which wait by then in their order.
    for (int i = 0; i < count; ++i)
        if (std::abs(i - current) > kNearPages) releasePage(static_cast<size_t>(i));
}

void ZonePages::measureCell() {
    cell = engine::Size();
    if (engine::Node* iconLayout = engine::LayoutLoader::createNode(kIconLayout)) {
        if (engine::Node* bg = ZoneLookUp::child<engine::Node>(iconLayout, "ImgBg", kIconLayout))
            cell = bg->getContentSize();
    }
    origin = engine::Vec2(0, view->getContentSize().height - cell.height);
}

IconDress* ZonePages::iconOf(int pid) const {
    if (!view || pid == 0) return nullptr;
    for (engine::Layout* page : view->getPages())
        for (engine::Node* child : page->getChildren())
            if (auto* icon = dynamic_cast<IconDress*>(child); icon && icon->getDressData().pid == pid) return icon;
    return nullptr;
}

void ZonePages::buildPage(size_t index, int priority) {
    engine::Layout* panel = view->getPage(static_cast<int>(index));
    if (!panel || built[index]) return;
    built[index] = true;
    ZoneData* zone = ZoneData::GetInstance();
    const std::vector<int>& pids = pagePids[index];
    for (size_t i = 0; i < pids.size(); ++i) {
        const DressData dress = zone->getDressData(pids[i]);
        IconDress* icon = IconDress::create(pids[i], false);
        if (!icon) continue;
        const float x = origin.x + cell.width * static_cast<float>(i % kIconsPerRow);
        const float y = origin.y - cell.height * static_cast<float>(i / kIconsPerRow);
        icon->setPosition(x, y);
        panel->addChild(icon);
        // The icon keeps itself alive while it reports a tap; the handler belongs to the zone,
        // which outlives its pages.
        icon->addIconTouchEventListener([this, icon, dress](bool) {
            if (onTap) onTap(icon, dress);
        });
        if (isSelected && isSelected(dress.pid)) icon->setSelected(true);
        queueIconDownload(icon, dress, priority);
    }
}

void ZonePages::setPagePriority(size_t index, int priority) {
    if (!isBuilt(index)) return;
    // A queue stays on its icon until its pictures are in: what is left here still downloads.
    for (engine::Node* child : view->getPage(static_cast<int>(index))->getChildren()) {
        if (!dynamic_cast<IconDress*>(child)) continue;
        for (engine::Node* part : child->getChildren())
            if (auto* queue = dynamic_cast<UrlDownManager*>(part)) queue->setPriority(priority);
    }
}

void ZonePages::releasePage(size_t index) {
    engine::Layout* panel = view->getPage(static_cast<int>(index));
    if (!panel || !built[index]) return;
    built[index] = false;
    std::vector<std::string> pictures;
    for (engine::Node* child : panel->getChildren()) {
        if (auto* icon = dynamic_cast<IconDress*>(child)) {
            pictures.push_back(icon->getDressData().iconFile);
            pictures.push_back(icon->getDressData().saleIconFile);
        }
    }
    // The icons go, and with them their download queues: a download still running reports to
    // nothing.
    panel->removeAllChildren();
    for (std::string& file : pictures)
        if (!file.empty()) unusedPictures.push_back(std::move(file));
    dropUnusedPictures();
}

void ZonePages::dropUnusedPictures() {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    std::vector<std::string> kept;
    for (std::string& file : unusedPictures) {
        engine::Texture2D* texture = cache->getTextureForKey(file);
        if (!texture) continue;
        // The cache holds one reference; another one is a node that shows it, or an icon made
        // this frame that the autorelease pool still holds: tried again on a later frame.
        if (texture->getReferenceCount() == 1) {
            cache->removeTexture(texture);
        } else if (!isShown(file)) {
            kept.push_back(std::move(file));
        }
    }
    unusedPictures.swap(kept);
}

bool ZonePages::isShown(const std::string& file) const {
    for (size_t i = 0; i < pagePids.size(); ++i) {
        if (!built[i]) continue;
        for (engine::Node* child : view->getPage(static_cast<int>(i))->getChildren()) {
            auto* icon = dynamic_cast<IconDress*>(child);
            if (icon && (icon->getDressData().iconFile == file || icon->getDressData().saleIconFile == file))
                return true;
        }
    }
    return false;
}

void ZonePages::queueIconDownload(IconDress* icon, const DressData& dress, int priority) {
    ZoneData* zone = ZoneData::GetInstance();
    const std::string iconPath = zone->getIconPath();
    if (!iconPath.empty() && !RelativePath::isContained(iconPath)) {
        engine::log("zone: refused the icon folder %s of dress %d", iconPath.c_str(), dress.pid);
        return;
    }
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath() + "/" + iconPath;
    UrlDownManager* queue = UrlDownManager::create();
    queue->setPriority(priority);
    std::vector<std::string> urls{dress.iconUrl};
    if (dress.saleIcon.size() > 1) urls.push_back(dress.saleIcon);
    for (const std::string& url : urls) {
        const std::string name = fileNameOf(url);
        if (!RelativePath::isContained(name)) {
            engine::log("zone: refused the icon file %s of dress %d", url.c_str(), dress.pid);
            continue;
        }
        queue->addDownItem(zone->getDownUrl() + url, folder, name);
    }
    if (queue->getItemCount() == 0) return;
    const std::string iconFile = dress.iconFile;
    // The queue is the icon's child, so the completion never outlives the icon; it removes the
    // queue, which lives on until the completion has returned.
    engine::WeakRef<UrlDownManager> weakQueue(queue);
    queue->addCallBackFunc([icon, iconFile, weakQueue] {
        if (!iconFile.empty() && engine::FileUtils::getInstance()->isFileExist(iconFile)) {
            if (engine::Sprite* picture = icon->getIconSprite()) picture->setTexture(iconFile);
        }
        if (UrlDownManager* q = weakQueue.get()) q->removeFromParent();
    });
    icon->addChild(queue);
    queue->down();
}
