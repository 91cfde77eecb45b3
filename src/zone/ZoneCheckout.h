#pragma once

#include <string>
#include <vector>

class ShopWindow;
class ZoneScene;

// The zone's way from the shop box to the server: the checkout window with the dresses to pay
// for or to confirm, the purchase, and the save of the outfit with the avatar dressed from the
// server's answer. Belongs to the zone it is given; a reply that comes after the zone ended
// reaches nothing. Engine thread only.
class ZoneCheckout {
public:
    static const char* const kShopLayout;

    explicit ZoneCheckout(ZoneScene& zone);

    // The buy button: the checkout of the chosen dresses that differ from the saved outfit, or
    // nothing when there are none.
    void openForBuyButton();
    // Opens the checkout with `pids` under the language key `titleKey`.
    void open(const std::vector<int>& pids, const std::string& titleKey);
    // The checkout confirmed with `pids`: buy them, then save the outfit. A reply that does not
    // say the purchase was made (unreadable, not an object, no integer code 0, no reply at all)
    // saves nothing and changes nothing: one line says why, and the user may buy again.
    void buy(const std::vector<int>& pids);
    // Saves the shop box as the user's outfit; the avatar is dressed from the server's answer, or,
    // when the save fails, the zone shows what the server holds.
    void save();

private:
    // A save that failed after a purchase leaves the zone stale: it shows the server's data again.
    static void notSaved(ZoneScene& zone, const std::string& why);
    // Queues the icons the checkout's tiles show and the disk does not hold yet.
    static void fetchMissingPictures(ShopWindow* window);

    ZoneScene& zone;
};
