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

void DressData::reset() {
    for (std::string* text : {&pname, &iconUrl, &resUrl, &md5, &pdesc, &saleIcon, &iconFile, &saleIconFile})
        text->clear();
    packages.clear();
    pid = diamond = coin = lolipop = charm = fid = forever = saleType = vtime = 0;
    discount = 0;
    priceType = price = 0;
    pageIndex = -1;
}
