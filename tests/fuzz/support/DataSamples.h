#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/support/FuzzTarget.h"

// Replies of the catalogue and user requests, built member by member as the server sends them
// (tests/support/ReplyTexts), and language tables.
namespace fuzzsamples {

std::vector<fuzz::Sample> typeLists();
// Dress lists: a package dress with members and a sale badge, a type spread over two pages,
// odd elements.
std::vector<fuzz::Sample> dressLists();
std::vector<fuzz::Sample> showInfos();
std::vector<fuzz::Sample> userShowLists();
std::vector<fuzz::Sample> userInfos();
std::vector<fuzz::Sample> languageTables();

// The reply a target's record holds before the input, so that a refusal can be seen to leave it.
std::string baseTypeList();
std::string baseDressList();
std::string baseUserShows();
std::string baseUserInfo();

}  // namespace fuzzsamples
