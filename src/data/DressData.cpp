/*
 * Settles one currency by fixed precedence: coin 0 and diamond 5 give type 2, price 5.
 */
#include "src/data/DressData.h"

void DressData::updatePrice() {
    if (coin >= 1) {
        priceType = 1;
        price = coin;
    } else if (diamond >= 1) {
        priceType = 2;
        price = diamond;
    } else {
        priceType = 3;
        price = lolipop;
    }
}
