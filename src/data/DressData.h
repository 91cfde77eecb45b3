#pragma once

#include <string>
#include <vector>

// One dress (item) of the catalogue. The first 17 members come from a reply, the last 5 are
// derived (ZoneData::createDressData). A plain value; a default one is the empty record of an
// unknown dress (page index -1).
struct DressData {
    int pid = 0;
    std::string pname;  // percent-decoded
    int diamond = 0;
    int coin = 0;
    int lolipop = 0;
    double discount = 0;
    int charm = 0;
    int fid = 0;
    std::string iconUrl;  // the icon's path on the download server
    std::string resUrl;   // the package's path on the download server
    std::string md5;      // the package's MD5 text, its version text
    std::string pdesc;
    int forever = 0;
    std::string saleIcon;  // path of a sale badge picture; may be empty
    int saleType = 0;
    int vtime = 0;
    std::vector<int> packages;  // member dress ids of a package dress, in reply order

    std::string iconFile;      // icon folder + file name of iconUrl; "" when iconUrl is ""
    std::string saleIconFile;  // icon folder + file name of saleIcon; "" when saleIcon is ""
    int priceType = 0;         // 1 coins, 2 diamonds, 3 lollipops (0 in an empty record)
    int price = 0;             // the price in that currency
    int pageIndex = -1;        // the page of its type it sits on; -1 until placed

    // Price type and price from coin, diamond and lolipop: coins when it costs at least one,
    // else diamonds when at least one, else lollipops (even 0 of them).
    void updatePrice();
    // Back to the empty record, every member; the texts and the list keep their buffers.
    void reset();
};
