#pragma once

#include <string>
#include <vector>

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
    // The checkout confirmed with `pids`: buy them, then save the outfit.
    void buy(const std::vector<int>& pids);
    // Saves the shop box as the user's outfit.
    void save();

private:
    ZoneScene& zone;
};
