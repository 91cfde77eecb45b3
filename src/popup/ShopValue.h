#pragma once

#include <functional>
#include <string>
#include <vector>

// What the opener of the checkout hands it: the dresses to show, the title, and what to call
// with the chosen ids on buy and on cancel (either may be empty). Copied member by member.
struct ShopValue {
    std::function<void(std::vector<int>)> successCallback;
    std::function<void(std::vector<int>)> cancelCallback;
    std::vector<int> pids;
    std::string title;
};
